#pragma once
#include "common/rangearray.h"
#include "data/ulonlat.h"

namespace Ulonlat {

/// The plane-wavefront solutions: entry 0 the least-squares one of the source fitted last,
/// entries 1..nComb the three-station solutions.
struct WavefrontState {
    melvo::RangeArray<Tryusei, 0, 10> ryuseiList;
    int nComb = 0;
    bool combReady = false;
    bool lsqReady = false;
    Tgeopos lsqCentre;  ///< x, y: mean position of the observers used by the last fit
    int velSource = 1;  ///< 1-based source whose solutions CheckListBox2 lists
};

}  // namespace Ulonlat
