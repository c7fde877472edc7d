#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/parse.h"
#include "common/paths.h"
#include "data/ulonlat.h"
#include "support/guitest.h"

using melvo::test::GuiFixture;

namespace {

/// Reads one sample station file ("lon lat name" lines after a header, up to STOP) into the
/// window as a reading of the S/O files leaves it, for a start-up that did not read them.
int PlaceStations(TForm1& f, const std::string& path, bool sources) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    int n = 0;
    Ulonlat::Stations st = f.session.Stations();
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        Ulonlat::Tgeopos p;
        ls >> p.lon >> p.lat >> p.name;
        if (p.name.empty() || p.name == "STOP") break;
        p.inUse = true;
        ++n;
        (sources ? st.sourceList[n] : st.observerList[n]) = p;
        f.grid("StringGrid1")
            ->SetCell(sources ? n : 0, sources ? 0 : n, QString::fromStdString(p.name));
        if (sources) f.rg("rgSource")->AddItem(QString::fromStdString(p.name));
    }
    (sources ? st.nSource : st.nObserver) = n;
    f.session.UseStations(st);
    return n;
}

class SampleTableWindow : public GuiFixture {
  protected:
    void SetUp() override {
        Start(true);
        if (form->session.Files().combinationFile.empty())
            form->session.SetWorkFolder(folders.programFolder());
        if (form->session.Stations().nSource == 0) {
            form->rg("rgSource")->ClearItems();
            PlaceStations(*form, melvo::PathJoin(folders.programFolder(), "source200608.txt"),
                          true);
            PlaceStations(*form, melvo::PathJoin(folders.programFolder(), "observer200608.txt"),
                          false);
            Ulonlat::Stations st = form->session.Stations();
            const Ulonlat::Tgeopos origin = st.sourceList[1];
            for (int k = 1; k <= st.nSource; ++k) Ulonlat::LonLat2xy(st.sourceList[k], origin);
            for (int k = 1; k <= st.nObserver; ++k) Ulonlat::LonLat2xy(st.observerList[k], origin);
            form->session.UseStations(st);
        }
        seams.messages.clear();
    }
};

}  // namespace

TEST_F(SampleTableWindow, SampleTableLoadsOnTheSampleStationsAndFillsTheFitList) {
    ASSERT_EQ(form->session.Stations().nSource, 3);
    ASSERT_EQ(form->session.Stations().nObserver, 10);
    const std::string path = melvo::PathJoin(folders.programFolder(), "echo_20060801_2108_23.tbl");
    seams.Answer("OpenDialog2", path);
    Click("btnLoad");  // as a new user does: "auto draw" stays on

    EXPECT_TRUE(seams.messages.empty()) << seams.messages.front();
    // The event name built from the file's date is the file's own name.
    EXPECT_EQ(form->Text("edHHMMSS") + ".tbl", melvo::ExtractFileName(path));

    const auto& c = form->session.Combinations();
    ASSERT_EQ(c.nSRcomb, 16);
    auto* list = form->clb("CheckListBox5");
    ASSERT_EQ(list->Count(), 17);
    EXPECT_FALSE(list->Checked(0));
    for (int k = 1; k <= 16; ++k) EXPECT_TRUE(list->Checked(k)) << k;

    // The reference is the earliest echo, FUKUI-UTSUNOMIYA; the others follow within a second.
    EXPECT_EQ(c.srComb[1].src, 1);
    EXPECT_EQ(c.srComb[1].obs, 5);
    EXPECT_EQ(melvo::Trim(c.srComb[1].ID), "FUKUI-UTSUNOMIYA");
    EXPECT_EQ(c.srComb[1].techo, 0.0);
    for (int k = 2; k <= 16; ++k) EXPECT_GT(c.srComb[k].techo, c.srComb[k - 1].techo) << k;
    EXPECT_NEAR(c.srComb[16].techo, 0.983, 1e-9);
    EXPECT_EQ(form->rg("rgSource")->ItemIndex(), 0);

    // Positions come from the station lists: HAMAMATSU about 139 km east, 138 km south.
    for (int k = 1; k <= 16; ++k) {
        if (c.srComb[k].src != 3) continue;
        EXPECT_NEAR(c.srComb[k].srcX, 139.4, 0.1);
        EXPECT_NEAR(c.srComb[k].srcY, -137.9, 0.1);
    }
}

// The page's typed controls are the ones the window names: tests, users' reports and the
// handlers all reach the same widgets, on TabSheet2.
TEST_F(SampleTableWindow, EchoPageHoldsTheNamedControlsOfItsTab) {
    const EchoTablePage& p = form->echoPage;
    const std::pair<const QWidget*, const char*> controls[] = {
        {p.date[0], "edYear"},
        {p.date[1], "edMonth"},
        {p.date[2], "edDay"},
        {p.date[3], "edHour"},
        {p.date[4], "edMinute"},
        {p.date[5], "edSecond"},
        {p.eventName, "edHHMMSS"},
        {p.load, "btnLoad"},
        {p.save, "btnSaveTbl"},
        {p.showLabels, "cbxLoadCheck"},
        {p.clear, "btnClearStringGrid1"},
        {p.times, "StringGrid1"},
        {p.ranges, "StringGrid4range"},
        {p.labels, "StringGrid2"},
        {p.observers, "CheckListBox1"},
        {p.chooseSource, "rgChooseSource"},
        {p.makeCombination, "btnMakeCombination"},
        {p.lsq, "btnLSQ"},
        {p.calculate, "btnCalculate"},
        {p.autoDraw, "cbxAutoDraw"},
        {p.sourceEnabled[0], "cbxSRCE1on"},
        {p.sourceEnabled[1], "cbxSRCE2on"},
        {p.sourceEnabled[2], "cbxSRCE3on"},
        {p.combinationLog, "Memo2"},
        {p.lsqLog, "Memo3"},
    };
    const QWidget* tab = form->w("TabSheet2");
    for (const auto& [control, name] : controls) {
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control, form->w(name)) << name;
        EXPECT_EQ(control->objectName(), name);
        EXPECT_TRUE(tab->isAncestorOf(control)) << name;
    }
}

// A load with "auto draw" reaches the other pages through the window's flow: the map page's
// date, the fitting page's combinations, the contour flag, the fitted wavefronts on the map.
TEST_F(SampleTableWindow, LoadWithAutoDrawCarriesTheTableToTheOtherPages) {
    form->cbx("cbxContourDataReady")->setChecked(true);
    form->SetText("edYear2", "1999");
    form->SetText("edPhiTry", "0.0");
    form->cbx("cbxFixPhi")->setChecked(true);
    form->echoPage.autoDraw->setChecked(true);
    seams.Answer("OpenDialog2",
                 melvo::PathJoin(folders.programFolder(), "echo_20060801_2108_23.tbl"));
    Click("btnLoad");
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    if (const char* shot = std::getenv("MELVO_ECHO_SHOT")) {
        form->pages("PageControl1")->setCurrentIndex(1);
        form->grab().save(shot);
        form->pages("PageControl1")->setCurrentIndex(2);
    }

    for (const auto& [copy, original] : {std::pair{"edYear2", "edYear"},
                                         {"edMonth2", "edMonth"},
                                         {"edDay2", "edDay"},
                                         {"edHour2", "edHour"},
                                         {"edMinute2", "edMinute"},
                                         {"edSecond2", "edSecond"}})
        EXPECT_EQ(form->Text(copy), form->Text(original)) << copy;
    EXPECT_EQ(form->Text("edYear2"), "2006");
    EXPECT_EQ(form->session.Combinations().nSRcomb, 16);
    EXPECT_EQ(form->clb("CheckListBox5")->Count(), 17);
    EXPECT_FALSE(form->Checked("cbxContourDataReady"));
    // calculate ran: solutions listed, the phi fields seeded, "fix phi" off, the map shown.
    EXPECT_GT(form->clb("CheckListBox2")->Count(), 0);
    EXPECT_EQ(form->echoPage.lsqLog->Line(0), "Least Square Fitting");
    EXPECT_NE(form->Text("edPhiTry"), "0.0");
    EXPECT_FALSE(form->Checked("cbxFixPhi"));
    EXPECT_EQ(form->pages("PageControl1")->currentIndex(), 2);
}
