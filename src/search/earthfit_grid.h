#pragma once
#include <vector>

#include "search/earthfit_model.h"

/// The coarse grid's evaluation of the Earth fit's constant-speed objective: every azimuth of
/// one mirror point at once. What depends on the mirror point alone (its stations' offsets,
/// the reference pair's bisector, the area wall, the prior) is made once for all azimuths;
/// the azimuths' sines and cosines once for the whole grid; the azimuths go through the
/// arithmetic two, four or eight at a time. Each value is the same double, bit for bit, as Evaluate
/// gives for that frame and azimuth without fixed t0 and 1/V: the same IEEE operations in the same
/// order, lane by lane. Internal to the fit and its tests.
namespace melvo::earthfit::detail {

/// The azimuths of a grid, degrees, with the sine and cosine Evaluate takes of each.
struct GridAzimuths {
    std::vector<double> phiDeg, cosPhi, sinPhi;
    std::vector<bool> finite;
    /// phi0 + k * step for k = 0 .. n - 1.
    static GridAzimuths Steps(double phi0Deg, double stepDeg, int n);
    int Count() const { return static_cast<int>(phiDeg.size()); }
};

/// out[k] = Evaluate(p, f, az.phiDeg[k], nullptr, nullptr) for every azimuth k (infinity
/// where no dip is defined). out holds az.Count() values. At most maxLanes (8, 4 or 2)
/// azimuths at a time: eight where the processor has AVX-512, four where it has AVX (looked
/// at once, at run time), else two.
void EvaluateAzimuths(const Problem& p, const Frame& f, const GridAzimuths& az, double* out,
                      int maxLanes = 8);

}  // namespace melvo::earthfit::detail
