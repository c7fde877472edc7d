// Map page: the map picture and its georeference, station markers, the coordinate readout,
// the graph buffers g1..g5 and the "gsave"/"gload" picture files.
#include "window/map/mapcontroller.h"

#include <QPalette>

#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "data/coastline.h"
#include "draw/areamap.h"
#include "draw/mapdrawing.h"
#include "plot/areamap.h"
#include "plot/maptable.h"
#include "window/widgets/edittext.h"

void MapController::btnLoadImageClick(QObject* /*Sender*/) {
    const std::string folder = flow.ProgramFolder();
    const melvo::MapTableRow& map = melvo::MapTableEntry(mapPage.mapChoice->ItemIndex());
    const Ulonlat::Stations& stations = session.Stations();
    state.mapReady = true;
    if (melvo::PictureShowsStations(map, stations)) {
        melvo::SetMapGeoref(map, stations.sourceList[1], state.georef);
        // Loading replaces the picture and so clears every drawing; a picture that cannot be
        // read raises here, with the new georeference already in force.
        Image1()->LoadFromFile(melvo::PathJoin(folder, map.pictureFile));
    } else {
        // A network that neither picture shows gets the map of its own area.
        const melvo::AreaFrame frame = melvo::FitAreaFrame(stations);
        state.georef = frame.georef;
        Image1()->SetPicture(melvo::DrawAreaMap(frame, stations.sourceList[1],
                                                melvo::PathJoin(folder, melvo::kCoastFileName))
                                 .picture);
    }
    if (mapPage.showSources->isChecked()) btnShowSourceClick(mapPage.showSource);
    if (mapPage.showObservers->isChecked()) btnShowSourceClick(mapPage.showObserver);
}

void MapController::rgImageChoiceClick(QObject* Sender) {
    btnLoadImageClick(Sender);
}

void MapController::btnShowXYClick(QObject* /*Sender*/) {
    if (!state.mapReady) return;
    double xKm = 0.0, yKm = 0.0;
    int size = 0;
    if (!melvo::TryStrToFloat(melvo::TextOf(mapPage.markerX), xKm) ||
        !melvo::TryStrToFloat(melvo::TextOf(mapPage.markerY), yKm) ||
        !melvo::TryStrToInt(melvo::TextOf(mapPage.markerSize), size))
        return;
    melvo::TImage* image = Image1();
    melvo::DrawMarker(image->Canvas(), state.georef, {image->width(), image->height()}, xKm, yKm,
                      size, melvo::MarkerColour(mapPage.markerColour->ItemIndex()));
}

void MapController::btnShowSourceClick(QObject* Sender) {
    if (!state.mapReady) return;
    melvo::Show(mapPage.markerSize, std::to_string(melvo::kStationMarkerSizePx));
    const bool sources = Sender == mapPage.showSource;
    mapPage.markerColour->SetItemIndex(sources ? melvo::kSourceMarkerColourItem
                                               : melvo::kObserverMarkerColourItem);
    const auto& list = sources ? session.Stations().sourceList : session.Stations().observerList;
    const int count = sources ? session.Stations().nSource : session.Stations().nObserver;
    // The position goes through the edits and is therefore rounded to 0.1 km.
    for (int k = 1; k <= count; ++k) {
        melvo::Show(mapPage.markerX, melvo::Format("%8.1f", list[k].x));
        melvo::Show(mapPage.markerY, melvo::Format("%8.1f", list[k].y));
        btnShowXYClick(Sender);
    }
}

void MapController::Image1MouseDown(QObject* /*Sender*/, Qt::MouseButton /*Button*/,
                                    Qt::KeyboardModifiers /*Shift*/, int X, int Y) {
    if (!state.mapReady) return;
    Ulonlat::Tgeopos p;
    state.georef.Pixel2XY(X, Y, p, session.Stations().sourceList[1]);
    int cx = 0, cy = 0;
    state.georef.XY2Pixel(p, cx, cy);
    const std::string latText = Ulonlat::Deg2DoFunByo(melvo::Format("%9.5f", p.lat));
    const std::string lonText = Ulonlat::Deg2DoFunByo(melvo::Format("%9.5f", p.lon));
    mapPage.yPos->setText(QString::fromStdString(
        melvo::Format("Y %.3d(->%.3d) %8.2f (%12.7f %s)", Y, cy, p.y, p.lat, latText)));
    mapPage.xPos->setText(QString::fromStdString(
        melvo::Format("X %.3d(->%.3d) %8.2f (%12.7f %s)", X, cx, p.x, p.lon, lonText)));
}

// ---------------------------------------------------------------- graph buffers and files

int MapController::GraphBufferNumber(QObject* Sender, const std::array<QPushButton*, 5>& buttons) {
    for (int k = 1; k <= 5; ++k)
        if (Sender == buttons[k - 1]) return k;
    return 0;
}

void MapController::SetBufferButtonColours(const std::array<QPushButton*, 5>& buttons, int k) {
    for (int j = 1; j <= 5; ++j) {
        QPushButton* b = buttons[j - 1];
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, gbufferButtonColours[k][j]);
        b->setPalette(pal);
    }
}

void MapController::btnSaveG1Click(QObject* Sender) {
    const int k = GraphBufferNumber(Sender, mapPage.saveBuffer);
    if (k == 0) return;
    Image1()->SaveToFile(state.paths.gbufferPath[k]);
    SetBufferButtonColours(mapPage.saveBuffer, k);
}

void MapController::btnShowG1Click(QObject* Sender) {
    const int k = GraphBufferNumber(Sender, mapPage.showBuffer);
    if (k == 0 || !melvo::FileExists(state.paths.gbufferPath[k])) return;
    Image1()->LoadFromFile(state.paths.gbufferPath[k]);
    SetBufferButtonColours(mapPage.showBuffer, k);
}

void MapController::btnGsaveClick(QObject* /*Sender*/) {
    const std::string proposed =
        melvo::Format("%s_%.3d.png", melvo::TextOf(echoPage.eventName), state.pictureNumber);
    // Before any table was loaded or saved there is no folder to propose; the program's
    // folder (where the graph buffers lie) is a place a save can use.
    const std::string folder =
        state.pictureFolder.empty() ? flow.ProgramFolder() : state.pictureFolder;
    SaveDialog3.fileName = melvo::PathJoin(folder, proposed);
    if (!flow.Seams().ExecuteDialog(SaveDialog3)) return;
    const std::string chosen = SaveDialog3.fileName;
    if (melvo::ExtractFileName(chosen) == proposed) ++state.pictureNumber;
    state.pictureFolder = melvo::ExtractFileDir(chosen);
    Image1()->SaveToFile(chosen);
}

void MapController::btnGloadClick(QObject* /*Sender*/) {
    if (!flow.Seams().ExecuteDialog(OpenDialog3)) return;
    Image1()->LoadFromFile(OpenDialog3.fileName);
}
