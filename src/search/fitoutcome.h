#pragma once
#include <optional>
#include <string>
#include <vector>

/// The one answer of a fit, whichever model gave it: the trail, its spreads and covariance,
/// the speeds of its motion, the echoes at it, its flags, the alternatives and the outlier,
/// and the readable lines. Every reader of a fit (the orbit, the export scene, melvo-fit's
/// reports and batch rows, the window's result panel) reads this and nothing of the model
/// that made it, so a new model needs only its adapter. Frame and units as everywhere in the
/// program: mirror point lon/lat degrees (east and north positive) and height km above the
/// ellipsoid, also as x km east and y km north of the first source; phi degrees
/// counter-clockwise from east (direction of travel), theta degrees below the horizontal.
namespace melvo::fit {

/// The model that gave an outcome.
enum class Model {
    Scans,      ///< the XY scans' accepted best point, as the trail fields hold it
    EarthFit,   ///< the maximum-likelihood fit on the WGS84 Earth
    FlatFrame,  ///< the same fit in the flat km frame (--geometry flat)
};

/// "scans", "earth", "flat".
const char* ModelName(Model m);

struct Trail {
    bool valid = false;
    double lonDeg = 0.0, latDeg = 0.0, zKm = 0.0;
    double xKm = 0.0, yKm = 0.0;
    double phiDeg = 0.0, thetaDeg = 0.0;
    double velKms = 0.0;  ///< at the mirror point
    double t0Sec = 0.0;   ///< time at the mirror point on the echo times' clock (fits only)
    double chi2 = 0.0;    ///< the model's objective (fits only)
};

/// One-sigma spreads; radiantDeg is the root-mean-square angle of the direction.
struct Spreads {
    double lonDeg = 0.0, latDeg = 0.0, zKm = 0.0, xKm = 0.0, yKm = 0.0;
    double phiDeg = 0.0, thetaDeg = 0.0, velKms = 0.0, t0Sec = 0.0, radiantDeg = 0.0;
};

/// Covariance of the named quantities, row-major, size names.size() squared.
struct Covariance {
    std::vector<std::string> names;  ///< lon_deg lat_deg z_km phi_deg theta_deg vel_kms t0_s
    std::vector<double> matrix;
    double At(std::size_t i, std::size_t j) const { return matrix[i * names.size() + j]; }
    /// Index of a name; names.size() when it is not there.
    std::size_t Find(const std::string& name) const;
};

/// The along-trail motion: speeds and deceleration, each with its one-sigma (0: unknown).
struct Kinematics {
    bool decelerating = false;  ///< chosen over a constant speed by the model's test
    double mirrorSpeedKms = 0.0, mirrorSpeedSigmaKms = 0.0;
    double initialSpeedKms = 0.0, initialSpeedSigmaKms = 0.0;    ///< at the first echo
    double infinitySpeedKms = 0.0, infinitySpeedSigmaKms = 0.0;  ///< pre-atmospheric v_inf
    double decelKms2 = 0.0, decelSigmaKms2 = 0.0;  ///< at the mirror point (>= 0: slowing)
    double deltaChi2 = 0.0;  ///< chi2 of constant speed minus that of the decelerating fit
};

struct Echo {
    std::string label;
    int comb = 0;  ///< srComb index
    double observedSec = 0.0, modelSec = 0.0, residualSec = 0.0, sigmaSec = 0.0;
    double lonDeg = 0.0, latDeg = 0.0, zKm = 0.0;  ///< the echo's specular point
    bool ranged = false;
    double rangeKm = 0.0, modelRangeKm = 0.0;
};

struct Alternative {
    Trail trail;
    double deltaChi2 = 0.0;
};

/// An echo that does not fit: named, and the fit without it. removed: the headline answer
/// leaves it out (withIt then holds the fit with every echo).
struct Outlier {
    std::string label;
    double deltaChi2 = 0.0;
    Trail without;
    int dofWithout = 0;
    bool removed = false;
    Trail withIt;
};

struct FitOutcome {
    Model model = Model::Scans;
    Trail trail;
    /// The scans' own residual (zansa) at the trail; none where it was not evaluated.
    std::optional<double> zansa;
    std::optional<Spreads> sigma;  ///< from the covariance (fits only)
    bool heightHeld = false;       ///< the height was held: it has no spread
    std::optional<Covariance> covariance;
    std::optional<Spreads> monteCarlo;  ///< the draws' check of the spreads
    std::vector<Trail> draws;           ///< the Monte Carlo refits, draw order (invalid kept)
    int drawsFailed = 0;
    Kinematics kinematics;
    double chi2Data = 0.0;
    int dof = 0;
    double sigmaSec = 0.0;           ///< the echo time error used (stated or estimated)
    double sigmaPosteriorSec = 0.0;  ///< a posteriori; 0 without degrees of freedom
    std::string sigmaSource;         ///< "stated", "estimated", "prior"; "" for the scans
    double sigmaSigmaSec = 0.0;
    std::vector<std::string> flags;      ///< machine names ("few_echoes", ...)
    std::vector<std::string> flagTexts;  ///< their one-line explanations, same order
    std::vector<Echo> echoes;
    int nEchoes = 0, nRanged = 0;
    std::vector<Alternative> alternatives;  ///< best first
    std::optional<Outlier> outlier;
    std::vector<std::string> lines;  ///< the readable block of the model's report

    bool FromFit() const { return model != Model::Scans; }
    /// The trail's place is the fit's own on the ellipsoid (not the km frame's XY2LonLat).
    bool OnEarth() const { return model == Model::EarthFit; }
    /// The speed the orbit and V_g take: v_inf where the motion gives one, else the speed at
    /// the first echo, else the trail's; and its one-sigma (0: unknown).
    double OrbitSpeedKms() const;
    double OrbitSpeedSigmaKms() const;
};

}  // namespace melvo::fit
