#include "search/scanresidual.h"

#include <algorithm>

namespace melvo {

namespace {

/// Slot of station k in the compact table, adding it on first use; -1 when k is no station
/// in use.
int StationSlot(const RangeArray<Ulonlat::Tgeopos, 1, Ulonlat::kMaxStations>& list, int count,
                int k, std::array<int, Ulonlat::kMaxStations + 1>& slotOf, int& n,
                std::array<double, Ulonlat::kMaxStations>& xs,
                std::array<double, Ulonlat::kMaxStations>& ys) {
    if (k < 1 || k > std::min(count, Ulonlat::kMaxStations) || !list[k].inUse) return -1;
    if (slotOf[k] < 0) {
        slotOf[k] = n;
        xs[n] = list[k].x;
        ys[n] = list[k].y;
        ++n;
    }
    return slotOf[k];
}

}  // namespace

ScanModel PrepareScanModel(const UryuseiNew::SRcombTables& combs, const Ulonlat::Stations& stations,
                           const UryuseiNew::CombSelection& sel) {
    ScanModel m;
    const UryuseiNew::TSRcomb& ref = combs.srComb[1];
    m.S1 = {ref.srcX, ref.srcY, 0.0, 0.0};
    m.O1 = {ref.obsX, ref.obsY, 0.0, 0.0};
    std::array<int, Ulonlat::kMaxStations + 1> srcSlot, obsSlot;
    srcSlot.fill(-1);
    obsSlot.fill(-1);
    const int n = std::clamp(sel.n, 0, UryuseiNew::kMaxSRcomb);
    for (int k = 1; k <= n; ++k) {
        if (!sel.checked[k]) continue;
        const UryuseiNew::TSRcomb& c = combs.srComb[k];
        const int s = StationSlot(stations.sourceList, stations.nSource, c.src, srcSlot, m.nSrc,
                                  m.srcX, m.srcY);
        const int o = StationSlot(stations.observerList, stations.nObserver, c.obs, obsSlot, m.nObs,
                                  m.obsX, m.obsY);
        if (s < 0 || o < 0) {
            ++m.nLeftOut;
            continue;
        }
        if (k == 1) m.firstItem = m.nItems;
        m.itemSrc[m.nItems] = s;
        m.itemObs[m.nItems] = o;
        m.itemT[m.nItems] = c.techo;
        ++m.nItems;
    }
    return m;
}

}  // namespace melvo
