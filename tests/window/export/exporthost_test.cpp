// The export panel and the plot window on a host of their own, without the main window:
// everything they need comes through ExportHost.
#include "window/export/exporthost.h"

#include <QImage>
#include <QPushButton>
#include <QWidget>
#include <filesystem>

#include "common/paths.h"
#include "support/guitest.h"
#include "window/export/exportpanel.h"
#include "window/export/plotwindow.h"

namespace {

using melvo::test::ScriptedSeams;
using melvo::test::TempFolders;

/// A host with no fit: the fields hold their start texts, no stations, no combinations.
class BareHost : public melvo::ExportHost {
  public:
    BareHost(ScriptedSeams& seams, std::string folder, QWidget* window)
        : seams_(seams), folder_(std::move(folder)), map_(600, 600, window) {}
    melvo::IUiSeams& Seams() const override { return seams_; }
    void SetStatus(const std::string& line) override { status = line; }
    std::string ProgramFolder() const override { return folder_; }
    std::string LastExportFolder() const override { return lastFolder; }
    void RememberExportFolder(const std::string& folder) override { lastFolder = folder; }
    std::string EventName() const override { return "20060801_2108_23"; }
    std::array<std::string, 6> EventDateTexts() const override {
        return {"2006", "08", "01", "21", "08", "23"};
    }
    melvo::TImage& Map() const override { return map_; }
    const Ulonlat::Stations& Stations() const override { return stations_; }
    const UryuseiNew::SRcombTables& Combinations() const override { return combs_; }
    UryuseiNew::CombSelection CombSelection() const override { return {}; }
    bool SxRMode() const override { return false; }
    std::optional<melvo::fit::FitOutcome> Answer() const override { return std::nullopt; }
    std::optional<melvo::FittedOrbit> FittedMeteor(std::string& why) override {
        why = "no trail";
        return std::nullopt;
    }
    const melvo::ShowerTable* Showers() override { return nullptr; }

    std::string status, lastFolder;

  private:
    ScriptedSeams& seams_;
    std::string folder_;
    mutable melvo::TImage map_;
    Ulonlat::Stations stations_;
    UryuseiNew::SRcombTables combs_;
};

struct HostedParts : ::testing::Test {
    TempFolders folders;
    ScriptedSeams seams;
    QWidget window;
    QWidget* page = new QWidget(&window);
    BareHost host{seams, folders.programFolder(), &window};
};

}  // namespace

// The map is saved where the host says, under the event's name; the folder is remembered
// through the host and proposed next time; an export without a trail is one message and a
// status line, and no dialog.
TEST_F(HostedParts, ExportPanelSavesTheHostsMapAndRefusesAnExportWithoutATrail) {
    melvo::ExportPanel panel(host, &window, page);
    ASSERT_EQ(panel.exportButton->parentWidget(), page);
    ASSERT_EQ(panel.mapButton->parentWidget(), page);
    host.Map().Picture().fill(Qt::blue);

    const std::string out = melvo::PathJoin(folders.workingDir(), "map.png");
    seams.Answer("SaveDialogMap", out);
    panel.mapButton->click();
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    ASSERT_EQ(seams.shown.size(), 1u);
    EXPECT_EQ(seams.shown[0].fileName,
              melvo::PathJoin(folders.programFolder(), "20060801_2108_23_map.png"));
    EXPECT_EQ(QImage(QString::fromStdString(out)).pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(host.status, "save map: " + out + " saved");
    EXPECT_EQ(host.lastFolder, folders.workingDir());

    seams.Answer("SaveDialogMap", "");  // cancelled: nothing changes
    panel.mapButton->click();
    ASSERT_EQ(seams.shown.size(), 2u);
    EXPECT_EQ(seams.shown[1].fileName,
              melvo::PathJoin(folders.workingDir(), "20060801_2108_23_map.png"));

    panel.exportButton->click();
    EXPECT_EQ(seams.shown.size(), 2u) << "no dialog without a trail";
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0], "export: no fitted trail yet (run a fit first)");
    EXPECT_EQ(host.status, "failed: export: no fitted trail yet (run a fit first)");
}

// The plots' files are proposed from the host's event name in its folder, and a written
// file's folder is remembered through the host.
TEST_F(HostedParts, PlotWindowNamesItsFilesFromTheHost) {
    melvo::PlotWindow plots(host, &window, page);
    auto* open = page->findChild<QPushButton*>("btnPlots");
    ASSERT_NE(open, nullptr);
    plots.ShowPage(melvo::PlotWindow::Page::Batches);
    const std::string out = melvo::PathJoin(folders.workingDir(), "b.csv");
    seams.Answer("SaveDialogPlotData", out);
    plots.SaveData();
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    ASSERT_EQ(seams.shown.size(), 1u);
    EXPECT_EQ(seams.shown[0].fileName,
              melvo::PathJoin(folders.programFolder(), "20060801_2108_23_batches.csv"));
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_EQ(host.status, "save data: " + out + " saved");
    EXPECT_EQ(host.lastFolder, folders.workingDir());
}
