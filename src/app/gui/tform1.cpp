#include "app/gui/tform1.h"

#include <QApplication>
#include <exception>

#include "data/gui/gridhistory.h"
#include "export/gui/exportpanel.h"
#include "export/gui/plotwindow.h"

TForm1::TForm1(const melvo::AppContext& ctx, QWidget* parent)
    : QWidget(parent), userSettings(ctx.userSettingsPath), ctx_(ctx) {
    setObjectName("Form1");
    setWindowTitle("Form1");
    setFixedSize(986, 719);
    BuildLayout();
    SetupStatusBar();
    SetupUndo();
    SetupResultPanel();
    ConnectHandlers();
    exportPanel = new melvo::ExportPanel(*this);
    plotWindow = new melvo::PlotWindow(*this);
    lastZtryPosition = sbr("sbrZtry")->value();
    // A trail the user types belongs to the data shown.
    for (const char* n : {"edXdraw", "edYdraw", "edZdraw", "edPHIdraw", "edTHdraw", "edVelDraw"})
        connect(ed(n), &QLineEdit::textEdited, this, [this] {
            trailWritten = true;
            if (!trailStaleWhy.empty()) MarkTrailStale("");
        });
    // The map the user chose last time is the one start-up loads.
    const std::string map = userSettings.Get(melvo::userkeys::kMapChoice);
    if (map == "0" || map == "1") rg("rgImageChoice")->SetItemIndex(map == "1" ? 1 : 0);
}

TForm1::~TForm1() {
    runLog.Close();
}

void TForm1::RunHandler(void (TForm1::*handler)(QObject*), QObject* sender) {
    const ActionCheck check = CheckAction(sender);
    if (check.blocked) {
        SetStatus(check.line);
        return;
    }
    if (!ConfirmBefore(sender)) return;
    statusSet_ = false;
    try {
        (this->*handler)(sender);
    } catch (const std::exception& e) {
        AfterAction(sender, false);
        SetStatus(ActionCaption(sender) + ": " + e.what());
        ctx_.seams->ShowErrorMessage(e.what());
        return;
    }
    AfterAction(sender, true);
    if (!statusSet_) SetStatus(check.line.empty() ? DoneLine(sender) : check.line);
    RefreshResult();
}

void TForm1::RepaintNow() {
    if (QApplication::instance()) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
