#include "app/gui/tform1.h"

#include <QApplication>
#include <exception>

TForm1::TForm1(const melvo::AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    setFixedSize(986, 719);
    BuildLayout();
    ConnectHandlers();
}

TForm1::~TForm1() { runLog.Close(); }

void TForm1::Register(QWidget* widget) { controls_.insert(widget->objectName(), widget); }

std::string TForm1::Text(const QString& name) const {
    QWidget* c = w(name);
    if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text().toStdString();
    if (auto* l = qobject_cast<QLabel*>(c)) return l->text().toStdString();
    if (auto* b = qobject_cast<QAbstractButton*>(c)) return b->text().toStdString();
    if (auto* g = qobject_cast<QGroupBox*>(c)) return g->title().toStdString();
    throw std::logic_error("control " + name.toStdString() + " has no text");
}

void TForm1::SetText(const QString& name, const std::string& text) {
    QWidget* c = w(name);
    const QString t = QString::fromStdString(text);
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->setText(t);
        e->setCursorPosition(0);
    } else if (auto* l = qobject_cast<QLabel*>(c)) {
        l->setText(t);
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        b->setText(t);
    } else {
        throw std::logic_error("control " + name.toStdString() + " has no text");
    }
}

void TForm1::RunHandler(void (TForm1::*handler)(QObject*), QObject* sender) {
    try {
        (this->*handler)(sender);
    } catch (const std::exception& e) {
        ctx_.seams->ShowErrorMessage(e.what());
    }
}

void TForm1::RepaintNow() {
    if (QApplication::instance()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
