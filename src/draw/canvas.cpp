#include "draw/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdint>

namespace melvo {

namespace {

/// True when the centre of pixel (i, j) lies inside the ellipse of centre (cx, cy) and
/// semi-axes a, b (all in pixel-edge coordinates).
bool CentreInside(std::int64_t i, std::int64_t j, double cx, double cy, double a, double b) {
    if (a <= 0.0 || b <= 0.0) return false;
    const double u = (static_cast<double>(i) + 0.5 - cx) / a;
    const double v = (static_cast<double>(j) + 0.5 - cy) / b;
    return u * u + v * v <= 1.0;
}

}  // namespace

void TCanvas::LineTo(int x, int y) {
    {
        QPainter p(picture_);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(penColor_);
        // Width 0 is Qt's cosmetic one-pixel pen, whose lines cover both end pixels.
        pen.setWidth(penWidth_ <= 1 ? 0 : penWidth_);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawLine(penPos_, QPoint(x, y));
    }
    penPos_ = QPoint(x, y);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    // The box in 64 bits, so that no corner arithmetic overflows, with x1 <= x2, y1 <= y2.
    const std::int64_t left = std::min<std::int64_t>(x1, x2),
                       right = std::max<std::int64_t>(x1, x2);
    const std::int64_t top = std::min<std::int64_t>(y1, y2),
                       bottom = std::max<std::int64_t>(y1, y2);
    QImage& pic = *picture_;
    const double cx = 0.5 * static_cast<double>(left + right);
    const double cy = 0.5 * static_cast<double>(top + bottom);
    const double a = 0.5 * static_cast<double>(right - left);
    const double b = 0.5 * static_cast<double>(bottom - top);
    const double band = std::max(penWidth_, 1);
    const QRgb pen = penColor_.rgb();
    const QRgb brush = brushColor_.rgb();
    const std::int64_t i0 = std::max<std::int64_t>(left, 0);
    const std::int64_t i1 = std::min<std::int64_t>(right, pic.width());
    const std::int64_t j0 = std::max<std::int64_t>(top, 0);
    const std::int64_t j1 = std::min<std::int64_t>(bottom, pic.height());
    for (std::int64_t j = j0; j < j1; ++j) {
        auto* line = reinterpret_cast<QRgb*>(pic.scanLine(static_cast<int>(j)));
        for (std::int64_t i = i0; i < i1; ++i) {
            if (!CentreInside(i, j, cx, cy, a, b)) continue;
            if (!CentreInside(i, j, cx, cy, a - band, b - band))
                line[i] = pen;
            else if (brushSolid_)
                line[i] = brush;
        }
    }
    Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    {
        QPainter p(picture_);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        QFont font = font_();
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        p.setPen(fontColor_);
        const QFontMetrics fm(font, picture_);
        p.drawText(QPoint(x, y + fm.ascent()), QString::fromStdString(text));
    }
    Changed();
}

int TCanvas::TextWidth(const std::string& text) const {
    QFont font = font_();
    font.setStyleStrategy(QFont::NoAntialias);
    // Measured on the picture itself: the screen's resolution (the default device) may
    // differ from the picture's, and text measured there runs past where it was wrapped.
    return QFontMetrics(font, picture_).horizontalAdvance(QString::fromStdString(text));
}

int TCanvas::TextHeight() const {
    QFont font = font_();
    font.setStyleStrategy(QFont::NoAntialias);
    return QFontMetrics(font, picture_).height();
}

void TCanvas::FillRect(const QRect& r, QColor c) {
    {
        QPainter p(picture_);
        p.fillRect(r, c);
    }
    Changed();
}

}  // namespace melvo
