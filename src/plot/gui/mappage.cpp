#include "plot/gui/mappage.h"

#include "common/gui/edittext.h"

void MapPageControls::Bind(const melvo::NamedControls& f) {
    const char* dateNames[] = {"edYear2", "edMonth2",  "edDay2",
                               "edHour2", "edMinute2", "edSecond2"};
    for (int k = 0; k < 6; ++k) date[k] = f.ed(dateNames[k]);
    image = f.ctl<melvo::TImage>("Image1");
    xPos = f.lbl("lblXpos");
    yPos = f.lbl("lblYpos");
    mapChoice = f.rg("rgImageChoice");
    showSources = f.cbx("cbxShowSource");
    showObservers = f.cbx("cbxShowObs");
    showSource = f.btn("btnShowSource");
    showObserver = f.btn("btnShowObs");
    markerX = f.ed("edXkm");
    markerY = f.ed("edYkm");
    markerSize = f.ed("edSize");
    markerColour = f.rg("rgColor");
    drawingPages = f.pages("PageControl3");
    solutions = f.clb("CheckListBox2");
    deselect = f.btn("btnDeselect");
    drawWavefronts = f.btn("btnDrawHamen");
    drawWavefrontAtTime = f.btn("btnDrawHamenAtTime");
    animationStart = f.ed("edTime1");
    animationEnd = f.ed("edTime2");
    animationStep = f.ed("edDT");
    arrowsAfterAnimation = f.cbx("cbxAutoVel");
    wavefrontTime = f.ed("edTime");
    contourReady = f.cbx("cbxContourDataReady");
    level1 = f.ed("edLevel1");
    level2 = f.ed("edLevel2");
    levelStep = f.ed("edKankak");
    residualRange = f.lbl("lblZnsminmax");
    autoErase = f.cbx("cbxAutoErase");
    withTrail = f.cbx("cbxWithHiseki");
    withArrows = f.cbx("cbxWithVLSQ");
    withFootprint = f.cbx("cbxWithFP");
    const char* trailNames[] = {"edXdraw",   "edYdraw",  "edZdraw",
                                "edPHIdraw", "edTHdraw", "edVelDraw"};
    for (int k = 0; k < 6; ++k) trail[k] = f.ed(trailNames[k]);
    trailResidual = f.lbl("lblZansaINFO");
    fpTime = f.ed("edTimeForFP");
    fpStep = f.ed("edDtimeForFP");
    drawFootprint = f.btn("btnDrawFP");
    forward = f.btn("btnFWD");
    backward = f.btn("btnBKWD");
    resetFootprint = f.btn("btnResetTFP");
    referenceSource = f.rg("rgSource");
    footprintLog = f.memo("MemoFP");
}

std::array<std::string, 6> MapPageControls::DateTexts() const {
    std::array<std::string, 6> out;
    for (int k = 0; k < 6; ++k) out[k] = melvo::TextOf(date[k]);
    return out;
}
