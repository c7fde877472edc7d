/*
 * Runs the same fit twice, once through the window's buttons and fields and once through a
 * separate session object, and compares what the plots draw with the session's typed results.
 * SetUp does both runs before each test, so the two step sequences must stay matched in order and
 * settings. The tests then read the chart series directly, save pictures and data through scripted
 * dialog answers and read the files back, or load a table again to see the plots emptied.
 */
#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "common/paths.h"
#include "common/textfile.h"
#include "search/heightchooser.h"
#include "session/session.h"
#include "support/guitest.h"
#include "wavefront/wavefrontdefaults.h"
#include "window/export/plotwindow.h"

using melvo::PlotWindow;
using melvo::test::GuiFixture;
namespace fs = std::filesystem;

namespace {

// Overrides nothing, so the session calls run with FitSink's own default behaviour.
struct QuietSink : melvo::FitSink {};

/// The sample table fitted in the window as a user does (load, three batches of 40 scans at
/// 95 km, a 1D scan of x through the result, the automatic fit) and in a session beside it
/// with the same steps: the session's typed results are what the plots must show.
class PlotWindowTest : public GuiFixture {
  protected:
    void SetUp() override {
        Start(true);
        // The answer has to be in place before the click, because the load button's dialog takes
        // it.
        seams.Answer("OpenDialog2",
                     melvo::PathJoin(folders.programFolder(), "echo_20060801_2108_23.tbl"));
        Click("btnLoad");
        // The scroll bar counts in 5 km steps, so 95 km is position 19; the session below is given
        // 95 directly.
        form->sbr("sbrZtry")->setValue(95 / 5);
        form->SetText("edNscans", "40");
        for (int b = 0; b < 3; ++b) Click("btn3scans");
        form->rg("rg1Dscan")->SetItemIndex(0);
        form->SetText("ed1DscanMin", "0");
        form->SetText("ed1DscanMax", "60");
        form->SetText("edN1dscan", "60");
        Click("btn1Dscan");
        // Zero draws leaves out the Monte Carlo check, which no plot test here needs.
        form->SetText("edAutoFitDraws", "0");
        Click("btnAutoFit");
        // The fit runs on a worker; its result must have reached the window before the plots are
        // compared.
        form->AutoFit().AutoFitWaitForWorker();
        // A fatal failure in SetUp skips the test body, so no test runs on a half-prepared window;
        // TearDown still runs.
        ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
        plots = form->findChild<PlotWindow*>("FormPlots");
        ASSERT_NE(plots, nullptr);

        const std::string bin = MELVO_BIN_DIR;
        fs::create_directories(work);
        // The session works in a folder of its own, apart from the window's, so the combination
        // file written below stays out of the window's run.
        session =
            std::make_unique<melvo::session::Session>(melvo::session::WorkFiles::In(work.string()));
        melvo::session::Session& s = *session;
        s.StartUp(80, sink);
        s.ReadStations(melvo::PathJoin(bin, "source200608.txt"),
                       melvo::PathJoin(bin, "observer200608.txt"), sink);
        s.LoadTable(melvo::PathJoin(bin, "echo_20060801_2108_23.tbl"));
        s.WriteCombinationFile();
        s.ReadCombinationFile(sink);
        // Uses the start-up values of the source chooser, since the window run never touches that
        // chooser.
        s.Calculate(
            melvo::wavefront::CalculateSources(melvo::wavefront::kAutoDrawAtStart, 0,
                                               melvo::wavefront::kSourceChooserItems, s.Stations(),
                                               melvo::wavefront::kSourceEnabledAtStart),
            sink);
        s.SetSearchHeight(95, sink);
        s.EditField(&melvo::FitTexts::batchScans, "40");
        // Each outcome is kept, because the window joins the three batches into one curve.
        for (int b = 0; b < 3; ++b) batches.push_back(s.RunBatch(sink));
        s.EditField(&melvo::FitTexts::scan1DMin, "0");
        s.EditField(&melvo::FitTexts::scan1DMax, "60");
        s.EditField(&melvo::FitTexts::scan1DSteps, "60");
        scan = s.Run1DScan(melvo::Scan1DParam::X, sink);
        fit = s.RunEarthFit(s.EarthFitSettingsAt(melvo::earthfit::Geometry::Earth, false, 0, 0));
        ASSERT_TRUE(fit.found);
    }
    void TearDown() override {
        // With an error code, remove_all does not throw, and a folder that was never created is no
        // error.
        std::error_code ec;
        fs::remove_all(work, ec);
    }
    QChart* Chart(PlotWindow::Page page) const { return plots->View(page)->chart(); }
    template <class S>
    std::vector<S*> Series(PlotWindow::Page page) const {
        // Keeps the chart's own order, which the tests rely on when they index the result. The
        // chart still owns the series.
        std::vector<S*> out;
        for (QAbstractSeries* a : Chart(page)->series())
            if (auto* s = qobject_cast<S*>(a)) out.push_back(s);
        return out;
    }
    void ClickPlots(const char* name) {
        auto* b = plots->findChild<QPushButton*>(name);
        // This assertion leaves only the helper; the calling test goes on after it.
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }

    PlotWindow* plots = nullptr;
    // An unseeded rand() repeats its sequence in every process, so the process id keeps parallel
    // runs apart, while rand() separates the tests within one process.
    fs::path work =
        fs::temp_directory_path() /
        ("melvo_plot_window_" + std::to_string(std::rand()) + std::to_string(::getpid()));
    QuietSink sink;
    std::unique_ptr<melvo::session::Session> session;
    std::vector<melvo::BatchOutcome> batches;
    melvo::Scan1DOutcome scan;
    melvo::earthfit::EarthFitResult fit;
};

}  // namespace

TEST_F(PlotWindowTest, EachPlotShowsTheSessionsResults) {
    using Page = PlotWindow::Page;
    // 1D scan: the curve is the scan's points, the marker sits on its best point.
    const auto lines = Series<QLineSeries>(Page::Scan1D);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->count(), static_cast<int>(scan.points.size()));
    for (int k = 0; k < lines[0]->count(); ++k) {
        const melvo::Scan1DPoint& p = scan.points[static_cast<std::size_t>(k)];
        EXPECT_DOUBLE_EQ(lines[0]->at(k).x(), p.value) << k;
        EXPECT_DOUBLE_EQ(lines[0]->at(k).y(), p.figures.zansa) << k;
    }
    const auto minimum = Series<QScatterSeries>(Page::Scan1D);
    ASSERT_EQ(minimum.size(), 1u);
    ASSERT_EQ(minimum[0]->count(), 1);
    // A negative best would turn into a huge index in the cast below.
    ASSERT_GE(scan.best, 0);
    EXPECT_DOUBLE_EQ(minimum[0]->at(0).x(), scan.points[static_cast<std::size_t>(scan.best)].value);
    EXPECT_NE(Chart(Page::Scan1D)->title().indexOf("x ="), -1)
        << Chart(Page::Scan1D)->title().toStdString();

    // Batches: one residual point per scan that found one, numbered over the three batches;
    // the steps of every scan.
    const auto batchLines = Series<QLineSeries>(Page::Batches);
    // The z step line may be absent, so only the first two positions are fixed; the checks below
    // use just those.
    ASSERT_GE(batchLines.size(), 3u);  // residual, step xy, (step z,) step phi
    std::vector<QPointF> expected;
    int n = 0;
    for (const melvo::BatchOutcome& b : batches)
        for (const melvo::BatchScan& h : b.history) {
            // Counts scans that found nothing too, so they leave a gap: if scan 3 fails, the
            // points sit at 1, 2 and 4.
            ++n;
            if (h.found) expected.push_back(QPointF(n, h.residual));
        }
    // Three batches of 40 scans; a batch that ended early would show here.
    EXPECT_EQ(n, 120);
    ASSERT_EQ(batchLines[0]->count(), static_cast<int>(expected.size()));
    for (int k = 0; k < batchLines[0]->count(); ++k) {
        EXPECT_EQ(batchLines[0]->at(k).x(), expected[static_cast<std::size_t>(k)].x());
        EXPECT_DOUBLE_EQ(batchLines[0]->at(k).y(), expected[static_cast<std::size_t>(k)].y());
    }
    EXPECT_DOUBLE_EQ(batchLines[1]->at(batchLines[1]->count() - 1).y(),
                     batches.back().history.back().stepXYKm);

    // Echo residuals: one point per echo at its observed minus model time (ms), the band
    // at plus and minus its sigma.
    // The outlier the fit names is drawn apart, in its own colour.
    std::map<int, double> drawn;
    int outliers = 0;
    for (QScatterSeries* points : Series<QScatterSeries>(Page::Echoes))
        for (int k = 0; k < points->count(); ++k) {
            // The axis numbers echoes from 1, so a point at x = 1 belongs to echoes[0].
            const int echo = static_cast<int>(points->at(k).x()) - 1;
            drawn[echo] = points->at(k).y();
            if (points->name().contains("outlier")) {
                ++outliers;
                EXPECT_EQ(echo, fit.outlier.echo);
            }
        }
    EXPECT_EQ(outliers, fit.outlier.found ? 1 : 0);
    // The map is keyed by echo, so one left out of both the normal and the outlier series makes it
    // too small.
    ASSERT_EQ(drawn.size(), fit.echoes.size());
    for (const auto& [echo, ms] : drawn)
        EXPECT_NEAR(ms, fit.echoes[static_cast<std::size_t>(echo)].residualSec * 1e3, 1e-9);
    const auto band = Series<QAreaSeries>(Page::Echoes);
    ASSERT_EQ(band.size(), 1u);
    // Seconds become milliseconds: a sigma of 0.002 s puts the band's edges at 2 and -2.
    EXPECT_NEAR(band[0]->upperSeries()->at(0).y(), fit.echoes[0].sigmaSec * 1e3, 1e-12);
    EXPECT_NEAR(band[0]->lowerSeries()->at(0).y(), -fit.echoes[0].sigmaSec * 1e3, 1e-12);

    // Screenshots of each page as the window shows it, when asked for (MELVO_SCREENSHOTS).
    if (const char* dir = std::getenv("MELVO_SCREENSHOTS")) {
        plots->resize(900, 620);
        plots->show();
        for (int k = 0; k < 3; ++k) {
            plots->ShowPage(static_cast<Page>(k));
            QApplication::processEvents();
            plots->grab().save(
                QString::fromStdString(melvo::PathJoin(dir, "plot_" + std::to_string(k) + ".png")));
            // grab() above takes the whole widget, while Picture() gives the page's picture by
            // itself.
            plots->Picture(static_cast<Page>(k))
                .save(QString::fromStdString(
                    melvo::PathJoin(dir, "picture_" + std::to_string(k) + ".png")));
        }
    }
}

TEST_F(PlotWindowTest, PicturesAndDataAreSavedAndAFailedWriteIsTold) {
    using Page = PlotWindow::Page;
    const std::string dir = folders.programFolder();
    // Saving acts on the page being shown, so the page is chosen first.
    plots->ShowPage(Page::Scan1D);
    seams.Answer("SaveDialogPlot", melvo::PathJoin(dir, "scan.png"));
    ClickPlots("btnSavePlotPicture");
    // Proposed from the table's event name and the page.
    EXPECT_EQ(seams.shown.back().fileName,
              melvo::PathJoin(dir, "echo_20060801_2108_23_1Dscan_x.png"));
    const QImage png(QString::fromStdString(melvo::PathJoin(dir, "scan.png")));
    // QImage is null when the file is missing or cannot be decoded.
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(PlotWindow::kPictureWidth, PlotWindow::kPictureHeight));
    // The minimum's marker is drawn: pixels of its red.
    int red = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const QColor c = png.pixelColor(x, y);
            // Pure red (255, 0, 0) counts, but an edge pixel blended with white, such as (255,
            // 128, 128), does not.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
        }
    EXPECT_GT(red, 20);

    plots->ShowPage(Page::Echoes);
    seams.Answer("SaveDialogPlot", melvo::PathJoin(dir, "echoes.svg"));
    ClickPlots("btnSavePlotPicture");
    const std::string svg = melvo::ReadWholeFile(melvo::PathJoin(dir, "echoes.svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // The same 960 by 600 whatever size the window has.
    EXPECT_NE(svg.find("viewBox=\"0 0 960 600\""), std::string::npos);
    EXPECT_NE(svg.find("<path"), std::string::npos) << "drawn as vectors";

    seams.Answer("SaveDialogPlotData", melvo::PathJoin(dir, "echoes.csv"));
    ClickPlots("btnSavePlotData");
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    melvo::TextFileReader csv(melvo::PathJoin(dir, "echoes.csv"));
    EXPECT_EQ(csv.ReadLine(), "echo,observed_s,model_s,observed_minus_model_s,sigma_s,outlier");
    int rows = 0;
    while (!csv.Eof()) {
        const std::string line = csv.ReadLine();
        // Stops at a surplus row before it is used as an index; missing rows are caught by the
        // count after the loop.
        ASSERT_LT(static_cast<std::size_t>(rows), fit.echoes.size());
        EXPECT_EQ(line.substr(0, line.find(',')), fit.echoes[static_cast<std::size_t>(rows)].label);
        ++rows;
    }
    EXPECT_EQ(rows, static_cast<int>(fit.echoes.size()));

    // A folder that does not exist: one message naming the file, nothing written.
    seams.Answer("SaveDialogPlotData", melvo::PathJoin(dir, "missing/echoes.csv"));
    ClickPlots("btnSavePlotData");
    // The list was still empty after the successful saves, so this one message comes from the
    // failed write.
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].find("missing/echoes.csv"), std::string::npos) << seams.messages[0];
}

// A new table drops the plots of the old one.
TEST_F(PlotWindowTest, ANewTableClearsThePlots) {
    // It is the same file again: loading alone clears the plots, even when the contents do not
    // differ.
    seams.Answer("OpenDialog2",
                 melvo::PathJoin(folders.programFolder(), "echo_20060801_2108_23.tbl"));
    Click("btnLoad");
    EXPECT_TRUE(plots->Scan1D().value.empty());
    EXPECT_TRUE(plots->Batches().scan.empty());
    EXPECT_TRUE(plots->Echoes().label.empty());
    // Two scans per batch make the counts easy to follow: 2, then 2 + 2 = 4, then 2 again after
    // the reset instead of 6.
    form->SetText("edNscans", "2");
    Click("btn3scans");
    EXPECT_EQ(plots->Batches().scan.size(), 2u);
    Click("btn3scans");
    EXPECT_EQ(plots->Batches().scan.size(), 4u) << "batches after batches: one curve";
    Click("btnResetXY");
    Click("btn3scans");
    EXPECT_EQ(plots->Batches().scan.size(), 2u) << "a reset starts the curve anew";
}
