#include "window/app/tform1.h"

#include <QApplication>
#include <exception>

#include "window/app/formsink.h"
#include "window/app/windowexporthost.h"
#include "window/data/echotablecontroller.h"
#include "window/data/gridhistory.h"
#include "window/data/stationscontroller.h"
#include "window/export/exportpanel.h"
#include "window/export/plotwindow.h"
#include "window/fitting/autofitcontroller.h"
#include "window/fitting/longwork.h"
#include "window/fitting/searchcontroller.h"
#include "window/map/drawingscontroller.h"
#include "window/map/mapcontroller.h"
#include "window/model/modelcontroller.h"
#include "window/sky/orbitcontroller.h"
#include "window/wavefront/wavefrontcontroller.h"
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
      state(ctx.userSettingsPath),
      ctx_(ctx) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    setFixedSize(986, 719);
    BuildLayout();
    SetupStatusBar();
    MakeControllers();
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
            state.trailWritten = true;
            if (!state.trailStaleWhy.empty()) MarkTrailStale("");
        });
    // The map the user chose last time is the one start-up loads.
    const std::string map = state.userSettings.Get(melvo::userkeys::kMapChoice);
    if (map == "0" || map == "1") mapPage.mapChoice->SetItemIndex(map == "1" ? 1 : 0);
    orbit_->RestoreOrbitSettings();
}

void TForm1::MakeControllers() {
    stations_ = std::make_unique<StationsController>(session, state, *this, stationsPage);
    echoTable_ = std::make_unique<EchoTableController>(
        session, state, *this, echoPage, fitPage,
        EchoTableController::MapControls{mapPage.referenceSource, mapPage.date});
    wavefronts_ = std::make_unique<WavefrontController>(session, state, *this, echoPage, mapPage);
    model_ = std::make_unique<ModelController>(session, *this, fitPage);
    search_ = std::make_unique<SearchController>(session, state, *this, fitPage);
    orbit_ = std::make_unique<OrbitController>(session, state, *this, orbitPage, mapPage,
                                               fitPage.progress);
    autoFit_ = std::make_unique<AutoFitController>(session, state, *this, fitPage, *orbit_);
    map_ = std::make_unique<MapController>(session, state, *this, mapPage, echoPage);
    drawings_ =
        std::make_unique<DrawingsController>(session, state, *this, mapPage, fitPage, echoPage);
}

TForm1::~TForm1() {
    // The session goes before the controls: they no longer tell it anything.
    delete sessionFeed_;
    WatchLabelWrites({});
    // A worker still running works on its job's own copies: stop it and wait.
    if (longWork) {
        longWork->control.stop = true;
        longWork.reset();
        ShowWorkRunning(false);
    }
    // The automatic fit's worker ends (and lets go of its job) before the job goes.
    autoFit_.reset();
    state.runLog.Close();
}

void TForm1::RunHandler(const std::function<void(QObject*)>& handler, QObject* sender) {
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
        handler(sender);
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

std::unique_ptr<melvo::FitSink> TForm1::NewSink(bool batch, bool live) {
    return std::make_unique<melvo::FormSink>(*this, batch, live);
}

void TForm1::RepaintNow() {
    if (QApplication::instance()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
