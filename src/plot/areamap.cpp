#include "plot/areamap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/format.h"
#include "common/rounding.h"

namespace melvo {

bool PictureShowsStations(const MapTableRow& map, const Ulonlat::Stations& stations) {
    MapGeoref g;
    SetMapGeoref(map, stations.sourceList[1], g);
    bool any = false;
    const auto shown = [&g](const Ulonlat::Tgeopos& s) {
        int column = 0, row = 0;
        g.XY2Pixel(s, column, row);
        return column >= 0 && column < kMapPicturePixels && row >= 0 && row < kMapPicturePixels;
    };
    for (int k = 1; k <= stations.nSource; ++k) {
        if (!stations.SourceInUse(k)) continue;
        any = true;
        if (shown(stations.sourceList[k])) return true;
    }
    for (int k = 1; k <= stations.nObserver; ++k) {
        if (!stations.ObserverInUse(k)) continue;
        any = true;
        if (shown(stations.observerList[k])) return true;
    }
    return !any;
}

double RoundAreaScale(double spanKm, int pixels) {
    const double need = spanKm / std::max(pixels, 1);
    if (!(need > kMinAreaKmPerPixel)) return kMinAreaKmPerPixel;
    if (!(need < kMaxAreaKmPerPixel)) return kMaxAreaKmPerPixel;
    static constexpr double kMantissas[] = {1, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10};
    double decade = std::pow(10.0, std::floor(std::log10(need)));
    for (const double m : kMantissas) {
        // A relative tolerance, so that a span of exactly 600 px at a round scale keeps it.
        if (m * decade >= need * (1.0 - 1e-12)) return std::min(m * decade, kMaxAreaKmPerPixel);
    }
    return std::min(10.0 * decade, kMaxAreaKmPerPixel);
}

AreaFrame FitAreaFrame(const Ulonlat::Stations& stations) {
    double xMin = std::numeric_limits<double>::infinity(), xMax = -xMin;
    double yMin = xMin, yMax = -xMin;
    const auto take = [&](const Ulonlat::Tgeopos& s) {
        xMin = std::min(xMin, s.x);
        xMax = std::max(xMax, s.x);
        yMin = std::min(yMin, s.y);
        yMax = std::max(yMax, s.y);
    };
    for (int k = 1; k <= stations.nSource; ++k)
        if (stations.SourceInUse(k)) take(stations.sourceList[k]);
    for (int k = 1; k <= stations.nObserver; ++k)
        if (stations.ObserverInUse(k)) take(stations.observerList[k]);
    if (!(xMin <= xMax) || !std::isfinite(xMax - xMin) || !std::isfinite(yMax - yMin))
        xMin = xMax = yMin = yMax = 0.0;

    const double side = std::max(xMax - xMin, yMax - yMin);
    const double margin = std::max(kAreaMarginShare * side, kAreaMarginKm);
    AreaFrame f;
    f.kmPerPixel = RoundAreaScale(side + 2.0 * margin, kMapPicturePixels);
    const double s = f.kmPerPixel;
    const double cx = Round(0.5 * (xMin + xMax) / s) * s;
    const double cy = Round(0.5 * (yMin + yMax) / s) * s;
    const Ulonlat::Tgeopos& origin = stations.sourceList[1];

    // B at the centre pixel, A at the bottom-left corner's pixel: the georeference as a map
    // picture's, with the scale exact.
    constexpr int kCentre = kMapPicturePixels / 2;
    MapGeoref& g = f.georef;
    g.mapRefBkm.x = cx;
    g.mapRefBkm.y = cy;
    Ulonlat::XY2LonLat(g.mapRefBkm, origin);
    g.mapRefB = g.mapRefBkm;
    g.mapRefB.x = kCentre;
    g.mapRefB.y = kCentre;
    g.mapRefAkm.x = cx - kCentre * s;
    g.mapRefAkm.y = cy - (kMapPicturePixels - 1 - kCentre) * s;
    Ulonlat::XY2LonLat(g.mapRefAkm, origin);
    g.mapRefA = g.mapRefAkm;
    g.mapRefA.x = 0;
    g.mapRefA.y = kMapPicturePixels - 1;
    g.kmPerPixelX = s;
    g.kmPerPixelY = -s;

    // The outer edges lie half a pixel beyond the edge pixels' centres.
    Ulonlat::Tgeopos nw, se;
    g.Pixel2XY(0, 0, nw, origin);
    g.Pixel2XY(kMapPicturePixels - 1, kMapPicturePixels - 1, se, origin);
    nw.x -= 0.5 * s;
    nw.y += 0.5 * s;
    se.x += 0.5 * s;
    se.y -= 0.5 * s;
    Ulonlat::XY2LonLat(nw, origin);
    Ulonlat::XY2LonLat(se, origin);
    f.west = nw.lon;
    f.north = nw.lat;
    f.east = se.lon;
    f.south = se.lat;
    return f;
}

void AreaPixel(const AreaFrame& frame, const Ulonlat::Tgeopos& origin, double lonDeg, double latDeg,
               double& column, double& row) {
    Ulonlat::Tgeopos p;
    p.lon = lonDeg;
    p.lat = latDeg;
    Ulonlat::LonLat2xy(p, origin);
    const MapGeoref& g = frame.georef;
    column = (p.x - g.mapRefBkm.x) / g.kmPerPixelX + g.mapRefB.x;
    row = (p.y - g.mapRefBkm.y) / g.kmPerPixelY + g.mapRefB.y;
}

double GraticuleStepDeg(double spanDeg) {
    static constexpr double kSteps[] = {0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 15, 30};
    for (const double step : kSteps)
        if (spanDeg / step <= 6.0) return step;
    return 30.0;
}

std::string ShortNumber(double v) {
    std::string number = Format("%.2f", v);
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
    return number == "-0" ? "0" : number;
}

std::string DegreeLabel(double deg, bool longitude) {
    if (longitude) {
        deg = std::remainder(deg, 360.0);  // -180..180
        if (deg == -180.0) deg = 180.0;
    }
    // Two decimals at most, trailing zeros dropped: the steps are multiples of 0.05.
    const double rounded = Round(std::abs(deg) * 100.0) / 100.0;
    std::string hemisphere;
    if (rounded != 0.0 && !(longitude && rounded == 180.0))
        hemisphere = longitude ? (deg > 0 ? "E" : "W") : (deg > 0 ? "N" : "S");
    return ShortNumber(rounded) + "\u00b0" + hemisphere;
}

}  // namespace melvo
