#pragma once
#include <atomic>
#include <functional>

namespace melvo {

/// How a long run (a batch of scans, a one-dimensional scan) is watched and stopped from
/// another thread. The run looks at the stop request between its units (one scan, one
/// value) and between the rows of a scan's grid; a unit cut short by it is abandoned, so
/// that the run ends as if it had been shorter. unitEnded is called on the working thread
/// at the end of each unit: finished (its results stand) or abandoned (take back what it
/// reported). Nothing here changes a run's numbers.
struct WorkControl {
    std::atomic<bool> stop{false};
    std::function<void(bool finished)> unitEnded;

    bool StopRequested() const { return stop.load(std::memory_order_relaxed); }
    void EndUnit(bool finished) const {
        if (unitEnded) unitEnded(finished);
    }
};

/// Whether a run watched by control (none: never) is asked to stop.
inline bool StopRequested(const WorkControl* control) {
    return control && control->StopRequested();
}

}  // namespace melvo
