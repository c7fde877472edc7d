#include "draw/areamap.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <vector>

#include "common/format.h"
#include "common/paths.h"
#include "data/coastline.h"

namespace melvo {

namespace {

constexpr int kPixels = kMapPicturePixels;
constexpr int kLabelPixelSize = 9;
constexpr int kNoticePixelSize = 13;
constexpr int kLabelPadPx = 2;

/// Painting without anti-aliasing: every pixel is in one of the map's colours, so that
/// tests and the drawings on top find them as drawn.
void PlainHints(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
}

QFont MapFont(int pixelSize, bool bold = false) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

/// The whole turns of longitude (multiples of 360 degrees) that bring a line's box onto
/// the frame's longitudes.
std::vector<double> Shifts(const GeoLine& line, const AreaFrame& f) {
    std::vector<double> out;
    if (line.south > f.north || line.north < f.south) return out;
    const double first = std::ceil((f.west - line.east) / 360.0);
    const double last = std::floor((f.east - line.west) / 360.0);
    for (double k = first; k <= last && out.size() < 4; k += 1.0) out.push_back(360.0 * k);
    return out;
}

/// Picture coordinates of a point for the painter: pixel centres at half-integers.
QPointF PainterPoint(const AreaFrame& f, const Ulonlat::Tgeopos& origin, const LonLatDeg& p,
                     double shift) {
    double column = 0, row = 0;
    AreaPixel(f, origin, p.lon + shift, p.lat, column, row);
    return {column + 0.5, row + 0.5};
}

/// A segment along a cut of Natural Earth's land (the 180th meridian, the South Pole's
/// edge) is no coast.
bool CutSegment(const LonLatDeg& a, const LonLatDeg& b) {
    constexpr double kNear = 1e-6;
    const bool dateLine = std::abs(std::abs(a.lon) - 180.0) < kNear && a.lon == b.lon;
    const bool pole = a.lat < -89.99 && b.lat < -89.99;
    return dateLine || pole;
}

void DrawLand(QPainter& p, const CoastData& data, const AreaFrame& f,
              const Ulonlat::Tgeopos& origin) {
    QPainterPath land;
    land.setFillRule(Qt::OddEvenFill);
    std::vector<std::pair<const GeoLine*, double>> shown;
    for (const GeoLine& ring : data.land)
        for (const double shift : Shifts(ring, f)) {
            QPolygonF poly;
            poly.reserve(static_cast<qsizetype>(ring.points.size()));
            for (const LonLatDeg& pt : ring.points) poly << PainterPoint(f, origin, pt, shift);
            land.addPolygon(poly);
            land.closeSubpath();
            shown.emplace_back(&ring, shift);
        }
    p.fillPath(land, kAreaLand);

    QPen coast(kAreaCoast);
    coast.setWidth(0);  // Qt's cosmetic one-pixel line
    p.setPen(coast);
    p.setBrush(Qt::NoBrush);
    for (const auto& [ring, shift] : shown) {
        QPolygonF run;
        const auto flush = [&] {
            if (run.size() >= 2) p.drawPolyline(run);
            run.clear();
        };
        for (std::size_t k = 0; k + 1 < ring->points.size(); ++k) {
            const LonLatDeg& a = ring->points[k];
            const LonLatDeg& b = ring->points[k + 1];
            if (CutSegment(a, b)) {
                flush();
                continue;
            }
            if (run.isEmpty()) run << PainterPoint(f, origin, a, shift);
            run << PainterPoint(f, origin, b, shift);
        }
        flush();
    }

    QPen border(kAreaBorder);
    border.setWidth(0);
    border.setDashPattern({2.0, 2.0});
    p.setPen(border);
    for (const GeoLine& line : data.borders)
        for (const double shift : Shifts(line, f)) {
            QPolygonF poly;
            for (const LonLatDeg& pt : line.points) poly << PainterPoint(f, origin, pt, shift);
            p.drawPolyline(poly);
        }
}

/// True when the picture shows land: a filled pixel, or a coast (an islet smaller than a
/// pixel is its outline only).
bool HasLand(const QImage& img) {
    const QRgb land = kAreaLand.rgb(), coast = kAreaCoast.rgb();
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x] | 0xff000000u;
            if (c == land || c == coast) return true;
        }
    }
    return false;
}

/// A label on its light box with its top-left corner at (x, y).
void Label(QPainter& p, int x, int y, const QString& text) {
    const QFontMetrics fm(p.font());
    const QRect box(x, y, fm.horizontalAdvance(text) + 2 * kLabelPadPx, fm.height());
    p.fillRect(box, kAreaLabelBox);
    p.setPen(kAreaLabel);
    p.drawText(QPoint(x + kLabelPadPx, y + fm.ascent()), text);
}

/// The graticule lines and their labels along the bottom (longitudes, right of their line)
/// and the right edge (latitudes, above theirs), away from the top-left corner where the
/// drawings write their texts; and the scale at the bottom left.
void DrawGraticule(QPainter& p, const AreaFrame& f, const Ulonlat::Tgeopos& origin) {
    p.setFont(MapFont(kLabelPixelSize));
    const QFontMetrics fm(p.font());
    const double lonStep = GraticuleStepDeg(f.east - f.west);
    const double latStep = GraticuleStepDeg(f.north - f.south);
    std::vector<std::pair<int, double>> meridians, parallels;
    for (double k = std::ceil(f.west / lonStep); k * lonStep <= f.east; k += 1.0) {
        double column = 0, row = 0;
        AreaPixel(f, origin, k * lonStep, origin.lat, column, row);
        meridians.emplace_back(static_cast<int>(std::lround(column)), k * lonStep);
    }
    for (double k = std::ceil(std::max(f.south, -90.0) / latStep);
         k * latStep <= std::min(f.north, 90.0); k += 1.0) {
        double column = 0, row = 0;
        AreaPixel(f, origin, origin.lon, k * latStep, column, row);
        parallels.emplace_back(static_cast<int>(std::lround(row)), k * latStep);
    }
    for (const auto& [column, deg] : meridians) p.fillRect(column, 0, 1, kPixels, kAreaGraticule);
    for (const auto& [row, deg] : parallels) p.fillRect(0, row, kPixels, 1, kAreaGraticule);

    const int bottom = kPixels - fm.height();
    for (const auto& [column, deg] : meridians) {
        const QString text = QString::fromStdString(DegreeLabel(deg, true));
        if (column + 2 + fm.horizontalAdvance(text) + 2 * kLabelPadPx > kPixels) continue;
        Label(p, column + 2, bottom, text);
    }
    for (const auto& [row, deg] : parallels) {
        const QString text = QString::fromStdString(DegreeLabel(deg, false));
        const int width = fm.horizontalAdvance(text) + 2 * kLabelPadPx;
        const int y = row - 1 - fm.height();
        if (y < 0 || y + fm.height() > bottom) continue;
        Label(p, kPixels - width, y, text);
    }
    const std::string scale = "1 px = " + ShortNumber(f.kmPerPixel) + " km";
    Label(p, 0, bottom - fm.height() - 2, QString::fromStdString(scale));
}

/// Words across the picture, one line each, on a light box low down: the stations gather
/// round the middle, the drawings' texts at the top; the labels and the scale stay clear.
void Notice(QPainter& p, const std::vector<std::string>& lines) {
    const int labelsHeight = 2 * QFontMetrics(MapFont(kLabelPixelSize)).height() + 8;
    p.setFont(MapFont(kNoticePixelSize, true));
    const QFontMetrics fm(p.font());
    int width = 0;
    for (const std::string& l : lines)
        width = std::max(width, fm.horizontalAdvance(QString::fromStdString(l)));
    width = std::min(width + 16, kPixels);
    const int height = static_cast<int>(lines.size()) * fm.height() + 12;
    const QRect box((kPixels - width) / 2, kPixels - labelsHeight - height, width, height);
    p.fillRect(box, kAreaLabelBox);
    p.setPen(kAreaNotice);
    int y = box.top() + 6;
    for (const std::string& l : lines) {
        const QString text =
            fm.elidedText(QString::fromStdString(l), Qt::ElideMiddle, kPixels - 16);
        p.drawText(QPoint((kPixels - fm.horizontalAdvance(text)) / 2, y + fm.ascent()), text);
        y += fm.height();
    }
}

/// The reader's message without the file's path, which the line before names.
std::string Reason(const std::string& problem) {
    const std::size_t colon = problem.rfind("\": ");
    return colon == std::string::npos ? problem : problem.substr(colon + 3);
}

}  // namespace

AreaMapPicture DrawAreaMap(const AreaFrame& frame, const Ulonlat::Tgeopos& origin,
                           const std::string& coastPath) {
    AreaMapPicture out;
    out.picture = QImage(kPixels, kPixels, QImage::Format_RGB32);
    out.picture.fill(kAreaSea);
    std::string problem;
    const std::shared_ptr<const CoastData> data = SharedCoastData(coastPath, problem);
    QPainter p(&out.picture);
    PlainHints(p);
    if (data) {
        DrawLand(p, *data, frame, origin);
        out.content = HasLand(out.picture) ? AreaMapContent::Land : AreaMapContent::NoLand;
    } else {
        out.content = AreaMapContent::MissingData;
    }
    DrawGraticule(p, frame, origin);
    const std::string where =
        Format("%s..%s, %s..%s", DegreeLabel(frame.west, true), DegreeLabel(frame.east, true),
               DegreeLabel(frame.south, false), DegreeLabel(frame.north, false));
    const std::string file = ExtractFileName(coastPath);
    if (out.content == AreaMapContent::NoLand)
        Notice(p, {"No map of the stations' area:", "the vector map " + file,
                   "has no land in " + where});
    else if (!FileExists(coastPath))
        Notice(p, {"No map of the stations' area:", "the vector map " + file + " is missing"});
    else if (out.content == AreaMapContent::MissingData)
        Notice(p, {"No map of the stations' area:", "the vector map " + file + " cannot be read:",
                   Reason(problem)});
    return out;
}

}  // namespace melvo
