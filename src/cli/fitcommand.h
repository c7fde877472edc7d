#pragma once
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/options.h"
#include "session/session.h"

namespace melvo::cli {

/// Input the command cannot work with (a missing file, too many stations, no echoes, an
/// excluded combination that does not exist); the message is one line naming the file and,
/// where there is one, the line.
class InputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

using session::TrailReport;

/// The unknowns of a trail at the search height: the mirror point x and y, the azimuth phi,
/// the time at the mirror point and the speed (the dip follows from the mirror condition).
/// Fewer checked combinations than these leave the trail underdetermined: other trails fit
/// the echo times as well.
inline constexpr int kTrailUnknowns = 5;

/// What `melvo-fit fit` did, for the text and JSON reports.
struct FitReport {
    std::string tablePath;  ///< as loaded (absolute)
    EventDate date;         ///< the table's local date and time
    int nSource = 0, nObserver = 0, nSRcomb = 0;
    std::vector<std::string> combinationLines;   ///< the sorted listing
    int checkedCombinations = 0;                 ///< those fitted (not --exclude'd)
    bool underdetermined = false;                ///< checkedCombinations < kTrailUnknowns
    std::string seedPhiText;                     ///< the azimuth "calculate" seeded
    std::optional<std::string> contourBestLine;  ///< best x, y typed after "2. contour"
    std::vector<std::string> memo9;              ///< one summary line per batch / auto fit
    /// The one answer: after --auto the automatic fit's outcome, after scans the scans' best
    /// point (session::AnswerOf); none when the model fields are not numbers.
    std::optional<fit::FitOutcome> answer;
    /// The trail fields and "cal Techo" there: the flat frame's evaluation the scans go on
    /// from (the answer itself after scans); none when a field is not a number.
    std::optional<TrailReport> fields;
    /// The place under the mirror point and the radiant of the drawn solution; none before
    /// any accepted scan.
    std::optional<TrailRadiant> radiant;
    /// --auto: what the automatic fit gave (its summary lines are in memo9 too).
    std::optional<fit::FitOutcome> autoFit;
    FitTexts texts;  ///< every field after the run
    /// The residual map right after "2. contour" (--contour-first), for the map picture;
    /// none unless kept (keepContourMap) or without a contour scan.
    std::shared_ptr<const ScanStore> contourMap;
    /// The geocentric radiant, orbit and membership of the drawn solution (spreads from the
    /// automatic fit's draws); none before any accepted scan.
    std::optional<FittedOrbit> orbit;
    std::optional<ShowerTable> showers;  ///< the table compared with
};

/// Progress of the batches (scan k of n in batch b of B); does nothing unless overridden.
class FitProgress {
  public:
    virtual ~FitProgress() = default;
    virtual void Scan(int /*batch*/, int /*batches*/, int /*scan*/, int /*scans*/) {}
    virtual void Done() {}
};

/// `melvo-fit fit` on a session: start-up with default settings (no melvo.ini), read the
/// station lists, load the table (its combination file written and read back in workDir),
/// "calculate" with "auto draw" to seed the azimuth, the height chooser, the excluded
/// combinations, the start point or "2. contour", the automatic fit, then the batches of
/// "1. N scans". workDir must exist; nothing else is written. A run that leaves no trail (no
/// accepted scan, no automatic fit) raises InputError, as nothing was fitted; one of fewer
/// checked combinations than kTrailUnknowns is marked underdetermined. Raises InputError,
/// EInOutError
/// (a number that cannot be read, naming file and line) or EConvertError.
FitReport RunFitCommand(const FitOptions& options, const std::string& workDir,
                        FitProgress* progress = nullptr,
                        std::optional<ShowerTable> showers = std::nullopt);

/// The same on a fresh session of the caller's (its work files where the caller put them),
/// which afterwards holds everything the fit left: the trail, the tables, the scan store.
FitReport RunFitCommand(const FitOptions& options, session::Session& s,
                        FitProgress* progress = nullptr,
                        std::optional<ShowerTable> showers = std::nullopt);

/// The same with the shower table still loading: showers is waited for only once the fit is
/// done (loading and orbits of the list take about as long as a fit), and its error, if it
/// raises one, is raised then.
FitReport RunFitCommand(const FitOptions& options, session::Session& s, FitProgress* progress,
                        std::future<std::optional<ShowerTable>> showers);

}  // namespace melvo::cli
