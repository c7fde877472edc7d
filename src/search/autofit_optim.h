#pragma once
#include <array>
#include <cmath>

/// A Nelder-Mead simplex minimiser over at most four parameters, kept in fixed arrays so
/// that the many refits of the Monte Carlo allocate nothing.
namespace melvo::autofit {

inline constexpr int kMaxFitDims = 4;
using ParamVec = std::array<double, kMaxFitDims>;

struct SimplexOptions {
    int maxEvals = 4000;     ///< evaluations per call, restarts included
    double xTolRel = 1e-7;   ///< stop when every vertex is within xTolRel * step of the best
    double fTolAbs = 1e-30;  ///< or when the values of the simplex differ by less than this
    int restarts = 3;        ///< fresh, smaller simplices around the best after convergence
    double restartShrink = 0.2;
};

/// Minimises f over the first dims entries of x, starting from a simplex with edge lengths
/// step (same units as x). On return x holds the best point found; returns its value and adds
/// the number of evaluations to evals. f takes a const ParamVec& and returns a double;
/// non-finite values are treated as worse than any finite one.
template <class F>
double MinimiseSimplex(F&& f, ParamVec& x, const ParamVec& step, int dims,
                       const SimplexOptions& opt, int& evals) {
    constexpr double kHuge = 1e300;
    auto eval = [&](const ParamVec& p) {
        ++evals;
        const double v = f(p);
        return std::isfinite(v) ? v : kHuge;
    };
    std::array<ParamVec, kMaxFitDims + 1> v{};
    std::array<double, kMaxFitDims + 1> fv{};
    const int n = dims;
    int used = 0;
    double fbest = eval(x);
    ++used;
    double scale = 1.0;
    for (int round = 0; round <= opt.restarts && used < opt.maxEvals; ++round) {
        const double fStart = fbest;
        v[0] = x;
        fv[0] = fbest;
        for (int i = 1; i <= n; ++i) {
            v[static_cast<std::size_t>(i)] = x;
            v[static_cast<std::size_t>(i)][static_cast<std::size_t>(i - 1)] +=
                step[static_cast<std::size_t>(i - 1)] * scale;
            fv[static_cast<std::size_t>(i)] = eval(v[static_cast<std::size_t>(i)]);
            ++used;
        }
        while (used < opt.maxEvals) {
            // Order the vertices by value (insertion sort: at most five of them).
            for (int i = 1; i <= n; ++i) {
                for (int j = i;
                     j > 0 && fv[static_cast<std::size_t>(j)] < fv[static_cast<std::size_t>(j - 1)];
                     --j) {
                    std::swap(fv[static_cast<std::size_t>(j)], fv[static_cast<std::size_t>(j - 1)]);
                    std::swap(v[static_cast<std::size_t>(j)], v[static_cast<std::size_t>(j - 1)]);
                }
            }
            double spread = 0.0;
            for (int i = 1; i <= n; ++i) {
                for (int d = 0; d < n; ++d) {
                    const auto di = static_cast<std::size_t>(d);
                    const double s = step[di] > 0 ? step[di] : 1.0;
                    spread = std::max(spread,
                                      std::fabs(v[static_cast<std::size_t>(i)][di] - v[0][di]) / s);
                }
            }
            if (spread <= opt.xTolRel || fv[static_cast<std::size_t>(n)] - fv[0] <= opt.fTolAbs)
                break;

            ParamVec c{};
            for (int i = 0; i < n; ++i)
                for (int d = 0; d < n; ++d)
                    c[static_cast<std::size_t>(d)] +=
                        v[static_cast<std::size_t>(i)][static_cast<std::size_t>(d)] / n;
            const auto worst = static_cast<std::size_t>(n);
            auto along = [&](double t) {
                ParamVec p = x;
                for (int d = 0; d < n; ++d) {
                    const auto di = static_cast<std::size_t>(d);
                    p[di] = c[di] + t * (v[worst][di] - c[di]);
                }
                return p;
            };
            const ParamVec xr = along(-1.0);
            const double fr = eval(xr);
            ++used;
            if (fr < fv[0]) {
                const ParamVec xe = along(-2.0);
                const double fe = eval(xe);
                ++used;
                if (fe < fr) {
                    v[worst] = xe;
                    fv[worst] = fe;
                } else {
                    v[worst] = xr;
                    fv[worst] = fr;
                }
                continue;
            }
            if (fr < fv[worst - 1]) {
                v[worst] = xr;
                fv[worst] = fr;
                continue;
            }
            const bool outside = fr < fv[worst];
            const ParamVec xc = along(outside ? -0.5 : 0.5);
            const double fc = eval(xc);
            ++used;
            if (fc < (outside ? fr : fv[worst])) {
                v[worst] = xc;
                fv[worst] = fc;
                continue;
            }
            // Shrink toward the best vertex.
            for (int i = 1; i <= n; ++i) {
                const auto ii = static_cast<std::size_t>(i);
                for (int d = 0; d < n; ++d) {
                    const auto di = static_cast<std::size_t>(d);
                    v[ii][di] = v[0][di] + 0.5 * (v[ii][di] - v[0][di]);
                }
                fv[ii] = eval(v[ii]);
                ++used;
            }
        }
        for (int i = 0; i <= n; ++i) {
            if (fv[static_cast<std::size_t>(i)] < fbest) {
                fbest = fv[static_cast<std::size_t>(i)];
                x = v[static_cast<std::size_t>(i)];
            }
        }
        // A restart that gains nothing means the minimum is found.
        if (round > 0 && !(fbest < fStart)) break;
        scale *= opt.restartShrink;
    }
    return fbest;
}

}  // namespace melvo::autofit
