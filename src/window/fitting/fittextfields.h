/*
 * Ties the object names of window controls to the FitTexts strings they show, in one constexpr
 * table. FittingPage::BindFields looks the controls up in table order, and ReadFitTexts and
 * WriteFitTexts then pair control k with entry k, so the order is what joins a control to its
 * text. A new entry is read and written with no further code, but a control of that name has to
 * exist when the fields are bound.
 */
#pragma once
#include "search/fittexts.h"

namespace melvo {

/// One field: its control's object name and its member.
struct FitTextField {
    const char* name;
    // A pointer to member, applied as t.*text to whichever FitTexts is at hand, so the table holds
    // no texts itself.
    std::string FitTexts::*text;
};

/// Every field of FitTexts with the name of the control that shows it.
inline constexpr FitTextField kFitTextFields[] = {
    {"edMx", &FitTexts::trailX},
    {"edMy", &FitTexts::trailY},
    {"edMz", &FitTexts::trailZ},
    {"edPhi", &FitTexts::trailPhi},
    {"edTheta", &FitTexts::trailTheta},
    {"edNsr", &FitTexts::referencePair},
    {"lblTechoKekka", &FitTexts::techoResult},
    {"edXtry", &FitTexts::centreX},
    {"edYtry", &FitTexts::centreY},
    {"edZtry", &FitTexts::centreZ},
    {"edPhiTry", &FitTexts::centrePhi},
    {"edDxy", &FitTexts::stepXY},
    {"edDz", &FitTexts::stepZ},
    {"edDphi", &FitTexts::stepPhi},
    {"edNXY", &FitTexts::halfCountXY},
    {"edNz", &FitTexts::halfCountZ},
    {"edNphi", &FitTexts::halfCountPhi},
    {"edZansaShow", &FitTexts::listThreshold},
    {"edZansaMinPrevious", &FitTexts::bestResidual},
    {"edShiborikomiFCTR", &FitTexts::narrowFactor},
    {"edXcenter", &FitTexts::contourCentreX},
    {"edYcenter", &FitTexts::contourCentreY},
    {"edDXYdraw", &FitTexts::contourStepXY},
    {"edNxyDraw", &FitTexts::contourHalfCountXY},
    {"edNphiDraw", &FitTexts::contourHalfCountPhi},
    {"edDphiDraw", &FitTexts::contourStepPhi},
    {"edDXYmax", &FitTexts::startStepXY},
    {"edXdraw", &FitTexts::drawnX},
    {"edYdraw", &FitTexts::drawnY},
    {"edZdraw", &FitTexts::drawnZ},
    {"edPHIdraw", &FitTexts::drawnPhi},
    {"edTHdraw", &FitTexts::drawnTheta},
    {"edVelDraw", &FitTexts::drawnVel},
    {"lblZansaINFO", &FitTexts::bestResidualInfo},
    {"edPhiLSEQ", &FitTexts::wavefrontPhi},
    {"edNscans", &FitTexts::batchScans},
    {"ed1DscanMin", &FitTexts::scan1DMin},
    {"ed1DscanMax", &FitTexts::scan1DMax},
    {"edN1dscan", &FitTexts::scan1DSteps},
};

}  // namespace melvo
