#pragma once
#include <string>
#include <vector>

#include "search/fitoutcome.h"
#include "search/fitrun.h"

namespace melvo::exporter {

/// The one-dimensional scan as a curve: the residual (zansa) at each value of the scanned
/// parameter where the model ran, in the scan's order, and the smallest of them.
struct Scan1DPlot {
    std::string parameter;  ///< "x", "y", "z" or "phi"
    std::string unit;       ///< "km", or "deg" for phi
    std::vector<double> value, zansa, thetaDeg, velKms;
    int best = -1;  ///< index of the smallest zansa; -1 when the model ran nowhere
};
Scan1DPlot PlotOfScan1D(const Scan1DOutcome& scan);

/// The scans of the batches ("1. N scans") since the search was last reset, one row per scan:
/// its number counted over all batches, its batch, the best residual where it found one and
/// the steps it left for the next scan.
struct BatchPlot {
    std::vector<int> scan, batch;
    std::vector<bool> found, narrowed;
    std::vector<double> residual;  ///< 0 where the scan found nothing
    std::vector<double> stepXYKm, stepZKm, stepPhiDeg;
};
BatchPlot PlotOfBatches(const std::vector<BatchOutcome>& batches);

/// Observed minus model echo time of each echo of a fit's outcome, in the fit's order, with
/// its timing sigma; the outlier the fit names, if any.
struct EchoPlot {
    std::vector<std::string> label;
    std::vector<double> observedSec, modelSec, residualSec, sigmaSec;
    int outlier = -1;              ///< index of the echo flagged as not fitting; -1 for none
    double sigmaPosteriorSec = 0;  ///< the timing error the scatter implies (0: unknown)
};
EchoPlot PlotOfEchoes(const fit::FitOutcome& fit);

/// The data of each plot as CSV lines: a header line of column names, then one line per row
/// (numbers with 9 significant digits; an empty field where a row has no value).
std::vector<std::string> CsvLines(const Scan1DPlot& plot);
std::vector<std::string> CsvLines(const BatchPlot& plot);
std::vector<std::string> CsvLines(const EchoPlot& plot);

}  // namespace melvo::exporter
