// "auto fit": the automatic fit (the maximum-likelihood Earth fit) from a cold start on a
// worker thread, its progress on ProgressBar1, its result written where an accepted scan
// writes its best point and its readable block into Memo9.
#include "window/fitting/autofitcontroller.h"

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "common/format.h"
#include "common/parse.h"
#include "search/earthfit.h"
#include "search/earthfit_texts.h"
#include "search/fitcontrol.h"
#include "search/heightchooser.h"
#include "search/outcome_earth.h"
#include "window/export/plotwindow.h"
#include "window/fitting/fittextsio.h"
#include "window/fitting/longwork.h"
#include "window/widgets/edittext.h"

using melvo::Format;

namespace {

constexpr int kPollMs = 50;
const char* const kCaption = "auto fit";
const char* const kStopCaption = "stop";

}  // namespace

/// One run of the automatic fit: the worker thread works on a snapshot of the window's
/// session, so the window may go on meanwhile; the poll timer lives on the window's thread.
struct AutoFitJob {
    explicit AutoFitJob(melvo::session::Session snapshot) : s(std::move(snapshot)) {}
    melvo::session::Session s;
    melvo::fit::FitControl control;
    std::atomic<bool> finished{false};
    melvo::earthfit::EarthFitSettings settings;
    melvo::earthfit::EarthFitResult result;
    std::thread worker;
    QTimer* poll = nullptr;
    /// WindowState::fitInputsGeneration when the fit started: a result for other inputs is
    /// discarded instead of written into the fields of a table it does not belong to.
    int inputsGeneration = 0;
    /// The orbit of the fitted trail with the spreads of its draws, worked out on the worker
    /// after the fit (thousands of draws take seconds), from the orbit page's settings, the
    /// date and the shower table as they were when the fit started.
    std::optional<AutoFitOrbits::Start> orbitIn;
    std::optional<melvo::FittedOrbit> orbit;
    std::atomic<bool> orbitStage{false};
    std::function<void()> orbitHook;

    ~AutoFitJob() {
        control.stop = true;
        melvo::JoinWorker(worker);
        if (poll) {
            poll->stop();
            poll->deleteLater();
        }
    }
};

AutoFitController::AutoFitController(melvo::session::Session& sessionIn,
                                     melvo::WindowState& stateIn, melvo::PageFlow& flowIn,
                                     FittingPage& fitPageIn, AutoFitOrbits& orbitsIn)
    : session(sessionIn), state(stateIn), flow(flowIn), fitPage(fitPageIn), orbits(orbitsIn) {}

AutoFitController::~AutoFitController() {
    if (autoFitJob) {
        // The worker holds the job as well: it ends (and lets go of it) before the job goes.
        AutoFitWaitForStop();
        autoFitJob.reset();
        flow.ShowWorkRunning(false);
    }
}

void AutoFitController::btnAutoFitClick(QObject* /*Sender*/) {
    if (autoFitJob) {
        // A second click while running is the stop request; the poll reports the end.
        autoFitJob->control.stop = true;
        return;
    }
    double sigmaSec = 0.0;
    int draws = 0;
    // An empty sigma field: the timing error is estimated from the residuals, as 0 says.
    const std::string sigmaText = melvo::Trim(melvo::TextOf(fitPage.autoFitSigma));
    if ((!sigmaText.empty() && !melvo::TryStrToFloat(sigmaText, sigmaSec)) ||
        !melvo::TryStrToInt(melvo::TextOf(fitPage.autoFitDraws), draws))
        return;
    melvo::earthfit::EarthFitSettings settings = session.EarthFitSettingsAt(
        fitPage.autoFitFlat->isChecked() ? melvo::earthfit::Geometry::Flat
                                         : melvo::earthfit::Geometry::Earth,
        fitPage.autoFitFixedZ->isChecked(), sigmaSec, draws);
    settings.keepOutliers = fitPage.autoFitKeepOutliers->isChecked();
    // The settings' own validator, as melvo-fit checks its options.
    std::string why;
    if (!settings.IsValid(&why)) {
        const std::string line = "auto fit: " + why;
        fitPage.summary->Add(line);
        flow.SetStatus(line);
        return;
    }
    auto job = std::make_shared<AutoFitJob>(session.Snapshot());
    job->inputsGeneration = state.fitInputsGeneration;
    job->settings = settings;

    if (auto in = orbits.OrbitAtStart()) {
        job->orbitIn = std::move(in);
        job->orbitHook = autoFitOrbitHook;
    }

    fitPage.autoFit->setText(kStopCaption);
    QProgressBar* bar = fitPage.progress;
    bar->setVisible(true);
    bar->setValue(0);
    job->poll = new QTimer(fitPage.autoFit);
    AutoFitJob* raw = job.get();
    QObject::connect(job->poll, &QTimer::timeout, job->poll, [this, raw] { Poll(raw); });
    autoFitJob = job;
    flow.ShowWorkRunning(true);
    // The worker holds the job too: a stop during the orbit spreads leaves it running to
    // its end on its own copies, without the window waiting.
    job->worker = std::thread([job] {
        job->result = job->s.RunEarthFit(job->settings, &job->control);
        if (job->result.found && !job->control.stop && job->orbitIn) {
            job->orbitStage = true;
            if (job->orbitHook) job->orbitHook();
            const melvo::earthfit::Trail& b = job->result.best;
            const melvo::FlatTrail drawn{b.xKm, b.yKm, b.zKm, b.phiDeg, b.thetaDeg, b.velKms};
            const std::optional<melvo::fit::FitOutcome> outcome =
                melvo::fit::OutcomeOfEarthFit(job->result, job->settings, 0.0);
            job->orbit = melvo::OrbitOfAnswer(
                drawn, job->s.Stations().sourceList[1], outcome ? &*outcome : nullptr,
                job->orbitIn->t, job->orbitIn->showers ? &*job->orbitIn->showers : nullptr,
                job->orbitIn->settings);
        }
        job->finished = true;
    });
    job->poll->start(kPollMs);
}

void AutoFitController::Poll(AutoFitJob* raw) {
    if (autoFitJob.get() != raw) return;
    QProgressBar* b = fitPage.progress;
    if (raw->orbitStage && !raw->finished) {
        // The orbit spreads give no count: the bar runs as busy, and a stop does not
        // wait for them (the worker ends on its own copies).
        b->setMaximum(0);
        if (raw->control.stop) AutoFitAbandon();
        return;
    }
    b->setMaximum(std::max(raw->control.total.load(), 1));
    b->setValue(std::min(raw->control.done.load(), b->maximum()));
    if (!raw->finished) return;
    // As at the handler boundary: an error while showing the result is one message box.
    try {
        AutoFitDeliver();
    } catch (const std::exception& e) {
        flow.Seams().ShowErrorMessage(e.what());
    }
}

void AutoFitController::AutoFitWaitForWorker() {
    if (!autoFitJob) return;
    melvo::JoinWorker(autoFitJob->worker);
    AutoFitDeliver();
}

void AutoFitController::AutoFitWaitForStop() {
    if (!autoFitJob) return;
    autoFitJob->control.stop = true;
    melvo::JoinWorker(autoFitJob->worker);
}

void AutoFitController::AutoFitAbandon() {
    const std::shared_ptr<AutoFitJob> job = std::move(autoFitJob);
    autoFitJob.reset();
    job->poll->stop();
    job->poll->deleteLater();
    job->poll = nullptr;
    job->worker.detach();
    flow.ShowWorkRunning(false);
    fitPage.autoFit->setText(kCaption);
    QProgressBar* bar = fitPage.progress;
    bar->setMaximum(1);
    bar->setValue(0);
    const std::string line =
        "auto fit: stopped while the orbit spreads were worked out; nothing "
        "changed";
    fitPage.summary->Add(line);
    flow.SetStatus(line);
}

void AutoFitController::AutoFitDeliver() {
    if (!autoFitJob) return;
    const std::shared_ptr<AutoFitJob> job = std::move(autoFitJob);
    autoFitJob.reset();
    melvo::JoinWorker(job->worker);
    job->poll->stop();
    flow.ShowWorkRunning(false);
    fitPage.autoFit->setText(kCaption);
    // A fit that ran to its end fills the bar; a stopped one leaves it where it stopped.
    if (!job->control.stop) {
        QProgressBar* bar = fitPage.progress;
        bar->setValue(bar->maximum());
    }

    if (job->inputsGeneration != state.fitInputsGeneration) {
        const std::string line =
            "auto fit: result discarded: the table, the stations or the height changed while "
            "it ran";
        fitPage.summary->Add(line);
        flow.SetStatus(line);
        return;
    }
    // Accepted into the snapshot, whose tables are those the fit ran on (the scans' own
    // residual at the fitted trail comes from them), at the fields as the user left them.
    job->s.SetFields(session.Fields());
    melvo::ReportSink quiet;  // the lines go to the summary below, after the fields
    const std::vector<std::string> lines =
        job->s.AcceptEarthFit(job->result, job->settings, job->control.stop, quiet);
    session.SetFields(job->s.Fields());
    session.KeepFit(job->s.LastFit());
    flow.FieldsFromSession();
    // The orbit worked out on the worker is the fields' own while the orbit page and the
    // date are as they were when the fit started.
    if (job->orbit && !job->control.stop) orbits.KeepFitOrbit(*job->orbit, *job->orbitIn);
    if (job->result.found && !job->control.stop) {
        state.searchSinceReset = true;
        state.trailWritten = true;
        flow.MarkTrailStale("");
        if (session.LastFit()) flow.Plots().SetFit(*session.LastFit());
    }
    for (const std::string& line : lines) fitPage.summary->Add(line);
    flow.RefreshResult();
    if (job->result.found && !job->control.stop) flow.AutoFitAccepted();
    std::string status = "auto fit: done";
    for (const std::string& line : lines)
        if (line.rfind("auto fit", 0) == 0) status = line;
    if (!job->result.found && !lines.empty() && status == "auto fit: done")
        status = "auto fit: " + lines.back();
    flow.SetStatus(status);
}
