#include "search/gridminima.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace melvo {

namespace {

bool IsLocalMinimum(const GridShape& g, const std::vector<double>& z, int ip, int ix, int iy) {
    const std::size_t c = g.Index(ip, ix, iy);
    const double v = z[c];
    // Most cells are beaten by a neighbour in their own row: those two are looked at first
    // (the answer is the same whichever neighbour is looked at first).
    const auto beats = [&](std::size_t n) { return z[n] < v || (z[n] == v && n < c); };
    if ((iy > 0 && beats(c - 1)) || (iy + 1 < g.ny && beats(c + 1))) return false;
    for (int dp = -1; dp <= 1; ++dp) {
        int jp = ip + dp;
        if (g.cyclicPhi) jp = (jp + g.nphi) % g.nphi;
        if (jp < 0 || jp >= g.nphi) continue;
        for (int dx = -1; dx <= 1; ++dx) {
            const int jx = ix + dx;
            if (jx < 0 || jx >= g.nx) continue;
            for (int dy = -1; dy <= 1; ++dy) {
                const int jy = iy + dy;
                if (jy < 0 || jy >= g.ny || (dp == 0 && dx == 0 && dy == 0)) continue;
                if (beats(g.Index(jp, jx, jy))) return false;
            }
        }
    }
    return true;
}

}  // namespace

std::vector<GridCell> LocalGridMinima(const GridShape& g, const std::vector<double>& z, int keep) {
    std::vector<GridCell> minima;
    for (int ip = 0; ip < g.nphi; ++ip)
        for (int ix = 0; ix < g.nx; ++ix)
            for (int iy = 0; iy < g.ny; ++iy) {
                const double v = z[g.Index(ip, ix, iy)];
                if (std::isfinite(v) && IsLocalMinimum(g, z, ip, ix, iy))
                    minima.push_back({v, ip, ix, iy});
            }
    std::sort(minima.begin(), minima.end(), [&](const GridCell& a, const GridCell& b) {
        if (a.v != b.v) return a.v < b.v;
        return g.Index(a.ip, a.ix, a.iy) < g.Index(b.ip, b.ix, b.iy);
    });
    std::vector<GridCell> kept;
    for (const GridCell& m : minima) {
        if (static_cast<int>(kept.size()) >= keep) break;
        const bool near = std::any_of(kept.begin(), kept.end(), [&](const GridCell& k) {
            int dp = std::abs(m.ip - k.ip);
            if (g.cyclicPhi) dp = std::min(dp, g.nphi - dp);
            return std::abs(m.ix - k.ix) <= 2 && std::abs(m.iy - k.iy) <= 2 && dp <= 1;
        });
        if (!near) kept.push_back(m);
    }
    return kept;
}

}  // namespace melvo
