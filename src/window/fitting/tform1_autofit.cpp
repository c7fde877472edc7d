// "auto fit": the automatic fit (the maximum-likelihood Earth fit) from a cold start on a
// worker thread, its progress on ProgressBar1, its result written where an accepted scan
// writes its best point and its readable block into Memo9.
#include <QTimer>
#include <atomic>
#include <thread>

#include "common/format.h"
#include "common/parse.h"
#include "search/autofit.h"
#include "search/earthfit.h"
#include "search/earthfit_texts.h"
#include "search/heightchooser.h"
#include "window/app/tform1.h"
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
    melvo::autofit::AutoFitControl control;
    std::atomic<bool> finished{false};
    melvo::earthfit::EarthFitSettings settings;
    melvo::earthfit::EarthFitResult result;
    std::thread worker;
    QTimer* poll = nullptr;
    /// TForm1::fitInputsGeneration when the fit started: a result for other inputs is
    /// discarded instead of written into the fields of a table it does not belong to.
    int inputsGeneration = 0;

    ~AutoFitJob() {
        control.stop = true;
        melvo::JoinWorker(worker);
        if (poll) {
            poll->stop();
            poll->deleteLater();
        }
    }
};

void TForm1::btnAutoFitClick(QObject* /*Sender*/) {
    if (autoFitJob) {
        // A second click while running is the stop request; the poll reports the end.
        autoFitJob->control.stop = true;
        return;
    }
    double sigmaSec = 0.0;
    int draws = 0;
    if (!melvo::TryStrToFloat(melvo::TextOf(fitPage.autoFitSigma), sigmaSec) ||
        !melvo::TryStrToInt(melvo::TextOf(fitPage.autoFitDraws), draws))
        return;
    using melvo::autofit::kMaxDraws;
    using melvo::autofit::kMaxSigmaSec;
    if (!(sigmaSec >= 0 && sigmaSec <= kMaxSigmaSec) || draws < 0 || draws > kMaxDraws) {
        fitPage.summary->Add(
            Format("auto fit: sigma must lie within 0..%.0f s and draws within 0..%d", kMaxSigmaSec,
                   kMaxDraws));
        return;
    }

    SessionFromControls();
    auto job = std::make_shared<AutoFitJob>(session.Snapshot());
    job->inputsGeneration = fitInputsGeneration;
    job->settings = session.EarthFitSettingsAt(fitPage.autoFitFlat->isChecked()
                                                   ? melvo::earthfit::Geometry::Flat
                                                   : melvo::earthfit::Geometry::Earth,
                                               fitPage.autoFitFixedZ->isChecked(), sigmaSec, draws);

    fitPage.autoFit->setText(kStopCaption);
    QProgressBar* bar = fitPage.progress;
    bar->setVisible(true);
    bar->setValue(0);
    job->poll = new QTimer(this);
    AutoFitJob* raw = job.get();
    connect(job->poll, &QTimer::timeout, this, [this, raw] {
        if (autoFitJob.get() != raw) return;
        QProgressBar* b = fitPage.progress;
        b->setMaximum(std::max(raw->control.total.load(), 1));
        b->setValue(std::min(raw->control.done.load(), b->maximum()));
        if (!raw->finished) return;
        // As at the handler boundary: an error while showing the result is one message box.
        try {
            AutoFitDeliver();
        } catch (const std::exception& e) {
            Seams().ShowErrorMessage(e.what());
        }
    });
    autoFitJob = job;
    ShowWorkRunning(true);
    job->worker = std::thread([raw] {
        raw->result = raw->s.RunEarthFit(raw->settings, &raw->control);
        raw->finished = true;
    });
    job->poll->start(kPollMs);
}

void TForm1::AutoFitWaitForWorker() {
    if (!autoFitJob) return;
    melvo::JoinWorker(autoFitJob->worker);
    AutoFitDeliver();
}

void TForm1::AutoFitDeliver() {
    if (!autoFitJob) return;
    const std::shared_ptr<AutoFitJob> job = std::move(autoFitJob);
    autoFitJob.reset();
    melvo::JoinWorker(job->worker);
    job->poll->stop();
    ShowWorkRunning(false);
    fitPage.autoFit->setText(kCaption);
    // A fit that ran to its end fills the bar; a stopped one leaves it where it stopped.
    if (!job->control.stop) {
        QProgressBar* bar = fitPage.progress;
        bar->setValue(bar->maximum());
    }

    if (job->inputsGeneration != fitInputsGeneration) {
        const std::string line =
            "auto fit: result discarded: the table, the stations or the height changed while "
            "it ran";
        fitPage.summary->Add(line);
        SetStatus(line);
        return;
    }
    // Accepted into the snapshot, whose tables are those the fit ran on (the scans' own
    // residual at the fitted trail comes from them), at the fields as the user left them.
    job->s.Fields() = melvo::ReadFitTexts(fitPage);
    melvo::ReportSink quiet;  // the lines go to the summary below, after the fields
    const std::vector<std::string> lines =
        job->s.AcceptEarthFit(job->result, job->settings, job->control.stop, quiet);
    session.Fields() = job->s.Fields();
    session.LastEarthFit() = job->s.LastEarthFit();
    FieldsFromSession();
    if (job->result.found && !job->control.stop) {
        searchSinceReset = true;
        trailWritten = true;
        MarkTrailStale("");
        Plots().SetEarthFit(job->result);
    }
    for (const std::string& line : lines) fitPage.summary->Add(line);
    if (job->result.found && !job->control.stop) {
        lastAutoFitLines = lines;
        lastAutoFitTrail = TrailTexts();
    }
    RefreshResult();
    if (job->result.found && !job->control.stop) AutoFitAccepted();
    std::string status = "auto fit: done";
    for (const std::string& line : lines)
        if (line.rfind("auto fit", 0) == 0) status = line;
    if (!job->result.found && !lines.empty() && status == "auto fit: done")
        status = "auto fit: " + lines.back();
    SetStatus(status);
}
