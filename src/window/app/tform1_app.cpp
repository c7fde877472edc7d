#include <stdexcept>

#include "app/settings.h"
#include "common/format.h"
#include "common/paths.h"
#include "window/app/tform1.h"
#include "window/fitting/searchcontroller.h"
#include "window/map/mapcontroller.h"
#include "window/sky/orbitcontroller.h"
#include "window/widgets/edittext.h"

void TForm1::FormCreate(QObject* Sender) {
    using namespace melvo;
    const AppContext& ctx = Context();

    // 1. The run log and the settings. A log that cannot be created leaves the program
    // without one: the start goes on and Memo1 says so once the stations are listed.
    const std::string logPath = PathJoin(ctx.workingDir, kRunLogFileName);
    const bool logOpen = state.runLog.Open(logPath);
    const Settings settings =
        ReadSettings(PathJoin(ctx.workingDir, kSettingsFileName), kSettingsFileName, state.runLog);
    state.paths.sourceFileName = settings.sourceFileName;
    state.paths.observerFileName = settings.observerFileName;

    SearchHeightStarted(settings.zKm);
    LogStationFileNames(settings, state.runLog);
    if (const auto date = SplitStartDate(settings.dateText)) {
        melvo::Show(stationsPage.month, date->year + date->month);
        melvo::Show(echoPage.date[0], date->year);
        melvo::Show(echoPage.date[1], date->month);
        melvo::Show(echoPage.date[2], date->day);
    }

    // 2. Paths beside the program.
    const std::string& folder = ctx.programFolder;
    for (int k = 1; k <= 5; ++k)
        state.paths.gbufferPath[k] = PathJoin(folder, Format("gbuffer%d.png", k));
    // The session's work files: SRcomb.txt, ZZ_xyMap.tbl, ZZ_ZansMap.tbl, the 1D scans'.
    session.SetWorkFolder(folder);
    for (int k = 1; k <= 5; ++k)
        for (int j = 1; j <= 5; ++j)
            map_->gbufferButtonColours[k][j] = (j == k) ? QColor(255, 0, 0) : QColor(0, 0, 0);
    state.pictureFolder.clear();

    // 3.-4. The station lists.
    melvo::Show(stationsPage.sourceFile, PathJoin(folder, state.paths.sourceFileName));
    melvo::Show(stationsPage.observerFile, PathJoin(folder, state.paths.observerFileName));
    const auto noteLogOff = [&] {
        if (!logOpen)
            stationsPage.listing->Add(
                Format("run log %s could not be created: going on without it", logPath));
    };
    try {
        StationFilesNamed(Sender);
    } catch (...) {
        noteLogOff();
        throw;
    }
    noteLogOff();

    // 5.
    state.mapReady = false;
    session.StartWork();

    // 6. Echo grid cells: five columns and twelve rows fill the grid.
    TStringGrid* g = echoPage.times;
    g->SetDefaultColWidth((g->width() - 30) / 5);
    g->SetDefaultRowHeight((g->height() - 30) / 12);

    // 7. The map with its station markers.
    MapNeeded(Sender);

    // 8.-9.
    pageControl->setCurrentIndex(1);
    fitPage.panes->setCurrentIndex(0);
    mapPage.drawingPages->setCurrentIndex(0);
}

void TForm1::SearchHeightStarted(double zKm) {
    using namespace melvo;
    // The session's start-up sets centreZ and moves the search height (resetting the search
    // there); the window shows what it did. A move of the chooser ends as a user's move does
    // (the done-line, the position remembered), without a second reset.
    const session::StartUpResult up = [&] {
        WindowSink sink(*this);
        return session.StartUp(zKm, sink);
    }();
    melvo::Show(fitPage.centreZ, session.Fields().centreZ);
    if (up.heightMoved) {
        startUpHeight_ = &up;
        fitPage.height->setValue(up.heightPosition);
        startUpHeight_ = nullptr;
    }
    // The caption shows the height as the settings give it.
    fitPage.heightCaption->setText(QString::fromStdString(ZtryCaption(zKm)));
}

void TForm1::HeightChooserMoved(QObject* bar) {
    if (!startUpHeight_) return RunHandler(Search(), &SearchController::sbrZtryChange, bar);
    // The session has moved already: the move ends as a user's does, and shows the session.
    const std::string height = startUpHeight_->heightText;
    RunHandler([this, height](QObject*) { Search().ShowSearchHeight(height); }, bar);
}

void TForm1::btnGoFittingClick(QObject* /*Sender*/) {
    QTabWidget* pc = pageControl;
    pc->setCurrentIndex(3);
    repaint();
    pc->repaint();
}

void TForm1::btnClearLogClick(QObject* /*Sender*/) {
    logPage.log->Clear();
}

void TForm1::AddLogLine(const std::string& line) {
    logPage.log->Add(line);
}

std::string TForm1::ObserverName() const {
    return melvo::TextOf(logPage.observerName);
}

void TForm1::SetRyuseiSetter(TFormRyuseiSetter* f) {
    orbit_->SetRyuseiSetter(f);
}

std::optional<melvo::FittedOrbit> TForm1::FittedMeteor(std::string& why) {
    return orbit_->FittedMeteor(why);
}

std::optional<melvo::MeteorSite> TForm1::FittedSite() {
    return orbit_->FittedSite();
}

const melvo::ShowerTable* TForm1::Showers() {
    return orbit_->Showers();
}

bool TForm1::LoadShowers(const std::string& path, std::string& message) {
    return orbit_->LoadShowers(path, message);
}
