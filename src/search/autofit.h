#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "data/stations.h"
#include "model/modeltexts.h"
#include "model/physicallimits.h"
#include "model/srcomb.h"
#include "search/autofit_problem.h"

/// The automatic fit: finds the trail from the loaded combinations alone (no start point),
/// on the same residual as the XY scan, and estimates its uncertainty by a Monte Carlo over
/// echo-time errors. Frame: x km east, y km north of the first source, z km up; phi degrees
/// counter-clockwise from east (direction of travel), theta degrees below the horizontal.
namespace melvo::autofit {

inline constexpr double kHeightMinKm = UryuseiNew::kMinTrailHeightKm;  ///< physical limits
inline constexpr double kHeightMaxKm = UryuseiNew::kMaxTrailHeightKm;

/// The Monte Carlo's limits, for every front end: draws at the most, and the largest
/// echo-time error, s (far beyond any real timing error; the refits then mean nothing).
inline constexpr int kMaxDraws = 10000;
inline constexpr double kMaxSigmaSec = 10.0;
/// The smallest stated echo-time error, s: a microsecond, a thousandth of the millisecond the
/// tables are written in. Below it the weights 1/sigma^2 overflow (1e-320 gives infinity) and
/// the fit would blame the table for a typing slip.
inline constexpr double kMinSigmaSec = 1e-6;

struct AutoFitSettings {
    double heightKm = 90.0;   ///< height of the mirror point (the chooser's), km
    bool freeHeight = false;  ///< also fit the height, within minHeightKm .. maxHeightKm
    double minHeightKm = kHeightMinKm;
    double maxHeightKm = kHeightMaxKm;
    double sigmaSec = 0.010;     ///< echo-time error of the Monte Carlo, s (<= 0: no Monte Carlo)
    int draws = 200;             ///< Monte Carlo draws (0: none)
    std::uint64_t seed = 1;      ///< seed of the draws
    int threads = 0;             ///< 0: every core
    double marginKm = 300.0;     ///< coarse search reaches this far beyond the stations, km
    double coarseStepKm = 15.0;  ///< smallest coarse grid step, km (widened for large areas)
    int maxCoarseCells = 61;     ///< at most this many grid points per axis
    double coarsePhiStepDeg = 10.0;
    int candidates = 24;  ///< distinct coarse minima refined
};

/// One trail: mirror point, azimuth, elevation from CalThetaSR, residual and speed.
struct TrailFit {
    bool valid = false;
    double x = 0.0, y = 0.0, z = 0.0;  ///< km
    double phi = 0.0;                  ///< degrees, folded into [-180, 180)
    double theta = 0.0;                ///< degrees
    double zansa = 0.0;
    double vel = 0.0;  ///< km/s
};

/// One-sigma spreads of the Monte Carlo refits. radiantDeg is the root-mean-square angle
/// between each refit's direction and their mean direction.
struct Uncertainty {
    double xKm = 0.0, yKm = 0.0, zKm = 0.0;
    double phiDeg = 0.0, thetaDeg = 0.0, velKms = 0.0, radiantDeg = 0.0;
    int draws = 0;   ///< draws that gave a trail
    int failed = 0;  ///< draws whose refit found no descending trail
    /// The refits that gave a trail, in draw order: samples for quantities derived from the
    /// trail (radiant, orbit), carried through their own computation.
    std::vector<TrailFit> refits;
};

enum class AutoFitFlag {
    FewerEchoesThanParameters,  ///< fewer echo-time differences than fitted parameters
    DipZeroEdge,                ///< the best trail lies on the horizontal (theta 0) edge
    IllConditioned,             ///< the Monte Carlo spread is too large to trust the fit
};

/// Short machine name of a flag ("few_echoes", "dip_zero_edge", "ill_conditioned").
const char* FlagName(AutoFitFlag f);
/// One-line explanation of a flag for the window.
const char* FlagText(AutoFitFlag f);

/// Progress and stop request shared with a caller on another thread. done counts finished
/// work units out of total (coarse azimuths, candidate refinements, draws).
struct AutoFitControl {
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::atomic<int> total{1};
};

struct AutoFitResult {
    bool found = false;    ///< a descending trail was found
    bool stopped = false;  ///< the caller asked to stop; the result is incomplete
    std::string message;   ///< why nothing was found, empty otherwise
    TrailFit best;
    std::vector<TrailFit> candidates;  ///< the refined candidates, best first
    bool hasUncertainty = false;
    Uncertainty uncertainty;
    std::vector<AutoFitFlag> flags;
    int nEchoes = 0;
    int nParameters = 0;  ///< x, y, phi and speed, and z when the height is free
    int nLeftOut = 0;     ///< checked combinations left out: they name a station not in use
    bool HasFlag(AutoFitFlag f) const;
};

/// The fit from a cold start on a built problem: a coarse grid over every azimuth and the
/// stations' area widened by marginKm, several distinct coarse minima refined by a simplex
/// search over (x, y, phi) (and z when free) with theta from CalThetaSR, a finer grid around
/// the best three looked at again (a narrow true basin beside a false one), the best kept;
/// then the Monte Carlo. A problem with fewer than two echoes, a station farther than
/// UryuseiNew::kMaxFieldMagnitude km from the origin, or no descending trail anywhere, gives
/// found = false with a message.
AutoFitResult RunAutoFit(const FitProblem& problem, const AutoFitSettings& settings,
                         AutoFitControl* control = nullptr);

/// The same from the program's tables: station lists, sorted combinations and their check
/// marks (item k = srComb[k]). This is the entry point of "auto fit" and of melvo-fit's
/// --auto.
AutoFitResult RunAutoFit(const Ulonlat::Stations& stations, const UryuseiNew::SRcombTables& combs,
                         const UryuseiNew::CombSelection& sel, const AutoFitSettings& settings,
                         AutoFitControl* control = nullptr);

/// Refines one start trail on the problem (simplex over x, y, phi, and z when free) and
/// returns the refined trail; the start's z is kept when the height is fixed.
TrailFit RefineTrail(const FitProblem& problem, const TrailFit& start,
                     const AutoFitSettings& settings);

/// The Monte Carlo alone: settings.draws perturbed copies of the echo times (normal errors
/// of settings.sigmaSec on every echo, times taken again relative to the reference echo),
/// each refitted from best. Fewer than two draws that give a trail leave the spreads 0.
Uncertainty MonteCarlo(const FitProblem& problem, const TrailFit& best,
                       const AutoFitSettings& settings, AutoFitControl* control = nullptr);

/// Folds an azimuth into [-180, 180) degrees.
double FoldAzimuth(double phiDeg);

}  // namespace melvo::autofit
