#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/options.h"
#include "data/echotable.h"
#include "model/caltecho.h"
#include "plot/trailradiant.h"
#include "search/autofit.h"
#include "search/fittexts.h"

namespace melvo::cli {

/// Input the command cannot work with (a missing file, too many stations, no echoes, an
/// excluded combination that does not exist); the message is one line naming the file and,
/// where there is one, the line.
class InputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The best trail after the last batch: the model fields as the window shows them and the
/// figures of "cal Techo" there.
struct TrailReport {
    std::string xText, yText, zText, phiText, thetaText;  ///< edMx, edMy, edMz, edPhi, edTheta
    double xKm = 0, yKm = 0, zKm = 0, phiDeg = 0, thetaDeg = 0;
    UryuseiNew::CalTechoFigures figures;
    std::optional<double> invBLsq;  ///< 1 / bLsq, km/s; none when bLsq <= 0
};

/// What `melvo-fit fit` did, for the text and JSON reports.
struct FitReport {
    std::string tablePath;  ///< as loaded (absolute)
    EventDate date;         ///< the table's local date and time
    int nSource = 0, nObserver = 0, nSRcomb = 0;
    std::vector<std::string> combinationLines;   ///< the sorted listing (CheckListBox5 items)
    std::string seedPhiText;                     ///< edPhiLSEQ after "calculate"
    std::optional<std::string> contourBestLine;  ///< best x, y typed after "2. contour"
    std::vector<std::string> memo9;              ///< one summary line per batch
    std::optional<TrailReport> trail;            ///< none when the model fields are not numbers
    /// The place under the mirror point and the radiant, from the drawing fields (edXdraw,
    /// edYdraw, edPHIdraw, edTHdraw) as the trail report computes them; none before any
    /// accepted scan.
    std::optional<TrailRadiant> radiant;
    /// --auto: what the automatic fit gave (its Memo9 lines are in memo9 too).
    std::optional<autofit::AutoFitResult> autoFit;
    FitTexts texts;  ///< every field after the run
};

/// Progress of the batches (scan k of n in batch b of B); does nothing unless overridden.
class FitProgress {
  public:
    virtual ~FitProgress() = default;
    virtual void Scan(int /*batch*/, int /*batches*/, int /*scan*/, int /*scans*/) {}
    virtual void Done() {}
};

/// Runs what a user does in the window after start-up with default settings (no melvo.ini):
/// reads the station lists, loads the table (writing and rereading SRcomb.txt in workDir),
/// "calculate" with "auto draw" to seed the azimuth, moves the height chooser, unchecks the
/// excluded combinations, types the start point, runs "2. contour" when asked and types its
/// best x, y, then the batches of "1. N scans". workDir must exist; nothing else is written.
/// Raises InputError, EInOutError (a number that cannot be read, naming file and line) or
/// EConvertError.
FitReport RunFitSession(const FitOptions& options, const std::string& workDir,
                        FitProgress* progress = nullptr);

}  // namespace melvo::cli
