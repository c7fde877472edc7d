#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/stations.h"
#include "data/ulonlat.h"
#include "model/modeltexts.h"
#include "model/srcomb.h"
#include "search/fitcontrol.h"
#include "search/fitoutcome.h"

/// The automatic fit as a maximum-likelihood problem on the real Earth. Stations stand on
/// the WGS84 ellipsoid (height 0); the trail is a straight line in Earth-fixed Cartesian
/// coordinates; each pair's specular point is the exact one for that line; every echo time
/// obeys t_i = t0 + q_i / V, q_i km along the trail from the mirror point (the reference
/// pair's specular point) in the direction of travel. Directions are given in the horizon of
/// the mirror point: phi degrees counter-clockwise from east (direction of travel), theta
/// degrees below the horizontal, as everywhere in the program. Heights are km above the
/// ellipsoid. The flat km frame (stations at z = 0 of the frame of the first source) is kept
/// as a geometry for comparison with the scans, which work in it.
namespace melvo::earthfit {

enum class Geometry {
    Earth,  ///< WGS84 ellipsoid, Earth-fixed Cartesian trail
    Flat,   ///< the km frame of the first source, flat ground at z = 0
};

/// Physical limits of radio meteors that the fit holds as soft walls.
inline constexpr double kMinSpeedKms = 11.0;
inline constexpr double kMaxSpeedKms = 73.0;
inline constexpr double kMinEchoHeightKm = 70.0;
inline constexpr double kMaxEchoHeightKm = 125.0;
inline constexpr double kMaxSpanKm = 200.0;
/// The echo time error assumed for a table whose written resolution cannot be told, s.
inline constexpr double kDefaultResolutionSec = 0.001;

struct EarthFitSettings {
    Geometry geometry = Geometry::Earth;
    double heightKm = 90.0;      ///< the chooser's height: centre of the prior, or held
    bool fixedHeight = false;    ///< hold the mirror point's height at heightKm
    double heightSigmaKm = 5.0;  ///< one-sigma of the Gaussian height prior, km (<= 0: none)
    double sigmaSec = 0.0;       ///< echo time error, s; <= 0: estimated from the residuals
    double rangeSigmaKm = 1.0;   ///< echo range error, km
    double silentWeight = 1.0;   ///< weight of the penalty on pairs that did not echo (0: off)
    int draws = 200;             ///< Monte Carlo draws as a check of the covariance (0: none)
    std::uint64_t seed = 1;      ///< seed of the draws
    int threads = 0;             ///< 0: every core
    double marginKm = 300.0;     ///< coarse search reaches this far beyond the stations, km
    double coarseStepKm = 15.0;  ///< smallest coarse grid step, km (widened for large areas)
    int maxCoarseCells = 61;     ///< at most this many grid points per axis
    double coarsePhiStepDeg = 10.0;
    int candidates = 32;        ///< distinct coarse minima refined
    int maxEvaluations = 2000;  ///< residual evaluations per refinement
    bool outlierSearch = true;  ///< refit without each echo in turn to name an outlier
    bool keepOutliers = false;  ///< keep a named outlier in the headline answer
    bool deceleration = true;   ///< test a decelerating motion against constant speed

    /// True when every setting lies in its range; else false with a one-line reason in why
    /// (when given), the same words in every front end (search/fitsettings.cpp).
    bool IsValid(std::string* why) const;
};

/// A station as the fit sees it.
struct StationIn {
    std::string name;
    double lonDeg = 0.0, latDeg = 0.0;  ///< geodetic, east and north positive
    double xKm = 0.0, yKm = 0.0;        ///< km frame of the first source
};

/// One echo taking part: a checked combination whose stations are in use.
struct EchoIn {
    int src = 0, obs = 0;   ///< 0-based slots in EarthFitInput::sources / observers
    std::string label;      ///< the pair's label (the combination's ID, trimmed)
    double timeSec = 0.0;   ///< echo time, s (any common offset)
    double rangeKm = -1.0;  ///< echo range source -> trail -> observer, km; <= 0: none
    int comb = 0;           ///< srComb index of the combination, 1-based
};

/// The fitting problem in typed form, built from the program's tables.
struct EarthFitInput {
    std::vector<StationIn> sources, observers;
    std::vector<EchoIn> echoes;  ///< checked combinations in list order
    int refSrc = 0, refObs = 0;  ///< the reference pair (srComb[1]): its specular point is M
    std::vector<std::pair<int, int>> silentPairs;  ///< (src, obs) pairs without any echo
    double resolutionSec = 0.0;  ///< written resolution of the times, s (0: not known)
    Ulonlat::Tgeopos origin;     ///< the km frame's origin (the first source)
    int nLeftOut = 0;            ///< checked combinations naming a station not in use
};

/// The input from the program's tables: stations in use, sorted combinations (item
/// k = srComb[k]) and their check marks. Pairs of stations in use that no combination names
/// are the pairs that did not echo. The written resolution is read from the times
/// themselves (InferTimeResolution). A checked combination naming a station not in use is
/// left out and counted.
EarthFitInput BuildEarthFitInput(const Ulonlat::Stations& stations,
                                 const UryuseiNew::SRcombTables& combs,
                                 const UryuseiNew::CombSelection& sel);

/// The coarsest decimal step (1 s .. 1 us) on which every time lies, s: the resolution the
/// table was written with. An empty list gives 0.
double InferTimeResolution(const std::vector<double>& timesSec);

/// The echo time error the search starts with: settings.sigmaSec when positive, else the
/// written resolution / sqrt(12) (a uniform rounding error; kDefaultResolutionSec when not
/// known), which is also the least timing error an estimate may give.
double EffectiveSigmaSec(const EarthFitInput& in, const EarthFitSettings& s);

/// One trail.
struct Trail {
    bool valid = false;
    double lonDeg = 0.0, latDeg = 0.0, zKm = 0.0;  ///< mirror point; z above the ellipsoid
    double xKm = 0.0, yKm = 0.0;                   ///< the mirror point in the km frame (LonLat2xy)
    double phiDeg = 0.0;                           ///< folded into [-180, 180)
    double thetaDeg = 0.0;                         ///< dip, from the reference pair
    double velKms = 0.0;
    double t0Sec = 0.0;  ///< time at the mirror point, on the echo times' clock
    double chi2 = 0.0;   ///< the whole objective: times, ranges, height prior and walls
    /// Drag parameter of the motion, v(q) = velKms e^(-c (e^(q sin(theta) / H) - 1)) with
    /// H = 7 km; 0 at constant speed.
    double dragC = 0.0;
};

/// One echo at the fitted trail.
struct EchoFit {
    std::string label;
    int comb = 0;  ///< srComb index
    double observedSec = 0.0, modelSec = 0.0, residualSec = 0.0, sigmaSec = 0.0;
    double alongKm = 0.0;                          ///< q, km along the trail from the mirror point
    double lonDeg = 0.0, latDeg = 0.0, zKm = 0.0;  ///< the echo's specular point
    bool ranged = false;
    double rangeKm = 0.0, modelRangeKm = 0.0;  ///< observed and computed when ranged
};

/// One-sigma spreads and the covariance: the outcome's own types, handed on as they are.
using fit::Covariance;
using fit::Spreads;

struct Alternative {
    Trail trail;
    double deltaChi2 = 0.0;
};

/// The echo whose removal lowers chi2 far beyond chance, with the fit without it.
struct Outlier {
    bool found = false;
    int echo = -1;  ///< index in EarthFitResult::echoes
    std::string label;
    double deltaChi2 = 0.0;  ///< chi2 with it minus chi2 without it
    Trail without;
    int dofWithout = 0;
};

enum class EarthFitFlag {
    FewEchoes,              ///< fewer data than parameters
    DipZeroEdge,            ///< the trail lies on the horizontal (theta 0) edge
    IllConditioned,         ///< covariance singular or spreads too large to trust
    Ambiguous,              ///< another distinct trail fits within delta chi2 < 4
    TimingWorseThanStated,  ///< chi2 says the stated sigma is too small
    OutlierEcho,            ///< one echo does not fit
    RefinementFailed,       ///< the best refinement did not converge
    SpeedAtLimit,           ///< 1/V clipped at 11 or 73 km/s
    WallActive,             ///< a physical limit (height, span, descending) holds the trail
};

/// Short machine name of a flag ("few_echoes", ..., "timing_worse_than_stated").
const char* FlagName(EarthFitFlag f);
/// One-line explanation of a flag for the window.
const char* FlagText(EarthFitFlag f);

/// The along-trail motion of the fitted meteor.
enum class KinematicModel {
    ConstantSpeed,  ///< t = t0 + q / V
    Decelerating,   ///< a deceleration term, chosen by a test against constant speed
};

/// Speeds and deceleration of the fitted motion, each with its one-sigma (0 when unknown).
/// For a constant speed every speed equals Trail::velKms and the deceleration is 0.
struct Kinematics {
    KinematicModel model = KinematicModel::ConstantSpeed;
    double mirrorSpeedKms = 0.0, mirrorSpeedSigmaKms = 0.0;      ///< at the mirror point
    double initialSpeedKms = 0.0, initialSpeedSigmaKms = 0.0;    ///< at the first echo
    double infinitySpeedKms = 0.0, infinitySpeedSigmaKms = 0.0;  ///< pre-atmospheric, v_inf
    double decelKms2 = 0.0, decelSigmaKms2 = 0.0;  ///< at the mirror point, km/s^2 (>= 0: slowing)
    double deltaChi2 = 0.0;  ///< chi2 of constant speed minus chi2 of the decelerating fit
};

/// How the echo time error was obtained.
enum class SigmaSource {
    Stated,     ///< --sigma / the window's sigma field
    Estimated,  ///< a parameter of the fit, from the residuals with its floor and prior
    Prior,      ///< no degrees of freedom: the prior alone
};

struct EarthFitResult {
    bool found = false;
    bool stopped = false;
    std::string message;  ///< why nothing was found, empty otherwise
    Geometry geometry = Geometry::Earth;
    Trail best;
    /// From the covariance; with an estimated sigma at its posterior scale and widened as a
    /// Student-t interval (the covariance matrix likewise).
    /// At constant speed never narrower than the decelerating fit's (the choice of the motion
    /// is part of the uncertainty): sigmaWidening holds by how much, per quantity (1: not).
    Spreads sigma;
    Covariance covariance;
    bool hasCovariance = false;
    /// sigma over the chosen motion's own spreads; the Monte Carlo's draws lie around best
    /// stretched by it, so that they (and the orbit's spreads from them) carry it too.
    Spreads sigmaWidening{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    Spreads monteCarlo;        ///< the check; zeros without draws
    std::vector<Trail> draws;  ///< the Monte Carlo refits, draw order (invalid kept)
    int drawsFailed = 0;
    double chi2 = 0.0;      ///< the whole objective at the best trail (best.chi2)
    double chi2Data = 0.0;  ///< its times and ranges alone
    int dof = 0;            ///< times + ranges (+ 1 for the height prior) - parameters
    /// The echo time error: the stated one, or the estimate (posterior scale; the echoes are
    /// weighted with the residuals' own rms, EchoFit::sigmaSec).
    double sigmaSec = 0.0;
    /// The weights' sigma * sqrt(chi2Data / dof); 0 when dof <= 0. With a stated sigma,
    /// timing_worse_than_stated is set when chi2Data exceeds its 99 % point for dof.
    double sigmaPosteriorSec = 0.0;
    std::vector<EarthFitFlag> flags;
    std::vector<Alternative> alternatives;  ///< best first, at most five
    Outlier outlier;
    /// The headline answer leaves the outlier out (outlier.found, not --keep-outliers); the
    /// fit with every echo is then in withOutlier.
    bool outlierRemoved = false;
    Trail withOutlier;
    Kinematics kinematics;
    SigmaSource sigmaSource = SigmaSource::Stated;
    double sigmaSigmaSec = 0.0;   ///< one-sigma of the estimated timing error (0 when stated)
    std::vector<EchoFit> echoes;  ///< input order
    int nEchoes = 0, nRanged = 0, nParameters = 0, nLeftOut = 0;
    bool HasFlag(EarthFitFlag f) const;
};

/// The fit from a cold start: a coarse grid over every azimuth and the stations' area widened
/// by marginKm at the chooser's height; the distinct coarse minima refined by Levenberg-
/// Marquardt (Eigen) over mirror point, azimuth and (unless held) height, t0 and 1/V in
/// closed form; the best kept; the timing error estimated unless stated; the decelerating
/// motion tried and kept when a likelihood-ratio test prefers it; an outlier test that leaves a
/// failing echo out (unless keepOutliers); then covariance, alternatives and Monte Carlo. Fewer
/// than two echoes or no trail anywhere give found = false with a message. The result does
/// not depend on settings.threads.
EarthFitResult RunEarthFit(const EarthFitInput& input, const EarthFitSettings& settings,
                           fit::FitControl* control = nullptr);

/// The same from the program's tables (BuildEarthFitInput).
EarthFitResult RunEarthFit(const Ulonlat::Stations& stations, const UryuseiNew::SRcombTables& combs,
                           const UryuseiNew::CombSelection& sel, const EarthFitSettings& settings,
                           fit::FitControl* control = nullptr);

/// The objective (chi2 with prior and walls) of one given trail: mirror point lon/lat (Earth)
/// or its km frame x/y (Flat, lon/lat ignored), height, azimuth; theta from the reference
/// pair; t0 and V in closed form and written into the returned trail. valid = false when the
/// reference pair defines no dip there (mirror point on or below the ground).
Trail EvaluateEarthTrail(const EarthFitInput& input, const EarthFitSettings& settings,
                         double lonDegOrXKm, double latDegOrYKm, double zKm, double phiDeg);

}  // namespace melvo::earthfit
