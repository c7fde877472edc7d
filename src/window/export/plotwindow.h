#pragma once
#include <QImage>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "export/plots.h"
#include "search/fitoutcome.h"
#include "search/fitrun.h"
#include "window/export/exporthost.h"
#include "window/widgets/seams.h"

class QChart;
class QChartView;
class QTabWidget;

namespace melvo {

/// The plots of the fit's results, a window of its own opened by "plots" on the map page:
/// the one-dimensional scan's residual against its parameter (minimum marked), the batches'
/// residual and steps scan by scan, and the maximum-likelihood fit's observed minus model
/// echo times with the timing sigma as a band. Each page is drawn from the typed results the
/// window hands over when they arrive; "save picture" writes the page as PNG or SVG and "save
/// data" its numbers as CSV.
class PlotWindow : public QWidget {
    Q_OBJECT
  public:
    enum class Page { Scan1D = 0, Batches = 1, Echoes = 2 };
    /// The size of a saved picture, whatever the window's.
    static constexpr int kPictureWidth = 960, kPictureHeight = 600;

    /// Adds "plots" to mapPage; the window itself (owned by window) is made now and shown on
    /// demand.
    PlotWindow(ExportHost& host, QWidget* window, QWidget* mapPage);

    /// A one-dimensional scan ran.
    void SetScan1D(const Scan1DOutcome& scan);
    /// A batch ran; newSearch: the first since the search was reset (the earlier batches are
    /// dropped).
    void AddBatch(const BatchOutcome& batch, bool newSearch);
    /// A maximum-likelihood fit was accepted.
    void SetFit(const fit::FitOutcome& fit);
    /// Everything drawn belongs to other data (a table or stations read): all pages empty.
    void Clear();

    const exporter::Scan1DPlot& Scan1D() const { return scan1D_; }
    const exporter::BatchPlot& Batches() const { return batches_; }
    const exporter::EchoPlot& Echoes() const { return echoes_; }

    void ShowPage(Page page);
    Page CurrentPage() const;
    QChartView* View(Page page) const;
    /// The page drawn afresh at the size of a saved picture.
    QImage Picture(Page page) const;
    /// "save picture" and "save data" of the page shown (dialogs through the seams; a failed
    /// write is one message box).
    void SavePicture();
    void SaveData();

    TFileDialog pictureDialog{
        "SaveDialogPlot", true, "", "", "png files|*.png|svg files|*.svg|all files|*.*",
        "save the plot",  true};
    TFileDialog dataDialog{"SaveDialogPlotData",   true, "", "", "CSV files|*.csv|all files|*.*",
                           "save the plot's data", true};

  private:
    QChart* BuildChart(Page page) const;
    void Redraw(Page page);
    std::string ProposedName(const char* extension) const;
    template <class F>
    void Guarded(F&& action);

    ExportHost& host_;
    QTabWidget* tabs_ = nullptr;
    std::vector<QChartView*> views_;
    std::vector<BatchOutcome> batchRuns_;
    exporter::Scan1DPlot scan1D_;
    exporter::BatchPlot batches_;
    exporter::EchoPlot echoes_;
};

}  // namespace melvo
