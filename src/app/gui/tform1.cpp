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

TForm1::~TForm1() {
    runLog.Close();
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
