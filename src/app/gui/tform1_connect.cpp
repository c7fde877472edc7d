// Wiring of every control to its handler. A handler that serves several controls gets the
// control that fired passed as Sender.
#include <QAbstractButton>

#include "app/gui/tform1.h"

void TForm1::ConnectHandlers() {
    const auto onClick = [this](const char* name, void (TForm1::*h)(QObject*)) {
        auto* b = ctl<QAbstractButton>(name);
        connect(b, &QAbstractButton::clicked, this, [this, b, h] { RunHandler(h, b); });
    };
    const auto onRadio = [this](const char* name, void (TForm1::*h)(QObject*)) {
        auto* g = rg(name);
        connect(g, &melvo::TRadioGroup::clicked, this, [this, g, h] { RunHandler(h, g); });
    };

    // stations and conversions
    onClick("btnReadSO", &TForm1::btnReadSOClick);
    onClick("btnChangeSO", &TForm1::btnChangeSOClick);
    onClick("btn2Deg", &TForm1::btn2DegClick);
    onClick("btn2DoFunByo", &TForm1::btn2DoFunByoClick);
    onClick("btnLonLat2xy", &TForm1::btnLonLat2xyClick);
    onClick("btnXY2LonLat", &TForm1::btnLonLat2xyClick);

    // echo table and combinations
    onClick("btnLoad", &TForm1::btnLoadClick);
    onClick("btnSaveTbl", &TForm1::btnSaveTblClick);
    onClick("btnClearStringGrid1", &TForm1::btnClearStringGrid1Click);
    onClick("btnReadFSRcomb", &TForm1::btnReadFSRcombClick);

    // plane wavefront
    onClick("btnMakeCombination", &TForm1::btnMakeCombinationClick);
    onClick("btnLSQ", &TForm1::btnLSQClick);
    onClick("btnCalculate", &TForm1::btnCalculateClick);
    onClick("btnDeselect", &TForm1::btnDeselectClick);
    onClick("btnSelectAll", &TForm1::btnDeselectClick);
    onClick("btnDrawVel", &TForm1::btnDrawVelClick);
    onClick("btnDrawHamen", &TForm1::btnDrawHamenClick);
    onClick("btnDrawHamenAtTime", &TForm1::btnDrawHamenClick);
    onClick("btnAnimHamen", &TForm1::btnAnimHamenClick);

    // trail model
    onClick("btnCalTheta", &TForm1::btnCalThetaClick);
    onClick("btnClear6", &TForm1::btnClear6Click);
    onClick("BtnCalTecho", &TForm1::BtnCalTechoClick);

    // search
    onClick("btnScanXY", &TForm1::btnScanXYClick);
    onClick("btnMkTable", &TForm1::btnScanXYClick);
    onClick("btnResetXY", &TForm1::btnResetXYClick);
    onClick("btnResetDxyzp", &TForm1::btnResetDxyzpClick);
    onClick("btnClear8", &TForm1::btnClear8Click);
    onClick("cbxSuccessiveScan", &TForm1::cbxSuccessiveScanClick);
    onClick("bntTestRange", &TForm1::bntTestRangeClick);
    onClick("btnTestRange2", &TForm1::bntTestRangeClick);
    onClick("btn1Dscan", &TForm1::btn1DscanClick);
    onRadio("rg1Dscan", &TForm1::rg1DscanClick);
    onClick("btn3scans", &TForm1::btn3scansClick);
    onClick("btnAutoFit", &TForm1::btnAutoFitClick);
    onClick("btnOrbit", &TForm1::btnOrbitClick);
    {
        auto* s = fitPage.height;
        connect(s, &QScrollBar::valueChanged, this,
                [this, s] { RunHandler(&TForm1::sbrZtryChange, s); });
    }

    // map and pictures
    onClick("btnLoadImage", &TForm1::btnLoadImageClick);
    onClick("btnClear", &TForm1::btnLoadImageClick);
    onRadio("rgImageChoice", &TForm1::rgImageChoiceClick);
    onClick("btnShowXY", &TForm1::btnShowXYClick);
    onClick("btnShowSource", &TForm1::btnShowSourceClick);
    onClick("btnShowObs", &TForm1::btnShowSourceClick);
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
    for (int k = 1; k <= 5; ++k) {
        onClick(qPrintable(QString("btnSaveG%1").arg(k)), &TForm1::btnSaveG1Click);
        onClick(qPrintable(QString("btnShowG%1").arg(k)), &TForm1::btnShowG1Click);
    }
    onClick("btnGsave", &TForm1::btnGsaveClick);
    onClick("btnGload", &TForm1::btnGloadClick);

    // drawings of the solution
    onClick("btnDrawContour", &TForm1::btnDrawContourClick);
    onClick("btnDrawHiseki", &TForm1::btnDrawHisekiClick);
    onClick("btnDrawFP", &TForm1::btnDrawFPClick);
    onClick("btnFWD", &TForm1::btnFWDClick);
    onClick("btnBKWD", &TForm1::btnFWDClick);
    onClick("btnResetTFP", &TForm1::btnFWDClick);

    // shell and known meteors
    onClick("btnGoFitting", &TForm1::btnGoFittingClick);
    onClick("btnClearLog", &TForm1::btnClearLogClick);
    onClick("btnShowRyuseiSetter", &TForm1::btnShowRyuseiSetterClick);
    onClick("Button1", &TForm1::btnShowRyuseiSetterClick);
}
