#include "common/gui/timage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <filesystem>

#include "common/errors.h"

namespace melvo {

void TCanvas::LineTo(int x, int y) {
    {
        QPainter p(&image_.Picture());
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(penColor_);
        pen.setWidth(penWidth_);
        p.setPen(pen);
        p.drawLine(penPos_, QPoint(x, y));
    }
    penPos_ = QPoint(x, y);
    image_.update();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    {
        QPainter p(&image_.Picture());
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(penColor_);
        pen.setWidth(penWidth_);
        p.setPen(pen);
        p.setBrush(brushSolid_ ? QBrush(brushColor_) : QBrush(Qt::NoBrush));
        p.drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
    }
    image_.update();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    {
        QPainter p(&image_.Picture());
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(fontColor_);
        p.setFont(image_.font());
        const QFontMetrics fm(image_.font());
        p.drawText(QPoint(x, y + fm.ascent()), QString::fromStdString(text));
    }
    image_.update();
}

TImage::TImage(int width, int height, QWidget* parent)
    : QWidget(parent), picture_(width, height, QImage::Format_RGB32), canvas_(*this) {
    picture_.fill(Qt::white);
    setFixedSize(width, height);
}

void TImage::LoadFromFile(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    QImage img = reader.read();
    if (img.isNull())
        throw EPictureError("Cannot load picture \"" + path + "\": " +
                            reader.errorString().toStdString());
    SetPicture(img);
}

void TImage::SetPicture(const QImage& img) {
    picture_ = img.convertToFormat(QImage::Format_RGB32);
    update();
}

void TImage::SaveToFile(const std::string& path) const {
    const QString p = QString::fromStdString(path);
    QByteArray fmt = QFileInfo(p).suffix().toLower().toLatin1();
    if (fmt.isEmpty() || !QImageWriter::supportedImageFormats().contains(fmt)) fmt = "png";
    // Whole or not at all: write beside the target, then replace it.
    const std::string tmp = path + ".tmp";
    if (!picture_.save(QString::fromStdString(tmp), fmt.constData()))
        throw EPictureError("Cannot save picture \"" + path + "\"");
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw EPictureError("Cannot save picture \"" + path + "\"");
    }
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void TImage::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    emit mouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
}

}  // namespace melvo
