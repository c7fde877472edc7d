#include "search/earthfit_stats.h"

#include <math.h>  // lgamma_r

#include <algorithm>
#include <cmath>
#include <numbers>

namespace melvo::earthfit::stats {

namespace {

/// The continued fraction of the regularised incomplete beta function (Lentz).
double BetaFraction(double a, double b, double x) {
    constexpr double kTiny = 1e-300;
    const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
    double c = 1.0, d = 1.0 - qab * x / qap;
    d = 1.0 / (std::fabs(d) < kTiny ? kTiny : d);
    double h = d;
    for (int m = 1; m <= 300; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 + aa * d;
        d = 1.0 / (std::fabs(d) < kTiny ? kTiny : d);
        c = 1.0 + aa / c;
        c = std::fabs(c) < kTiny ? kTiny : c;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 + aa * d;
        d = 1.0 / (std::fabs(d) < kTiny ? kTiny : d);
        c = 1.0 + aa / c;
        c = std::fabs(c) < kTiny ? kTiny : c;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < 1e-15) break;
    }
    return h;
}

/// ln|Gamma(x)|. std::lgamma writes the global signgam, a data race when fits run on several
/// threads; lgamma_r is the same function with the sign kept by the caller.
double LogGamma(double x) {
    int sign = 0;
    return ::lgamma_r(x, &sign);
}

/// I_x(a, b).
double IncompleteBeta(double a, double b, double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    const double lbt =
        LogGamma(a + b) - LogGamma(a) - LogGamma(b) + a * std::log(x) + b * std::log1p(-x);
    if (x < (a + 1.0) / (a + b + 2.0)) return std::exp(lbt) * BetaFraction(a, b, x) / a;
    return 1.0 - std::exp(lbt) * BetaFraction(b, a, 1.0 - x) / b;
}

/// P(T > t) for t >= 0.
double StudentTail(double t, double nu) {
    return 0.5 * IncompleteBeta(0.5 * nu, 0.5, nu / (nu + t * t));
}

}  // namespace

double NormalUpper(double tail) {
    double lo = 0.0, hi = 40.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (0.5 * std::erfc(mid / std::numbers::sqrt2) > tail)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

double Chi2Upper(double tail, int dof) {
    const double k = dof, z = NormalUpper(tail);
    const double c = 1.0 - 2.0 / (9.0 * k) + z * std::sqrt(2.0 / (9.0 * k));
    return k * c * c * c;
}

double StudentUpper(double tail, double nu) {
    if (!(nu > 0) || nu > 1e6) return NormalUpper(tail);
    // Bracket by doubling, then bisect on the tail.
    double lo = 0.0, hi = 1.0;
    while (StudentTail(hi, nu) > tail && hi < 1e12) hi *= 2.0;
    for (int i = 0; i < 100 && hi - lo > 1e-12 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (StudentTail(mid, nu) > tail)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

SigmaEstimate EstimateSigma(double rssSec2, double dof, double floorSec) {
    SigmaEstimate e;
    const double n = std::max(dof, 0.0);
    e.nu = kPriorDof + n;
    const double s2 = (kPriorDof * kPriorSigmaSec * kPriorSigmaSec + std::max(rssSec2, 0.0)) / e.nu;
    e.sigmaSec = std::max(std::sqrt(s2), floorSec);
    e.weightSec = dof >= 1 ? std::max(std::sqrt(std::max(rssSec2, 0.0) / n), floorSec) : e.sigmaSec;
    // sigma^2 ~ nu s^2 / chi2_nu: the one-sigma of sigma by the delta method.
    e.sigmaSigmaSec = e.sigmaSec / std::sqrt(2.0 * e.nu);
    return e;
}

double StudentWidening(double nu) {
    const double twoSigmaTail = 0.5 * std::erfc(2.0 / std::numbers::sqrt2);
    return std::max(StudentUpper(twoSigmaTail, nu) / 2.0, 1.0);
}

}  // namespace melvo::earthfit::stats
