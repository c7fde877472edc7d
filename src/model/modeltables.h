#pragma once
#include "common/rangearray.h"
#include "model/modeltexts.h"
#include "model/srcomb.h"

namespace UryuseiNew {

/// Specular points of the last echo-time computation, per combination (1-based), with room
/// for kCombinationRoom from the start; "cal Techo" grows them with the combinations.
struct ModelTables {
    melvo::GrowArray<double, 1, kCombinationRoom> elMn;  ///< km from M along the trail
    struct {
        melvo::GrowArray<double, 1, kCombinationRoom> x, y, z;
    } Mn;

    /// Room for combinations 1..n.
    void EnsureHigh(int n) {
        elMn.EnsureHigh(n);
        Mn.x.EnsureHigh(n);
        Mn.y.EnsureHigh(n);
        Mn.z.EnsureHigh(n);
    }
};

}  // namespace UryuseiNew
