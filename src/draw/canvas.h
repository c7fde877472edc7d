#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>
#include <map>
#include <string>

namespace melvo {

/// Drawing on a picture the way the map drawings are written: pen colour and width, brush
/// colour and solid style, move-to/line-to with a current pen position, ellipse in a
/// bounding box, text at a pixel position in the current font colour. Nothing is
/// anti-aliased and every pixel is either untouched or painted in one colour, so pixels are
/// where the drawing says. Drawing outside the picture is clipped.
class TCanvas {
  public:
    /// Draws on picture, writing text in font; changed runs after every drawing (a widget's
    /// repaint), when given. The picture must outlive the canvas.
    TCanvas(QImage& picture, QFont font, std::function<void()> changed = {})
        : picture_(&picture), font_([font] { return font; }), changed_(std::move(changed)) {}
    /// The same with the font asked for at each text (a widget's canvas follows its widget's
    /// font as it changes).
    TCanvas(QImage& picture, std::function<QFont()> font, std::function<void()> changed)
        : picture_(&picture), font_(std::move(font)), changed_(std::move(changed)) {}

    int Width() const { return picture_->width(); }
    int Height() const { return picture_->height(); }

    void SetPenColor(QColor c) { penColor_ = c; }
    QColor PenColor() const { return penColor_; }
    /// Pen width in pixels; widths below 1 draw as 1.
    void SetPenWidth(int w) { penWidth_ = w; }
    int PenWidth() const { return penWidth_; }
    void SetBrushColor(QColor c) { brushColor_ = c; }
    QColor BrushColor() const { return brushColor_; }
    void SetBrushSolid(bool solid) { brushSolid_ = solid; }
    void SetFontColor(QColor c) { fontColor_ = c; }
    QColor FontColor() const { return fontColor_; }
    QPoint PenPos() const { return penPos_; }

    void MoveTo(int x, int y) { penPos_ = QPoint(x, y); }
    /// A line from the pen position to (x, y), which becomes the pen position. With pen
    /// width 1 the line covers both of its end pixels.
    void LineTo(int x, int y);
    /// The ellipse inscribed in the box whose corners are (x1, y1) and (x2, y2), the right
    /// and bottom edge excluded: it covers at most columns x1..x2-1 and rows y1..y2-1, the
    /// pixels whose centres lie inside it. The pen paints the band of pen-width pixels
    /// along its edge, the solid brush the inside. A box without area draws nothing.
    void Ellipse(int x1, int y1, int x2, int y2);
    /// Text (UTF-8) in the font colour, its top-left corner at (x, y), without background.
    void TextOut(int x, int y, const std::string& text);
    /// Width in pixels of the text as TextOut draws it, and the height of one text line.
    int TextWidth(const std::string& text) const;
    int TextHeight() const;
    /// Paints the rectangle in one colour (pen and brush untouched).
    void FillRect(const QRect& r, QColor c);
    /// The area a named text block took when it was last drawn on this picture (empty when
    /// not drawn since the picture was set); text blocks clear it before they redraw.
    QRect& TextArea(const std::string& key) { return textAreas_[key]; }
    /// Called when the picture is replaced: no text block is on it any more.
    void ForgetTextAreas() { textAreas_.clear(); }

  private:
    void Changed() {
        if (changed_) changed_();
    }
    QImage* picture_;
    std::function<QFont()> font_;
    std::function<void()> changed_;
    QColor penColor_ = Qt::black;
    int penWidth_ = 1;
    QColor brushColor_ = Qt::white;
    bool brushSolid_ = true;
    QColor fontColor_ = Qt::black;
    QPoint penPos_;
    std::map<std::string, QRect> textAreas_;
};

}  // namespace melvo
