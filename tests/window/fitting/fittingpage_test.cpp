/*
 * Checks how the fitting page is wired to the window: its typed pointers, the orbit pane inside
 * it, the list of field controls and the hand-over to the map page. The first two tests start with
 * the sample table loaded by SampleWindow, while the last needs only a started window, as it
 * measures one field. Lookups by name through the form serve as the reference for the pointers.
 * The contour test goes through the button and then reads the check box and the tab pages that the
 * scan leaves behind.
 */
#include <gtest/gtest.h>

#include <utility>

#include "search/fitcontrol.h"
#include "window/fitting/fittextfields.h"
#include "window/fitting/samplewindow.h"

// The page's typed controls are the ones the window names, on the fitting tab: handlers,
// tests and users' reports reach the same widgets.
TEST_F(SampleWindow, FittingPageHoldsTheNamedControlsOfItsTab) {
    const FittingPage& p = form->fitPage;
    // Pairs each pointer with its object name. Both sides are compared as plain QWidget pointers,
    // so controls of different classes fit in one table. A control added to the page is checked
    // here only once it has a row.
    const std::pair<const QWidget*, const char*> controls[] = {
        {p.reloadCombinations, "btnReadFSRcomb"},
        {p.combinationFile, "Memo4"},
        {p.batch, "btn3scans"},
        {p.scanXY, "btnScanXY"},
        {p.resetXY, "btnResetXY"},
        {p.resetSteps, "btnResetDxyzp"},
        {p.clearScanLists, "btnClear8"},
        {p.testRange, "bntTestRange"},
        {p.testRange2, "btnTestRange2"},
        {p.calTheta, "btnCalTheta"},
        {p.calTecho, "BtnCalTecho"},
        {p.clearModelReport, "btnClear6"},
        {p.run1D, "btn1Dscan"},
        {p.combinations, "CheckListBox5"},
        {p.wavefrontPhi, "edPhiLSEQ"},
        {p.contour, "btnMkTable"},
        {p.batchScans, "edNscans"},
        {p.silentScan, "cbxSilent"},
        {p.autoFit, "btnAutoFit"},
        {p.autoFitSigma, "edAutoFitSigma"},
        {p.autoFitDraws, "edAutoFitDraws"},
        {p.autoFitFixedZ, "cbxAutoFitFixedZ"},
        {p.autoFitFlat, "cbxAutoFitFlat"},
        {p.autoFitKeepOutliers, "cbxKeepOutliers"},
        {p.progress, "ProgressBar1"},
        {p.height, "sbrZtry"},
        {p.heightCaption, "lblZtry"},
        {p.panes, "PageControl2"},
        {p.centreX, "edXtry"},
        {p.centreY, "edYtry"},
        {p.centreZ, "edZtry"},
        {p.centrePhi, "edPhiTry"},
        {p.stepXY, "edDxy"},
        {p.stepZ, "edDz"},
        {p.stepPhi, "edDphi"},
        {p.halfCountXY, "edNXY"},
        {p.halfCountZ, "edNz"},
        {p.halfCountPhi, "edNphi"},
        {p.listThreshold, "edZansaShow"},
        {p.bestResidual, "edZansaMinPrevious"},
        {p.successiveScan, "cbxSuccessiveScan"},
        {p.narrowFactorCaption, "lblShiborikomiFCTR"},
        {p.narrowFactor, "edShiborikomiFCTR"},
        {p.fixPhi, "cbxFixPhi"},
        {p.contourCentreX, "edXcenter"},
        {p.contourCentreY, "edYcenter"},
        {p.contourStepXY, "edDXYdraw"},
        {p.contourHalfCountXY, "edNxyDraw"},
        {p.contourHalfCountPhi, "edNphiDraw"},
        {p.contourStepPhi, "edDphiDraw"},
        {p.startStepXY, "edDXYmax"},
        {p.scanPoints, "Memo7"},
        {p.scanBest, "Memo8"},
        {p.mirrorX, "edMx"},
        {p.mirrorY, "edMy"},
        {p.mirrorZ, "edMz"},
        {p.trailPhi, "edPhi"},
        {p.trailTheta, "edTheta"},
        {p.referencePair, "edNsr"},
        {p.techoResult, "lblTechoKekka"},
        {p.silentMode, "cbxSilentMode"},
        {p.sxrMode, "cbxSxRmode"},
        {p.scan1D, "rg1Dscan"},
        {p.scan1DMin, "ed1DscanMin"},
        {p.scan1DMax, "ed1DscanMax"},
        {p.scan1DSteps, "edN1dscan"},
        {p.modelReport, "Memo6"},
        {p.summary, "Memo9"},
    };
    const QWidget* tab = form->w("TabSheet4");
    for (const auto& [control, name] : controls) {
        // The null check comes first and ends the test, since isAncestorOf below needs a real
        // widget. Comparing addresses, not names, shows that pointer and name lead to the same
        // object.
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control, form->w(name)) << name;
        // Holds for a child at any depth, so controls inside a nested pane or group of the tab
        // count too.
        EXPECT_TRUE(tab->isAncestorOf(control)) << name;
    }
    // The orbit pane, a page of its own inside the fitting page.
    const OrbitPage& o = form->orbitPage;
    const QWidget* orbitTab = form->w("tsOrbit");
    const std::pair<const QWidget*, const char*> orbit[] = {
        {o.run, "btnOrbit"},
        {o.timeZone, "edOrbitTz"},
        {o.dut1, "edOrbitDut1"},
        {o.solarWindow, "edSolWindow"},
        {o.dispersion, "edDispersion"},
        {o.report, "MemoOrbit"},
    };
    for (const auto& [control, name] : orbit) {
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control, form->w(name)) << name;
        EXPECT_TRUE(orbitTab->isAncestorOf(control)) << name;
    }
    // Ties the two tables together: the orbit tab has to lie within the panes that the fitting
    // page itself points to.
    EXPECT_TRUE(p.panes->isAncestorOf(orbitTab));
    // Every field of the record is read from and written to the control of its name.
    ASSERT_EQ(p.fieldControls.size(), std::size(melvo::kFitTextFields));
    // The two lists run in parallel: entry k of fieldControls belongs to entry k of
    // kFitTextFields. The size check above has to hold first, or the index could run past the end
    // of the shorter one. A reordered list fails here even with the right members.
    for (std::size_t k = 0; k < p.fieldControls.size(); ++k)
        EXPECT_EQ(p.fieldControls[k], form->w(melvo::kFitTextFields[k].name))
            << melvo::kFitTextFields[k].name;
}

// "2. contour" reaches the map page through the window's flow: the contour data is ready,
// the map page and its drawing tab are shown.
TEST_F(SampleWindow, ContourScanShowsTheMapReadyToDraw) {
    // Box and tabs are first put in states other than the expected ones, so the checks at the end
    // can pass only if the contour scan changed them.
    form->cbx("cbxContourDataReady")->setChecked(false);
    form->pages("PageControl1")->setCurrentIndex(3);
    form->pages("PageControl3")->setCurrentIndex(0);
    Click("btnMkTable");
    // The message is streamed only when the check fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    EXPECT_TRUE(form->Checked("cbxContourDataReady"));
    EXPECT_EQ(form->pages("PageControl1")->currentIndex(), 2);
    EXPECT_EQ(form->pages("PageControl3")->currentIndex(), 1);
}

using melvo::test::GuiFixture;

TEST_F(GuiFixture, TheDrawsFieldShowsTheLargestNumberOfDraws) {
    Start(false, false);
    QLineEdit* draws = form->ed("edAutoFitDraws");
    // The largest number allowed stands for the widest text that the field has to show in full.
    draws->setText(QString::number(melvo::fit::kMaxDraws));
    const QWidget* fixedZ = form->cbx("cbxAutoFitFixedZ");
    // The text's width plus the frame and margins of the field, in its own font.
    const int needed = draws->fontMetrics().horizontalAdvance(draws->text()) + 2 * 2 + 2 * 2;
    EXPECT_GE(draws->width(), needed);
    // Both positions are relative to the parent widget, so the comparison has a meaning only while
    // the field and the check box share one parent.
    EXPECT_LE(draws->geometry().right(), fixedZ->geometry().left()) << "beside the check boxes";
}
