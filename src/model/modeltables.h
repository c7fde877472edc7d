#pragma once
#include "common/rangearray.h"
#include "model/modeltexts.h"
#include "model/srcomb.h"

namespace UryuseiNew {

/// Specular points of the last echo-time computation, per combination (1-based).
struct ModelTables {
    melvo::RangeArray<double, 1, kMaxSRcomb> elMn{};  ///< km from M along the trail
    struct {
        melvo::RangeArray<double, 1, kMaxSRcomb> x{}, y{}, z{};
    } Mn;
};

}  // namespace UryuseiNew
