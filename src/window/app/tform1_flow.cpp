// The flow between pages: a handler changes its own page and announces what happened; these
// decide which other pages follow, in the order the window has always followed them.
#include "window/app/tform1.h"
#include "window/data/echotablecontroller.h"
#include "window/data/stationscontroller.h"
#include "window/map/mapcontroller.h"
#include "window/sky/orbitcontroller.h"
#include "window/wavefront/wavefrontcontroller.h"
#include "window/widgets/edittext.h"

namespace {
constexpr int kMapPageIndex = 2;
}

void TForm1::AfterTableLoad(QObject* Sender) {
    echoTable_->btnReadFSRcombClick(Sender);
    mapPage.contourReady->setChecked(false);
    if (echoPage.autoDraw->isChecked()) wavefronts_->btnCalculateClick(Sender);
}

void TForm1::TableCombinationsDropped() {
    session.DropCombinations();
    fitPage.combinations->ClearItems();
    fitPage.summary->Clear();
}

void TForm1::EventDateShown() {
    const std::array<std::string, 6> date = echoPage.DateTexts();
    for (int k = 0; k < 6; ++k) melvo::Show(mapPage.date[k], date[k]);
}

void TForm1::MapNeeded(QObject* Sender) {
    map_->btnLoadImageClick(Sender);
}

void TForm1::StationFilesNamed(QObject* Sender) {
    stations_->btnReadSOClick(Sender);
}

void TForm1::WavefrontsFitted(QObject* /*Sender*/, bool autoDraw) {
    // The session has reset the search centre without "fix phi": the box follows it.
    fitPage.fixPhi->setChecked(false);
    if (autoDraw) {
        pageControl->setCurrentIndex(kMapPageIndex);
        RepaintNow();
    }
}

void TForm1::LsqArrowsWanted(QObject* Sender) {
    wavefronts_->btnDrawVelClick(Sender);
}

void TForm1::AutoFitAccepted() {
    orbit_->ShowOrbitNow();
}

void TForm1::ContourDataReady() {
    mapPage.contourReady->setChecked(true);
    pageControl->setCurrentIndex(kMapPageIndex);
    mapPage.drawingPages->setCurrentIndex(1);
}

void TForm1::StationsCleared() {
    echoPage.ClearStations();
}

void TForm1::StationsRead() {
    echoPage.ShowStations(session.Stations());
    melvo::TRadioGroup* sources = mapPage.referenceSource;
    sources->ClearItems();
    for (int k = 1; k <= session.Stations().nSource; ++k)
        sources->AddItem(QString::fromStdString(session.Stations().sourceList[k].name));
    sources->SetItemIndex(0);
}
