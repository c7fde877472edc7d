// Wiring of every control to its controller's handler, through the pages' pointers (the
// controls' object names are in the pages' headers). A handler that serves several controls
// gets the control that fired passed as Sender.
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

/// Binds controls to their handlers through the window's handler boundary (RunHandler),
/// noting each control in the order it is wired.
class Wiring {
  public:
    Wiring(TForm1& form, std::vector<const QObject*>& wired) : form_(form), wired_(wired) {}
    template <class C>
    void Click(QAbstractButton* b, C& owner, void (C::*handler)(QObject*)) {
        wired_.push_back(b);
        QObject::connect(b, &QAbstractButton::clicked, &form_,
                         [f = &form_, b, &owner, handler] { f->RunHandler(owner, handler, b); });
    }
    template <class C>
    void Radio(melvo::TRadioGroup* g, C& owner, void (C::*handler)(QObject*)) {
        wired_.push_back(g);
        QObject::connect(g, &melvo::TRadioGroup::clicked, &form_,
                         [f = &form_, g, &owner, handler] { f->RunHandler(owner, handler, g); });
    }
    /// A control wired otherwise (the height chooser's watch).
    void Wired(const QObject* control) { wired_.push_back(control); }

  private:
    TForm1& form_;
    std::vector<const QObject*>& wired_;
};

/// The stations page, the echo table, the plane wavefront and the trail model.
void WireTablePages(Wiring& w, TForm1& f) {
    // stations and conversions
    w.Click(f.stationsPage.readSO, f.Stations(), &StationsController::btnReadSOClick);
    w.Click(f.stationsPage.changeSO, f.Stations(), &StationsController::btnChangeSOClick);
    w.Click(f.stationsPage.toDegrees, f.Stations(), &StationsController::btn2DegClick);
    w.Click(f.stationsPage.toDms, f.Stations(), &StationsController::btn2DoFunByoClick);
    w.Click(f.stationsPage.lonLatToKm, f.Stations(), &StationsController::btnLonLat2xyClick);
    w.Click(f.stationsPage.kmToLonLat, f.Stations(), &StationsController::btnLonLat2xyClick);

    // echo table and combinations
    w.Click(f.echoPage.load, f.EchoTable(), &EchoTableController::btnLoadClick);
    w.Click(f.echoPage.save, f.EchoTable(), &EchoTableController::btnSaveTblClick);
    w.Click(f.echoPage.clear, f.EchoTable(), &EchoTableController::btnClearStringGrid1Click);
    w.Click(f.fitPage.reloadCombinations, f.EchoTable(), &EchoTableController::btnReadFSRcombClick);

    // plane wavefront
    w.Click(f.echoPage.makeCombination, f.Wavefronts(),
            &WavefrontController::btnMakeCombinationClick);
    w.Click(f.echoPage.lsq, f.Wavefronts(), &WavefrontController::btnLSQClick);
    w.Click(f.echoPage.calculate, f.Wavefronts(), &WavefrontController::btnCalculateClick);
    w.Click(f.mapPage.deselect, f.Wavefronts(), &WavefrontController::btnDeselectClick);
    w.Click(f.mapPage.selectAll, f.Wavefronts(), &WavefrontController::btnDeselectClick);
    w.Click(f.mapPage.drawArrows, f.Wavefronts(), &WavefrontController::btnDrawVelClick);
    w.Click(f.mapPage.drawWavefronts, f.Wavefronts(), &WavefrontController::btnDrawHamenClick);
    w.Click(f.mapPage.drawWavefrontAtTime, f.Wavefronts(), &WavefrontController::btnDrawHamenClick);
    w.Click(f.mapPage.animate, f.Wavefronts(), &WavefrontController::btnAnimHamenClick);

    // trail model
    w.Click(f.fitPage.calTheta, f.Model(), &ModelController::btnCalThetaClick);
    w.Click(f.fitPage.clearModelReport, f.Model(), &ModelController::btnClear6Click);
    w.Click(f.fitPage.calTecho, f.Model(), &ModelController::BtnCalTechoClick);
}

/// The search, the automatic fit, the orbit and the search height on the fitting page.
void WireFittingPage(Wiring& w, TForm1& f) {
    // search
    w.Click(f.fitPage.scanXY, f.Search(), &SearchController::btnScanXYClick);
    w.Click(f.fitPage.contour, f.Search(), &SearchController::btnScanXYClick);
    w.Click(f.fitPage.resetXY, f.Search(), &SearchController::btnResetXYClick);
    w.Click(f.fitPage.resetSteps, f.Search(), &SearchController::btnResetDxyzpClick);
    w.Click(f.fitPage.clearScanLists, f.Search(), &SearchController::btnClear8Click);
    w.Click(f.fitPage.successiveScan, f.Search(), &SearchController::cbxSuccessiveScanClick);
    w.Click(f.fitPage.testRange, f.Search(), &SearchController::bntTestRangeClick);
    w.Click(f.fitPage.testRange2, f.Search(), &SearchController::bntTestRangeClick);
    w.Click(f.fitPage.run1D, f.Search(), &SearchController::btn1DscanClick);
    w.Radio(f.fitPage.scan1D, f.Search(), &SearchController::rg1DscanClick);
    w.Click(f.fitPage.batch, f.Search(), &SearchController::btn3scansClick);
    w.Click(f.fitPage.autoFit, f.AutoFit(), &AutoFitController::btnAutoFitClick);
    w.Click(f.orbitPage.run, f.Orbit(), &OrbitController::btnOrbitClick);
    {
        auto* s = f.fitPage.height;
        w.Wired(s);
        new HeightMoveWatch(s, f.fitPage.heightCaption, [&f, s] { f.HeightChooserMoved(s); });
    }
}

/// The map page (map, pictures, drawings of the solution), the shell and the known meteors.
void WireMapPage(Wiring& w, TForm1& f) {
    // map and pictures
    w.Click(f.mapPage.loadImage, f.Map(), &MapController::btnLoadImageClick);
    w.Click(f.mapPage.reloadImage, f.Map(), &MapController::btnLoadImageClick);
    w.Radio(f.mapPage.mapChoice, f.Map(), &MapController::rgImageChoiceClick);
    w.Click(f.mapPage.showXY, f.Map(), &MapController::btnShowXYClick);
    w.Click(f.mapPage.showSource, f.Map(), &MapController::btnShowSourceClick);
    w.Click(f.mapPage.showObserver, f.Map(), &MapController::btnShowSourceClick);
    {
        auto* img = f.Image1();
        QObject::connect(img, &melvo::TImage::mouseDown, &f,
                         [&f, img](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
                             try {
                                 f.Map().Image1MouseDown(img, b, m, x, y);
                             } catch (const std::exception& e) {
                                 f.Seams().ShowErrorMessage(e.what());
                             }
                         });
    }
    for (int k = 0; k < 5; ++k) {
        w.Click(f.mapPage.saveBuffer[k], f.Map(), &MapController::btnSaveG1Click);
        w.Click(f.mapPage.showBuffer[k], f.Map(), &MapController::btnShowG1Click);
    }
    w.Click(f.mapPage.savePicture, f.Map(), &MapController::btnGsaveClick);
    w.Click(f.mapPage.loadPicture, f.Map(), &MapController::btnGloadClick);

    // drawings of the solution
    w.Click(f.mapPage.drawContour, f.Drawings(), &DrawingsController::btnDrawContourClick);
    w.Click(f.mapPage.drawTrail, f.Drawings(), &DrawingsController::btnDrawHisekiClick);
    w.Click(f.mapPage.drawFootprint, f.Drawings(), &DrawingsController::btnDrawFPClick);
    w.Click(f.mapPage.forward, f.Drawings(), &DrawingsController::btnFWDClick);
    w.Click(f.mapPage.backward, f.Drawings(), &DrawingsController::btnFWDClick);
    w.Click(f.mapPage.resetFootprint, f.Drawings(), &DrawingsController::btnFWDClick);

    // shell and known meteors
    w.Click(f.mapPage.goFitting, f, &TForm1::btnGoFittingClick);
    w.Click(f.logPage.clearLog, f, &TForm1::btnClearLogClick);
    w.Click(f.mapPage.showKnownMeteors, f.Orbit(), &OrbitController::btnShowRyuseiSetterClick);
    w.Click(f.logPage.showKnownMeteors, f.Orbit(), &OrbitController::btnShowRyuseiSetterClick);
}

}  // namespace

void TForm1::ConnectHandlers() {
    // Every control wired here has its row of guard and done-line (tform1_actions.cpp).
    BuildActionRows();
    // Each control runs its controller's handler (or the window's own) through RunHandler.
    Wiring w(*this, connectedControls_);
    WireTablePages(w, *this);
    WireFittingPage(w, *this);
    WireMapPage(w, *this);
}
