#pragma once
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "data/ulonlat.h"
#include "search/earthfit.h"

/// The likelihood of the Earth fit in Cartesian form: stations as points (Earth-fixed km, or
/// the flat km frame), the mirror point's local horizon, and the residual vector of one trial
/// trail. Internal to the fit and its tests.
namespace melvo::earthfit::detail {

using Vec3 = std::array<double, 3>;

/// Scale height of the air at meteor heights, km: the density the drag acts through grows as
/// e^(-h / H) downwards. About 7 km between 80 and 110 km (standard atmospheres).
inline constexpr double kScaleHeightKm = 7.0;
/// How far the scale height of a meteor's air may lie from kScaleHeightKm, km (one sigma): it
/// varies with height, season and latitude between about 6 and 8 km. The drag's shape follows
/// it, so the decelerating motion's spreads include it.
inline constexpr double kScaleHeightSigmaKm = 1.0;
/// Largest drag parameter c the fit allows (v_inf = v_M e^c): beyond it a wall.
inline constexpr double kMaxDragC = 1.0;

inline double Dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Vec3 Sub(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline double Norm(const Vec3& a) {
    return std::sqrt(Dot(a, a));
}

/// The problem as the residual sees it. w = 1 / sigma of each echo (0 leaves it out).
struct Problem {
    Geometry geometry = Geometry::Earth;
    std::vector<Vec3> src, obs;  ///< km
    int refSrc = 0, refObs = 0;
    struct Echo {
        int s = 0, o = 0;
        double t = 0.0;  ///< s
        double w = 0.0;  ///< 1 / s
        bool ranged = false;
        double range = 0.0;  ///< km
    };
    std::vector<Echo> echoes;
    std::vector<std::pair<int, int>> silent;
    double rangeW = 1.0;   ///< 1 / km
    double silentW = 1.0;  ///< square root of the weight of the pairs that did not echo
    bool freeHeight = true;
    double priorHeightKm = 90.0;
    double priorW = 0.2;  ///< 1 / km, 0 without prior
    Ulonlat::Tgeopos origin;
    /// The mirror point stays within areaKm of the first source (a wall beyond), so that a
    /// refinement cannot run off along a valley to the other side of the Earth.
    Vec3 centre{};
    double areaKm = 1e9;
    double scaleHeightKm = kScaleHeightKm;  ///< of the drag's atmosphere

    /// Residual slots: times, ranges, prior, height walls, span, descending, area, drag
    /// limits, silent pairs.
    int NResiduals() const {
        int nr = 0;
        for (const Echo& e : echoes) nr += e.ranged ? 1 : 0;
        return static_cast<int>(2 * echoes.size()) + nr + 5 + static_cast<int>(silent.size());
    }
};

/// The mirror point with its horizon: a, b are longitude and latitude in degrees (Earth) or
/// x and y km in the frame (Flat); h km above the ellipsoid (or the frame's ground).
struct Frame {
    bool ok = false;
    double a = 0.0, b = 0.0, h = 0.0;
    Vec3 M{}, E{}, N{}, U{};
    double meridianKm = 0.0, normalKm = 0.0;  ///< radii of curvature (0: flat)
};

/// The frame at (a, b, h) for p's geometry: Earth gives M in ECEF km (WGS84) with the local
/// east, north and up unit vectors and the radii of curvature; Flat gives M = (a, b, h) with
/// the frame's axes and radii 0. ok is false (M, E, N, U zero) for a non-finite input or,
/// on the Earth, a latitude of 90 degrees or more in magnitude.
Frame MakeFrame(const Problem& p, double a, double b, double h);

/// What one evaluation found, beyond the residuals.
struct EvalDetail {
    bool ok = false;
    double theta = 0.0;  ///< degrees
    double t0 = 0.0, s = 0.0;
    bool clipped = false;
    bool wallActive = false;
    Vec3 e{};
    std::vector<double> q;  ///< per echo, km
    std::vector<double> g;  ///< per echo, km: the time from the mirror point times V_M
    double k = 0.0;         ///< sin(theta) / H, 1 / km: how fast the air thickens along
};

inline constexpr double kInvalidResidual = 1e4;

/// Single-body drag in an exponential atmosphere along a straight trail: dv/dt = -K rho v^2
/// with rho growing as e^(k q) along it (k = sin(theta) / H) gives v(q) = v_M e^(-c (e^(k q)
/// - 1)), c = K rho_M / k >= 0, and the time from the mirror point t(q) = DragPath(q) / v_M
/// with DragPath(q) = integral over [0, q] of e^(c (e^(k q') - 1)) dq' (= q for c = 0), summed
/// from its exponential-integral series (in closed form through Ei where the series cannot
/// serve). Past the point where the meteor has lost all but
/// e^-50 of its speed the path continues linearly, so that the value stays finite.
double DragPath(double q, double c, double k);
/// v(q) / v_M of the same motion.
double DragSpeedRatio(double q, double c, double k);

/// Fills r (NResiduals slots; may be null) for the trail through f.M with azimuth phiDeg and
/// the dip the reference pair gives, moving with drag parameter c (0: constant speed), and
/// returns the sum of squares. fixedT0S (t0 s, 1/V_M s/km) replaces the closed form when
/// given. An undefined dip fills every slot with kInvalidResidual and returns infinity.
double EvaluateMotion(const Problem& p, const Frame& f, double phiDeg, double c, double* r,
                      EvalDetail* d, const double* fixedT0S = nullptr);

/// The same at constant speed.
inline double Evaluate(const Problem& p, const Frame& f, double phiDeg, double* r, EvalDetail* d,
                       const double* fixedT0S = nullptr) {
    return EvaluateMotion(p, f, phiDeg, 0.0, r, d, fixedT0S);
}

/// Sets the time weight of every echo taking part (w > 0) to 1 / sigmaSec.
void SetTimeSigma(Problem& p, double sigmaSec);

/// The problem from the input and settings.
Problem MakeProblem(const EarthFitInput& in, const EarthFitSettings& s);

}  // namespace melvo::earthfit::detail
