#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <map>
#include <string>

namespace melvo {

class TImage;

/// Drawing on a picture the way the map drawings are written: pen colour and width, brush
/// colour and solid style, move-to/line-to with a current pen position, ellipse in a
/// bounding box, text at a pixel position in the current font colour. Nothing is
/// anti-aliased and every pixel is either untouched or painted in one colour, so pixels are
/// where the drawing says. Drawing outside the picture is clipped.
class TCanvas {
  public:
    explicit TCanvas(TImage& image) : image_(image) {}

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

  private:
    TImage& image_;
    QColor penColor_ = Qt::black;
    int penWidth_ = 1;
    QColor brushColor_ = Qt::white;
    bool brushSolid_ = true;
    QColor fontColor_ = Qt::black;
    QPoint penPos_;
};

/// The map image: a picture shown one to one, with a canvas to draw on and a mouse-down
/// signal in picture pixels.
class TImage : public QWidget {
    Q_OBJECT
  public:
    explicit TImage(int width, int height, QWidget* parent = nullptr);

    QImage& Picture() { return picture_; }
    const QImage& Picture() const { return picture_; }
    TCanvas& Canvas() { return canvas_; }
    /// Replaces the picture with the file's, whose format is told by its content (not its
    /// name), at the file's own size. Raises EPictureError when the file is missing or
    /// unreadable; the old picture then stays.
    void LoadFromFile(const std::string& path);
    /// Writes the picture in the format of the file's extension, PNG when the extension names
    /// no picture format. The file is replaced whole or not at all; EPictureError on failure.
    void SaveToFile(const std::string& path) const;
    /// Replaces the picture; transparent parts are laid on white.
    void SetPicture(const QImage& img);
    int PictureWidth() const { return picture_.width(); }
    int PictureHeight() const { return picture_.height(); }
    /// The area a named text block took when it was last drawn on this picture (empty when
    /// not drawn since the picture was loaded or set); text blocks clear it before redrawing.
    QRect& TextArea(const std::string& key) { return textAreas_[key]; }

  signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(class QMouseEvent* e) override;

  private:
    QImage picture_;
    TCanvas canvas_;
    std::map<std::string, QRect> textAreas_;
};

}  // namespace melvo
