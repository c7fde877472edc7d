// A page's controller runs on its page, the session, the shared state and a flow alone: here
// the stations' controller without the main window, its announcements recorded in order.
#include "window/data/stationscontroller.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "support/guitest.h"
#include "window/widgets/layoutbuilder.h"
#include "window/widgets/namedcontrols.h"

namespace {

/// Records what a controller announces and says, in order (with the session's sources as
/// they are at each announcement); every service does the least.
class RecordingFlow : public melvo::PageFlow {
  public:
    RecordingFlow(melvo::IUiSeams& seams, const melvo::session::Session& session)
        : seams_(seams), session_(session) {}
    std::vector<std::string> events;

    void AfterTableLoad(QObject*) override { events.push_back("AfterTableLoad"); }
    void StationsCleared() override { events.push_back("StationsCleared" + Sources()); }
    void StationsRead() override { events.push_back("StationsRead" + Sources()); }
    void TableCombinationsDropped() override { events.push_back("TableCombinationsDropped"); }
    void EventDateShown() override { events.push_back("EventDateShown"); }
    void MapNeeded(QObject*) override { events.push_back("MapNeeded"); }
    void WavefrontsFitted(QObject*, bool) override { events.push_back("WavefrontsFitted"); }
    void LsqArrowsWanted(QObject*) override { events.push_back("LsqArrowsWanted"); }
    void ContourDataReady() override { events.push_back("ContourDataReady"); }
    void AutoFitAccepted() override { events.push_back("AutoFitAccepted"); }

    melvo::IUiSeams& Seams() const override { return seams_; }
    std::string ProgramFolder() const override { return {}; }
    void SetStatus(const std::string& line) override { events.push_back("status: " + line); }
    std::string ActionCaption(QObject*) const override { return "action"; }
    void RepaintNow() override {}
    QString WindowTitle() const override { return {}; }
    void SetWindowTitle(const QString&) override {}
    void FieldsFromSession() override {}
    std::unique_ptr<melvo::FitSink> NewSink(bool, bool) override {
        return std::make_unique<melvo::FitSink>();
    }
    void StartLongWork(const std::shared_ptr<LongWorkJob>&) override {
        events.push_back("StartLongWork");
    }
    void ShowWorkRunning(bool) override {}
    melvo::PlotWindow& Plots() override { throw std::logic_error("no plots here"); }
    void MarkTrailStale(const std::string&) override {}
    std::optional<melvo::fit::FitOutcome> Answer() const override { return std::nullopt; }
    void RefreshResult() override {}

  private:
    std::string Sources() const {
        return ": " + std::to_string(session_.Stations().nSource) + " sources";
    }
    melvo::IUiSeams& seams_;
    const melvo::session::Session& session_;
};

struct Names : melvo::NamedControls {};

struct StationsAlone : ::testing::Test {
    melvo::test::TempFolders folders;
    melvo::test::ScriptedSeams seams;
    melvo::session::Session session{melvo::session::WorkFiles::In(folders.programFolder())};
    RecordingFlow flow{seams, session};
    melvo::WindowState state{""};
    QWidget tab;
    Names names;
    StationsPage page;
    std::string src, obs;

    void SetUp() override {
        melvo::LayoutBuilder b{names};
        page.Build(b, &tab);
        src = folders.programFolder() + "/src.txt";
        obs = folders.programFolder() + "/obs.txt";
        folders.Write(src, "lon lat name\n139.0 35.0 src a\n140.0 35.0 SRC B\n0 0 STOP\n");
        page.sourceFile->setText(QString::fromStdString(src));
        page.observerFile->setText(QString::fromStdString(obs));
    }
};

}  // namespace

// "read S/O" forgets the old stations before it reads and shows the new ones after, and says
// which file it did not find; the paths it read go into the shared state.
TEST_F(StationsAlone, ReadAnnouncesClearedThenReadAndNamesTheMissingFile) {
    StationsController c(session, state, flow, page);
    c.btnReadSOClick(page.readSO);
    EXPECT_EQ(flow.events, (std::vector<std::string>{
                               "StationsCleared: 0 sources", "StationsRead: 2 sources",
                               "status: read S/O: " + obs + " not found: 2 sources, 0 observers"}));
    EXPECT_EQ(state.paths.sourceFileName, src);
    EXPECT_EQ(state.paths.observerFileName, obs);
    EXPECT_EQ(session.Stations().nSource, 2);
    EXPECT_EQ(session.Stations().nObserver, 0);
}

// "change S/O" without the month's files asks for their folder; declined, it keeps the
// stations: nothing is cleared or read, and the page and the status line say why.
TEST_F(StationsAlone, ChangeDeclinedKeepsTheStationsWithoutAnAnnouncement) {
    StationsController c(session, state, flow, page);
    page.month->setText("200001");
    seams.Answer("OpenDialog1", "");
    c.btnChangeSOClick(page.changeSO);
    ASSERT_EQ(flow.events.size(), 2u);
    EXPECT_EQ(flow.events[0].rfind("status: change S/O: no station files of 200001 in ", 0), 0u)
        << flow.events[0];
    EXPECT_EQ(flow.events[1], flow.events[0] + "; the stations are kept");
    EXPECT_EQ(page.listing->Lines().back(), "no change in S/O files");
}
