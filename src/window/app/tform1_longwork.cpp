// Long work off the window's thread: a worker runs the core on the job's copies, its
// reports come back through a queue that a timer on the window's thread replays in order,
// and the result is written back when it ends. Meanwhile the window paints, pages and memos
// can be read, the Stop button (Esc) ends the work after its last whole unit, actions that
// would change the work's inputs stop it first and every other action is refused in one
// status line.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <algorithm>
#include <map>

#include "window/app/formsink.h"
#include "window/app/tform1.h"
#include "window/fitting/autofitcontroller.h"
#include "window/fitting/longwork.h"
#include "window/widgets/showntext.h"

namespace {

constexpr int kPollMs = 40;
constexpr int kMaxPollMs = 400;

/// The worker's sink: a unit's reports are held until the unit ends, then passed to the
/// window's queue (or dropped when a stop abandoned the unit). The progress goes at once.
class QueueSink : public melvo::FitSink {
  public:
    explicit QueueSink(LongWorkJob& job) : job_(job) {}
    void Clear(melvo::ReportRole role) override { Hold(melvo::SinkEvent::Kind::Clear, role); }
    void Add(melvo::ReportRole role, const std::string& line) override {
        Hold(melvo::SinkEvent::Kind::Add, role).line = line;
    }
    void BeginUpdate(melvo::ReportRole role) override {
        Hold(melvo::SinkEvent::Kind::BeginUpdate, role);
    }
    void EndUpdate(melvo::ReportRole role) override {
        Hold(melvo::SinkEvent::Kind::EndUpdate, role);
    }
    void Progress(int position, int maximum) override {
        melvo::SinkEvent e;
        e.kind = melvo::SinkEvent::Kind::Progress;
        e.position = position;
        e.maximum = maximum;
        const std::lock_guard<std::mutex> lock(job_.mu);
        job_.ready.push_back(std::move(e));
    }
    void TextsChanged(const melvo::FitTexts& t) override {
        Hold(melvo::SinkEvent::Kind::Texts, melvo::ReportRole::ModelReport).texts = t;
    }
    void Commit() {
        const std::lock_guard<std::mutex> lock(job_.mu);
        for (auto& e : held_) job_.ready.push_back(std::move(e));
        held_.clear();
    }
    void Drop() { held_.clear(); }

  private:
    melvo::SinkEvent& Hold(melvo::SinkEvent::Kind kind, melvo::ReportRole role) {
        held_.emplace_back();
        held_.back().kind = kind;
        held_.back().role = role;
        return held_.back();
    }
    LongWorkJob& job_;
    std::vector<melvo::SinkEvent> held_;
};

/// Passes the reports that reached the queue to the window, in their order. The fields are
/// written once per batch, with the last texts reported (nothing else reads them between).
void Replay(TForm1& f, LongWorkJob& job) {
    std::vector<melvo::SinkEvent> events;
    {
        const std::lock_guard<std::mutex> lock(job.mu);
        events.swap(job.ready);
    }
    if (events.empty()) return;
    melvo::FormSink sink(f, job.batchProgress, false);
    // The memo panes a replay writes into; their updates are gathered per replayed batch.
    melvo::TMemo* const panes[] = {f.fitPage.modelReport, f.fitPage.scanPoints, f.fitPage.scanBest,
                                   f.fitPage.summary};
    for (melvo::TMemo* m : panes) m->BeginUpdate();
    const melvo::FitTexts* texts = nullptr;
    // A pane cleared later in the batch shows only what follows its last clear: the lines
    // before it (a scan's listing that the next scan clears) are not written to be wiped.
    using K = melvo::SinkEvent::Kind;
    std::map<melvo::ReportRole, std::size_t> lastClear;
    for (std::size_t k = 0; k < events.size(); ++k)
        if (events[k].kind == K::Clear) lastClear[events[k].role] = k;
    const auto wiped = [&](std::size_t k) {
        const auto c = lastClear.find(events[k].role);
        return c != lastClear.end() && k < c->second;
    };
    for (std::size_t k = 0; k < events.size(); ++k) {
        const melvo::SinkEvent& e = events[k];
        switch (e.kind) {
            case K::Clear:
                if (!wiped(k)) sink.Clear(e.role);
                break;
            case K::Add:
                if (!wiped(k)) sink.Add(e.role, e.line);
                break;
            case K::BeginUpdate:
            case K::EndUpdate:
                break;  // gathered per batch above
            case K::Progress:
                sink.Progress(e.position, e.maximum);
                break;
            case K::Texts:
                texts = &e.texts;
                break;
        }
    }
    if (texts) sink.TextsChanged(*texts);
    for (melvo::TMemo* m : panes) m->EndUpdate();
}

/// Runs job's work in the handler, as a blocking run: the reports go straight to the window.
void RunBlocking(TForm1& f, LongWorkJob& job) {
    melvo::FormSink sink(f, job.batchProgress);
    melvo::WorkControl control;
    control.unitEnded = [&job](bool finished) {
        if (job.onUnit) job.onUnit(finished);
    };
    try {
        job.work(sink, &control);
    } catch (...) {
        job.finish(false);
        throw;
    }
    job.finish(true);
}

}  // namespace

void TForm1::SetupLongWork() {
    auto* stop = stopButton_ = new QPushButton("stop", statusBar1);
    stop->setObjectName("btnStopWork");
    stop->setToolTip("Stops the running work after its last whole step (Esc)");
    stop->setEnabled(false);
    statusBar1->addPermanentWidget(stop);
    connect(stop, &QPushButton::clicked, this, [this] { StopWork(); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, [this] { StopWork(); });
}

void TForm1::ShowWorkRunning(bool running) {
    if (stopButton_) stopButton_->setEnabled(running);
    if (!QApplication::instance()) return;
    if (running)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TForm1::StopWork() {
    if (longWork) longWork->control.stop = true;
    if (autoFit_->Running()) autoFit_->btnAutoFitClick(fitPage.autoFit);
    if (longWork || autoFit_->Running()) SetStatus("stopping ...");
}

bool TForm1::LongWorkAdmits(QObject* sender, std::string& cancelled) {
    if (!sender) return true;
    const unsigned roles = RolesOf(sender);
    const bool startsWork = (roles & actionrole::kStartsWork) != 0;
    if (!longWork) {
        if (autoFit_->Running() && startsWork) {
            SetStatus(ActionCaption(sender) +
                      ": \"auto fit\" is running: wait for it or stop it (Esc)");
            return false;
        }
        return true;
    }
    if (sender == longWork->sender) {
        // The work's own button again: the stop request.
        StopWork();
        return false;
    }
    if (roles & actionrole::kInputChange) {
        // The work's inputs are about to change: it ends here, as if it had been shorter.
        longWork->control.stop = true;
        WaitForLongWork();
        cancelled = StatusText();
        return true;
    }
    if (roles & actionrole::kReadOnly) return true;
    SetStatus(ActionCaption(sender) + ": \"" + longWork->caption +
              "\" is running: wait for it or stop it (Esc)");
    return false;
}

void TForm1::StartLongWork(const std::shared_ptr<LongWorkJob>& job) {
    job->trailBefore = trailBefore_;
    if (job->sender) job->caption = ActionCaption(job->sender);
    if (runLongWorkInline || job->frame) job->inlineRun = runLongWorkInline;

    if (job->frame) {
        // The animation draws on the window's picture, so it stays on the window's thread:
        // one frame per tick, the event loop running between them.
        if (job->inlineRun) {
            job->driven = true;
            while (!job->control.StopRequested() && job->frame()) Seams().Wait(job->frameMs);
            job->finish(true);
            return;
        }
        job->poll = new QTimer(this);
        longWork = job;
        ShowWorkRunning(true);
        LongWorkJob* raw = job.get();
        connect(job->poll, &QTimer::timeout, this, [this, raw] {
            if (longWork.get() != raw) return;
            raw->poll->setInterval(raw->frameMs);
            if (raw->control.StopRequested() || !raw->frame()) FinishLongWork();
        });
        job->poll->start(0);
        return;
    }

    if (job->inlineRun) return RunBlocking(*this, *job);

    job->poll = new QTimer(this);
    longWork = job;
    ShowWorkRunning(true);
    // The bar starts at 0: a full bar of the work before would read as this one done.
    fitPage.progress->setValue(0);
    auto sink = std::make_shared<QueueSink>(*job);
    LongWorkJob* raw = job.get();
    job->control.unitEnded = [raw, sink, hook = longWorkUnitHook](bool finished) {
        if (raw->onUnit) raw->onUnit(finished);
        if (finished)
            sink->Commit();
        else
            sink->Drop();
        const int done = finished ? ++raw->units : raw->units.load();
        if (hook) hook(done, raw->control);
    };
    connect(job->poll, &QTimer::timeout, this, [this, raw] {
        if (longWork.get() != raw) return;
        const bool done = raw->finished.load(std::memory_order_acquire);
        QElapsedTimer took;
        took.start();
        Replay(*this, *raw);
        // The replay takes at most about a third of the window's thread: after a long one
        // the next waits longer and gathers more (the fields show the latest texts only).
        raw->poll->setInterval(
            static_cast<int>(std::clamp<qint64>(3 * took.elapsed(), kPollMs, kMaxPollMs)));
        if (done) FinishLongWork();
    });
    job->worker = std::thread([raw, sink] {
        try {
            if (raw->work(*sink, &raw->control))
                sink->Commit();
            else
                sink->Drop();
        } catch (...) {
            sink->Commit();
            raw->error = std::current_exception();
        }
        raw->finished.store(true, std::memory_order_release);
    });
    job->poll->start(kPollMs);
}

void TForm1::WaitForLongWork() {
    if (!longWork) return;
    if (longWork->frame) {
        // The animation's remaining frames at once, paced as the blocking run paces them.
        LongWorkJob* raw = longWork.get();
        raw->poll->stop();
        raw->driven = true;
        while (!raw->control.StopRequested() && raw->frame()) Seams().Wait(raw->frameMs);
        FinishLongWork();
        return;
    }
    melvo::JoinWorker(longWork->worker);
    FinishLongWork();
}

void TForm1::FinishLongWork() {
    if (!longWork) return;
    const std::shared_ptr<LongWorkJob> job = std::move(longWork);
    longWork.reset();
    melvo::JoinWorker(job->worker);
    job->poll->stop();
    ShowWorkRunning(false);
    Replay(*this, *job);
    const bool stopped = job->control.StopRequested();
    const bool ok = !job->error;
    trailBefore_ = job->trailBefore;
    try {
        job->finish(ok);
        if (!ok) std::rethrow_exception(job->error);
    } catch (const std::exception& e) {
        AfterAction(job->sender, false);
        SetStatus(job->caption + ": " + e.what());
        Seams().ShowErrorMessage(melvo::ShownText(e.what()));
        RefreshResult();
        return;
    }
    AfterAction(job->sender, true);
    const std::string stopLine = stopped && job->stoppedLine ? job->stoppedLine() : "";
    if (!stopLine.empty())
        SetStatus(stopLine);
    else
        SetStatus(job->checkLine.empty() ? DoneLine(job->sender) : job->checkLine);
    RefreshResult();
}
