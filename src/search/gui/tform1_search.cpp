#include "app/gui/tform1.h"
#include "common/format.h"
#include "common/paths.h"
#include "export/gui/plotwindow.h"
#include "search/fitrun.h"
#include "search/fittexts.h"
#include "search/gui/fittextsio.h"
#include "search/scanpool.h"
#include "search/xyscan.h"

namespace {

using melvo::FitTexts;

using melvo::ReadFitTexts;
using melvo::WriteFitTexts;

melvo::FitSwitches ReadFitSwitches(const TForm1& f) {
    melvo::FitSwitches sw;
    sw.silentScan = f.Checked("cbxSilent");
    sw.successiveScan = f.Checked("cbxSuccessiveScan");
    sw.fixPhi = f.Checked("cbxFixPhi");
    sw.silentMode = f.Checked("cbxSilentMode");
    sw.sxrMode = f.Checked("cbxSxRmode");
    // MELVO_THREADS=N runs the scans on N threads (1: in turn); unset, on every core.
    sw.threads = melvo::ScanThreadsFromEnvironment();
    return sw;
}

/// The window's side of a scan: memo panes, the progress bar, repaints, and the fields
/// shown while a long run goes on.
class WindowSink : public melvo::FitSink {
  public:
    explicit WindowSink(TForm1& f, bool batch = false) : f_(f), batch_(batch) {}
    void Clear(melvo::ReportRole role) override {
        if (melvo::TMemo* m = Pane(role)) m->Clear();
    }
    void Add(melvo::ReportRole role, const std::string& line) override {
        if (melvo::TMemo* m = Pane(role)) m->Add(line);
    }
    void BeginUpdate(melvo::ReportRole role) override {
        if (melvo::TMemo* m = Pane(role)) m->BeginUpdate();
    }
    void EndUpdate(melvo::ReportRole role) override {
        if (melvo::TMemo* m = Pane(role)) m->EndUpdate();
    }
    void Repaint() override { f_.RepaintNow(); }
    void Progress(int position, int maximum) override {
        // In a batch the bar counts finished scans: each scan's own reset to 0 is left out,
        // and scan k under way shows k - 1, so that 100 % means the batch is over.
        if (batch_) {
            if (maximum < 0) return;
            if (position > 0) --position;
        }
        QProgressBar* bar = f_.progress("ProgressBar1");
        bar->setVisible(true);
        if (maximum >= 0) bar->setMaximum(maximum);
        bar->setValue(position);
        // The bar moves during a batch even with "silent scan".
        if (position > 0) f_.RepaintNow();
    }
    void TextsChanged(const FitTexts& t) override { WriteFitTexts(f_, t); }

  private:
    /// The memo pane of each role the scans report in.
    melvo::TMemo* Pane(melvo::ReportRole role) const {
        switch (role) {
            case melvo::ReportRole::ModelReport:
                return f_.memo("Memo6");
            case melvo::ReportRole::ScanPoints:
                return f_.memo("Memo7");
            case melvo::ReportRole::ScanBest:
                return f_.memo("Memo8");
            case melvo::ReportRole::Summary:
                return f_.memo("Memo9");
            default:
                return nullptr;
        }
    }

    TForm1& f_;
    bool batch_;
};

std::string ProgramFile(const TForm1& f, const std::string& path, const char* name) {
    return path.empty() ? melvo::PathJoin(f.Context().programFolder, name) : path;
}

}  // namespace

void TForm1::btnScanXYClick(QObject* Sender) {
    FitTexts t = ReadFitTexts(*this);
    const melvo::FitSwitches sw = ReadFitSwitches(*this);
    WindowSink sink(*this);
    const melvo::ScanRole role =
        Sender == w("btnMkTable") ? melvo::ScanRole::Contour : melvo::ScanRole::Normal;
    const melvo::ScanTablePaths files{ProgramFile(*this, paths.xyMapPath, "ZZ_xyMap.tbl"),
                                      ProgramFile(*this, paths.zansMapPath, "ZZ_ZansMap.tbl")};
    const melvo::ScanModel m = melvo::PrepareScanModel(combs, stations, CombSelectionFromList());
    melvo::ScanOutcome o;
    try {
        o = melvo::RunScan(role, t, sw, m, scan, sink, &files);
    } catch (...) {
        WriteFitTexts(*this, t);
        throw;
    }
    WriteFitTexts(*this, t);
    if (role == melvo::ScanRole::Contour && o.ran) {
        cbx("cbxContourDataReady")->setChecked(true);
        pages("PageControl1")->setCurrentIndex(2);
        pages("PageControl3")->setCurrentIndex(1);
    }
}

void TForm1::btnResetXYClick(QObject* /*Sender*/) {
    FitTexts t = ReadFitTexts(*this);
    WindowSink sink(*this);
    melvo::ResetXY(t, sbr("sbrZtry")->value(), Checked("cbxFixPhi"), sink);
    WriteFitTexts(*this, t);
}

void TForm1::btnResetDxyzpClick(QObject* /*Sender*/) {
    FitTexts t = ReadFitTexts(*this);
    melvo::ResetDxyzp(t);
    WriteFitTexts(*this, t);
}

void TForm1::btnClear8Click(QObject* /*Sender*/) {
    memo("Memo7")->Clear();
    memo("Memo8")->Clear();
}

void TForm1::cbxSuccessiveScanClick(QObject* /*Sender*/) {
    const bool on = Checked("cbxSuccessiveScan");
    lbl("lblShiborikomiFCTR")->setVisible(on);
    ed("edShiborikomiFCTR")->setVisible(on);
}

void TForm1::sbrZtryChange(QObject* /*Sender*/) {
    FitTexts t = ReadFitTexts(*this);
    WindowSink sink(*this);
    const std::string height =
        melvo::ChangeScanHeight(t, sbr("sbrZtry")->value(), Checked("cbxFixPhi"), sink);
    WriteFitTexts(*this, t);
    SetText("lblZtry", height);
}

void TForm1::bntTestRangeClick(QObject* /*Sender*/) {}

void TForm1::btn1DscanClick(QObject* /*Sender*/) {
    const int index = rg("rg1Dscan")->ItemIndex();
    if (index < 0 || index > 3) return;
    FitTexts t = ReadFitTexts(*this);
    melvo::FitSwitches sw = ReadFitSwitches(*this);
    WindowSink sink(*this);
    const UryuseiNew::CombSelection sel = CombSelectionFromList();
    melvo::FitData fit{stations, combs, sel, model, scan, windowTitle().toStdString()};
    const auto showSwitch = [&] {
        if (sw.silentMode) cbx("cbxSilentMode")->setChecked(true);
    };
    try {
        const melvo::Scan1DOutcome o = melvo::Run1DScan(static_cast<melvo::Scan1DParam>(index),
                                                        Context().programFolder, t, sw, fit, sink);
        Plots().SetScan1D(o);
    } catch (...) {
        showSwitch();
        throw;
    }
    showSwitch();
    WriteFitTexts(*this, t);
}

void TForm1::rg1DscanClick(QObject* /*Sender*/) {
    const int index = rg("rg1Dscan")->ItemIndex();
    if (index < 0 || index > 3) return;
    SetText("ed1DscanMin", melvo::kScan1DChoices[index].minText);
    SetText("ed1DscanMax", melvo::kScan1DChoices[index].maxText);
}

void TForm1::btn3scansClick(QObject* /*Sender*/) {
    FitTexts t = ReadFitTexts(*this);
    const melvo::FitSwitches sw = ReadFitSwitches(*this);
    WindowSink sink(*this, true);
    const UryuseiNew::CombSelection sel = CombSelectionFromList();
    melvo::FitData fit{stations, combs, sel, model, scan, windowTitle().toStdString()};
    const melvo::BatchOutcome o = melvo::RunBatch(t, sw, fit, sink);
    WriteFitTexts(*this, t);
    Plots().AddBatch(o, !searchSinceReset);
    if (o.ran) {
        QProgressBar* bar = progress("ProgressBar1");
        bar->setValue(bar->maximum());
    }
}
