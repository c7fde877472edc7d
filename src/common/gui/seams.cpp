#include "common/gui/seams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

namespace melvo {
namespace {
// "tbl files|*.tbl|all files|*.*" -> "tbl files (*.tbl);;all files (*.*)"
QString QtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int k = 0; k + 1 < parts.size(); k += 2) out << parts[k] + " (" + parts[k + 1] + ")";
    return out.join(";;");
}
}  // namespace

void QtUiSeams::ShowErrorMessage(const std::string& text) {
    QMessageBox::critical(QApplication::activeWindow(), "melvo", QString::fromStdString(text));
}

bool QtUiSeams::ExecuteDialog(TFileDialog& dialog) {
    QString start = QString::fromStdString(dialog.fileName);
    if (!dialog.initialDir.empty() && !start.contains('/'))
        start = QString::fromStdString(dialog.initialDir) + "/" + start;
    QFileDialog::Options opts;
    if (!dialog.overwritePrompt) opts |= QFileDialog::DontConfirmOverwrite;
    const QString title = QString::fromStdString(dialog.title);
    const QString chosen =
        dialog.save ? QFileDialog::getSaveFileName(QApplication::activeWindow(), title, start,
                                                   QtFilter(dialog.filter), nullptr, opts)
                    : QFileDialog::getOpenFileName(QApplication::activeWindow(), title, start,
                                                   QtFilter(dialog.filter), nullptr, opts);
    if (chosen.isEmpty()) return false;
    dialog.fileName = chosen.toStdString();
    return true;
}

void QtUiSeams::Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // Paints, but runs no other handler in the middle of the one that waits.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QThread::msleep(5);
    }
}

}  // namespace melvo
