#pragma once
// Long work of the window ("1. N scans", "scan XY", "2. contour", "1D scan", the animation):
// run on a worker thread (or, for the animation, frame by frame from a timer) while the
// window stays painted and readable. See window/app/tform1_longwork.cpp.
#include <QTimer>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/workcontrol.h"
#include "search/fittexts.h"

class QObject;

namespace melvo {

/// Joins a worker once, and never from the worker itself (a join there would wait forever).
inline void JoinWorker(std::thread& t) {
    if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
}

/// One report of a run to its sink, as the window thread replays it.
struct SinkEvent {
    enum class Kind { Clear, Add, BeginUpdate, EndUpdate, Progress, Texts };
    Kind kind = Kind::Add;
    ReportRole role = ReportRole::ModelReport;
    std::string line;
    int position = 0, maximum = 0;
    FitTexts texts;
};

}  // namespace melvo

/// One long run. The worker works on the job's own copies of the tables and texts; what it
/// reports reaches the window through ready, in order, by the poll timer on the window's
/// thread. What a unit reports is held back until the unit ends and dropped when a stop
/// abandons it, so that a stopped run shows what a shorter run shows.
struct LongWorkJob {
    QObject* sender = nullptr;
    std::string caption;                   ///< what the user calls the work ("1. N scans")
    std::string checkLine;                 ///< the status line the check before it gave
    std::vector<std::string> trailBefore;  ///< the trail fields when it started
    bool batchProgress = false;            ///< the bar counts finished scans of a batch
    bool inlineRun = false;                ///< runs in the handler, as a blocking run

    melvo::WorkControl control;
    std::atomic<int> units{0};  ///< units finished
    int totalUnits = 0;         ///< units asked for (0: one)

    /// The work (any thread): reports to the sink, looks at the control; returns whether
    /// what it reported after its last finished unit stands.
    std::function<bool(melvo::FitSink&, const melvo::WorkControl*)> work;
    /// After each unit, on the working thread, before its reports are passed on.
    std::function<void(bool finished)> onUnit;
    /// On the window's thread when the work has ended: writes the result back (ok: no error).
    std::function<void(bool ok)> finish;
    /// The status line of a run that a stop ended early.
    std::function<std::string()> stoppedLine;
    /// The animation: draws the next frame on the window's thread; false when none is left.
    std::function<bool()> frame;
    int frameMs = 0;
    /// The frames are drawn one after the other in a loop (a blocking run, or a wait for
    /// the end), not from the timer: each frame repaints at once.
    bool driven = false;

    std::thread worker;
    std::atomic<bool> finished{false};
    std::exception_ptr error;  ///< set by the worker before finished
    std::mutex mu;
    std::vector<melvo::SinkEvent> ready;
    QTimer* poll = nullptr;

    ~LongWorkJob() {
        control.stop = true;
        melvo::JoinWorker(worker);
        if (poll) {
            poll->stop();
            poll->deleteLater();
        }
    }
};
