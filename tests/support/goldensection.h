#pragma once
#include <cmath>

namespace melvo::test {

/// The minimum of a convex function on [lo, hi] by golden-section search, to within tol.
/// The test simulators find specular points with it: the path length source -> trail point
/// -> observer is convex along a straight trail.
template <class F>
double GoldenSectionMin(F f, double lo, double hi, double tol) {
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = hi - g * (hi - lo), d = lo + g * (hi - lo);
    double fc = f(c), fd = f(d);
    for (int i = 0; i < 400 && hi - lo > tol; ++i) {
        if (fc < fd) {
            hi = d;
            d = c;
            fd = fc;
            c = hi - g * (hi - lo);
            fc = f(c);
        } else {
            lo = c;
            c = d;
            fc = fd;
            d = lo + g * (hi - lo);
            fd = f(d);
        }
    }
    return 0.5 * (lo + hi);
}

}  // namespace melvo::test
