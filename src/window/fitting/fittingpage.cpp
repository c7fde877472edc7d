/*
 * Lays out the fitting page at fixed pixel positions, with starting texts, ranges and tips, and
 * keeps pointers to the controls that other code reads or drives. Build makes the controls from
 * left column to tabs; BindFields comes later and lists those shown in FitTexts, in the order of
 * kFitTextFields. No signal is connected here, so the buttons and the height bar get their
 * behaviour from the code that holds the page.
 */
#include "window/fitting/fittingpage.h"

#include <QFontDatabase>
#include <string>

#include "search/heightchooser.h"
#include "window/fitting/fittextfields.h"

// Creation order is also Qt's default order for the Tab key, so swapping these calls can change
// the way the keyboard walks the page.
void FittingPage::Build(melvo::LayoutBuilder& b, QWidget* p) {
    BuildCombinations(b, p);
    BuildRuns(b, p);
    BuildHeightChooser(b, p);
    BuildPanes(b, p);
}

// Fills the left column: 478 wide from x = 4 it ends at 482, just short of the tabs that
// BuildPanes puts at 488.
void FittingPage::BuildCombinations(melvo::LayoutBuilder& b, QWidget* p) {
    reloadCombinations = b.button(p, "btnReadFSRcomb", "reload SRcomb", 4, 4, 110);
    b.tip(reloadCombinations, "Read the combination file again");
    combinationFile = b.memo(p, "Memo4", 4, 34, 478, 200);
    combinations = b.checklist(p, "CheckListBox5", 4, 240, 478, 440);
    b.tip(combinations, "Checked combinations take part in the trail model");
}

void FittingPage::BuildRuns(melvo::LayoutBuilder& b, QWidget* p) {
    b.label(p, "", "phiLSEQ", 122, 8);
    // The starting text is the control's own name and not a number, as with edPhiTry, edPhi and
    // edTheta; a number is there only once the user or WriteFitTexts has put one in.
    wavefrontPhi = b.edit(p, "edPhiLSEQ", "edPhiLSEQ", 176, 6, 70);
    batch = b.button(p, "btn3scans", "1. N scans", 490, 4, 90);
    b.tip(batch, "The main fitting run: N narrowing scans");
    batchScans = b.edit(p, "edNscans", "200", 584, 5, 50);
    b.tip(batchScans, "N: scans of one \"1. N scans\" run");
    contour = b.button(p, "btnMkTable", "2. contour", 640, 4, 90);
    b.tip(contour, "One wide scan that fills the residual map");
    silentScan = b.check(p, "cbxSilent", "silent scan", true, 736, 7);
    autoFit = b.button(p, "btnAutoFit", "auto fit", 840, 4, 90);
    b.tip(autoFit, "Find the trail from a cold start, with uncertainties");
    b.label(p, "", "sigma(s)", 252, 8);
    // The auto fit's inputs have no entry in kFitTextFields, so ReadFitTexts and WriteFitTexts
    // pass them by; btnAutoFitClick reads them straight from the controls when a fit starts.
    autoFitSigma = b.edit(p, "edAutoFitSigma", "", 306, 6, 40);
    b.tip(autoFitSigma,
          "Echo-time error of the auto fit, s (empty or 0: estimated from the "
          "residuals, no finer than the table's written resolution / sqrt 12)");
    b.label(p, "", "draws", 350, 8);
    // Wide enough for the largest number of draws (five digits), up to the check boxes.
    autoFitDraws = b.edit(p, "edAutoFitDraws", "200", 379, 6, 48);
    b.tip(autoFitDraws, "Monte Carlo draws of the auto fit (0: none)");
    // This switch and "flat" are stacked 15 pixels apart to fit the gap between the draws field,
    // which ends at 379 + 48 = 427, and the batch button at 490.
    autoFitFixedZ = b.check(p, "cbxAutoFitFixedZ", "fixed z", false, 430, 0);
    b.tip(autoFitFixedZ,
          "Hold the auto fit's height at the search height (else free, with a 5 km prior)");
    autoFitFlat = b.check(p, "cbxAutoFitFlat", "flat", false, 430, 15);
    b.tip(autoFitFlat, "Fit in the flat km frame of the scans instead of on the WGS84 Earth");
    // The progress bar leaves room for the outlier switch under the auto fit button.
    progress = b.place(new QProgressBar(p), "ProgressBar1", 490, 34, 340, 16);
    autoFitKeepOutliers = b.check(p, "cbxKeepOutliers", "keep outliers", false, 840, 32);
    b.tip(autoFitKeepOutliers,
          "Keep every echo in the auto fit's answer (else an echo failing the outlier test is "
          "left out, the fit with it shown beside)");
    // A new QProgressBar is in its reset state, with a value below the minimum; 0 makes it a
    // started but empty bar.
    progress->setValue(0);
}

void FittingPage::BuildHeightChooser(melvo::LayoutBuilder& b, QWidget* p) {
    b.label(p, "", "search height (km)", 490, 56);
    height = b.place(new QScrollBar(Qt::Horizontal, p), "sbrZtry", 610, 56, 300, 18);
    // The range has to come before the value: setValue clamps to the range in force, and a new
    // scroll bar runs from 0 to 99.
    height->setRange(melvo::kZtryMinPosition, melvo::kZtryMaxPosition);
    height->setValue(melvo::kZtryDesignPosition);
    // Qt's default page step is 10; with 1, a click beside the slider moves the height by a single
    // position, as the arrows do.
    height->setPageStep(1);
    b.tip(height, "Search height of the scans; a change resets the scan centre and steps");
    // The bar counts in whole positions and the caption shows km, position times kZtryKmPerStep.
    // It is worked out once, for the design position, so code that moves the bar has to renew the
    // caption too.
    heightCaption = b.label(
        p, "lblZtry", std::to_string(melvo::kZtryDesignPosition * melvo::kZtryKmPerStep).c_str(),
        916, 56, 50);
}

// The builders that share a tab also share its coordinates, stacked in bands: on "scan XY" the
// grid's last row is at y = 100, the contour fields start at 132 and the buttons at 186. A taller
// band means moving those below it.
void FittingPage::BuildPanes(melvo::LayoutBuilder& b, QWidget* p) {
    panes = b.tabs(p, "PageControl2", 488, 80, 490, 608);
    QWidget* scan = b.tab(panes, "tsScanXY", "scan XY");
    BuildScanGrid(b, scan);
    BuildContourGrid(b, scan);
    BuildScanButtons(b, scan);
    QWidget* model = b.tab(panes, "tsCalKido", "CalKido");
    BuildModel(b, model);
    Build1DScan(b, model);
    // Starts just under the 1D scan's choice box, which ends at 108 + 60 = 168.
    modelReport = b.memo(model, "Memo6", 4, 174, 478, 402);
    QWidget* runs = b.tab(panes, "TabSheet7", "TabSheet7");
    summary = b.memo(runs, "Memo9", 4, 4, 478, 570);
}

void FittingPage::BuildScanGrid(melvo::LayoutBuilder& b, QWidget* t) {
    b.label(t, "", "centre", 40, 4);
    b.label(t, "", "step", 116, 4);
    b.label(t, "", "N", 192, 4);
    const char* rowName[] = {"x", "y", "z", "phi"};
    const char* ctr[] = {"edXtry", "edYtry", "edZtry", "edPhiTry"};
    const char* ctrT[] = {"0", "0", "90", "edPhiTry"};
    // Addresses of the members, so that the loop can set them; the four arrays must keep the same
    // order. For k = 2 it makes edZtry with "90" at y = 22 + 2 * 26 = 74 and stores it in centreZ.
    QLineEdit** centre[] = {&centreX, &centreY, &centreZ, &centrePhi};
    for (int k = 0; k < 4; ++k) {
        b.label(t, "", rowName[k], 4, 24 + k * 26, 30);
        *centre[k] = b.edit(t, ctr[k], ctrT[k], 40, 22 + k * 26, 72);
    }
    stepXY = b.edit(t, "edDxy", "2", 116, 22, 72);
    halfCountXY = b.edit(t, "edNXY", "5", 192, 22, 50);
    // Stands in the y row, where x and y share the one step and the one count of the row above.
    b.label(t, "", "(x, y)", 116, 50);
    stepZ = b.edit(t, "edDz", "10", 116, 74, 72);
    halfCountZ = b.edit(t, "edNz", "0", 192, 74, 50);
    stepPhi = b.edit(t, "edDphi", "10", 116, 100, 72);
    halfCountPhi = b.edit(t, "edNphi", "5", 192, 100, 50);

    b.label(t, "", "show if zansa<", 250, 24);
    listThreshold = b.edit(t, "edZansaShow", "1", 350, 22, 90);
    b.label(t, "", "ZansaMin Previous", 250, 50);
    bestResidual = b.edit(t, "edZansaMinPrevious", "1", 370, 48, 110);
    successiveScan = b.check(t, "cbxSuccessiveScan", "succesive scan", true, 250, 76);
    narrowFactorCaption = b.label(t, "lblShiborikomiFCTR", "shiborikomi Fctr", 250, 100);
    narrowFactorCaption->setVisible(false);
    narrowFactor = b.edit(t, "edShiborikomiFCTR", "0.9", 350, 98, 60);
    // Hidden, yet it has to exist: edShiborikomiFCTR is an entry of kFitTextFields, so its text is
    // read and written like that of a visible field.
    narrowFactor->setVisible(false);
    fixPhi = b.check(t, "cbxFixPhi", "fix phi", false, 380, 76);
}

// These fields are separate from the scan grid's centre, steps and counts, so the contour's wide
// grid can be set without disturbing the narrow one.
void FittingPage::BuildContourGrid(melvo::LayoutBuilder& b, QWidget* t) {
    b.label(t, "", "contour:", 4, 134);
    b.label(t, "", "Xc", 60, 134);
    contourCentreX = b.edit(t, "edXcenter", "0", 80, 132, 50);
    b.label(t, "", "Yc", 136, 134);
    contourCentreY = b.edit(t, "edYcenter", "0", 156, 132, 50);
    b.label(t, "", "Dxy", 212, 134);
    contourStepXY = b.edit(t, "edDXYdraw", "10", 240, 132, 40);
    b.label(t, "", "Nxy", 286, 134);
    contourHalfCountXY = b.edit(t, "edNxyDraw", "30", 314, 132, 40);
    b.label(t, "", "Nph(<=15)", 60, 160);
    contourHalfCountPhi = b.edit(t, "edNphiDraw", "0", 136, 158, 40);
    b.label(t, "", "Dphi", 182, 160);
    contourStepPhi = b.edit(t, "edDphiDraw", "2", 214, 158, 40);
    b.label(t, "", "dXYmax", 290, 160);
    startStepXY = b.edit(t, "edDXYmax", "2", 346, 158, 40);
}

void FittingPage::BuildScanButtons(melvo::LayoutBuilder& b, QWidget* t) {
    scanXY = b.button(t, "btnScanXY", "scan XY", 4, 186, 80);
    b.tip(scanXY, "One scan of the grid above");
    resetXY = b.button(t, "btnResetXY", "reset XY", 88, 186, 80);
    b.tip(resetXY,
          "Centre back to x = y = 0 at the search height and the LSQ azimuth; start steps");
    resetSteps = b.button(t, "btnResetDxyzp", "reset Dphi", 172, 186, 80);
    b.tip(resetSteps, "Steps of z, phi and x, y back to their start widths");
    clearScanLists = b.button(t, "btnClear8", "clear8", 256, 186, 70);
    b.tip(clearScanLists, "Empty the two lists below");
    testRange = b.button(t, "bntTestRange", "range", 330, 186, 60);
    testRange->setVisible(false);
    testRange2 = b.button(t, "btnTestRange2", "range", 394, 186, 60);
    testRange2->setVisible(false);
    scanPoints = b.memo(t, "Memo7", 4, 216, 478, 170);
    scanBest = b.memo(t, "Memo8", 4, 390, 478, 170);
    auto* l28 = b.label(t, "Label28",
                        " phi           theta          XM            YM            ZM       "
                        "     zansa                     vel",
                        4, 562, 478);
    // Works on a copy, since a widget's font changes only through setFont. The factor applies to
    // the label's current size, so 10 points become 8.5; it needs a font sized in points, as
    // pointSizeF gives -1 for one sized in pixels.
    QFont small = l28->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    l28->setFont(small);
}

void FittingPage::BuildModel(melvo::LayoutBuilder& b, QWidget* t) {
    b.label(t, "", "MirrorPoint", 4, 4);
    b.label(t, "", "x", 4, 24, 12);
    mirrorX = b.edit(t, "edMx", "100", 18, 22, 70);
    b.label(t, "", "y", 94, 24, 12);
    mirrorY = b.edit(t, "edMy", "-50", 108, 22, 70);
    b.label(t, "", "z", 184, 24, 12);
    mirrorZ = b.edit(t, "edMz", "90", 198, 22, 70);
    b.label(t, "", "phi", 4, 52);
    trailPhi = b.edit(t, "edPhi", "edPhi", 30, 50, 70);
    b.label(t, "", "theta", 108, 52);
    trailTheta = b.edit(t, "edTheta", "edTheta", 146, 50, 70);
    b.label(t, "", "nSR->", 222, 52);
    referencePair = b.edit(t, "edNsr", "1", 262, 50, 40);
    calTheta = b.button(t, "btnCalTheta", "cal theta", 280, 20, 80);
    b.tip(calTheta, "The elevation theta that makes M the specular point of combination nSR");
    calTecho = b.button(t, "BtnCalTecho", "cal Techo", 366, 20, 80);
    b.tip(calTecho, "Echo times, residual (zansa) and speed of the trail M, phi, theta");
    silentMode = b.check(t, "cbxSilentMode", "silent mode", false, 310, 50);
    sxrMode = b.check(t, "cbxSxRmode", "SxR mode", false, 400, 50);
    clearModelReport = b.button(t, "btnClear6", "clear6", 400, 74, 70);
    b.tip(clearModelReport, "Empty the report below");
    // The result line is long: it wraps at its blanks into the two rows it has.
    auto* kekka = techoResult = b.label(t, "lblTechoKekka", "lblTechoKekka", 4, 74, 392);
    // With a fixed-width font the figures keep their columns when the result changes.
    kekka->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    kekka->setWordWrap(true);
    // Ends the label at 74 + 30 = 104, above the 1D scan's box at 108; without a fixed height a
    // longer result could grow over it.
    kekka->setFixedHeight(30);
    kekka->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kekka->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void FittingPage::Build1DScan(melvo::LayoutBuilder& b, QWidget* t) {
    // The chosen parameter is not among the FitTexts fields, which hold only the min, max and N
    // beside it; it has to be read from this control.
    scan1D = b.radio(t, "rg1Dscan", "1D scan", {"x", "y", "z", "phi"}, 2, 0, 4, 108, 110, 60);
    b.label(t, "", "min", 120, 116);
    scan1DMin = b.edit(t, "ed1DscanMin", "-300", 146, 114, 60);
    b.label(t, "", "max", 212, 116);
    scan1DMax = b.edit(t, "ed1DscanMax", "300", 240, 114, 60);
    b.label(t, "", "N", 306, 116);
    scan1DSteps = b.edit(t, "edN1dscan", "200", 320, 114, 50);
    run1D = b.button(t, "btn1Dscan", "1D scan", 376, 112, 80);
    b.tip(run1D, "Vary the chosen parameter from min to max in N steps (scan1Dout_*.txt)");
}

// Call it once the other pages' controls exist too: the table also names some that are not made
// here, such as edXdraw and lblZansaINFO. Clearing first lets a second call rebind instead of
// appending a second set.
void FittingPage::BindFields(const melvo::NamedControls& f) {
    fieldControls.clear();
    // Each name must give a QLineEdit or a QLabel, because FieldText and ShowField cast whatever
    // is not an edit to a label without checking.
    for (const auto& field : melvo::kFitTextFields) fieldControls.push_back(f.w(field.name));
}
