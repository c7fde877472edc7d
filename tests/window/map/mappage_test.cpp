/*
 * Checks that the map page's struct of typed control pointers is wired to the right widgets. The
 * window is started once, then each pointer is compared with the widget that a lookup by name
 * returns, first for the arrays by index and then for the single controls through a table. Most
 * are also checked to lie on TabSheet3. Nothing is clicked or typed, so a pass speaks for the
 * wiring and not for what the handlers do.
 */
#include <QTabWidget>
#include <string>

#include "support/guitest.h"

using melvo::test::GuiFixture;

namespace {
struct MapPageWindow : GuiFixture {
    // GoogleTest calls this before the test body, so form exists by the time the body reads
    // mapPage.
    void SetUp() override { Start(true); }
};
}  // namespace

// Every typed control of the map page is the control of that name, on TabSheet3.
TEST_F(MapPageWindow, HoldsTheNamedControlsOfItsTab) {
    const MapPageControls& p = form->mapPage;
    const QWidget* tab = form->w("TabSheet3");
    // The order matters: entry k must be the widget held in date[k], so two swapped fields fail
    // although both are on the tab.
    const char* dateNames[] = {"edYear2", "edMonth2",  "edDay2",
                               "edHour2", "edMinute2", "edSecond2"};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(p.date[k], form->w(dateNames[k])) << dateNames[k];
        // isAncestorOf follows the parent chain to any depth, so a control inside a nested page or
        // group still counts as on the tab.
        EXPECT_TRUE(tab->isAncestorOf(p.date[k])) << dateNames[k];
    }
    EXPECT_EQ(p.tab, tab);
    const char* trailNames[] = {"edXdraw",   "edYdraw",  "edZdraw",
                                "edPHIdraw", "edTHdraw", "edVelDraw"};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(p.trail[k], form->w(trailNames[k])) << trailNames[k];
        EXPECT_TRUE(tab->isAncestorOf(p.trail[k])) << trailNames[k];
    }
    for (int k = 1; k <= 5; ++k) {
        // The names count from 1 and the arrays from 0: btnSaveG3 belongs to saveBuffer[2].
        const QString save = QString("btnSaveG%1").arg(k), show = QString("btnShowG%1").arg(k);
        EXPECT_EQ(p.saveBuffer[k - 1], form->w(save)) << save.toStdString();
        EXPECT_EQ(p.showBuffer[k - 1], form->w(show)) << show.toStdString();
    }
    // Pointers to the common base QWidget let controls of different classes share one table. A
    // single control added to the page is checked only once it has a row here.
    const std::pair<const QWidget*, const char*> controls[] = {
        {p.trailResidual, "lblZansaINFO"},
        {p.loadImage, "btnLoadImage"},
        {p.reloadImage, "btnClear"},
        {p.showXY, "btnShowXY"},
        {p.goFitting, "btnGoFitting"},
        {p.showKnownMeteors, "btnShowRyuseiSetter"},
        {p.savePicture, "btnGsave"},
        {p.loadPicture, "btnGload"},
        {p.selectAll, "btnSelectAll"},
        {p.drawArrows, "btnDrawVel"},
        {p.animate, "btnAnimHamen"},
        {p.drawContour, "btnDrawContour"},
        {p.drawTrail, "btnDrawHiseki"},
        {p.image, "Image1"},
        {p.xPos, "lblXpos"},
        {p.yPos, "lblYpos"},
        {p.mapChoice, "rgImageChoice"},
        {p.showSources, "cbxShowSource"},
        {p.showObservers, "cbxShowObs"},
        {p.showSource, "btnShowSource"},
        {p.showObserver, "btnShowObs"},
        {p.markerX, "edXkm"},
        {p.markerY, "edYkm"},
        {p.markerSize, "edSize"},
        {p.markerColour, "rgColor"},
        {p.drawingPages, "PageControl3"},
        {p.solutions, "CheckListBox2"},
        {p.deselect, "btnDeselect"},
        {p.drawWavefronts, "btnDrawHamen"},
        {p.drawWavefrontAtTime, "btnDrawHamenAtTime"},
        {p.animationStart, "edTime1"},
        {p.animationEnd, "edTime2"},
        {p.animationStep, "edDT"},
        {p.arrowsAfterAnimation, "cbxAutoVel"},
        {p.wavefrontTime, "edTime"},
        {p.contourReady, "cbxContourDataReady"},
        {p.level1, "edLevel1"},
        {p.level2, "edLevel2"},
        {p.levelStep, "edKankak"},
        {p.residualRange, "lblZnsminmax"},
        {p.autoErase, "cbxAutoErase"},
        {p.withTrail, "cbxWithHiseki"},
        {p.withArrows, "cbxWithVLSQ"},
        {p.withFootprint, "cbxWithFP"},
        {p.fpTime, "edTimeForFP"},
        {p.fpStep, "edDtimeForFP"},
        {p.drawFootprint, "btnDrawFP"},
        {p.forward, "btnFWD"},
        {p.backward, "btnBKWD"},
        {p.resetFootprint, "btnResetTFP"},
        {p.referenceSource, "rgSource"},
        {p.footprintLog, "MemoFP"},
    };
    for (const auto& [control, name] : controls) {
        // Ends the test at a null pointer, which the comparison below would accept if the lookup
        // gave null as well. The other two checks let the loop go on, so one run reports each
        // wrong name.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control, form->w(name)) << name;
        EXPECT_TRUE(tab->isAncestorOf(control)) << name;
    }
}
