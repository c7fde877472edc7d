#pragma once

/// Tail quantiles and the timing-error prior of the Earth fit.
namespace melvo::earthfit::stats {

/// The echo time error radio forward-scatter timing typically achieves, s: the prior's
/// centre. The echo rises over the trail's first Fresnel zone (a few ms at meteor speeds) and
/// the onset is picked to about a sampling step of the receivers' audio or I/Q recording.
inline constexpr double kPriorSigmaSec = 0.003;
/// The prior's weight in degrees of freedom: as much as two echoes' residuals, so that any
/// event with a handful of echoes speaks for itself.
inline constexpr double kPriorDof = 2.0;

/// The upper quantile of the standard normal for a tail probability.
double NormalUpper(double tail);
/// The chi-square quantile exceeded with probability tail (Wilson-Hilferty).
double Chi2Upper(double tail, int dof);
/// Student's t quantile exceeded with probability tail, nu degrees of freedom (> 0; the
/// normal beyond 1e6).
double StudentUpper(double tail, double nu);

/// The timing error from the residuals: the scaled-inverse-chi2 posterior of sigma^2 with the
/// prior above, given rssSec2 (sum of squared time residuals) on dof degrees of freedom.
/// The fit weighs the echoes with the residuals' own estimate (weightSec), so that precise
/// data keep their weight against the height prior and the walls; the prior widens the
/// spreads (sigmaSec, nu) where few residuals cannot rule out a larger error.
struct SigmaEstimate {
    double weightSec = 0.0;      ///< sqrt(rss / dof), at least the floor; the prior's at dof 0
    double sigmaSec = 0.0;       ///< posterior scale, at least the floor
    double sigmaSigmaSec = 0.0;  ///< its one-sigma
    double nu = 0.0;             ///< degrees of freedom of the posterior (Student-t)
};
SigmaEstimate EstimateSigma(double rssSec2, double dof, double floorSec);

/// The factor that widens a one-sigma from the covariance at the estimated sigma so that
/// +-2 of it covers as the Student-t interval with nu degrees of freedom does.
double StudentWidening(double nu);

}  // namespace melvo::earthfit::stats
