#pragma once
// What a page's controller asks of the main window: the announcements of the flow between
// pages (one page's action changes its own page and says what happened; the window decides
// which other pages follow, so that no controller calls another page's handler), and the few
// services every handler shares (the status line, the seams, the session's fields, the
// report sink, long work). The main window implements it; controllers see nothing else of
// it.
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "search/fitoutcome.h"
#include "search/fittexts.h"
#include "window/widgets/seams.h"

class QObject;
struct LongWorkJob;

namespace melvo {

class PlotWindow;

class PageFlow {
  public:
    // ------------------------------------------------------------ flow between pages
    /// A table was loaded (or saved and reloaded) and its combination file written: the
    /// combinations are read back, the contour data is outdated, and with "auto draw" the
    /// wavefronts are fitted and drawn.
    virtual void AfterTableLoad(QObject* Sender) = 0;
    /// The station tables are about to be read again: the echo page forgets the old stations.
    virtual void StationsCleared() = 0;
    /// The station tables were read: the echo page and the map page's source chooser show
    /// the new stations.
    virtual void StationsRead() = 0;
    /// The loaded table has a time that cannot be read: no combination of it is used.
    virtual void TableCombinationsDropped() = 0;
    /// The echo page's date changed: the map page's date fields follow it.
    virtual void EventDateShown() = 0;
    /// A wavefront drawing (or the start-up) is to start on a freshly loaded map.
    virtual void MapNeeded(QObject* Sender) = 0;
    /// "calculate" fitted the sources and the session reset the search centre without
    /// "fix phi": the box follows, and with "auto draw" the map page is shown.
    virtual void WavefrontsFitted(QObject* Sender, bool autoDraw) = 0;
    /// A wavefront fit is to be drawn at once ("auto draw"): the arrows on the map.
    virtual void LsqArrowsWanted(QObject* Sender) = 0;
    /// "2. contour" filled the residual map: the map page shows it, ready to draw.
    virtual void ContourDataReady() = 0;
    /// An automatic fit's trail was accepted: the orbit page shows its orbit.
    virtual void AutoFitAccepted() = 0;

    // ------------------------------------------------------------ services of the window
    virtual IUiSeams& Seams() const = 0;
    virtual std::string ProgramFolder() const = 0;
    /// The status line below the pages.
    virtual void SetStatus(const std::string& line) = 0;
    /// What a user calls the control that fired (its caption, else its name).
    virtual std::string ActionCaption(QObject* sender) const = 0;
    /// Repaints the window at once (long runs call this between steps).
    virtual void RepaintNow() = 0;
    virtual QString WindowTitle() const = 0;
    virtual void SetWindowTitle(const QString& title) = 0;
    /// Shows the session's fields in their controls (those that differ).
    virtual void FieldsFromSession() = 0;
    /// The window's side of the session's reports (memo panes, progress bar, repaints).
    virtual std::unique_ptr<FitSink> NewSink(bool batch, bool live) = 0;
    /// Runs job: on a worker (or, for the animation, from a timer) unless the window runs
    /// long work inline.
    virtual void StartLongWork(const std::shared_ptr<LongWorkJob>& job) = 0;
    /// The Stop button and the busy cursor while work runs.
    virtual void ShowWorkRunning(bool running) = 0;
    /// The plots, after those of other inputs have been dropped.
    virtual PlotWindow& Plots() = 0;
    /// Marks the trail fields as belonging to other data (why), or to the data shown ("").
    virtual void MarkTrailStale(const std::string& why) = 0;
    /// The fit's answer as the fields and the session's last fit hold it; none without a trail.
    virtual std::optional<fit::FitOutcome> Answer() const = 0;
    /// The result panel shows the current fit again.
    virtual void RefreshResult() = 0;

  protected:
    ~PageFlow() = default;
};

/// The window's report sink for one handler's run: batch counts a batch's finished scans on
/// the bar; live repaints as it goes (false for a replay of a worker's reports).
class WindowSink : public FitSink {
  public:
    explicit WindowSink(PageFlow& flow, bool batch = false, bool live = true)
        : sink_(flow.NewSink(batch, live)) {}
    void Clear(ReportRole role) override { sink_->Clear(role); }
    void Add(ReportRole role, const std::string& line) override { sink_->Add(role, line); }
    void BeginUpdate(ReportRole role) override { sink_->BeginUpdate(role); }
    void EndUpdate(ReportRole role) override { sink_->EndUpdate(role); }
    void Repaint() override { sink_->Repaint(); }
    void Progress(int position, int maximum) override { sink_->Progress(position, maximum); }
    void TextsChanged(const FitTexts& t) override { sink_->TextsChanged(t); }

  private:
    std::unique_ptr<FitSink> sink_;
};

}  // namespace melvo
