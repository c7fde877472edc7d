#pragma once
#include "search/fittexts.h"
#include "window/app/tform1.h"
#include "window/fitting/fittextsio.h"

namespace melvo {

/// The window's side of the session's reports: a memo pane per role, the progress bar,
/// repaints, and the fields shown while a long run goes on. Controllers reach it as a
/// WindowSink (window/widgets/pageflow.h) through PageFlow::NewSink.
class FormSink : public FitSink {
  public:
    /// batch: the bar counts a batch's finished scans. live: the run is on the window's thread
    /// and repaints as it goes; a replay of a worker's reports leaves painting to the event
    /// loop.
    explicit FormSink(TForm1& f, bool batch = false, bool live = true)
        : f_(f), batch_(batch), live_(live) {}
    void Clear(ReportRole role) override {
        if (TMemo* m = Pane(role)) m->Clear();
    }
    void Add(ReportRole role, const std::string& line) override {
        if (TMemo* m = Pane(role)) m->Add(line);
    }
    void BeginUpdate(ReportRole role) override {
        if (TMemo* m = Pane(role)) m->BeginUpdate();
    }
    void EndUpdate(ReportRole role) override {
        if (TMemo* m = Pane(role)) m->EndUpdate();
    }
    void Repaint() override {
        if (live_) f_.RepaintNow();
    }
    void Progress(int position, int maximum) override {
        // In a batch the bar counts finished scans: each scan's own reset to 0 is left out,
        // and scan k under way shows k - 1, so that 100 % means the batch is over.
        if (batch_) {
            if (maximum < 0) return;
            if (position > 0) --position;
        }
        QProgressBar* bar = f_.fitPage.progress;
        bar->setVisible(true);
        if (maximum >= 0) bar->setMaximum(maximum);
        bar->setValue(position);
        // The bar moves during a batch even with "silent scan".
        if (position > 0 && live_) f_.RepaintNow();
    }
    void TextsChanged(const FitTexts& t) override { f_.ShowFields(t); }

  private:
    /// The memo pane of each role.
    TMemo* Pane(ReportRole role) const {
        switch (role) {
            case ReportRole::StationListing:
                return f_.stationsPage.listing;
            case ReportRole::CombinationList:
                return f_.fitPage.combinationFile;
            case ReportRole::WavefrontReport:
                return f_.echoPage.lsqLog;
            case ReportRole::ModelReport:
                return f_.fitPage.modelReport;
            case ReportRole::ScanPoints:
                return f_.fitPage.scanPoints;
            case ReportRole::ScanBest:
                return f_.fitPage.scanBest;
            case ReportRole::Summary:
                return f_.fitPage.summary;
            default:
                return nullptr;
        }
    }

    TForm1& f_;
    bool batch_;
    bool live_;
};

}  // namespace melvo
