#include "window/app/tform1.h"

#include <QApplication>
#include <exception>

#include "window/app/windowexporthost.h"
#include "window/data/gridhistory.h"
#include "window/export/exportpanel.h"
#include "window/export/plotwindow.h"
#include "window/fitting/longwork.h"
#include "window/widgets/showntext.h"

namespace {

/// The work files before start-up: the scan tables and the one-dimensional scans' listings
/// beside the program, and no combination file until FormCreate names it.
melvo::session::WorkFiles WindowWorkFiles(const std::string& programFolder) {
    melvo::session::WorkFiles files = melvo::session::WorkFiles::In(programFolder);
    files.combinationFile.clear();
    return files;
}

}  // namespace

TForm1::TForm1(const melvo::AppContext& ctx, QWidget* parent)
    : QWidget(parent),
      session(WindowWorkFiles(ctx.programFolder)),
      userSettings(ctx.userSettingsPath),
      ctx_(ctx) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    setFixedSize(986, 719);
    BuildLayout();
    SetupStatusBar();
    SetupUndo();
    SetupResultPanel();
    SetupLongWork();
    // Before the handlers: a control's change reaches the session before its handler runs.
    ConnectSession();
    ConnectHandlers();
    exportHost = std::make_unique<WindowExportHost>(*this);
    exportPanel = new melvo::ExportPanel(*exportHost, this, mapPage.tab);
    plotWindow = new melvo::PlotWindow(*exportHost, this, mapPage.tab);
    lastZtryPosition = fitPage.height->value();
    // A trail the user types belongs to the data shown.
    for (QLineEdit* e : mapPage.trail)
        connect(e, &QLineEdit::textEdited, this, [this] {
            trailWritten = true;
            if (!trailStaleWhy.empty()) MarkTrailStale("");
        });
    // The map the user chose last time is the one start-up loads.
    const std::string map = userSettings.Get(melvo::userkeys::kMapChoice);
    if (map == "0" || map == "1") mapPage.mapChoice->SetItemIndex(map == "1" ? 1 : 0);
    RestoreOrbitSettings();
}

TForm1::~TForm1() {
    // The session goes before the controls: they no longer tell it anything.
    delete sessionFeed_;
    // A worker still running works on its job's own copies: stop it and wait.
    if (longWork) {
        longWork->control.stop = true;
        longWork.reset();
        ShowWorkRunning(false);
    }
    if (autoFitJob) {
        // The worker holds the job as well: it ends (and lets go of it) before the job goes.
        AutoFitWaitForStop();
        autoFitJob.reset();
        ShowWorkRunning(false);
    }
    runLog.Close();
}

void TForm1::RunHandler(void (TForm1::*handler)(QObject*), QObject* sender) {
    std::string cancelled;
    if (!LongWorkAdmits(sender, cancelled)) return;
    const ActionCheck check = CheckAction(sender);
    if (check.blocked) {
        SetStatus(check.line);
        if (check.tell) ctx_.seams->ShowErrorMessage(melvo::ShownText(check.line));
        return;
    }
    if (!ConfirmBefore(sender)) return;
    statusSet_ = false;
    try {
        (this->*handler)(sender);
    } catch (const std::exception& e) {
        AfterAction(sender, false);
        SetStatus(ActionCaption(sender) + ": " + e.what());
        ctx_.seams->ShowErrorMessage(melvo::ShownText(e.what()));
        return;
    }
    if (longWork && longWork->sender == sender) {
        // Long work started: what follows a handler waits for its end (FinishLongWork).
        longWork->checkLine = check.line;
        SetStatus(longWork->caption + ": running (stop or Esc ends it)");
        return;
    }
    AfterAction(sender, true);
    if (!statusSet_) SetStatus(check.line.empty() ? DoneLine(sender) : check.line);
    if (!cancelled.empty()) SetStatus(cancelled + "; then " + StatusText());
    RefreshResult();
}

void TForm1::RepaintNow() {
    if (QApplication::instance()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
