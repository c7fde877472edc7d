#include "search/scanresidual.h"

#include <algorithm>

namespace melvo {

namespace {

/// Slot of station k in the compact table, adding it on first use; -1 when k is no station
/// in use.
int StationSlot(const Ulonlat::StationTable& list, int count, int k, std::vector<int>& slotOf,
                int& n, std::vector<double>& xs, std::vector<double>& ys) {
    if (k < 1 || k > std::min(count, list.high()) || !list[k].inUse) return -1;
    int& slot = slotOf[static_cast<std::size_t>(k)];
    if (slot < 0) {
        slot = n;
        xs.push_back(list[k].x);
        ys.push_back(list[k].y);
        ++n;
    }
    return slot;
}

}  // namespace

ScanModel PrepareScanModel(const UryuseiNew::SRcombTables& combs, const Ulonlat::Stations& stations,
                           const UryuseiNew::CombSelection& sel) {
    ScanModel m;
    const UryuseiNew::TSRcomb& ref = combs.srComb[1];
    m.S1 = {ref.srcX, ref.srcY, 0.0, 0.0};
    m.O1 = {ref.obsX, ref.obsY, 0.0, 0.0};
    std::vector<int> srcSlot(static_cast<std::size_t>(stations.sourceList.high()) + 1, -1);
    std::vector<int> obsSlot(static_cast<std::size_t>(stations.observerList.high()) + 1, -1);
    const int n = std::min(sel.Items(), combs.srComb.high());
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
        m.itemSrc.push_back(s);
        m.itemObs.push_back(o);
        m.itemT.push_back(c.techo);
        ++m.nItems;
    }
    return m;
}

}  // namespace melvo
