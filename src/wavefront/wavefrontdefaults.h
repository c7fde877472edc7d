#pragma once
#include "wavefront/planewave.h"

namespace melvo::wavefront {

/// The echo-table page as designed: "auto draw" checked, the source chooser's three items
/// ("source1" .. "source3"), and the enable boxes "srce1", "srce2" checked, "srce3" not.
inline constexpr bool kAutoDrawAtStart = true;
inline constexpr int kSourceChooserItems = 3;
inline constexpr bool kSourceEnabledAtStart[kSourcesWithEnableBox] = {true, true, false};

}  // namespace melvo::wavefront
