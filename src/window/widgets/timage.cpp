#include "window/widgets/timage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "common/errors.h"
#include "common/filesave.h"

namespace melvo {

TImage::TImage(int width, int height, QWidget* parent)
    : QWidget(parent),
      picture_(width, height, QImage::Format_RGB32),
      canvas_(
          picture_, [this] { return font(); }, [this] { update(); }) {
    picture_.fill(Qt::white);
    setFixedSize(width, height);
}

void TImage::LoadFromFile(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    // The global map's file name has no picture extension: the content tells the format.
    reader.setDecideFormatFromContent(true);
    const QImage img = reader.read();
    if (img.isNull())
        throw EPictureError("Cannot load picture \"" + path +
                            "\": " + reader.errorString().toStdString());
    SetPicture(img);
}

void TImage::SetPicture(const QImage& img) {
    if (img.hasAlphaChannel()) {
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, img);
        p.end();
        picture_ = flat;
    } else {
        picture_ = img.convertToFormat(QImage::Format_RGB32);
    }
    canvas_.ForgetTextAreas();  // a new picture holds none of the old texts
    update();
}

void TImage::SaveToFile(const std::string& path) const {
    const QString p = QString::fromStdString(path);
    QByteArray fmt = QFileInfo(p).suffix().toLower().toLatin1();
    if (fmt.isEmpty() || !QImageWriter::supportedImageFormats().contains(fmt)) fmt = "png";
    // The picture is encoded in memory first: QImage::save to a file reports success even
    // when the disk took none of the bytes, and the empty file would replace the user's.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, fmt);
    if (!writer.write(picture_))
        throw EPictureError("Cannot save picture \"" + path +
                            "\": " + writer.errorString().toStdString());
    // Whole or not at all, as every file the user keeps (unique temporary, sync, rename).
    try {
        WriteFileAtomic(
            path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const EInOutError& e) {
        throw EPictureError(std::string("Cannot save picture: ") + e.what());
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
