#include "common/gui/timage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "common/errors.h"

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
    update();
}

void TImage::SaveToFile(const std::string& path) const {
    const QString p = QString::fromStdString(path);
    QByteArray fmt = QFileInfo(p).suffix().toLower().toLatin1();
    if (fmt.isEmpty() || !QImageWriter::supportedImageFormats().contains(fmt)) fmt = "png";
    // Whole or not at all: write beside the target, then replace it.
    const std::string tmp = path + ".tmp";
    if (!picture_.save(QString::fromStdString(tmp), fmt.constData())) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        throw EPictureError("Cannot save picture \"" + path + "\"");
    }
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
