/*
 * Shows messages, yes/no questions and file dialogs through Qt, and paces animations. The three
 * dialog calls run modally over the active window and return once the user has closed them. No
 * state is kept here between calls: what a file dialog must remember travels in the caller's
 * TFileDialog, whose fileName is both the starting proposal and, on success, the result. All of it
 * needs a running QApplication and belongs on its thread.
 */
#include "window/widgets/seams.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QThread>

namespace melvo {
namespace {
// "tbl files|*.tbl|all files|*.*" -> "tbl files (*.tbl);;all files (*.*)"
/// Hides the named files from a file dialog's listing.
class HideNames : public QSortFilterProxyModel {
  public:
    HideNames(const std::vector<std::string>& names, QObject* parent)
        : QSortFilterProxyModel(parent) {
        for (const auto& n : names) names_ << QString::fromStdString(n);
    }

  protected:
    // Compares the whole name in column 0, in any letter case, so a folder bearing a hidden name
    // disappears as well.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QModelIndex i = sourceModel()->index(row, 0, parent);
        return !names_.contains(sourceModel()->data(i).toString(), Qt::CaseInsensitive);
    }

  private:
    QStringList names_;
};

QString QtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    // Takes the parts in pairs of label and pattern; a last label without a pattern is dropped,
    // and an empty filter gives an empty string.
    for (int k = 0; k + 1 < parts.size(); k += 2) out << parts[k] + " (" + parts[k + 1] + ")";
    return out.join(";;");
}
}  // namespace

void QtUiSeams::ShowErrorMessage(const std::string& text) {
    QMessageBox::critical(QApplication::activeWindow(), "melvo", QString::fromStdString(text));
}

bool QtUiSeams::ExecuteDialog(TFileDialog& dialog) {
    QString start = QString::fromStdString(dialog.fileName);
    // A fileName with a slash, such as the full path left by an earlier run, keeps its own folder.
    // Otherwise "a.tbl" with initialDir "/data" starts at "/data/a.tbl", and an empty name at
    // "/data/".
    if (!dialog.initialDir.empty() && !start.contains('/'))
        start = QString::fromStdString(dialog.initialDir) + "/" + start;
    QFileDialog::Options opts;
    if (!dialog.overwritePrompt) opts |= QFileDialog::DontConfirmOverwrite;
    const QString title = QString::fromStdString(dialog.title);
    if (!dialog.hiddenNames.empty()) {
        // Only Qt's own dialog can leave files out of its listing.
        QFileDialog box(QApplication::activeWindow(), title, start, QtFilter(dialog.filter));
        box.setOptions(opts | QFileDialog::DontUseNativeDialog);
        box.setAcceptMode(dialog.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        box.setFileMode(dialog.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The box owns the proxy as its parent and deletes it on return.
        box.setProxyModel(new HideNames(dialog.hiddenNames, &box));
        // Cancelling returns before fileName is written, so the previous choice survives for the
        // next run.
        if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
        dialog.fileName = box.selectedFiles().front().toStdString();
        return true;
    }
    const QString chosen =
        dialog.save ? QFileDialog::getSaveFileName(QApplication::activeWindow(), title, start,
                                                   QtFilter(dialog.filter), nullptr, opts)
                    : QFileDialog::getOpenFileName(QApplication::activeWindow(), title, start,
                                                   QtFilter(dialog.filter), nullptr, opts);
    if (chosen.isEmpty()) return false;
    dialog.fileName = chosen.toStdString();
    return true;
}

ConfirmAnswer QtUiSeams::Confirm(const std::string& question) {
    QMessageBox box(QMessageBox::Question, "melvo", QString::fromStdString(question),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    auto* never = new QCheckBox("do not ask again");
    // The message box takes ownership of the tick box, so it must still exist when the tick is
    // read below.
    box.setCheckBox(never);
    ConfirmAnswer a;
    a.yes = box.exec() == QMessageBox::Yes;
    // A tick given together with "No" is dropped; otherwise a refusal would also silence later
    // questions.
    a.neverAskAgain = a.yes && never->isChecked();
    return a;
}

void QtUiSeams::Wait(int ms) {
    QElapsedTimer t;
    t.start();
    // The time is checked only between rounds, so the wait can overrun ms slightly; zero or less
    // returns at once.
    while (t.elapsed() < ms) {
        // Paints, but runs no other handler in the middle of the one that waits.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        // processEvents returns as soon as nothing is pending; without this pause the loop would
        // keep a processor core busy.
        QThread::msleep(5);
    }
}

}  // namespace melvo
