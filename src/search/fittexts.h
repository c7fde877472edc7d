#pragma once
#include <string>

#include "model/modeltexts.h"

namespace melvo {

/// The texts of every field of the fitting page that the scans read or write, as the window
/// shows them (defaults as the window starts). The narrowing state lives in these texts and
/// is carried from scan to scan as text, written with fixed formats and read back, so a
/// front end without a window reproduces the window's numbers by passing this record on.
struct FitTexts : UryuseiNew::ModelTexts {
    // scan grid
    std::string edXtry = "0", edYtry = "0", edZtry = "90", edPhiTry = "edPhiTry";
    std::string edDxy = "2", edDz = "10", edDphi = "10";
    std::string edNXY = "5", edNz = "0", edNphi = "5";
    std::string edZansaShow = "1", edZansaMinPrevious = "1", edShiborikomiFCTR = "0.9";
    // contour role
    std::string edXcenter = "0", edYcenter = "0", edDXYdraw = "10", edNxyDraw = "30";
    std::string edNphiDraw = "0", edDphiDraw = "2", edDXYmax = "2";
    // solution shown by the trail drawing
    std::string edXdraw = "edXdraw", edYdraw = "edYdraw", edZdraw = "edZdraw";
    std::string edPHIdraw = "edPHIdraw", edTHdraw = "edThetaDraw", edVelDraw = "edVelDraw";
    std::string lblZansaINFO = "lblZansaINFO";
    // plane-wavefront azimuth (read by the reset), batch count, one-dimensional scan
    std::string edPhiLSEQ = "edPhiLSEQ", edNscans = "200";
    std::string ed1DscanMin = "-300", ed1DscanMax = "300", edN1dscan = "200";
};

/// One field: its control's object name and its member.
struct FitTextField {
    const char* name;
    std::string FitTexts::*text;
};

/// Every field of FitTexts with the name of the control that shows it.
inline constexpr FitTextField kFitTextFields[] = {
    {"edMx", &FitTexts::edMx},
    {"edMy", &FitTexts::edMy},
    {"edMz", &FitTexts::edMz},
    {"edPhi", &FitTexts::edPhi},
    {"edTheta", &FitTexts::edTheta},
    {"edNsr", &FitTexts::edNsr},
    {"lblTechoKekka", &FitTexts::lblTechoKekka},
    {"edXtry", &FitTexts::edXtry},
    {"edYtry", &FitTexts::edYtry},
    {"edZtry", &FitTexts::edZtry},
    {"edPhiTry", &FitTexts::edPhiTry},
    {"edDxy", &FitTexts::edDxy},
    {"edDz", &FitTexts::edDz},
    {"edDphi", &FitTexts::edDphi},
    {"edNXY", &FitTexts::edNXY},
    {"edNz", &FitTexts::edNz},
    {"edNphi", &FitTexts::edNphi},
    {"edZansaShow", &FitTexts::edZansaShow},
    {"edZansaMinPrevious", &FitTexts::edZansaMinPrevious},
    {"edShiborikomiFCTR", &FitTexts::edShiborikomiFCTR},
    {"edXcenter", &FitTexts::edXcenter},
    {"edYcenter", &FitTexts::edYcenter},
    {"edDXYdraw", &FitTexts::edDXYdraw},
    {"edNxyDraw", &FitTexts::edNxyDraw},
    {"edNphiDraw", &FitTexts::edNphiDraw},
    {"edDphiDraw", &FitTexts::edDphiDraw},
    {"edDXYmax", &FitTexts::edDXYmax},
    {"edXdraw", &FitTexts::edXdraw},
    {"edYdraw", &FitTexts::edYdraw},
    {"edZdraw", &FitTexts::edZdraw},
    {"edPHIdraw", &FitTexts::edPHIdraw},
    {"edTHdraw", &FitTexts::edTHdraw},
    {"edVelDraw", &FitTexts::edVelDraw},
    {"lblZansaINFO", &FitTexts::lblZansaINFO},
    {"edPhiLSEQ", &FitTexts::edPhiLSEQ},
    {"edNscans", &FitTexts::edNscans},
    {"ed1DscanMin", &FitTexts::ed1DscanMin},
    {"ed1DscanMax", &FitTexts::ed1DscanMax},
    {"edN1dscan", &FitTexts::edN1dscan},
};

/// The check boxes the scans consult.
struct FitSwitches {
    bool silentScan = true;      ///< cbxSilent "silent scan"
    bool successiveScan = true;  ///< cbxSuccessiveScan "succesive scan"
    bool fixPhi = false;         ///< cbxFixPhi "fix phi"
    bool silentMode = false;     ///< cbxSilentMode "silent mode" (cal theta, cal Techo)
    bool sxrMode = false;        ///< cbxSxRmode "SxR mode"
};

/// Where the scans' lines and progress go: the window's memo panes and progress bar, or a
/// front end's output. Every method does nothing unless overridden. Nothing a sink does
/// may change the scans' numbers.
class FitSink {
  public:
    virtual ~FitSink() = default;
    virtual void Memo6Clear() {}
    virtual void Memo6Add(const std::string& /*line*/) {}
    virtual void Memo6BeginUpdate() {}
    virtual void Memo6EndUpdate() {}
    virtual void Memo7Clear() {}
    virtual void Memo7Add(const std::string& /*line*/) {}
    virtual void Memo7BeginUpdate() {}
    virtual void Memo7EndUpdate() {}
    virtual void Memo8Clear() {}
    virtual void Memo8Add(const std::string& /*line*/) {}
    virtual void Memo9Add(const std::string& /*line*/) {}
    /// The window repaints what is pending (once per azimuth without "silent scan").
    virtual void Repaint() {}
    /// The progress bar: shown, with this position (and maximum when not negative).
    virtual void Progress(int /*position*/, int /*maximum*/) {}
    /// The field texts changed during a long run (after each scan of a batch and each step
    /// of a one-dimensional scan), so that the window can show them.
    virtual void TextsChanged(const FitTexts& /*texts*/) {}
};

}  // namespace melvo
