// Wiring of every control to its handler, through the pages' pointers (the controls' object
// names are in the pages' headers). A handler that serves several controls gets the control
// that fired passed as Sender.
#include <QAbstractButton>
#include <QEvent>
#include <QTimer>

#include "app/settings.h"
#include "search/heightchooser.h"
#include "window/app/tform1.h"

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
    const auto onClick = [this](QAbstractButton* b, void (TForm1::*h)(QObject*)) {
        connectedControls_.push_back(b);
        connect(b, &QAbstractButton::clicked, this, [this, b, h] { RunHandler(h, b); });
    };
    const auto onRadio = [this](melvo::TRadioGroup* g, void (TForm1::*h)(QObject*)) {
        connectedControls_.push_back(g);
        connect(g, &melvo::TRadioGroup::clicked, this, [this, g, h] { RunHandler(h, g); });
    };

    // stations and conversions
    onClick(stationsPage.readSO, &TForm1::btnReadSOClick);
    onClick(stationsPage.changeSO, &TForm1::btnChangeSOClick);
    onClick(stationsPage.toDegrees, &TForm1::btn2DegClick);
    onClick(stationsPage.toDms, &TForm1::btn2DoFunByoClick);
    onClick(stationsPage.lonLatToKm, &TForm1::btnLonLat2xyClick);
    onClick(stationsPage.kmToLonLat, &TForm1::btnLonLat2xyClick);

    // echo table and combinations
    onClick(echoPage.load, &TForm1::btnLoadClick);
    onClick(echoPage.save, &TForm1::btnSaveTblClick);
    onClick(echoPage.clear, &TForm1::btnClearStringGrid1Click);
    onClick(fitPage.reloadCombinations, &TForm1::btnReadFSRcombClick);

    // plane wavefront
    onClick(echoPage.makeCombination, &TForm1::btnMakeCombinationClick);
    onClick(echoPage.lsq, &TForm1::btnLSQClick);
    onClick(echoPage.calculate, &TForm1::btnCalculateClick);
    onClick(mapPage.deselect, &TForm1::btnDeselectClick);
    onClick(mapPage.selectAll, &TForm1::btnDeselectClick);
    onClick(mapPage.drawArrows, &TForm1::btnDrawVelClick);
    onClick(mapPage.drawWavefronts, &TForm1::btnDrawHamenClick);
    onClick(mapPage.drawWavefrontAtTime, &TForm1::btnDrawHamenClick);
    onClick(mapPage.animate, &TForm1::btnAnimHamenClick);

    // trail model
    onClick(fitPage.calTheta, &TForm1::btnCalThetaClick);
    onClick(fitPage.clearModelReport, &TForm1::btnClear6Click);
    onClick(fitPage.calTecho, &TForm1::BtnCalTechoClick);

    // search
    onClick(fitPage.scanXY, &TForm1::btnScanXYClick);
    onClick(fitPage.contour, &TForm1::btnScanXYClick);
    onClick(fitPage.resetXY, &TForm1::btnResetXYClick);
    onClick(fitPage.resetSteps, &TForm1::btnResetDxyzpClick);
    onClick(fitPage.clearScanLists, &TForm1::btnClear8Click);
    onClick(fitPage.successiveScan, &TForm1::cbxSuccessiveScanClick);
    onClick(fitPage.testRange, &TForm1::bntTestRangeClick);
    onClick(fitPage.testRange2, &TForm1::bntTestRangeClick);
    onClick(fitPage.run1D, &TForm1::btn1DscanClick);
    onRadio(fitPage.scan1D, &TForm1::rg1DscanClick);
    onClick(fitPage.batch, &TForm1::btn3scansClick);
    onClick(fitPage.autoFit, &TForm1::btnAutoFitClick);
    onClick(orbitPage.run, &TForm1::btnOrbitClick);
    {
        auto* s = fitPage.height;
        connectedControls_.push_back(s);
        new HeightMoveWatch(s, fitPage.heightCaption,
                            [this, s] { RunHandler(&TForm1::sbrZtryChange, s); });
    }

    // map and pictures
    onClick(mapPage.loadImage, &TForm1::btnLoadImageClick);
    onClick(mapPage.reloadImage, &TForm1::btnLoadImageClick);
    onRadio(mapPage.mapChoice, &TForm1::rgImageChoiceClick);
    onClick(mapPage.showXY, &TForm1::btnShowXYClick);
    onClick(mapPage.showSource, &TForm1::btnShowSourceClick);
    onClick(mapPage.showObserver, &TForm1::btnShowSourceClick);
    {
        auto* img = Image1();
        connect(img, &melvo::TImage::mouseDown, this,
                [this, img](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
                    try {
                        Image1MouseDown(img, b, m, x, y);
                    } catch (const std::exception& e) {
                        Seams().ShowErrorMessage(e.what());
                    }
                });
    }
    for (int k = 0; k < 5; ++k) {
        onClick(mapPage.saveBuffer[k], &TForm1::btnSaveG1Click);
        onClick(mapPage.showBuffer[k], &TForm1::btnShowG1Click);
    }
    onClick(mapPage.savePicture, &TForm1::btnGsaveClick);
    onClick(mapPage.loadPicture, &TForm1::btnGloadClick);

    // drawings of the solution
    onClick(mapPage.drawContour, &TForm1::btnDrawContourClick);
    onClick(mapPage.drawTrail, &TForm1::btnDrawHisekiClick);
    onClick(mapPage.drawFootprint, &TForm1::btnDrawFPClick);
    onClick(mapPage.forward, &TForm1::btnFWDClick);
    onClick(mapPage.backward, &TForm1::btnFWDClick);
    onClick(mapPage.resetFootprint, &TForm1::btnFWDClick);

    // shell and known meteors
    onClick(mapPage.goFitting, &TForm1::btnGoFittingClick);
    onClick(logPage.clearLog, &TForm1::btnClearLogClick);
    onClick(mapPage.showKnownMeteors, &TForm1::btnShowRyuseiSetterClick);
    onClick(logPage.showKnownMeteors, &TForm1::btnShowRyuseiSetterClick);
}
