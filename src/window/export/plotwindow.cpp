/*
 * Keeps plot data for three pages and draws each as a chart in a tab of a separate window.
 * SetScan1D, AddBatch and SetFit convert an outcome into plot data, store it and redraw their
 * page; saving a picture builds a new chart from the same stored data, and saving numbers writes
 * that data as CSV. A page's number serves as tab index, as index into the views and as index into
 * the name tables, so these must stay in one order.
 */
#include "window/export/plotwindow.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "common/filesave.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace melvo {

namespace {

// Fits beside the export panel's buttons when both are on one page: "save map" ends at 120 + 100 =
// 220 in the same row.
constexpr int kPlotsButtonX = 226, kPlotsButtonY = 652;
constexpr double kMsPerSec = 1000.0;

// These three lists are indexed by page number and must follow the order of Page.
const char* const kPageNames[] = {"Chart1Dscan", "ChartBatches", "ChartEchoes"};
const char* const kPageCaptions[] = {"1D scan", "batches", "echo residuals"};
const char* const kFileSuffixes[] = {"_1Dscan", "_batches", "_echoes"};

// Lets SavePicture recognise ".SVG" as well as ".svg".
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

/// A chart with nothing to show yet: its title says what would be drawn and how to get it.
QChart* EmptyChart(const char* what) {
    auto* chart = new QChart;
    chart->setTitle(what);
    chart->legend()->hide();
    return chart;
}

/// A value axis whose range covers lo..hi with a little margin (a single value gets one of
/// its own size around it).
QValueAxis* ValueAxis(const QString& title, double lo, double hi) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    // For 10..30 the margin is 1, giving 9..31. For a single value 50 the difference is 0, so the
    // margin becomes max(5, 1) = 5 and the range 45..55. The negated test also catches a margin
    // that is not a number. applyNiceNumbers may then move the ends to round values.
    double pad = (hi - lo) * 0.05;
    if (!(pad > 0)) pad = std::max(std::abs(hi) * 0.1, 1.0);
    axis->setRange(lo - pad, hi + pad);
    axis->applyNiceNumbers();
    return axis;
}

/// A residual axis: logarithmic when every value is positive (residuals span decades),
/// linear otherwise.
QAbstractAxis* ResidualAxis(const QString& title, const std::vector<double>& ys) {
    // A logarithmic axis cannot place zero or negative values, so one such value makes the whole
    // axis linear.
    if (!ys.empty() && std::all_of(ys.begin(), ys.end(), [](double y) { return y > 0; })) {
        const auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
        auto* axis = new QLogValueAxis;
        axis->setTitleText(title);
        axis->setLabelFormat("%.1e");
        axis->setBase(10.0);
        // The margin is a factor, which is an equal distance at both ends of a logarithmic scale;
        // a single value 3 gets 2..4.5.
        axis->setRange(*lo / 1.5, *hi * 1.5);
        return axis;
    }
    // With no values at all the axis still needs a range, hence 0..1.
    double lo = 0, hi = 1;
    if (!ys.empty()) {
        lo = *std::min_element(ys.begin(), ys.end());
        hi = *std::max_element(ys.begin(), ys.end());
    }
    return ValueAxis(title, lo, hi);
}

/// 1, 2 or 5 times a power of ten, the nearest at or above v.
double RoundInterval(double v) {
    // v must be positive for the logarithm. For 12.5 the power is 10; 10 is too small and 20 is
    // returned. For 60 even 50 is too small, so the last line returns 100.
    const double p = std::pow(10.0, std::floor(std::log10(v)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * p >= v) return m * p;
    return 10 * p;
}

// Both axes must already have been added to the chart, and the series must join it before it is
// attached to them. The chart owns the series from here on.
void Attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

// value and zansa run in parallel, one pair for each point of the scan; best is an index into
// them, negative when there is no minimum to mark.
QChart* Scan1DChart(const exporter::Scan1DPlot& p) {
    if (p.value.empty())
        return EmptyChart("1D scan: none yet (\"1D scan\" on the fitting page draws it here)");
    auto* chart = new QChart;
    const QString unit = Q(p.unit);
    const QString name = Q(p.parameter);
    auto* curve = new QLineSeries;
    curve->setName("residual (zansa)");
    for (std::size_t k = 0; k < p.value.size(); ++k) curve->append(p.value[k], p.zansa[k]);
    auto* x = ValueAxis(name + " (" + unit + ")", p.value.front(), p.value.back());
    // Replaces the padded range of ValueAxis, so the curve fills the full width. A scan may run
    // downwards: from 30 to 10 still gives the axis 10..30.
    x->setRange(std::min(p.value.front(), p.value.back()),
                std::max(p.value.front(), p.value.back()));
    QAbstractAxis* y = ResidualAxis("residual (zansa)", p.zansa);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    Attach(chart, curve, x, y);
    if (p.best >= 0) {
        const std::size_t b = static_cast<std::size_t>(p.best);
        // The minimum is a series of its own with one point, so it gets its own marker and legend
        // entry.
        auto* minimum = new QScatterSeries;
        minimum->setName(Q(Format("minimum: %s = %.2f %s", p.parameter, p.value[b], p.unit)));
        minimum->setMarkerSize(11);
        minimum->setColor(QColor(220, 30, 30));
        minimum->setBorderColor(QColor(120, 0, 0));
        minimum->append(p.value[b], p.zansa[b]);
        Attach(chart, minimum, x, y);
        chart->setTitle(Q(Format("1D scan for %s: smallest residual %.3e at %s = %.2f %s",
                                 p.parameter, p.zansa[b], p.parameter, p.value[b], p.unit)));
    } else {
        chart->setTitle(Q("1D scan for " + p.parameter));
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QChart* BatchChart(const exporter::BatchPlot& p) {
    if (p.scan.empty())
        return EmptyChart("batches: none yet (\"1. N scans\" on the fitting page draws them here)");
    auto* chart = new QChart;
    // Scans are counted from 1; ticks at round counts.
    auto* x = new QValueAxis;
    x->setTitleText("scan (counted over the batches since the last reset)");
    // Takes the last scan number as the highest, so the numbers must be in rising order.
    const double last = static_cast<double>(p.scan.back());
    x->setRange(0, std::max(last, 1.0));
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    // Aims at no more than eight intervals: 100 scans give 100 / 8 = 12.5, rounded up to 20, with
    // ticks at 0, 20 and so on to 100.
    x->setTickInterval(RoundInterval(std::max(last, 1.0) / 8));
    x->setLabelFormat("%d");
    chart->addAxis(x, Qt::AlignBottom);

    // Holds just the residuals that are drawn. As they are all positive, the axis becomes
    // logarithmic whenever there is one.
    std::vector<double> found;
    auto* residual = new QLineSeries;
    residual->setName("best residual of the scan");
    // A line needs two points, so without visible points a single scan would not show.
    residual->setPointsVisible(true);
    for (std::size_t k = 0; k < p.scan.size(); ++k)
        if (p.found[k] && p.residual[k] > 0) {
            residual->append(p.scan[k], p.residual[k]);
            found.push_back(p.residual[k]);
        }
    QAbstractAxis* y = ResidualAxis("best residual", found);
    chart->addAxis(y, Qt::AlignLeft);
    Attach(chart, residual, x, y);

    // Collects the values of all three kinds, since they share the right-hand axis although their
    // units differ.
    std::vector<double> steps;
    const struct {
        const char* name;
        const std::vector<double>* values;
        QColor colour;
    } kinds[] = {{"step x, y (km)", &p.stepXYKm, QColor(0, 130, 60)},
                 {"step z (km)", &p.stepZKm, QColor(150, 100, 0)},
                 {"step phi (deg)", &p.stepPhiDeg, QColor(140, 0, 160)}};
    std::vector<QLineSeries*> stepSeries;
    for (const auto& kind : kinds) {
        auto* s = new QLineSeries;
        s->setName(kind.name);
        QPen pen(kind.colour);
        // z is drawn wide and dotted beneath the others: it often narrows as phi does (both
        // start at 10), and then lies exactly under that line.
        const bool z = kind.values == &p.stepZKm;
        pen.setWidthF(z ? 4.0 : 1.5);
        pen.setStyle(z ? Qt::DotLine : Qt::DashLine);
        s->setPen(pen);
        for (std::size_t k = 0; k < p.scan.size(); ++k)
            if ((*kind.values)[k] > 0) {
                s->append(p.scan[k], (*kind.values)[k]);
                steps.push_back((*kind.values)[k]);
            }
        // An empty series would still appear in the legend. It has not joined the chart yet, so
        // nothing else would free it.
        if (s->count() > 0)
            stepSeries.push_back(s);
        else
            delete s;  // a step the scans do not take (z with no height layers)
    }
    // The series wait in stepSeries until here because the axis range depends on the values of all
    // of them.
    QAbstractAxis* y2 = ResidualAxis("step (km, deg)", steps);
    chart->addAxis(y2, Qt::AlignRight);
    for (QLineSeries* s : stepSeries) Attach(chart, s, x, y2);

    int accepted = 0;
    for (const bool n : p.narrowed) accepted += n ? 1 : 0;
    chart->setTitle(Q(Format("batches: %d scans in %d batch(es), %d accepted", p.scan.back(),
                             p.batch.back(), accepted)));
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QChart* EchoChart(const exporter::EchoPlot& p) {
    if (p.label.empty())
        return EmptyChart("echo residuals: none yet (\"auto fit\" on the fitting page draws them)");
    auto* chart = new QChart;
    const double n = static_cast<double>(p.label.size());
    auto* x = new QCategoryAxis;
    x->setTitleText("echo (transmitter-receiver pair)");
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setLabelsAngle(-60);
    x->setTruncateLabels(false);  // the pair's name whole: it is what tells a bad echo
    // Echo k is centred on k + 1 and takes half a unit to each side; three echoes span 0.5..3.5.
    x->setRange(0.5, n + 0.5);
    for (std::size_t k = 0; k < p.label.size(); ++k)
        x->append(Q(p.label[k]), static_cast<double>(k) + 1);
    chart->addAxis(x, Qt::AlignBottom);

    // The sigma band: a step for each echo, as each may have its own sigma.
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    // The largest sigma or absolute residual in milliseconds. Used for both ends of the axis, it
    // keeps zero in the middle: with sigma 2 and a residual of -7 the axis covers at least
    // -7.7..7.7.
    double extent = 0;
    for (std::size_t k = 0; k < p.label.size(); ++k) {
        const double c = static_cast<double>(k) + 1, s = p.sigmaSec[k] * kMsPerSec;
        // Two points at the same height make the echo's flat piece. The next echo starts at the x
        // where this one ends, so a change of sigma appears as a vertical step.
        upper->append(c - 0.5, s);
        upper->append(c + 0.5, s);
        lower->append(c - 0.5, -s);
        lower->append(c + 0.5, -s);
        extent = std::max({extent, s, std::abs(p.residualSec[k]) * kMsPerSec});
    }
    auto* band = new QAreaSeries(upper, lower);
    // The area series does not own its edges: they go with it.
    upper->setParent(band);
    lower->setParent(band);
    band->setName("timing sigma");
    band->setColor(QColor(70, 130, 220, 60));
    band->setBorderColor(QColor(70, 130, 220, 140));
    auto* y = ValueAxis("observed - model (ms)", -extent, extent);
    chart->addAxis(y, Qt::AlignLeft);
    Attach(chart, band, x, y);

    auto* zero = new QLineSeries;
    zero->setName("model");
    zero->setPen(QPen(QColor(90, 90, 90), 1.0));
    zero->append(0.5, 0);
    zero->append(n + 0.5, 0);
    Attach(chart, zero, x, y);

    auto* echoes = new QScatterSeries;
    echoes->setName("echo");
    echoes->setMarkerSize(9);
    echoes->setColor(QColor(20, 40, 120));
    auto* outlier = new QScatterSeries;
    outlier->setName("does not fit (outlier)");
    outlier->setMarkerSize(12);
    outlier->setColor(QColor(220, 30, 30));
    for (std::size_t k = 0; k < p.label.size(); ++k) {
        // Each echo goes into exactly one of the two series. An outlier index that matches no echo
        // leaves the outlier series empty.
        QScatterSeries* s = static_cast<int>(k) == p.outlier ? outlier : echoes;
        s->append(static_cast<double>(k) + 1, p.residualSec[k] * kMsPerSec);
    }
    Attach(chart, echoes, x, y);
    // Attached just when it has a point, so the legend names an outlier only if there is one;
    // otherwise it has no owner and is deleted here.
    if (outlier->count() > 0)
        Attach(chart, outlier, x, y);
    else
        delete outlier;

    std::string title = "observed - model echo time";
    // The title quotes the first echo's sigma, while the band shows each echo's own.
    if (!p.sigmaSec.empty()) title += Format(", sigma %.1f ms", p.sigmaSec.front() * kMsPerSec);
    if (p.sigmaPosteriorSec > 0)
        title += Format(" (the scatter implies %.1f ms)", p.sigmaPosteriorSec * kMsPerSec);
    chart->setTitle(Q(title));
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

}  // namespace

// The Window flag makes this a separate top-level window although it has a parent; the parent
// still deletes it. The host is held by reference and must outlive it.
PlotWindow::PlotWindow(ExportHost& host, QWidget* window, QWidget* page)
    : QWidget(window, Qt::Window), host_(host) {
    setObjectName("FormPlots");
    setWindowTitle("plots");
    resize(900, 620);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PlotTabs");
    for (int k = 0; k < 3; ++k) {
        auto* view = new QChartView(tabs_);
        view->setObjectName(kPageNames[k]);
        view->setRenderHint(QPainter::Antialiasing);
        // Views and tabs are added in the same loop, which keeps their indices equal.
        views_.push_back(view);
        tabs_->addTab(view, kPageCaptions[k]);
    }
    layout->addWidget(tabs_);
    auto* buttons = new QHBoxLayout;
    auto* picture = new QPushButton("save picture", this);
    picture->setObjectName("btnSavePlotPicture");
    picture->setToolTip("Save the plot shown as PNG or SVG");
    auto* saveData = new QPushButton("save data", this);
    saveData->setObjectName("btnSavePlotData");
    saveData->setToolTip("Save the numbers of the plot shown as CSV");
    buttons->addWidget(picture);
    buttons->addWidget(saveData);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(picture, &QPushButton::clicked, this, [this] { Guarded([this] { SavePicture(); }); });
    connect(saveData, &QPushButton::clicked, this, [this] { Guarded([this] { SaveData(); }); });
    // Has to follow the loop above, as Redraw looks the view up in views_. With no data yet, each
    // page gets its empty chart.
    for (int k = 0; k < 3; ++k) Redraw(static_cast<Page>(k));

    auto* open = new QPushButton("plots", page);
    open->setObjectName("btnPlots");
    open->setGeometry(kPlotsButtonX, kPlotsButtonY, 80, 24);
    open->setToolTip("Plots of the 1D scan, the batches and the echo residuals of the fit");
    connect(open, &QPushButton::clicked, this, [this] {
        // show alone does not bring forward a window that is already open behind others, hence the
        // two calls after it.
        show();
        raise();
        activateWindow();
    });
}

// An exception must not leave a slot and enter Qt's event loop, so it ends here as a message and a
// status line.
template <class F>
void PlotWindow::Guarded(F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        host_.Seams().ShowErrorMessage(e.what());
        host_.SetStatus(std::string("failed: ") + e.what());
    }
}

void PlotWindow::SetScan1D(const Scan1DOutcome& scan) {
    // A scan that did not run leaves the previous plot in place.
    if (!scan.ran) return;
    scan1D_ = exporter::PlotOfScan1D(scan);
    Redraw(Page::Scan1D);
}

void PlotWindow::AddBatch(const BatchOutcome& batch, bool newSearch) {
    if (!batch.ran) return;
    // Comes after the test for a run, so a batch that did not run keeps the earlier ones even when
    // it would begin a new search.
    if (newSearch) batchRuns_.clear();
    batchRuns_.push_back(batch);
    // The plot data is rebuilt from all the kept batches, not extended by the latest one.
    batches_ = exporter::PlotOfBatches(batchRuns_);
    Redraw(Page::Batches);
}

void PlotWindow::SetFit(const fit::FitOutcome& fit) {
    echoes_ = exporter::PlotOfEchoes(fit);
    Redraw(Page::Echoes);
}

// Drops the kept batches as well as the plot data; otherwise the next AddBatch would bring the old
// ones back.
void PlotWindow::Clear() {
    batchRuns_.clear();
    scan1D_ = {};
    batches_ = {};
    echoes_ = {};
    for (int k = 0; k < 3; ++k) Redraw(static_cast<Page>(k));
}

// Selects the tab without opening the window.
void PlotWindow::ShowPage(Page page) {
    tabs_->setCurrentIndex(static_cast<int>(page));
}

PlotWindow::Page PlotWindow::CurrentPage() const {
    // A tab widget without a current tab reports -1, which becomes page 0.
    return static_cast<Page>(std::clamp(tabs_->currentIndex(), 0, 2));
}

QChartView* PlotWindow::View(Page page) const {
    return views_[static_cast<std::size_t>(page)];
}

// Makes a new chart at each call and passes it to the caller, who must give it to a view. The
// window and a saved picture therefore never share a chart.
QChart* PlotWindow::BuildChart(Page page) const {
    switch (page) {
        case Page::Scan1D:
            return Scan1DChart(scan1D_);
        case Page::Batches:
            return BatchChart(batches_);
        case Page::Echoes:
            break;
    }
    return EchoChart(echoes_);
}

void PlotWindow::Redraw(Page page) {
    QChartView* view = View(page);
    // setChart hands the previous chart back to the caller instead of deleting it, so it is kept
    // here and deleted once the view no longer uses it.
    QChart* old = view->chart();
    view->setChart(BuildChart(page));
    delete old;
}

/// A view of its own at the picture's size, so the saved picture does not depend on the
/// window's size or on whether it is shown; laid out before it is drawn.
struct PictureView {
    QChartView view;
    explicit PictureView(QChart* chart) {
        view.setRenderHint(QPainter::Antialiasing);
        // The view takes ownership of the chart, so both go when this struct goes out of scope.
        view.setChart(chart);
        // Must be set before show: the view then counts as shown and gets its layout without
        // appearing on the screen.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(PlotWindow::kPictureWidth, PlotWindow::kPictureHeight);
        view.show();
        // The chart's layout follows the view's size through posted events.
        for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
    }
};

QImage PlotWindow::Picture(Page page) const {
    PictureView v(BuildChart(page));
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    v.view.render(&painter);
    return image;
}

std::string PlotWindow::ProposedName(const char* extension) const {
    std::string folder = host_.LastExportFolder();
    if (folder.empty()) folder = host_.ProgramFolder();
    std::string name = host_.EventName() + kFileSuffixes[static_cast<int>(CurrentPage())];
    // Scans of different parameters get different proposed names: event "E1" with parameter "z"
    // gives "E1_1Dscan_z.png".
    if (CurrentPage() == Page::Scan1D && !scan1D_.parameter.empty())
        name += "_" + scan1D_.parameter;
    return PathJoin(folder, name + extension);
}

void PlotWindow::SavePicture() {
    // Read once, before the dialog opens, so the picture belongs to the page the name was proposed
    // for.
    const Page page = CurrentPage();
    pictureDialog.fileName = ProposedName(".png");
    if (!host_.Seams().ExecuteDialog(pictureDialog)) return;
    const std::string path = pictureDialog.fileName;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (Lower(path).ends_with(".svg")) {
        PictureView v(BuildChart(page));
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(kPictureWidth, kPictureHeight));
        svg.setViewBox(QRect(0, 0, kPictureWidth, kPictureHeight));
        svg.setTitle(Q(std::string("melvo ") + kPageCaptions[static_cast<int>(page)]));
        // Declared last and so destroyed first: ending the painter completes the SVG in the buffer
        // while the generator and the view still exist. The bytes are read after this block.
        QPainter painter(&svg);
        v.view.render(&painter);
    } else {
        Picture(page).save(&buffer, "PNG");
    }
    // Both formats are built in memory first, so the file is written in one step.
    WriteFileAtomic(path,
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    host_.RememberExportFolder(ExtractFileDir(path));
    host_.SetStatus("save picture: " + path + " saved");
}

void PlotWindow::SaveData() {
    const Page page = CurrentPage();
    dataDialog.fileName = ProposedName(".csv");
    if (!host_.Seams().ExecuteDialog(dataDialog)) return;
    const std::string path = dataDialog.fileName;
    // Writes the stored plot data, not the chart's points, so scans that the batch chart skips are
    // passed on too.
    switch (page) {
        case Page::Scan1D:
            WriteTextFileAtomic(path, exporter::CsvLines(scan1D_));
            break;
        case Page::Batches:
            WriteTextFileAtomic(path, exporter::CsvLines(batches_));
            break;
        case Page::Echoes:
            WriteTextFileAtomic(path, exporter::CsvLines(echoes_));
            break;
    }
    // Comes after the write, so a failed save does not change the folder proposed next time.
    host_.RememberExportFolder(ExtractFileDir(path));
    host_.SetStatus("save data: " + path + " saved");
}

}  // namespace melvo
