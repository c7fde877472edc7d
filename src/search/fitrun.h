#pragma once
#include <string>
#include <vector>

#include "data/stations.h"
#include "model/caltecho.h"
#include "model/modeltables.h"
#include "model/modeltexts.h"
#include "model/srcomb.h"
#include "search/fittexts.h"
#include "search/scanstore.h"
#include "search/xyscan.h"

namespace melvo {

/// The module tables a fitting run reads and writes, besides the field texts.
struct FitData {
    const Ulonlat::Stations& stations;
    UryuseiNew::SRcombTables& combs;
    const UryuseiNew::CombSelection& sel;  ///< check marks of the combination list
    UryuseiNew::ModelTables& model;
    ScanStore& store;
    std::string windowTitle;  ///< the main window's title ("Form1: " + table path)
    std::string tableName;    ///< the table's name as "cal Techo" reports it (TableNameOfPath)
};

/// "cal theta" then "cal Techo" on the texts trailX, trailY, trailZ, trailPhi (referencePair,
/// trailTheta), as the handlers run them: each ends silently when its fields are not numbers. Their
/// the model report lines go to the sink unless sw.silentMode. Returns whether "cal Techo" ran;
/// its figures are copied into figures when given.
bool RunCalThetaAndTecho(FitTexts& texts, const FitSwitches& sw, FitData& data, FitSink& sink,
                         UryuseiNew::CalTechoFigures* figures = nullptr);

/// One scan of a batch: where the search stood after it.
struct BatchScan {
    bool found = false;     ///< a point came within the listing threshold
    bool narrowed = false;  ///< the best point was accepted
    double residual = 0.0;  ///< the scan's best residual (when found)
    /// The steps the next scan takes (stepXY and stepZ in km, stepPhi in degrees); 0 for a
    /// field that is not a number.
    double stepXYKm = 0.0, stepZKm = 0.0, stepPhiDeg = 0.0;
};

/// What one batch did.
struct BatchOutcome {
    bool ran = false;                ///< batchScans was a number
    int scans = 0;                   ///< scans run
    int accepted = 0;                ///< scans whose best point was accepted (narrowed)
    bool summarised = false;         ///< the steps after the scans ran (stepPhi and Prev numbers)
    bool stopped = false;            ///< a stop request ended the batch before its N scans
    bool stepsReset = false;         ///< the azimuth step had fallen to 0.5 degrees or below
    std::string memo9Line;           ///< the summary line (when summarised)
    std::vector<BatchScan> history;  ///< scan by scan, in order (the whole scans)
};

/// "1. N scans": N = batchScans (at least 1) normal scans in a row, scanCounter 0..N-1 and 0
/// afterwards; then, when stepPhi and bestResidual are numbers: the steps reset when
/// the azimuth step is not above 0.5 degrees, listThreshold = "%12.3e" of 1.5 * Prev, "cal
/// theta" and "cal Techo" at the best point, and the line "%s %s %s %s %s %s" of trailX, trailY,
/// trailZ, trailPhi, trailTheta and the caption of techoResult added to the summary.
///
/// A stop request on control ends the batch after its last whole scan (a scan under way is
/// abandoned, control->EndUnit(false)), and the batch ends as a batch of that many scans
/// would; stopped before the first scan ended, nothing after it runs. EndUnit(true) follows
/// each whole scan.
BatchOutcome RunBatch(FitTexts& texts, const FitSwitches& sw, FitData& data, FitSink& sink,
                      const WorkControl* control = nullptr);

/// The parameter a one-dimensional scan varies (rg1Dscan's item index).
enum class Scan1DParam { X = 0, Y = 1, Z = 2, Phi = 3 };

/// One value of a one-dimensional scan and the model's figures there (the listing's line).
struct Scan1DPoint {
    double value = 0.0;  ///< the scanned parameter (km, or degrees for phi)
    double thetaDeg = 0.0;
    bool modelRan = false;  ///< "cal Techo" ran at this value (else figures are not its own)
    UryuseiNew::CalTechoFigures figures;
};

/// What a one-dimensional scan did.
struct Scan1DOutcome {
    bool ran = false;
    int values = 0;          ///< parameter values scanned (N + 1, fewer when stopped)
    bool stopped = false;    ///< a stop request ended the scan before its last value
    bool onThreads = false;  ///< the values were evaluated on several threads
    std::string fileName;    ///< the listing written
    Scan1DParam param = Scan1DParam::X;
    std::vector<Scan1DPoint> points;  ///< one per value, in the listing's order
    /// The point of the smallest residual (zansa) among those where the model ran; -1 when
    /// none did.
    int best = -1;
};

/// Suffix ("_X", "_Y", "_Z", "_phi") and default range of each parameter.
struct Scan1DChoice {
    const char* item;
    const char* suffix;
    const char* minText;
    const char* maxText;
};
inline constexpr Scan1DChoice kScan1DChoices[] = {
    {"x", "_X", "-300", "300"},
    {"y", "_Y", "-300", "300"},
    {"z", "_Z", "  50", "150"},
    {"phi", "_phi", "   0", "360"},
};

/// Most steps a one-dimensional scan takes. Each step runs the model once and adds a line to
/// the report and the listing file, so an absurd count would run for days and fill the disk;
/// a real scan takes a few hundred.
inline constexpr int kMax1DScanSteps = 10000;

/// "1D scan": varies one of x, y, z (km) or phi (degrees) from scan1DMin to scan1DMax
/// in scan1DSteps steps (at least 1; more than kMax1DScanSteps raises EConvertError
/// "1D scan: N steps asked, at most 10000" before anything runs or changes), running "cal theta"
/// and "cal Techo" in silent mode at each value (sw.silentMode is set, as the window checks its
/// box). the model report is cleared and gets the caption, the title line, the heading, one line
/// per value and the heading again; the same lines are saved to folder/scan1Dout<suffix>.txt
/// (EInOutError when that fails, the fields then hold the last value's texts). The four fields get
/// their texts back. A field that is not a number: nothing happens.
///
/// The values are run on sw.threads threads first, each chunk on its own copies of the texts
/// and tables, and the lines then made in order (the last value on the texts and tables
/// themselves), so every line, figure and table is what the run in turn gives.
///
/// A stop request on control, looked at before each value after the first, ends the scan
/// there: the heading closes the values scanned so far and the listing holds just those.
/// EndUnit(true) follows each value.
Scan1DOutcome Run1DScan(Scan1DParam param, const std::string& folder, FitTexts& texts,
                        FitSwitches& sw, FitData& data, FitSink& sink,
                        const WorkControl* control = nullptr);

}  // namespace melvo
