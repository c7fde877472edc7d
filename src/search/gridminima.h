#pragma once
#include <cstddef>
#include <vector>

namespace melvo {

/// A cell of a coarse search grid over azimuth index ip and position indices ix, iy, with
/// its value v.
struct GridCell {
    double v;
    int ip, ix, iy;
};

/// The shape of a grid stored as z[(ip * nx + ix) * ny + iy].
struct GridShape {
    int nphi = 1, nx = 1, ny = 1;
    bool cyclicPhi = true;  ///< azimuth index nphi - 1 neighbours index 0
    std::size_t Index(int ip, int ix, int iy) const {
        return (static_cast<std::size_t>(ip) * static_cast<std::size_t>(nx) +
                static_cast<std::size_t>(ix)) *
                   static_cast<std::size_t>(ny) +
               static_cast<std::size_t>(iy);
    }
};

/// The local minima of z over its 26 neighbours (cells that are not finite are no
/// minimum and never beat one; ties go to the lower index, so a flat patch gives one),
/// smallest first (ties by index), each kept only when no better kept one lies within two
/// cells in x and y and one azimuth step; at most keep of them.
std::vector<GridCell> LocalGridMinima(const GridShape& g, const std::vector<double>& z, int keep);

}  // namespace melvo
