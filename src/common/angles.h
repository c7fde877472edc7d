#pragma once
#include <cmath>
#include <numbers>

/// Angle constants and the one folding of angles into a half turn either side of zero.
/// Sky code that calls ERFA uses ERFA's own constants (erfam.h) beside ERFA's functions.
namespace melvo {

inline constexpr double kPi = std::numbers::pi;
/// pi to the digits of an extended (80-bit) long double, for the long double conversions.
inline constexpr long double kPiExtended = 3.1415926535897932385L;
inline constexpr double kDegToRad = std::numbers::pi / 180.0;
inline constexpr double kRadToDeg = 180.0 / std::numbers::pi;
inline constexpr double kFullTurnDeg = 360.0;
inline constexpr double kHalfTurnDeg = 180.0;

/// How FoldDegrees brings an angle near the range.
enum class Fold {
    /// One turn added or taken at most, and only outside [-180, 180]: both ends are kept
    /// (540 gives 180, 190 gives -170, 1000 gives 640). Displays and reports that have
    /// always folded this way.
    OnceClosed,
    /// One turn added or taken at most, into [-180, 180) for inputs within (-540, 540):
    /// 180 gives -180.
    OnceHalfOpen,
    /// Whole turns taken first (fmod), then into [-180, 180): every finite input lands
    /// there.
    WholeHalfOpen,
};

/// An angle in degrees folded about zero as `fold` says. NaN stays NaN; for inputs within
/// (-540, 540) the three agree except at the ends +-180 (the subtraction of 360 is exact
/// there, so OnceHalfOpen and WholeHalfOpen give the same bits).
template <typename Real>
Real FoldDegrees(Real deg, Fold fold) {
    const Real turn = static_cast<Real>(kFullTurnDeg);
    const Real half = static_cast<Real>(kHalfTurnDeg);
    switch (fold) {
        case Fold::OnceClosed:
            if (deg > half) return deg - turn;
            if (deg < -half) return deg + turn;
            return deg;
        case Fold::OnceHalfOpen:
            if (deg < -half) return deg + turn;
            if (deg >= half) return deg - turn;
            return deg;
        case Fold::WholeHalfOpen: {
            Real d = std::fmod(deg, turn);
            if (d < -half) d += turn;
            if (d >= half) d -= turn;
            return d;
        }
    }
    return deg;
}

}  // namespace melvo
