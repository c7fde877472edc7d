/*
 * Checks that the stations page's typed members and the window's lookup by name lead to the same
 * widgets, and that reading stations there also fills the controls of other pages. Both tests work
 * on a fully started window, not on a page alone.
 */
#include <utility>

#include "support/guitest.h"

using melvo::test::GuiFixture;

namespace {
struct StationsPageWindow : GuiFixture {
    void SetUp() override { Start(true); }
};
}  // namespace

// The page's typed controls are the ones the window names, on TabSheet1.
TEST_F(StationsPageWindow, HoldsTheNamedControlsOfItsTab) {
    const StationsPage& p = form->stationsPage;
    const std::pair<const QWidget*, const char*> controls[] = {
        {p.sourceFile, "edSourceF"},
        {p.observerFile, "edObserverF"},
        {p.readSO, "btnReadSO"},
        {p.changeSO, "btnChangeSO"},
        {p.month, "edYYYYMM"},
        {p.listing, "Memo1"},
        {p.lonDms, "edLonDoFunByo"},
        {p.lonDeg, "edLonDeg"},
        {p.latDms, "edLatDoFunByo"},
        {p.latDeg, "edLatDeg"},
        {p.toDegrees, "btn2Deg"},
        {p.toDms, "btn2DoFunByo"},
        {p.lonLatToKm, "btnLonLat2xy"},
        {p.kmToLonLat, "btnXY2LonLat"},
        {p.xKm, "edXconv"},
        {p.yKm, "edYconv"},
    };
    const QWidget* tab = form->w("TabSheet1");
    // Pointers are compared, so a second widget under the same name would fail. A null member ends
    // the test at once, before isAncestorOf is asked about it.
    for (const auto& [control, name] : controls) {
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control, form->w(name)) << name;
        EXPECT_TRUE(tab->isAncestorOf(control)) << name;
    }
}

// "read S/O" reaches the echo page and the map page's chooser through the window's flow.
TEST_F(StationsPageWindow, ReadingTheStationsShowsThemOnTheOtherPages) {
    // Emptied first, so that the counts below can only come from this read and not from the start.
    form->echoPage.observers->ClearItems();
    form->rg("rgSource")->ClearItems();
    Click("btnReadSO");
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    const auto& st = form->session.Stations();
    // Without stations, the equal counts below would hold for two empty controls and prove
    // nothing.
    ASSERT_GT(st.nSource, 0);
    ASSERT_GT(st.nObserver, 0);
    EXPECT_EQ(form->echoPage.observers->Count(), st.nObserver);
    EXPECT_EQ(form->rg("rgSource")->Count(), st.nSource);
    EXPECT_EQ(form->rg("rgSource")->ItemIndex(), 0);
    EXPECT_EQ(form->grid("StringGrid1")->Cell(1, 0).toStdString(), st.sourceList[1].name);
    EXPECT_EQ(form->grid("StringGrid4range")->Cell(0, 1).toStdString(), st.observerList[1].name);
    // The position of the line is left open; the listing only has to name the source somewhere.
    bool listed = false;
    for (const auto& line : MemoLines("Memo1"))
        listed = listed || line.find(st.sourceList[1].name) != std::string::npos;
    EXPECT_TRUE(listed) << "the listing names the first source";
}
