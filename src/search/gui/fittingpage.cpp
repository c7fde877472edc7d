#include "search/gui/fittingpage.h"

#include "search/gui/fittextfields.h"

void FittingPage::Bind(const melvo::NamedControls& f) {
    combinationFile = f.memo("Memo4");
    combinations = f.clb("CheckListBox5");
    wavefrontPhi = f.ed("edPhiLSEQ");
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
    panes = f.pages("PageControl2");
    centreX = f.ed("edXtry");
    centreY = f.ed("edYtry");
    centreZ = f.ed("edZtry");
    centrePhi = f.ed("edPhiTry");
    stepXY = f.ed("edDxy");
    stepZ = f.ed("edDz");
    stepPhi = f.ed("edDphi");
    halfCountXY = f.ed("edNXY");
    halfCountZ = f.ed("edNz");
    halfCountPhi = f.ed("edNphi");
    listThreshold = f.ed("edZansaShow");
    bestResidual = f.ed("edZansaMinPrevious");
    successiveScan = f.cbx("cbxSuccessiveScan");
    narrowFactorCaption = f.lbl("lblShiborikomiFCTR");
    narrowFactor = f.ed("edShiborikomiFCTR");
    fixPhi = f.cbx("cbxFixPhi");
    scanPoints = f.memo("Memo7");
    scanBest = f.memo("Memo8");
    mirrorX = f.ed("edMx");
    mirrorY = f.ed("edMy");
    mirrorZ = f.ed("edMz");
    trailPhi = f.ed("edPhi");
    trailTheta = f.ed("edTheta");
    referencePair = f.ed("edNsr");
    techoResult = f.lbl("lblTechoKekka");
    silentMode = f.cbx("cbxSilentMode");
    sxrMode = f.cbx("cbxSxRmode");
    scan1D = f.rg("rg1Dscan");
    scan1DMin = f.ed("ed1DscanMin");
    scan1DMax = f.ed("ed1DscanMax");
    scan1DSteps = f.ed("edN1dscan");
    modelReport = f.memo("Memo6");
    summary = f.memo("Memo9");
    fieldControls.clear();
    for (const auto& field : melvo::kFitTextFields) fieldControls.push_back(f.w(field.name));
}
