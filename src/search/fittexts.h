#pragma once
#include <string>

#include "common/reportrole.h"
#include "model/modeltexts.h"

namespace melvo {

/// The texts of every field of the fitting page that the scans read or write (defaults as
/// the window starts). The narrowing state lives in these texts and is carried from scan to
/// scan as text, written with fixed formats (search/scanstate.h) and read back, so every
/// front end reproduces the same numbers by passing this record on. The window's control of
/// each field is named in src/window/fitting/fittextfields.h.
struct FitTexts : UryuseiNew::ModelTexts {
    // scan grid: centre (km, km, km, degrees), steps, half-counts of grid points
    std::string centreX = "0", centreY = "0", centreZ = "90", centrePhi = "edPhiTry";
    std::string stepXY = "2", stepZ = "10", stepPhi = "10";
    std::string halfCountXY = "5", halfCountZ = "0", halfCountPhi = "5";
    /// Points up to listThreshold are listed; bestResidual is the last accepted residual;
    /// the steps shrink by narrowFactor after each accepted scan.
    std::string listThreshold = "1", bestResidual = "1", narrowFactor = "0.9";
    // contour role
    std::string contourCentreX = "0", contourCentreY = "0", contourStepXY = "10";
    std::string contourHalfCountXY = "30", contourHalfCountPhi = "0", contourStepPhi = "2";
    std::string startStepXY = "2";  ///< x/y step a reset starts from
    // the accepted solution as the trail drawing shows it
    std::string drawnX = "edXdraw", drawnY = "edYdraw", drawnZ = "edZdraw";
    std::string drawnPhi = "edPHIdraw", drawnTheta = "edThetaDraw", drawnVel = "edVelDraw";
    std::string bestResidualInfo = "lblZansaINFO";
    /// The plane-wavefront azimuth (read by the reset) and the scans of one batch.
    std::string wavefrontPhi = "edPhiLSEQ", batchScans = "200";
    // one-dimensional scan
    std::string scan1DMin = "-300", scan1DMax = "300", scan1DSteps = "200";
};

/// The switches the scans consult (check boxes of the fitting page), and how they run.
struct FitSwitches {
    bool silentScan = true;      ///< no point listing, no repaint per azimuth
    bool successiveScan = true;  ///< an accepted best point re-centres and narrows the grid
    bool fixPhi = false;         ///< a reset keeps the azimuth and scans one azimuth only
    bool silentMode = false;     ///< "cal theta" and "cal Techo" report nothing
    bool sxrMode = false;        ///< "cal Techo" pairs every source with every observer
    /// Threads the scans split their points over: 1 runs them on the calling thread alone,
    /// 0 on every core. The results are the same whatever the count.
    int threads = 0;
};

/// Where the scans' lines (by role) and progress go: the window's panes and progress bar,
/// or a front end's output. Every method does nothing unless overridden. Nothing a sink
/// does may change the scans' numbers.
class FitSink : public ReportSink {
  public:
    /// The window repaints what is pending (once per azimuth without "silent scan").
    virtual void Repaint() {}
    /// Progress of a long run: shown, with this position (and maximum when not negative).
    virtual void Progress(int /*position*/, int /*maximum*/) {}
    /// The field texts changed during a long run (after each scan of a batch and each step
    /// of a one-dimensional scan), so that a front end can show them.
    virtual void TextsChanged(const FitTexts& /*texts*/) {}
};

}  // namespace melvo
