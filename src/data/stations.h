#pragma once
#include "common/rangearray.h"
#include "data/ulonlat.h"

namespace Ulonlat {

inline constexpr int kMaxStations = 10;

/// The sources and observers read from the two station files. sourceList[1] is the origin of
/// the km frame. Entries beyond the counts keep older contents with inUse false.
struct Stations {
    melvo::RangeArray<Tgeopos, 1, kMaxStations> sourceList;
    melvo::RangeArray<Tgeopos, 1, kMaxStations> observerList;
    int nSource = 0;
    int nObserver = 0;
};

}  // namespace Ulonlat
