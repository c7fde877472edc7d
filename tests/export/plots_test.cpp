#include "export/plots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "common/textfile.h"
#include "search/heightchooser.h"
#include "search/outcome_earth.h"
#include "session/session.h"
#include "wavefront/wavefrontdefaults.h"

using namespace melvo;
namespace fs = std::filesystem;

namespace {

struct QuietSink : FitSink {};

std::string Sample(const char* name) {
    return (fs::path(MELVO_BIN_DIR) / name).string();
}

/// The sample table in a session as the window starts, at 95 km; edit may change the echo
/// cells before the combinations are made from them.
struct SampleFit {
    fs::path work = fs::temp_directory_path() / ("melvo_plots_" + std::to_string(::getpid()));
    QuietSink sink;
    std::unique_ptr<session::Session> s;

    template <class Edit>
    explicit SampleFit(Edit&& edit) {
        fs::create_directories(work);
        s = std::make_unique<session::Session>(session::WorkFiles::In(work.string()));
        s->StartUp(80, sink);
        s->ReadStations(Sample("source200608.txt"), Sample("observer200608.txt"), sink);
        s->LoadTable(Sample("echo_20060801_2108_23.tbl"));
        EchoCells cells = s->Table().cells;
        edit(cells);
        s->SetEchoCells(std::move(cells));
        s->WriteCombinationFile();
        s->ReadCombinationFile(sink);
        s->Calculate(wavefront::CalculateSources(wavefront::kAutoDrawAtStart, 0,
                                                 wavefront::kSourceChooserItems, s->Stations(),
                                                 wavefront::kSourceEnabledAtStart),
                     sink);
        s->SetSearchHeight(95, sink);
    }
    SampleFit() : SampleFit([](EchoCells&) {}) {}
    ~SampleFit() {
        std::error_code ec;
        fs::remove_all(work, ec);
    }
};

/// A CSV file read back: the header's column names and each row's fields.
struct Csv {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    double At(std::size_t row, const std::string& column) const {
        const auto c = std::find(header.begin(), header.end(), column) - header.begin();
        return std::stod(rows.at(row).at(static_cast<std::size_t>(c)));
    }
};

Csv ReadCsv(const std::string& path) {
    const std::string bytes = ReadWholeFile(path);
    EXPECT_NE(bytes.find("\r\n"), std::string::npos) << "lines end with CR LF";
    Csv csv;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::string field;
        std::istringstream l(line);
        while (std::getline(l, field, ',')) fields.push_back(field);
        if (line.ends_with(",")) fields.emplace_back();
        if (csv.header.empty())
            csv.header = fields;
        else
            csv.rows.push_back(fields);
    }
    return csv;
}

}  // namespace

// The 1D scan's curve is the listing the scan wrote, value for value, and its marked minimum
// is the smallest residual of the listing, next to the trail the batches fitted.
TEST(ResultPlots, OneDimensionalScanCurveIsTheListingWithItsMinimum) {
    SampleFit f;
    for (int b = 0; b < 3; ++b) f.s->RunBatch(f.sink);
    const double fittedX = std::stod(f.s->Fields().trailX);
    f.s->EditField(&FitTexts::scan1DMin, "0");
    f.s->EditField(&FitTexts::scan1DMax, "60");
    f.s->EditField(&FitTexts::scan1DSteps, "60");
    const Scan1DOutcome scan = f.s->Run1DScan(Scan1DParam::X, f.sink);
    ASSERT_TRUE(scan.ran);
    const exporter::Scan1DPlot plot = exporter::PlotOfScan1D(scan);
    EXPECT_EQ(plot.parameter, "x");
    EXPECT_EQ(plot.unit, "km");

    // The listing: title, caption, heading, one line per value, heading.
    TextFileReader listing(scan.fileName);
    for (int k = 0; k < 3; ++k) listing.ReadLine();
    std::vector<double> xs, zansas;
    for (int k = 0; k <= 60; ++k) {
        xs.push_back(listing.ReadReal());
        for (int c = 0; c < 4; ++c) listing.ReadReal();  // y z phi theta
        zansas.push_back(listing.ReadReal());
        listing.ReadLn();
    }
    ASSERT_EQ(plot.value.size(), 61u);
    for (std::size_t k = 0; k < xs.size(); ++k) {
        EXPECT_NEAR(plot.value[k], xs[k], 0.005) << k;
        EXPECT_NEAR(plot.zansa[k], zansas[k], 1e-6 * zansas[k]) << k;
    }
    const auto smallest = std::min_element(zansas.begin(), zansas.end()) - zansas.begin();
    EXPECT_EQ(plot.best, smallest);
    EXPECT_NEAR(plot.value[static_cast<std::size_t>(plot.best)], fittedX, 1.0)
        << "the minimum of a scan through the fitted trail lies at the fitted x";

    const fs::path csvPath = f.work / "scan.csv";
    WriteTextFileAtomic(csvPath.string(), exporter::CsvLines(plot));
    const Csv csv = ReadCsv(csvPath.string());
    EXPECT_EQ(csv.header,
              (std::vector<std::string>{"x_km", "zansa", "theta_deg", "vel_kms", "minimum"}));
    ASSERT_EQ(csv.rows.size(), plot.value.size());
    for (std::size_t k = 0; k < csv.rows.size(); ++k) {
        EXPECT_NEAR(csv.At(k, "x_km"), plot.value[k], 1e-8 * std::max(1.0, plot.value[k]));
        EXPECT_NEAR(csv.At(k, "zansa"), plot.zansa[k], 1e-8 * plot.zansa[k]);
        EXPECT_EQ(csv.At(k, "minimum"), static_cast<int>(k) == plot.best ? 1.0 : 0.0);
    }
}

// The batches scan by scan: every scan of every batch, numbered on across the batches; an
// accepted scan narrows the steps by the narrowing factor, a rejected one leaves them; the
// last accepted residual is the one the fields hold.
TEST(ResultPlots, BatchesGiveEachScansResidualAndTheNarrowingSteps) {
    SampleFit f;
    f.s->EditField(&FitTexts::batchScans, "40");
    std::vector<BatchOutcome> runs;
    for (int b = 0; b < 3; ++b) runs.push_back(f.s->RunBatch(f.sink));
    const exporter::BatchPlot plot = exporter::PlotOfBatches(runs);
    ASSERT_EQ(plot.scan.size(), 120u);
    int accepted = 0;
    for (const auto& r : runs) accepted += r.accepted;
    EXPECT_EQ(std::count(plot.narrowed.begin(), plot.narrowed.end(), true), accepted);
    EXPECT_GT(accepted, 10);
    for (std::size_t k = 0; k < plot.scan.size(); ++k) {
        EXPECT_EQ(plot.scan[k], static_cast<int>(k) + 1);
        EXPECT_EQ(plot.batch[k], static_cast<int>(k) / 40 + 1);
        if (k % 40 == 0) continue;  // a batch may reset the steps at its end
        const double shrink = plot.narrowed[k] ? 0.9 : 1.0;
        EXPECT_NEAR(plot.stepXYKm[k], plot.stepXYKm[k - 1] * shrink,
                    1e-3 + 1e-3 * plot.stepXYKm[k - 1])
            << k;
        EXPECT_NEAR(plot.stepPhiDeg[k], plot.stepPhiDeg[k - 1] * shrink,
                    1e-3 + 1e-3 * plot.stepPhiDeg[k - 1])
            << k;
    }
    std::size_t last = plot.scan.size();
    while (last > 0 && !plot.narrowed[last - 1]) --last;
    ASSERT_GT(last, 0u);
    EXPECT_NEAR(plot.residual[last - 1], std::stod(f.s->Fields().bestResidual),
                1e-6 * plot.residual[last - 1]);

    const fs::path csvPath = f.work / "batches.csv";
    WriteTextFileAtomic(csvPath.string(), exporter::CsvLines(plot));
    const Csv csv = ReadCsv(csvPath.string());
    ASSERT_EQ(csv.rows.size(), plot.scan.size());
    for (std::size_t k = 0; k < csv.rows.size(); ++k) {
        EXPECT_EQ(csv.At(k, "scan"), plot.scan[k]);
        EXPECT_EQ(csv.At(k, "accepted"), plot.narrowed[k] ? 1.0 : 0.0);
        EXPECT_NEAR(csv.At(k, "step_xy_km"), plot.stepXYKm[k], 1e-8 * plot.stepXYKm[k]);
        if (plot.found[k])
            EXPECT_NEAR(csv.At(k, "residual"), plot.residual[k], 1e-8 * plot.residual[k]);
        else
            EXPECT_EQ(csv.rows[k][4], "");
    }
}

// A bad echo shows: with one echo time of the sample moved by 50 ms, the echo plot puts that
// echo far outside its timing sigma and names it the outlier, while the others stay close.
TEST(ResultPlots, EchoResidualsShowAMovedEchoOutsideTheSigmaBand) {
    SampleFit f([](EchoCells& cells) { cells.time(1, 3) = "23.894"; });  // FUKUI-CHIBA, +50 ms
    const earthfit::EarthFitSettings settings =
        f.s->EarthFitSettingsAt(earthfit::Geometry::Flat, false, 0.0, 0);
    const earthfit::EarthFitResult fit = f.s->RunEarthFit(settings);
    ASSERT_TRUE(fit.found) << fit.message;
    const exporter::EchoPlot plot =
        exporter::PlotOfEchoes(*fit::OutcomeOfEarthFit(fit, settings, 0.0));
    ASSERT_EQ(plot.label.size(), 16u);
    const auto chiba = std::find(plot.label.begin(), plot.label.end(), "FUKUI-CHIBA");
    ASSERT_NE(chiba, plot.label.end());
    const std::size_t bad = static_cast<std::size_t>(chiba - plot.label.begin());
    EXPECT_EQ(plot.outlier, static_cast<int>(bad));
    const auto tokyo = std::find(plot.label.begin(), plot.label.end(), "FUKUI-TOKYO");
    ASSERT_NE(tokyo, plot.label.end());
    EXPECT_NEAR(plot.observedSec[bad] -
                    plot.observedSec[static_cast<std::size_t>(tokyo - plot.label.begin())],
                23.894 - 23.821, 1e-9)
        << "echo times as the table gives them (from a common origin)";
    for (std::size_t k = 0; k < plot.label.size(); ++k) {
        EXPECT_NEAR(plot.residualSec[k], plot.observedSec[k] - plot.modelSec[k], 1e-12);
        if (k != bad) {
            EXPECT_LT(std::abs(plot.residualSec[k]), std::abs(plot.residualSec[bad]));
        }
    }
    EXPECT_GT(std::abs(plot.residualSec[bad]), 3 * plot.sigmaSec[bad]);

    const fs::path csvPath = f.work / "echoes.csv";
    WriteTextFileAtomic(csvPath.string(), exporter::CsvLines(plot));
    const Csv csv = ReadCsv(csvPath.string());
    ASSERT_EQ(csv.rows.size(), 16u);
    for (std::size_t k = 0; k < csv.rows.size(); ++k) {
        EXPECT_EQ(csv.rows[k][0], plot.label[k]);
        EXPECT_NEAR(csv.At(k, "observed_minus_model_s"), plot.residualSec[k],
                    1e-8 * std::abs(plot.residualSec[k]));
        EXPECT_NEAR(csv.At(k, "sigma_s"), plot.sigmaSec[k], 1e-8 * plot.sigmaSec[k]);
        EXPECT_EQ(csv.At(k, "outlier"), k == bad ? 1.0 : 0.0);
    }
}
