#include "window/fitting/searchcontroller.h"

#include <memory>

#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "search/fitrun.h"
#include "search/fittexts.h"
#include "search/scanpool.h"
#include "search/xyscan.h"
#include "window/export/plotwindow.h"
#include "window/fitting/fittextsio.h"
#include "window/fitting/longwork.h"
#include "window/widgets/edittext.h"

namespace {

/// What a scan job works on: a snapshot of the window's session as the controls left it, so
/// that the window may go on meanwhile. The scans run in the snapshot's store; kept holds the
/// store as the last whole scan left it, and that is the store the window's session adopts.
struct ScanJobData {
    melvo::session::Session s;
    std::unique_ptr<melvo::ScanStore> kept;

    explicit ScanJobData(const melvo::session::Session& session)
        : s(session.Snapshot()), kept(std::make_unique<melvo::ScanStore>(session.Store())) {}
    /// The last scan in the snapshot is whole: it stands.
    void KeepScan() { melvo::CopyScanRegion(s.Store(), *kept); }
    /// The outcome back to the window: the fields (when they stand) into the session and its
    /// controls, the tables into the session (the stations are only read).
    void GiveBack(melvo::PageFlow& flow, melvo::session::Session& session, bool fieldsStand) {
        if (fieldsStand) {
            session.SetFields(s.Fields());
            flow.FieldsFromSession();
        }
        session.AdoptWork(std::move(s), std::move(*kept));
    }
};

}  // namespace

void SearchController::btnScanXYClick(QObject* Sender) {
    const melvo::ScanRole role =
        Sender == fitPage.contour ? melvo::ScanRole::Contour : melvo::ScanRole::Normal;
    auto d = std::make_shared<ScanJobData>(session);
    auto o = std::make_shared<melvo::ScanOutcome>();
    auto job = std::make_shared<LongWorkJob>();
    job->sender = Sender;
    job->work = [d, o, role](melvo::FitSink& sink, const melvo::WorkControl* c) {
        try {
            *o = d->s.Scan(role, sink, c);
        } catch (...) {
            d->KeepScan();  // a table that could not be written: the scan itself is whole
            throw;
        }
        if (o->stopped) return false;
        d->KeepScan();
        return true;
    };
    job->finish = [this, d, o, role](bool ok) {
        // A scan cut short changed nothing; one that failed shows its fields as it left them.
        if (o->stopped && ok) return;
        d->GiveBack(flow, session, true);
        // A scan that ran to its end leaves the bar full, whatever its last report was.
        if (ok && o->ran) fitPage.progress->setValue(fitPage.progress->maximum());
        if (ok && role == melvo::ScanRole::Contour && o->ran) flow.ContourDataReady();
    };
    job->stoppedLine = [this, Sender, o] {
        return o->stopped ? flow.ActionCaption(Sender) + ": stopped, nothing changed"
                          : std::string();
    };
    flow.StartLongWork(job);
}

void SearchController::btnResetXYClick(QObject* /*Sender*/) {
    melvo::WindowSink sink(flow);
    session.ResetXY(sink);
    flow.FieldsFromSession();
}

void SearchController::btnResetDxyzpClick(QObject* /*Sender*/) {
    session.ResetSteps();
    flow.FieldsFromSession();
}

void SearchController::btnClear8Click(QObject* /*Sender*/) {
    fitPage.scanPoints->Clear();
    fitPage.scanBest->Clear();
}

void SearchController::cbxSuccessiveScanClick(QObject* /*Sender*/) {
    const bool on = fitPage.successiveScan->isChecked();
    fitPage.narrowFactorCaption->setVisible(on);
    fitPage.narrowFactor->setVisible(on);
}

void SearchController::sbrZtryChange(QObject* /*Sender*/) {
    melvo::WindowSink sink(flow);
    ShowSearchHeight(
        session.ChangeSearchHeight(fitPage.height->value() * melvo::kZtryKmPerStep, sink));
}

void SearchController::ShowSearchHeight(const std::string& height) {
    flow.FieldsFromSession();
    fitPage.heightCaption->setText(QString::fromStdString(height));
}

void SearchController::bntTestRangeClick(QObject* /*Sender*/) {}

void SearchController::btn1DscanClick(QObject* Sender) {
    const int index = fitPage.scan1D->ItemIndex();
    if (index < 0 || index > 3) return;
    auto d = std::make_shared<ScanJobData>(session);
    auto o = std::make_shared<melvo::Scan1DOutcome>();
    auto job = std::make_shared<LongWorkJob>();
    job->sender = Sender;
    job->work = [d, o, index](melvo::FitSink& sink, const melvo::WorkControl* c) {
        *o = d->s.Run1DScan(static_cast<melvo::Scan1DParam>(index), sink, c);
        return true;
    };
    job->finish = [this, d, o](bool ok) {
        if (d->s.Switches().silentMode) fitPage.silentMode->setChecked(true);
        if (ok) flow.Plots().SetScan1D(*o);
        d->GiveBack(flow, session, ok);
    };
    job->stoppedLine = [o]() -> std::string {
        if (!o->stopped) return {};
        return melvo::Format("1D scan: stopped after %d values; %s lists them", o->values,
                             melvo::ExtractFileName(o->fileName));
    };
    flow.StartLongWork(job);
}

void SearchController::rg1DscanClick(QObject* /*Sender*/) {
    const int index = fitPage.scan1D->ItemIndex();
    if (index < 0 || index > 3) return;
    melvo::Show(fitPage.scan1DMin, melvo::kScan1DChoices[index].minText);
    melvo::Show(fitPage.scan1DMax, melvo::kScan1DChoices[index].maxText);
}

void SearchController::btn3scansClick(QObject* Sender) {
    auto d = std::make_shared<ScanJobData>(session);
    auto o = std::make_shared<melvo::BatchOutcome>();
    auto job = std::make_shared<LongWorkJob>();
    job->sender = Sender;
    job->batchProgress = true;
    job->onUnit = [d](bool finished) {
        if (finished) d->KeepScan();
    };
    job->work = [d, o](melvo::FitSink& sink, const melvo::WorkControl* c) {
        *o = d->s.RunBatch(sink, c);
        return true;
    };
    job->finish = [this, d, o](bool ok) {
        // Stopped before its first scan ended, the batch changed nothing.
        if (ok && o->stopped && o->scans == 0) return;
        d->GiveBack(flow, session, ok);
        if (ok) flow.Plots().AddBatch(*o, !state.searchSinceReset);
        if (o->ran && !o->stopped) {
            QProgressBar* bar = fitPage.progress;
            bar->setValue(bar->maximum());
        }
    };
    job->stoppedLine = [this, o]() -> std::string {
        if (!o->stopped) return {};
        return melvo::Format("1. N scans: stopped after %d of %s scans; zansa %s", o->scans,
                             melvo::Trim(melvo::TextOf(fitPage.batchScans)),
                             melvo::Trim(melvo::TextOf(fitPage.bestResidual)));
    };
    flow.StartLongWork(job);
}
