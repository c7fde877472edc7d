#include "draw/maptext.h"

#include <QColor>
#include <algorithm>

#include "draw/canvas.h"

namespace melvo {

namespace {

constexpr int kMarginPx = 2;

/// The text cut at blanks into pieces no wider than width (a word wider than width stays
/// whole on its own line).
std::vector<std::string> Wrap(const TCanvas& c, const std::string& text, int width) {
    std::vector<std::string> out;
    std::string rest = text;
    while (c.TextWidth(rest) > width) {
        std::size_t cut = std::string::npos;
        for (std::size_t p = rest.find(' ', 1); p != std::string::npos; p = rest.find(' ', p + 1))
            if (c.TextWidth(rest.substr(0, p)) <= width)
                cut = p;
            else
                break;
        if (cut == std::string::npos) break;
        out.push_back(rest.substr(0, cut));
        const std::size_t next = rest.find_first_not_of(' ', cut);
        rest = next == std::string::npos ? std::string() : "  " + rest.substr(next);
    }
    out.push_back(rest);
    return out;
}

}  // namespace

int MapTextColumn(const TCanvas& c, int x, const std::vector<MapTextLine>& lines,
                  const MapTextLimits& limits) {
    if (!limits.moveLeft) return x;
    const int right = limits.right < 0 ? c.Width() : limits.right;
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, c.TextWidth(l.text));
    return x + widest > right - kMarginPx ? std::max(limits.minX, right - kMarginPx - widest) : x;
}

QRect DrawMapText(TCanvas& c, const std::string& key, int x, std::vector<MapTextLine> lines,
                  MapTextLimits limits) {
    const int right = limits.right < 0 ? c.Width() : limits.right;
    const int bottom = limits.bottom < 0 ? c.Height() : limits.bottom;
    const int height = c.TextHeight();

    if (limits.moveLeft) {
        x = MapTextColumn(c, x, lines, limits);
    } else {
        std::vector<MapTextLine> wrapped;
        int shift = 0;
        for (const auto& l : lines) {
            const auto pieces = Wrap(c, l.text, right - kMarginPx - x);
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                if (k > 0) shift += limits.lineStep;
                wrapped.push_back({l.y + shift, pieces[k]});
            }
        }
        lines = std::move(wrapped);
    }

    // The lines that fit above the bottom, the last one replaced by "+N more" when some do not.
    std::size_t fit = lines.size();
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].y + height > bottom) {
            fit = k;
            break;
        }
    if (fit < lines.size()) {
        const std::size_t shown = fit > 0 ? fit - 1 : 0;
        const int y = fit > 0 ? lines[shown].y : lines[0].y;
        const std::size_t more = lines.size() - shown;
        lines.resize(shown);
        lines.push_back({y, "+" + std::to_string(more) + " more"});
    }

    QRect area;
    for (const auto& l : lines) area |= QRect(x, l.y, std::max(1, c.TextWidth(l.text)), height);
    QRect& last = c.TextArea(key);
    const QRect clear = (area | last).intersected(QRect(0, 0, c.Width(), c.Height()));
    if (!clear.isEmpty()) c.FillRect(clear, Qt::white);
    for (const auto& l : lines) c.TextOut(x, l.y, l.text);
    last = area;
    return area;
}

}  // namespace melvo
