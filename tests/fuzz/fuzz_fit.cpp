// The fits on generated events: station lists and an echo table built from the input bytes go
// the way a user's files go (station reader, combination file written and read back), then
// the plane-wavefront fit, the automatic fit of the km frame and the maximum-likelihood fit
// on the Earth (melvo-fit --auto's default) run. Nothing may crash, and every number a fit
// reports as found is finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/format.h"
#include "data/echotable.h"
#include "data/stations.h"
#include "model/srcomb.h"
#include "search/earthfit.h"
#include "wavefront/planewave.h"

namespace {

/// Reads the input as a stream of small numbers; zeros once it is used up.
class Bytes {
  public:
    Bytes(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
    unsigned Next() { return k_ < n_ ? d_[k_++] : 0u; }
    /// A value in lo..hi in 65536 steps.
    double Range(double lo, double hi) {
        const unsigned v = Next() << 8 | Next();
        return lo + (hi - lo) * v / 65535.0;
    }

  private:
    const std::uint8_t* d_;
    std::size_t n_, k_ = 0;
};

void RequireFinite(std::initializer_list<double> values) {
    for (const double v : values)
        if (!std::isfinite(v)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const int nSource = 1 + static_cast<int>(in.Next() % 3);
    const int nObserver = 2 + static_cast<int>(in.Next() % 6);
    // Stations of central Japan or anywhere on Earth (an edge of the accepted ranges).
    const bool anywhere = in.Next() % 8 == 0;
    const auto list = [&](int n, const char* prefix) {
        std::string text = "lon lat name\n";
        for (int k = 1; k <= n; ++k) {
            const double lon = anywhere ? in.Range(-180, 360) : in.Range(135.0, 141.0);
            const double lat = anywhere ? in.Range(-90, 90) : in.Range(34.0, 37.5);
            text += melvo::Format("%12.7f %12.7f %s%d\n", lon, lat, prefix, k);
        }
        return text + "0 0 STOP\n";
    };
    Ulonlat::Stations st;
    try {
        Ulonlat::ReadStationList(list(nSource, "S"), "source.txt", st.sourceList);
        Ulonlat::ReadStationList(list(nObserver, "O"), "observer.txt", st.observerList);
    } catch (const melvo::EInOutError&) {
        std::abort();  // generated lists are always valid
    }
    st.nSource = nSource;
    st.nObserver = nObserver;
    for (int k = 1; k <= nSource; ++k) Ulonlat::LonLat2xy(st.sourceList[k], st.sourceList[1]);
    for (int k = 1; k <= nObserver; ++k) Ulonlat::LonLat2xy(st.observerList[k], st.sourceList[1]);

    // Echo times within a few seconds, some cells empty, an occasional range.
    melvo::EchoCells cells;
    for (int i = 1; i <= nSource; ++i)
        for (int j = 1; j <= nObserver; ++j) {
            const unsigned what = in.Next();
            if (what % 4 == 0) continue;
            cells.time(i, j) = melvo::Format("%8.3f", in.Range(20.0, 25.0));
            if (what % 16 == 1) cells.range(i, j) = melvo::Format("%8.1f", in.Range(100, 2000));
            cells.label(i, j) = " S-O";
        }

    // "LSQ fit" of each source's echoes.
    for (int i = 1; i <= nSource; ++i) {
        std::vector<melvo::wavefront::ObserverEcho> echoes;
        for (int j = 1; j <= nObserver; ++j)
            echoes.push_back({st.observerList[j].name, st.observerList[j].x, st.observerList[j].y,
                              true, cells.time(i, j)});
        const melvo::wavefront::LsqFitResult fit = melvo::wavefront::LsqFit(echoes);
        if (fit.ok) RequireFinite({fit.solution.phi, fit.solution.vel});
    }

    // The combination file as the load writes and reads it.
    std::string file;
    for (const auto& line : melvo::MakeSRcombLines(nSource, nObserver, st, cells))
        file += line + "\r\n";
    auto reader = melvo::TextFileReader::FromText(file, "SRcomb.txt");
    UryuseiNew::SRcombTables combs;
    UryuseiNew::SRcombListing listing;
    try {
        UryuseiNew::ReadSRcombFile(reader, combs, listing);
    } catch (const melvo::EInOutError&) {
        return 0;  // stations far apart on Earth may lie beyond the km bound
    }
    UryuseiNew::CombSelection sel;
    sel.n = combs.nSRcomb;
    for (int k = 1; k <= sel.n; ++k) sel.checked[k] = in.Next() % 8 != 0;

    melvo::earthfit::EarthFitSettings e;
    e.geometry =
        in.Next() % 4 == 0 ? melvo::earthfit::Geometry::Flat : melvo::earthfit::Geometry::Earth;
    e.heightKm = in.Range(70.0, 125.0);
    e.fixedHeight = in.Next() % 2 == 1;
    e.sigmaSec = in.Next() % 2 == 1 ? 0.0 : in.Range(1e-4, 0.05);
    e.draws = static_cast<int>(in.Next() % 3);
    e.threads = 1;
    e.maxCoarseCells = 9;
    e.coarsePhiStepDeg = 30.0;
    e.candidates = 2;
    e.maxEvaluations = 200;
    e.outlierSearch = in.Next() % 2 == 1;
    const melvo::earthfit::EarthFitResult f = melvo::earthfit::RunEarthFit(st, combs, sel, e);
    if (f.found) {
        const melvo::earthfit::Trail& b = f.best;
        RequireFinite({b.lonDeg, b.latDeg, b.zKm, b.xKm, b.yKm, b.phiDeg, b.thetaDeg, b.velKms,
                       b.t0Sec, f.chi2, f.sigmaPosteriorSec});
        if (f.hasCovariance) {
            RequireFinite({f.sigma.lonDeg, f.sigma.latDeg, f.sigma.zKm, f.sigma.phiDeg,
                           f.sigma.thetaDeg, f.sigma.velKms, f.sigma.radiantDeg});
            for (const double v : f.covariance.matrix) RequireFinite({v});
        }
        for (const auto& echo : f.echoes)
            RequireFinite({echo.modelSec, echo.residualSec, echo.lonDeg, echo.latDeg, echo.zKm});
    } else if (f.message.empty()) {
        std::abort();
    }
    return 0;
}
