#pragma once
#include "common/rangearray.h"

namespace melvo {

inline constexpr int kScanGridMax = 201;
inline constexpr int kScanPhiLayers = 15;
inline constexpr int kMinimumMapLayer = 16;
inline constexpr double kNoResidualMark = -10.0;

/// The scan store, allocated once for the program's lifetime. zansaMap[layer][row][col]:
/// layers -15..15 hold log10 of the residual of the last scan's azimuth index (or -10.0),
/// layer 16 the minimum over the azimuth layers (written by the contour drawing).
/// Row is the x index, column the y index.
struct ScanStore {
    RangeTable3<double, -kScanPhiLayers, kMinimumMapLayer, 1, kScanGridMax, 1, kScanGridMax>
        zansaMap;
    RangeTable2<double, 1, kScanGridMax, 1, kScanGridMax> xGrid;
    RangeTable2<double, 1, kScanGridMax, 1, kScanGridMax> yGrid;
    int nGridX = 0;
    int nGridY = 0;
    int nPhiScan = 0;
    int scanCounter = 0;
};

}  // namespace melvo
