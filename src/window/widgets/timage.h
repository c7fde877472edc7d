#pragma once
#include <QImage>
#include <QWidget>
#include <string>

#include "draw/canvas.h"

namespace melvo {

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
    /// no picture format. The file is replaced whole or not at all (WriteFileAtomic: a full
    /// disk, a write-protected file or a missing folder keep the old file); EPictureError
    /// naming the file and the reason on failure.
    void SaveToFile(const std::string& path) const;
    /// Replaces the picture; transparent parts are laid on white.
    void SetPicture(const QImage& img);
    int PictureWidth() const { return picture_.width(); }
    int PictureHeight() const { return picture_.height(); }

  signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(class QMouseEvent* e) override;

  private:
    QImage picture_;
    TCanvas canvas_;
};

}  // namespace melvo
