#include "draw/mapdrawing.h"

#include <QPoint>
#include <algorithm>

#include "common/format.h"
#include "common/parse.h"
#include "draw/maptext.h"
#include "plot/trailgeometry.h"

namespace melvo {

namespace {

constexpr int kTextBlockX = 10;
constexpr int kPairTableX = 400;
constexpr int kPairTableHeaderY = 50;
constexpr int kLineStepPx = 15;
constexpr int kTextGapPx = 8;  ///< between the report block and the pair table
constexpr int kMirrorDotRadiusPx = 2;
constexpr int kTrailPenWidth = 2;

constexpr int kFpLabelX = 20;
constexpr int kFpLabelY[] = {250, 265, 280};

}  // namespace

QColor ContourQColor(ContourColour c) {
    switch (c) {
        case ContourColour::Black:
            return QColor(0, 0, 0);
        case ContourColour::Green:
            return QColor(0, 128, 0);
        case ContourColour::Blue:
            return QColor(0, 0, 255);
        case ContourColour::Aqua:
            return QColor(0, 255, 255);
        case ContourColour::Yellow:
            return QColor(255, 255, 0);
        case ContourColour::Red:
            return QColor(255, 0, 0);
    }
    return QColor(255, 0, 0);
}

QColor SourceQColor(int k) {
    switch (k) {
        case 0:
            return QColor(0, 128, 0);
        case 1:
            return QColor(0, 0, 255);
        case 2:
            return QColor(255, 0, 0);
        default:
            return QColor(0, 0, 0);
    }
}

QColor MarkerColour(int index) {
    switch (index) {
        case 0:
            return QColor(255, 0, 0);
        case 1:
            return QColor(0, 128, 0);
        case 2:
            return QColor(0, 0, 255);
        case 4:
            return QColor(255, 255, 255);
        default:
            return QColor(0, 0, 0);
    }
}

void DrawMarker(TCanvas& canvas, const MapGeoref& georef, MapBounds bounds, double xKm, double yKm,
                int sizePx, QColor colour) {
    int half = sizePx / 2;
    if (half <= 0) half = 1;
    Ulonlat::Tgeopos point;
    point.x = xKm;
    point.y = yKm;
    int column = 0, row = 0;
    georef.XY2Pixel(point, column, row);
    // Only a disc that lies wholly inside the image is drawn.
    if (column < half || column > bounds.width - half || row < half || row > bounds.height - half)
        return;
    canvas.SetPenColor(colour);
    canvas.SetBrushColor(colour);
    canvas.SetBrushSolid(true);
    canvas.Ellipse(column - half, row - half, column + half, row + half);
    canvas.SetPenColor(Qt::black);
    canvas.SetBrushColor(Qt::black);
}

void DrawStationMarkers(TCanvas& canvas, const MapGeoref& georef, MapBounds bounds,
                        const Ulonlat::StationTable& list, int count, bool sources) {
    const QColor colour =
        MarkerColour(sources ? kSourceMarkerColourItem : kObserverMarkerColourItem);
    for (int k = 1; k <= std::min(count, list.high()); ++k) {
        // The window passes the position through its km edits, which round it to 0.1 km.
        const double x = StrToFloat(Format("%8.1f", list[k].x));
        const double y = StrToFloat(Format("%8.1f", list[k].y));
        DrawMarker(canvas, georef, bounds, x, y, kStationMarkerSizePx, colour);
    }
}

void DrawContourLines(TCanvas& canvas, const MapGeoref& georef, const ScanStore& scan,
                      const ContourLevels& levels, double vmin) {
    canvas.SetPenWidth(1);
    Ulonlat::Tgeopos p, q;
    TraceContours(scan, levels, vmin, [&](const ContourPiece& piece) {
        p.x = piece.px;
        p.y = piece.py;
        q.x = piece.qx;
        q.y = piece.qy;
        int pc = 0, pr = 0, qc = 0, qr = 0;
        georef.XY2Pixel(p, pc, pr);
        georef.XY2Pixel(q, qc, qr);
        canvas.SetPenColor(ContourQColor(piece.colour));
        canvas.MoveTo(pc, pr);
        canvas.LineTo(qc, qr);
    });
}

std::vector<std::pair<int, std::string>> TrailTextBlock(const TrailBlockTexts& t, double phiDeg,
                                                        const TrailRadiant& radiant) {
    return {
        {20, t.hhmmss},
        {65, Format("%s %s %s %s %s %s", t.year, t.month, t.day, t.hour, t.minute, t.second)},
        {80, "X  =" + t.x + Format(" lon=%12.7f ", radiant.lonDeg)},
        {95, "Y  =" + t.y + Format(" lat=%12.7f ", radiant.latDeg)},
        {110, "Z  =" + t.z},
        {125, "phi=" + Format("%8.3f", phiDeg)},
        {140, "th =" + t.theta},
        {155, "V  =" + t.vel + " zns=" + t.zansaInfo},
        {170, Format("RA =%8.4f", radiant.raHours)},
        {185, Format("DEC=%8.4f", radiant.decDeg)},
    };
}

void DrawTrail(TCanvas& canvas, const MapGeoref& georef,
               const std::vector<std::pair<int, std::string>>& block,
               const std::vector<std::string>& pairLines, double mxKm, double myKm, double phiDeg,
               double velKms) {
    // Both blocks replace their last drawing and stay inside the picture: the report block
    // wraps before the pair table's column; the table moves left when its lines are wide
    // (never over the report block) and ends in "+N more" at the bottom.
    std::vector<MapTextLine> report;
    for (const auto& [y, text] : block) report.push_back({y, text});
    MapTextLimits reportLimits;
    reportLimits.right = kPairTableX - kTextGapPx;
    reportLimits.lineStep = kLineStepPx;
    const QRect reportArea =
        DrawMapText(canvas, "hiseki", kTextBlockX, std::move(report), reportLimits);

    std::vector<MapTextLine> table = {{kPairTableHeaderY, "TechoOBS CAL rngCal  S->R"}};
    int y = kPairTableHeaderY;
    for (const std::string& line : pairLines) {
        y += kLineStepPx;
        table.push_back({y, line});
    }
    MapTextLimits tableLimits;
    tableLimits.lineStep = kLineStepPx;
    tableLimits.moveLeft = true;
    tableLimits.minX = std::min(kPairTableX, reportArea.right() + 1 + kTextGapPx);
    DrawMapText(canvas, "pairs", kPairTableX, std::move(table), tableLimits);

    const TrailArrow arrow = MakeTrailArrow(mxKm, myKm, phiDeg, velKms);
    auto pixel = [&georef](const KmPoint& km) {
        Ulonlat::Tgeopos p;
        p.x = km.x;
        p.y = km.y;
        QPoint px;
        georef.XY2Pixel(p, px.rx(), px.ry());
        return px;
    };
    const QPoint m = pixel(arrow.m), t0 = pixel(arrow.t0), t1 = pixel(arrow.t1),
                 b1 = pixel(arrow.b1), b2 = pixel(arrow.b2);
    canvas.SetPenWidth(kTrailPenWidth);
    canvas.SetPenColor(Qt::black);
    canvas.SetBrushColor(Qt::black);
    canvas.SetBrushSolid(true);
    canvas.Ellipse(m.x() - kMirrorDotRadiusPx, m.y() - kMirrorDotRadiusPx,
                   m.x() + kMirrorDotRadiusPx, m.y() + kMirrorDotRadiusPx);
    canvas.MoveTo(t0.x(), t0.y());
    canvas.LineTo(t1.x(), t1.y());
    canvas.LineTo(b1.x(), b1.y());
    canvas.LineTo(b2.x(), b2.y());
    canvas.LineTo(t1.x(), t1.y());
}

void DrawFpTrace(TCanvas& canvas, const MapGeoref& georef, const FpGeometry& g, int k,
                 const std::vector<std::string>& sourceItems) {
    const QColor dotColour = SourceQColor(k);
    Ulonlat::Tgeopos ground;
    ForEachFpGroundPoint(g, [&](double xKm, double yKm) {
        ground.x = xKm;
        ground.y = yKm;
        int column = 0, row = 0;
        georef.XY2Pixel(ground, column, row);
        canvas.SetPenColor(dotColour);
        canvas.SetBrushColor(dotColour);
        canvas.SetPenWidth(1);
        canvas.SetBrushSolid(true);
        canvas.Ellipse(column - 1, row - 1, column + 1, row + 1);
        canvas.SetPenColor(Qt::black);
        canvas.SetBrushColor(Qt::black);
    });
    for (int item = 0; item < 3 && item < static_cast<int>(sourceItems.size()); ++item) {
        canvas.SetFontColor(SourceQColor(item));
        canvas.TextOut(kFpLabelX, kFpLabelY[item], sourceItems[static_cast<std::size_t>(item)]);
    }
    canvas.SetFontColor(Qt::black);
}

}  // namespace melvo
