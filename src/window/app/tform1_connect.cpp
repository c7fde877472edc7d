// Wiring of every control to its handler, through the pages' pointers (the controls' object
// names are in the pages' headers). A handler that serves several controls gets the control
// that fired passed as Sender.
#include <QAbstractButton>
#include <QEvent>
#include <QTimer>

#include "app/settings.h"
#include "search/heightchooser.h"
#include "window/app/tform1.h"
#include "window/data/echotablecontroller.h"
#include "window/data/stationscontroller.h"
#include "window/fitting/autofitcontroller.h"
#include "window/fitting/searchcontroller.h"
#include "window/map/drawingscontroller.h"
#include "window/map/mapcontroller.h"
#include "window/model/modelcontroller.h"
#include "window/sky/orbitcontroller.h"
#include "window/wavefront/wavefrontcontroller.h"

namespace {

/// One move of the height chooser is one action, however many steps it takes: while a mouse
/// button is held on it (an arrow's auto-repeat, the thumb dragged, the trough pressed) the
/// steps only move the caption, and the change runs once when the button is let go. A
/// question asked in the middle of the repeat would take the release and the repeat would
/// never stop.
class HeightMoveWatch : public QObject {
  public:
    HeightMoveWatch(QScrollBar* bar, QLabel* caption, std::function<void()> change)
        : QObject(bar), bar_(bar), caption_(caption), change_(std::move(change)) {
        bar->installEventFilter(this);
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { Moved(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == bar_ && e->type() == QEvent::MouseButtonPress && !held_) {
            held_ = true;
            pressedAt_ = bar_->value();
            captionBefore_ = caption_->text();
        }
        if (watched == bar_ && e->type() == QEvent::MouseButtonRelease && held_) {
            held_ = false;
            // After the scroll bar has taken the release (its repeat stops there).
            QTimer::singleShot(0, this, [this] {
                if (!moved_ || held_) return;
                moved_ = false;
                // The caption as it was: the change writes its own, a declined one none.
                caption_->setText(captionBefore_);
                if (bar_->value() != pressedAt_) change_();
            });
        }
        return false;
    }

  private:
    void Moved() {
        if (!held_) return change_();
        moved_ = true;
        caption_->setText(
            QString::fromStdString(melvo::ZtryCaption(bar_->value() * melvo::kZtryKmPerStep)));
    }
    QScrollBar* bar_;
    QLabel* caption_;
    std::function<void()> change_;
    bool held_ = false;
    bool moved_ = false;
    int pressedAt_ = 0;
    QString captionBefore_;
};

}  // namespace

void TForm1::ConnectHandlers() {
    // Every control wired here has its row of guard and done-line (tform1_actions.cpp).
    BuildActionRows();
    // Each control runs its controller's handler (or the window's own) through RunHandler.
    const auto onClick = [this](QAbstractButton* b, auto& owner, auto handler) {
        connectedControls_.push_back(b);
        connect(b, &QAbstractButton::clicked, this,
                [this, b, &owner, handler] { RunHandler(owner, handler, b); });
    };
    const auto onRadio = [this](melvo::TRadioGroup* g, auto& owner, auto handler) {
        connectedControls_.push_back(g);
        connect(g, &melvo::TRadioGroup::clicked, this,
                [this, g, &owner, handler] { RunHandler(owner, handler, g); });
    };
    StationsController& stations = *stations_;
    EchoTableController& echoTable = *echoTable_;
    WavefrontController& wavefronts = *wavefronts_;
    ModelController& model = *model_;
    SearchController& search = *search_;
    AutoFitController& autoFit = *autoFit_;
    OrbitController& orbit = *orbit_;
    MapController& map = *map_;
    DrawingsController& drawings = *drawings_;

    // stations and conversions
    onClick(stationsPage.readSO, stations, &StationsController::btnReadSOClick);
    onClick(stationsPage.changeSO, stations, &StationsController::btnChangeSOClick);
    onClick(stationsPage.toDegrees, stations, &StationsController::btn2DegClick);
    onClick(stationsPage.toDms, stations, &StationsController::btn2DoFunByoClick);
    onClick(stationsPage.lonLatToKm, stations, &StationsController::btnLonLat2xyClick);
    onClick(stationsPage.kmToLonLat, stations, &StationsController::btnLonLat2xyClick);

    // echo table and combinations
    onClick(echoPage.load, echoTable, &EchoTableController::btnLoadClick);
    onClick(echoPage.save, echoTable, &EchoTableController::btnSaveTblClick);
    onClick(echoPage.clear, echoTable, &EchoTableController::btnClearStringGrid1Click);
    onClick(fitPage.reloadCombinations, echoTable, &EchoTableController::btnReadFSRcombClick);

    // plane wavefront
    onClick(echoPage.makeCombination, wavefronts, &WavefrontController::btnMakeCombinationClick);
    onClick(echoPage.lsq, wavefronts, &WavefrontController::btnLSQClick);
    onClick(echoPage.calculate, wavefronts, &WavefrontController::btnCalculateClick);
    onClick(mapPage.deselect, wavefronts, &WavefrontController::btnDeselectClick);
    onClick(mapPage.selectAll, wavefronts, &WavefrontController::btnDeselectClick);
    onClick(mapPage.drawArrows, wavefronts, &WavefrontController::btnDrawVelClick);
    onClick(mapPage.drawWavefronts, wavefronts, &WavefrontController::btnDrawHamenClick);
    onClick(mapPage.drawWavefrontAtTime, wavefronts, &WavefrontController::btnDrawHamenClick);
    onClick(mapPage.animate, wavefronts, &WavefrontController::btnAnimHamenClick);

    // trail model
    onClick(fitPage.calTheta, model, &ModelController::btnCalThetaClick);
    onClick(fitPage.clearModelReport, model, &ModelController::btnClear6Click);
    onClick(fitPage.calTecho, model, &ModelController::BtnCalTechoClick);

    // search
    onClick(fitPage.scanXY, search, &SearchController::btnScanXYClick);
    onClick(fitPage.contour, search, &SearchController::btnScanXYClick);
    onClick(fitPage.resetXY, search, &SearchController::btnResetXYClick);
    onClick(fitPage.resetSteps, search, &SearchController::btnResetDxyzpClick);
    onClick(fitPage.clearScanLists, search, &SearchController::btnClear8Click);
    onClick(fitPage.successiveScan, search, &SearchController::cbxSuccessiveScanClick);
    onClick(fitPage.testRange, search, &SearchController::bntTestRangeClick);
    onClick(fitPage.testRange2, search, &SearchController::bntTestRangeClick);
    onClick(fitPage.run1D, search, &SearchController::btn1DscanClick);
    onRadio(fitPage.scan1D, search, &SearchController::rg1DscanClick);
    onClick(fitPage.batch, search, &SearchController::btn3scansClick);
    onClick(fitPage.autoFit, autoFit, &AutoFitController::btnAutoFitClick);
    onClick(orbitPage.run, orbit, &OrbitController::btnOrbitClick);
    {
        auto* s = fitPage.height;
        connectedControls_.push_back(s);
        new HeightMoveWatch(s, fitPage.heightCaption, [this, s, &search] {
            RunHandler(search, &SearchController::sbrZtryChange, s);
        });
    }

    // map and pictures
    onClick(mapPage.loadImage, map, &MapController::btnLoadImageClick);
    onClick(mapPage.reloadImage, map, &MapController::btnLoadImageClick);
    onRadio(mapPage.mapChoice, map, &MapController::rgImageChoiceClick);
    onClick(mapPage.showXY, map, &MapController::btnShowXYClick);
    onClick(mapPage.showSource, map, &MapController::btnShowSourceClick);
    onClick(mapPage.showObserver, map, &MapController::btnShowSourceClick);
    {
        auto* img = Image1();
        connect(img, &melvo::TImage::mouseDown, this,
                [this, img, &map](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
                    try {
                        map.Image1MouseDown(img, b, m, x, y);
                    } catch (const std::exception& e) {
                        Seams().ShowErrorMessage(e.what());
                    }
                });
    }
    for (int k = 0; k < 5; ++k) {
        onClick(mapPage.saveBuffer[k], map, &MapController::btnSaveG1Click);
        onClick(mapPage.showBuffer[k], map, &MapController::btnShowG1Click);
    }
    onClick(mapPage.savePicture, map, &MapController::btnGsaveClick);
    onClick(mapPage.loadPicture, map, &MapController::btnGloadClick);

    // drawings of the solution
    onClick(mapPage.drawContour, drawings, &DrawingsController::btnDrawContourClick);
    onClick(mapPage.drawTrail, drawings, &DrawingsController::btnDrawHisekiClick);
    onClick(mapPage.drawFootprint, drawings, &DrawingsController::btnDrawFPClick);
    onClick(mapPage.forward, drawings, &DrawingsController::btnFWDClick);
    onClick(mapPage.backward, drawings, &DrawingsController::btnFWDClick);
    onClick(mapPage.resetFootprint, drawings, &DrawingsController::btnFWDClick);

    // shell and known meteors
    onClick(mapPage.goFitting, *this, &TForm1::btnGoFittingClick);
    onClick(logPage.clearLog, *this, &TForm1::btnClearLogClick);
    onClick(mapPage.showKnownMeteors, orbit, &OrbitController::btnShowRyuseiSetterClick);
    onClick(logPage.showKnownMeteors, orbit, &OrbitController::btnShowRyuseiSetterClick);
}
