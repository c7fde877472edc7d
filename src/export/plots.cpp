#include "export/plots.h"

#include <charconv>
#include <cmath>

namespace melvo::exporter {

namespace {

/// A number as CSV wants it whatever the locale: 9 significant digits, "." as decimal point.
std::string Number(double v) {
    if (!std::isfinite(v)) return "";
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9);
    return std::string(buf, r.ptr);
}

/// A text field, quoted when it holds a comma, a quote or a line end.
std::string Text(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (const char c : s) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

std::string Join(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        line += fields[i];
    }
    return line;
}

}  // namespace

Scan1DPlot PlotOfScan1D(const Scan1DOutcome& scan) {
    Scan1DPlot p;
    const int index = static_cast<int>(scan.param);
    p.parameter = kScan1DChoices[index].item;
    p.unit = scan.param == Scan1DParam::Phi ? "deg" : "km";
    for (std::size_t k = 0; k < scan.points.size(); ++k) {
        const Scan1DPoint& q = scan.points[k];
        if (!q.modelRan) continue;
        if (static_cast<int>(k) == scan.best) p.best = static_cast<int>(p.value.size());
        p.value.push_back(q.value);
        p.zansa.push_back(q.figures.zansa);
        p.thetaDeg.push_back(q.thetaDeg);
        p.velKms.push_back(q.figures.vel);
    }
    return p;
}

BatchPlot PlotOfBatches(const std::vector<BatchOutcome>& batches) {
    BatchPlot p;
    int n = 0;
    for (std::size_t b = 0; b < batches.size(); ++b)
        for (const BatchScan& s : batches[b].history) {
            p.scan.push_back(++n);
            p.batch.push_back(static_cast<int>(b) + 1);
            p.found.push_back(s.found);
            p.narrowed.push_back(s.narrowed);
            p.residual.push_back(s.found ? s.residual : 0.0);
            p.stepXYKm.push_back(s.stepXYKm);
            p.stepZKm.push_back(s.stepZKm);
            p.stepPhiDeg.push_back(s.stepPhiDeg);
        }
    return p;
}

EchoPlot PlotOfEchoes(const fit::FitOutcome& fit) {
    EchoPlot p;
    for (const fit::Echo& e : fit.echoes) {
        if (fit.outlier && p.outlier < 0 && e.label == fit.outlier->label)
            p.outlier = static_cast<int>(p.label.size());
        p.label.push_back(e.label);
        p.observedSec.push_back(e.observedSec);
        p.modelSec.push_back(e.modelSec);
        p.residualSec.push_back(e.residualSec);
        p.sigmaSec.push_back(e.sigmaSec);
    }
    p.sigmaPosteriorSec = fit.sigmaPosteriorSec;
    return p;
}

std::vector<std::string> CsvLines(const Scan1DPlot& p) {
    const std::string v = p.parameter + "_" + p.unit;
    std::vector<std::string> lines{Join({v, "zansa", "theta_deg", "vel_kms", "minimum"})};
    for (std::size_t k = 0; k < p.value.size(); ++k)
        lines.push_back(Join({Number(p.value[k]), Number(p.zansa[k]), Number(p.thetaDeg[k]),
                              Number(p.velKms[k]), static_cast<int>(k) == p.best ? "1" : "0"}));
    return lines;
}

std::vector<std::string> CsvLines(const BatchPlot& p) {
    std::vector<std::string> lines{Join({"scan", "batch", "found", "accepted", "residual",
                                         "step_xy_km", "step_z_km", "step_phi_deg"})};
    for (std::size_t k = 0; k < p.scan.size(); ++k)
        lines.push_back(
            Join({std::to_string(p.scan[k]), std::to_string(p.batch[k]), p.found[k] ? "1" : "0",
                  p.narrowed[k] ? "1" : "0", p.found[k] ? Number(p.residual[k]) : "",
                  Number(p.stepXYKm[k]), Number(p.stepZKm[k]), Number(p.stepPhiDeg[k])}));
    return lines;
}

std::vector<std::string> CsvLines(const EchoPlot& p) {
    std::vector<std::string> lines{
        Join({"echo", "observed_s", "model_s", "observed_minus_model_s", "sigma_s", "outlier"})};
    for (std::size_t k = 0; k < p.label.size(); ++k)
        lines.push_back(Join({Text(p.label[k]), Number(p.observedSec[k]), Number(p.modelSec[k]),
                              Number(p.residualSec[k]), Number(p.sigmaSec[k]),
                              static_cast<int>(k) == p.outlier ? "1" : "0"}));
    return lines;
}

}  // namespace melvo::exporter
