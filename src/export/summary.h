#pragma once
#include <string>
#include <vector>

#include "export/scene.h"

namespace melvo::exporter {

/// The fit's summary for people, one line each: event, time, speed, radiant, direction, the
/// mirror point and the trail's ends (lon/lat degrees, height km), flags ("none" when there
/// are none), orbit values and shower where known, then the summary's own further lines. A
/// value the fit did not give reads "unknown".
std::vector<std::string> SummaryLines(const Scene& scene);

/// The summary as one JSON object (pretty-printed): "event", "time", "speed_kms",
/// "radiant" {"ra_h", "dec_deg"}, "direction" {"phi_deg", "azimuth_deg", "theta_deg"},
/// "mirror", "begin", "end" ({"lon_deg", "lat_deg", "height_m"}), "flags", "orbit" (by key, or
/// null), "shower" (or null), "echoes" [{"label", "echo_time_s", "model_time_s", "lon_deg",
/// "lat_deg", "height_m"}], "alternatives" and "lines" (the summary's further lines). A value
/// the fit did not give is null.
std::string SummaryJson(const Scene& scene);

/// Saves the fit's summary as a pair: jsonText (the fit's report as one JSON object) into
/// jsonPath and the lines (CR LF) into textPath, together: when either cannot be written
/// (EInOutError naming the file and the reason), neither file is touched.
void WriteSummaryPair(const std::string& jsonPath, const std::string& jsonText,
                      const std::string& textPath, const std::vector<std::string>& lines);

}  // namespace melvo::exporter
