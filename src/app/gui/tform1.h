#pragma once
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "app/apppaths.h"
#include "common/gui/controls.h"
#include "common/gui/namedcontrols.h"
#include "common/gui/seams.h"
#include "common/gui/timage.h"
#include "common/textfile.h"
#include "data/stations.h"
#include "model/modeltables.h"
#include "model/srcomb.h"
#include "plot/georef.h"
#include "search/scanstore.h"
#include "wavefront/wavefrontstate.h"

class TFormRyuseiSetter;

/// The main window: five pages of controls, the module state of the fitting run, and the
/// handlers of every control. Controls are reached by their object names (ed("edMx")).
/// Handlers are grouped by subsystem in src/<subsystem>/gui/tform1_*.cpp.
class TForm1 : public QWidget, public melvo::NamedControls {
    Q_OBJECT
  public:
    explicit TForm1(const melvo::AppContext& ctx, QWidget* parent = nullptr);
    ~TForm1() override;

    // ------------------------------------------------------------ controls by name
    // ctl<T>(name), ed, lbl, btn, cbx, memo, rg, clb, grid, pages, sbr, progress, Text,
    // SetText, Checked: see NamedControls.
    melvo::TImage* Image1() const { return ctl<melvo::TImage>("Image1"); }
    /// Runs a handler as the event loop does: an error that escapes it is shown as one
    /// message box, and the program goes on.
    void RunHandler(void (TForm1::*handler)(QObject*), QObject* sender);

    const melvo::AppContext& Context() const { return ctx_; }
    melvo::IUiSeams& Seams() const { return *ctx_.seams; }
    void SetRyuseiSetter(TFormRyuseiSetter* f) { FormRyuseiSetter = f; }
    /// Repaints the window at once (long runs call this between steps).
    void RepaintNow();

    // ------------------------------------------------------------ start-up and shell
    void FormCreate(QObject* Sender);
    void btnGoFittingClick(QObject* Sender);
    void btnClearLogClick(QObject* Sender);

    // ------------------------------------------------------------ stations, conversions
    void btnReadSOClick(QObject* Sender);
    void btnChangeSOClick(QObject* Sender);
    void btn2DegClick(QObject* Sender);
    void btn2DoFunByoClick(QObject* Sender);
    void btnLonLat2xyClick(QObject* Sender);

    // ------------------------------------------------------------ echo table, combinations
    void btnSaveTblClick(QObject* Sender);
    void btnLoadClick(QObject* Sender);
    void btnClearStringGrid1Click(QObject* Sender);
    void btnReadFSRcombClick(QObject* Sender);

    // ------------------------------------------------------------ plane wavefront
    void btnMakeCombinationClick(QObject* Sender);
    void btnLSQClick(QObject* Sender);
    void btnCalculateClick(QObject* Sender);
    void btnDeselectClick(QObject* Sender);
    void btnDrawVelClick(QObject* Sender);
    void btnDrawHamenClick(QObject* Sender);
    void btnAnimHamenClick(QObject* Sender);

    // ------------------------------------------------------------ trail model
    void btnCalThetaClick(QObject* Sender);
    void btnClear6Click(QObject* Sender);
    void BtnCalTechoClick(QObject* Sender);

    // ------------------------------------------------------------ search
    void btnScanXYClick(QObject* Sender);
    void btnResetXYClick(QObject* Sender);
    void btnResetDxyzpClick(QObject* Sender);
    void btnClear8Click(QObject* Sender);
    void cbxSuccessiveScanClick(QObject* Sender);
    void sbrZtryChange(QObject* Sender);
    void bntTestRangeClick(QObject* Sender);
    void btn1DscanClick(QObject* Sender);
    void rg1DscanClick(QObject* Sender);
    void btn3scansClick(QObject* Sender);
    void btnAutoFitClick(QObject* Sender);

    // ------------------------------------------------------------ map and pictures
    void btnLoadImageClick(QObject* Sender);
    void rgImageChoiceClick(QObject* Sender);
    void btnShowXYClick(QObject* Sender);
    void btnShowSourceClick(QObject* Sender);
    void Image1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void btnSaveG1Click(QObject* Sender);
    void btnShowG1Click(QObject* Sender);
    void btnGsaveClick(QObject* Sender);
    void btnGloadClick(QObject* Sender);

    // ------------------------------------------------------------ drawings of the solution
    void btnDrawContourClick(QObject* Sender);
    void btnDrawHisekiClick(QObject* Sender);
    void btnDrawFPClick(QObject* Sender);
    void btnFWDClick(QObject* Sender);

    // ------------------------------------------------------------ known meteors
    void btnShowRyuseiSetterClick(QObject* Sender);

    // ------------------------------------------------------------ state (module tables)
    melvo::AppPaths paths;
    melvo::RunLog runLog;
    Ulonlat::Stations stations;
    UryuseiNew::SRcombTables combs;
    UryuseiNew::ModelTables model;
    Ulonlat::WavefrontState wavefront;
    melvo::ScanStore scan;
    melvo::MapGeoref georef;
    bool mapReady = false;
    std::string pictureFolder;
    int pictureNumber = 1;
    melvo::RangeArray<melvo::RangeArray<QColor, 1, 5>, 1, 5> gbufferButtonColours;

    melvo::TFileDialog OpenDialog1{
        "OpenDialog1", false, "source.txt", "", "S/O files|*.txt|all files|*.*", "", false};
    melvo::TFileDialog OpenDialog2{
        "OpenDialog2", false, "range_20060801_2108_23.tbl", "", "tbl files|*.tbl|all files|*.*", "",
        false};
    melvo::TFileDialog SaveDialog2{"SaveDialog2", true, "", "", "table files|*.tbl|all files|*.*",
                                   "上書き保存",  true};
    melvo::TFileDialog SaveDialog3{
        "SaveDialog3", true, "test.png", "", "png files|*.png|all files|*.*", "上書き保存", true};
    melvo::TFileDialog OpenDialog3{
        "OpenDialog3", false, "", "", "png files|*.png|all files|*.*", "", false};

    TFormRyuseiSetter* FormRyuseiSetter = nullptr;

    // Subsystem helpers and extra state: each subsystem adds its own below its marker only.
    // ---- app (private helpers / extra state)

    // ---- stations (private helpers / extra state)

    // ---- echo table (private helpers / extra state)

    // ---- wavefront (private helpers / extra state)

    // ---- model (private helpers / extra state)
    /// The check marks of CheckListBox5 (item k = srComb[k]; the header item 0 left out).
    UryuseiNew::CombSelection CombSelectionFromList() const;
    /// The texts of the trail model's fields, and writing back those that changed.
    UryuseiNew::ModelTexts ReadModelTexts() const;
    void WriteModelTexts(const UryuseiNew::ModelTexts& texts);

    // ---- search (private helpers / extra state)

    // ---- auto fit (private helpers / extra state)
    /// The running automatic fit (worker thread, progress poll), or null.
    std::shared_ptr<struct AutoFitJob> autoFitJob;
    /// Waits for the running automatic fit to end and shows its result (tests; the window
    /// itself is told by the progress poll).
    void AutoFitWaitForWorker();
    void AutoFitDeliver();

    // ---- map (private helpers / extra state)
    /// Buffer number 1..5 of a graph buffer button named prefix + k ("btnSaveG"), 0 for none.
    int GraphBufferNumber(QObject* Sender, const char* prefix) const;
    /// Caption colours of the five buttons prefix1..prefix5 from row k of gbufferButtonColours.
    void SetBufferButtonColours(const char* prefix, int k);

    // ---- drawings (private helpers / extra state)

    // ---- sky (private helpers / extra state)

  private:
    void BuildLayout();
    void ConnectHandlers();

    melvo::AppContext ctx_;
};
