#include <gtest/gtest.h>

#include <utility>

#include "search/gui/samplewindow.h"

// The page's typed controls are the ones the window names, on the fitting tab: handlers,
// tests and users' reports reach the same widgets.
TEST_F(SampleWindow, FittingPageHoldsTheNamedControlsOfItsTab) {
    const FittingPage& p = form->fitPage;
    const std::pair<const QWidget*, const char*> controls[] = {
        {p.combinationFile, "Memo4"},
        {p.combinations, "CheckListBox5"},
        {p.contour, "btnMkTable"},
        {p.batchScans, "edNscans"},
        {p.silentScan, "cbxSilent"},
        {p.autoFit, "btnAutoFit"},
        {p.autoFitSigma, "edAutoFitSigma"},
        {p.autoFitDraws, "edAutoFitDraws"},
        {p.autoFitFixedZ, "cbxAutoFitFixedZ"},
        {p.autoFitFlat, "cbxAutoFitFlat"},
        {p.progress, "ProgressBar1"},
        {p.height, "sbrZtry"},
        {p.heightCaption, "lblZtry"},
        {p.bestResidual, "edZansaMinPrevious"},
        {p.successiveScan, "cbxSuccessiveScan"},
        {p.narrowFactorCaption, "lblShiborikomiFCTR"},
        {p.narrowFactor, "edShiborikomiFCTR"},
        {p.fixPhi, "cbxFixPhi"},
        {p.scanPoints, "Memo7"},
        {p.scanBest, "Memo8"},
        {p.silentMode, "cbxSilentMode"},
        {p.sxrMode, "cbxSxRmode"},
        {p.scan1D, "rg1Dscan"},
        {p.scan1DMin, "ed1DscanMin"},
        {p.scan1DMax, "ed1DscanMax"},
        {p.modelReport, "Memo6"},
        {p.summary, "Memo9"},
    };
    const QWidget* tab = form->w("TabSheet4");
    for (const auto& [control, name] : controls) {
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control, form->w(name)) << name;
        EXPECT_TRUE(tab->isAncestorOf(control)) << name;
    }
}

// "2. contour" reaches the map page through the window's flow: the contour data is ready,
// the map page and its drawing tab are shown.
TEST_F(SampleWindow, ContourScanShowsTheMapReadyToDraw) {
    // The box and both page indexes start from values other than those expected below, so the
    // checks pass only if the press itself changed them.
    form->cbx("cbxContourDataReady")->setChecked(false);
    form->pages("PageControl1")->setCurrentIndex(3);
    form->pages("PageControl3")->setCurrentIndex(0);
    Click("btnMkTable");
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    EXPECT_TRUE(form->Checked("cbxContourDataReady"));
    EXPECT_EQ(form->pages("PageControl1")->currentIndex(), 2);
    EXPECT_EQ(form->pages("PageControl3")->currentIndex(), 1);
}
