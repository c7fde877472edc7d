#include "search/gui/fittingpage.h"

#include "search/gui/fittextfields.h"

void FittingPage::Bind(const melvo::NamedControls& f) {
    combinationFile = f.memo("Memo4");
    combinations = f.clb("CheckListBox5");
    contour = f.btn("btnMkTable");
    batchScans = f.ed("edNscans");
    silentScan = f.cbx("cbxSilent");
    autoFit = f.btn("btnAutoFit");
    autoFitSigma = f.ed("edAutoFitSigma");
    autoFitDraws = f.ed("edAutoFitDraws");
    autoFitFixedZ = f.cbx("cbxAutoFitFixedZ");
    autoFitFlat = f.cbx("cbxAutoFitFlat");
    progress = f.progress("ProgressBar1");
    height = f.sbr("sbrZtry");
    heightCaption = f.lbl("lblZtry");
    bestResidual = f.ed("edZansaMinPrevious");
    successiveScan = f.cbx("cbxSuccessiveScan");
    narrowFactorCaption = f.lbl("lblShiborikomiFCTR");
    narrowFactor = f.ed("edShiborikomiFCTR");
    fixPhi = f.cbx("cbxFixPhi");
    scanPoints = f.memo("Memo7");
    scanBest = f.memo("Memo8");
    silentMode = f.cbx("cbxSilentMode");
    sxrMode = f.cbx("cbxSxRmode");
    scan1D = f.rg("rg1Dscan");
    scan1DMin = f.ed("ed1DscanMin");
    scan1DMax = f.ed("ed1DscanMax");
    modelReport = f.memo("Memo6");
    summary = f.memo("Memo9");
    fieldControls.clear();
    for (const auto& field : melvo::kFitTextFields) fieldControls.push_back(f.w(field.name));
}
