#pragma once
#include <string>

namespace melvo {

/// Where a line of a report belongs. The core names the role; each front end decides where
/// a role is shown (the window maps them to its memo panes, melvo-fit keeps the summary).
enum class ReportRole {
    StationListing,   ///< the station lists as read, and their notices
    CombinationList,  ///< the combination file in file order
    Summary,          ///< the table's name, sorted combinations, one line per batch / auto fit
    WavefrontReport,  ///< plane-wavefront fits
    ModelReport,      ///< "cal theta", "cal Techo" and the one-dimensional scans
    ScanPoints,       ///< every grid point of a scan within the listing threshold
    ScanBest,         ///< the best point of a scan, notices of the scan
};

/// Receives report lines by role; every method does nothing unless overridden. Nothing a
/// sink does may change a computation's numbers.
class ReportSink {
  public:
    virtual ~ReportSink() = default;
    virtual void Clear(ReportRole /*role*/) {}
    virtual void Add(ReportRole /*role*/, const std::string& /*line*/) {}
    /// Many lines follow (the window holds its repaint until EndUpdate).
    virtual void BeginUpdate(ReportRole /*role*/) {}
    virtual void EndUpdate(ReportRole /*role*/) {}
};

}  // namespace melvo
