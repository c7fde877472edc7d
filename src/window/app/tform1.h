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
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/apppaths.h"
#include "common/textfile.h"
#include "common/usersettings.h"
#include "common/workcontrol.h"
#include "data/georef.h"
#include "data/stations.h"
#include "model/modeltables.h"
#include "model/srcomb.h"
#include "search/earthfit.h"
#include "search/scanstore.h"
#include "session/session.h"
#include "sky/fittedorbit.h"
#include "wavefront/wavefrontstate.h"
#include "window/app/actionrows.h"
#include "window/app/logpage.h"
#include "window/data/echotablepage.h"
#include "window/data/stationspage.h"
#include "window/fitting/fittingpage.h"
#include "window/map/mappage.h"
#include "window/sky/knownmeteorhost.h"
#include "window/sky/orbitpage.h"
#include "window/widgets/controls.h"
#include "window/widgets/namedcontrols.h"
#include "window/widgets/seams.h"
#include "window/widgets/timage.h"

class TFormRyuseiSetter;
class QStatusBar;
class ResultPanel;
namespace melvo {
class GridHistory;
class ExportPanel;
class ExportHost;
class PlotWindow;
}  // namespace melvo

/// The main window: five pages of controls, the module state of the fitting run, and the
/// handlers of every control. Handlers reach the controls through the pages' typed pointers
/// (fitPage.centreX); the object names stay, and tests and users' reports address the
/// controls by them (ed("edXtry")). Handlers are grouped by page in
/// src/window/<page>/tform1_*.cpp; their guards and done-lines are rows keyed by the control
/// (src/window/app/tform1_actions.cpp).
class TForm1 : public QWidget, public melvo::NamedControls, public KnownMeteorHost {
    Q_OBJECT
  public:
    explicit TForm1(const melvo::AppContext& ctx, QWidget* parent = nullptr);
    ~TForm1() override;

    // ------------------------------------------------------------ controls by name
    // ctl<T>(name), ed, lbl, btn, cbx, memo, rg, clb, grid, pages, sbr, progress, Text,
    // SetText, Checked: see NamedControls (for tests and the connection table).
    melvo::TImage* Image1() const { return mapPage.image; }
    /// Runs a handler as the event loop does: an error that escapes it is shown as one
    /// message box, and the program goes on.
    void RunHandler(void (TForm1::*handler)(QObject*), QObject* sender);

    const melvo::AppContext& Context() const { return ctx_; }
    melvo::IUiSeams& Seams() const override { return *ctx_.seams; }
    // The known-meteor window's view of this window (KnownMeteorHost).
    std::string ProgramFolder() const override { return ctx_.programFolder; }
    void AddLogLine(const std::string& line) override;
    std::string ObserverName() const override;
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

    // ------------------------------------------------------------ pages
    /// PageControl1: the five pages below, in this order.
    QTabWidget* pageControl = nullptr;
    /// TabSheet1: the station files, their listing, the coordinate converters.
    StationsPage stationsPage;
    /// TabSheet2: the echo table and the plane-wavefront controls.
    EchoTablePage echoPage;
    /// TabSheet3: the map, its drawings and the event's date.
    MapPageControls mapPage;
    /// TabSheet6: the known-meteor log.
    LogPage logPage;
    /// TabSheet4: combinations, runs, search height, the scans' switches and panes.
    FittingPage fitPage;
    /// tsOrbit, a pane of the fitting page: the orbit and shower membership report.
    OrbitPage orbitPage;

    // ------------------------------------------------------------ flow between pages
    // What one page's action changes on the others. A handler changes its own page and
    // announces what happened here; the window decides which other pages follow, so no
    // handler calls another subsystem's handler (tform1_flow.cpp).
    /// A table was loaded (or saved and reloaded) and its combination file written: the
    /// combinations are read back, the contour data is outdated, and with "auto draw" the
    /// wavefronts are fitted and drawn.
    void AfterTableLoad(QObject* Sender);
    /// The station tables are about to be read again: the echo page forgets the old stations.
    void StationsCleared();
    /// The station tables were read: the echo page and the map page's source chooser show
    /// the new stations.
    void StationsRead();
    /// The loaded table has a time that cannot be read: no combination of it is used.
    void TableCombinationsDropped();
    /// The echo page's date changed: the map page's date fields follow it.
    void EventDateShown();
    /// A wavefront drawing (or the start-up) is to start on a freshly loaded map.
    void MapNeeded(QObject* Sender);
    /// Start-up has put the station files' names on the stations page: they are read.
    void StationFilesNamed(QObject* Sender);
    /// "calculate" fitted the sources and the session reset the search centre without
    /// "fix phi": the box follows, and with "auto draw" the map page is shown.
    void WavefrontsFitted(QObject* Sender, bool autoDraw);
    /// "2. contour" filled the residual map: the map page shows it, ready to draw.
    void ContourDataReady();
    /// A drawing of the solution asks for the wavefronts' arrows over it ("with VLSQ").
    void LsqArrowsWanted(QObject* Sender);
    /// An automatic fit's trail was accepted: the orbit page shows its orbit.
    void AutoFitAccepted();

    // ------------------------------------------------------------ state (module tables)
    melvo::AppPaths paths;
    melvo::RunLog runLog;
    /// The fitting state (stations, echo table, combinations, wavefront solutions, model
    /// tables, scan store, the last Earth fit) and its named operations; melvo-fit drives the
    /// same. The controls show it: each control the user may change tells the session as it
    /// changes (ConnectSession), a handler calls one operation and shows what changed.
    melvo::session::Session session;
    /// Shows the session's fields in their controls (those that differ).
    void FieldsFromSession();
    /// Shows fields a step reported (a long run's texts) in their controls; the session
    /// follows them.
    void ShowFields(const melvo::FitTexts& texts);
    /// The table path a window title names ("Form1: " + path; none in "Form1").
    static std::string TablePathOfTitle(const QString& title);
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
    /// Last folders and window options of the user's own (AppContext::userSettingsPath).
    melvo::UserSettings userSettings;
    /// The status bar below the pages: the outcome of the last action in one line.
    QStatusBar* statusBar1 = nullptr;
    /// Sizes the window to the designed size or the screen's room, whichever is smaller (the
    /// pages scroll in a smaller window), and moves it onto the screen.
    void FitToScreen();
    void SetStatus(const std::string& line);
    std::string StatusText() const;
    /// What a user calls the control that fired (its caption, else its name).
    std::string ActionCaption(QObject* sender) const;
    /// A check before a handler runs: blocked actions do not run; line is the status line
    /// of an action that will end without doing anything (a field that is not a number).
    struct ActionCheck {
        bool blocked = false;
        bool tell = false;  ///< the refusal is shown in a message box as well
        std::string line;
    };
    /// The guard of sender's action row (tform1_actions.cpp); none without a row.
    ActionCheck CheckAction(QObject* sender);
    /// The status line of an action that ran through: its row's done-line, else
    /// "<caption>: done".
    std::string DoneLine(QObject* sender) const;
    /// One row per control the connection table wires to a handler, in the pages' order.
    const std::vector<ActionRow>& ActionRows() const { return actionRows_; }
    /// The controls the connection table wired to a handler, in its order.
    const std::vector<const QObject*>& ConnectedControls() const { return connectedControls_; }
    /// The row of control, or null (the window itself at start-up, a test's null sender).
    const ActionRow* RowOf(const QObject* control) const;
    /// The actionrole flags of control's row (none without a row).
    unsigned RolesOf(const QObject* control) const;
    bool TableLoaded() const;
    /// Non-empty time cells of the stations' pairs in StringGrid1.
    int EchoTimeCount() const;
    /// Asks before something is thrown away unless the user turned the question off; true
    /// to go on.
    bool ConfirmDiscard(const std::string& question);
    /// Questions before destructive actions; false when the user kept what they had (the
    /// status line says so and the height chooser is put back).
    bool ConfirmBefore(QObject* sender);
    /// After a handler: undo steps, the search flag, the remembered height position.
    void AfterAction(QObject* sender, bool ok);
    /// Undo and redo of the echo grid (Ctrl+Z, Ctrl+Y on the echo-table page).
    melvo::GridHistory* gridHistory = nullptr;
    void UndoGrid();
    void RedoGrid();
    /// A scan, batch or auto fit has moved the search since the last reset: a height change
    /// would throw it away.
    bool searchSinceReset = false;
    int lastZtryPosition = 0;
    /// Counts changes of what a fit works on (table, stations, height): work started on
    /// other inputs is discarded when it ends.
    int fitInputsGeneration = 0;
    /// "clear" emptied the echo grid and no table or combinations have been made since: the
    /// combinations held are those of a table no longer shown.
    bool timesCleared = false;
    /// The trail fields (edXdraw..edVelDraw, lblZansaINFO) hold a trail of an earlier table
    /// or station set: they are shown grey and "draw hiseki"/"draw FP" refuse them until a
    /// fit or the user writes new ones. Empty when they belong to the data shown.
    std::string trailStaleWhy;
    /// A fit or the user has written the trail fields (before that they hold no trail).
    bool trailWritten = false;
    void MarkTrailStale(const std::string& why);
    std::vector<std::string> TrailTexts() const;
    /// The result panel (a window of its own, opened by "result" in the status bar).
    ResultPanel* resultPanel = nullptr;
    std::vector<std::string> ResultLines();
    void RefreshResult();

    // ---- stations (private helpers / extra state)

    // ---- echo table (private helpers / extra state)
    /// Runs an echo-table dialog where the last table came from (see tform1_tablefiles.cpp);
    /// on success dialog.fileName holds the choice and the folder is remembered.
    bool ExecuteTableDialog(melvo::TFileDialog& dialog);

    // ---- wavefront (private helpers / extra state)
    /// The sources the last "calculate" could not fit, by name.
    std::vector<std::string> unfittedSources;

    // ---- model (private helpers / extra state)
    /// The check marks of CheckListBox5 (item k = srComb[k]; the header item 0 left out).
    UryuseiNew::CombSelection CombSelectionFromList() const;

    // ---- search (private helpers / extra state)
    /// The running long work ("1. N scans", "scan XY", "2. contour", "1D scan", the
    /// animation) or null; see src/window/fitting/tform1_longwork.cpp.
    std::shared_ptr<struct LongWorkJob> longWork;
    /// Long work runs in its handler as a blocking run (the worker's results are compared
    /// with it).
    bool runLongWorkInline = false;
    /// Called on the worker after each unit (scan, value) with the units finished; a test
    /// stops the work at a known point through the control.
    std::function<void(int units, melvo::WorkControl& control)> longWorkUnitHook;
    /// Runs job: on a worker (or, for the animation, from a timer) unless runLongWorkInline.
    void StartLongWork(const std::shared_ptr<struct LongWorkJob>& job);
    /// Asks the running long work and auto fit to stop (the Stop button and Esc).
    void StopWork();
    /// Waits for the running long work to end and shows its result (tests; an action that
    /// changes its inputs stops it and waits so).
    void WaitForLongWork();
    void FinishLongWork();
    /// While long work runs: false for an action that is refused (the status line says why)
    /// or was the stop request; an action that changes the work's inputs stops the work
    /// first (cancelled gets its status line).
    bool LongWorkAdmits(QObject* sender, std::string& cancelled);
    void ShowWorkRunning(bool running);

    // ---- auto fit (private helpers / extra state)
    /// The running automatic fit (worker thread, progress poll), or null.
    std::shared_ptr<struct AutoFitJob> autoFitJob;
    /// Waits for the running automatic fit to end and shows its result (tests; the window
    /// itself is told by the progress poll).
    void AutoFitWaitForWorker();
    void AutoFitDeliver();
    /// A stop while the orbit spreads are worked out: the window goes on at once.
    void AutoFitAbandon();
    /// Stops the running automatic fit and waits for its worker, showing nothing.
    void AutoFitWaitForStop();
    /// Called on the auto fit's worker when the fit has ended and the orbit spreads begin (a
    /// test holds the worker there).
    std::function<void()> autoFitOrbitHook;

    // ---- map (private helpers / extra state)
    /// What the export panel and the plots see of the window.
    std::unique_ptr<melvo::ExportHost> exportHost;
    /// "export" and "save map" of the map page (owned by the window).
    melvo::ExportPanel* exportPanel = nullptr;
    /// The plots of the 1D scan, the batches and the echo residuals (a window of its own,
    /// opened by "plots" on the map page; owned by the window).
    melvo::PlotWindow* plotWindow = nullptr;
    /// fitInputsGeneration when the plots were last given a result: older plots are dropped.
    int plotsGeneration = 0;
    /// Hands the plots their inputs' generation; the plots of other inputs are cleared.
    melvo::PlotWindow& Plots();
    /// Buffer number 1..5 of Sender among the five graph buffer buttons, 0 for none.
    static int GraphBufferNumber(QObject* Sender, const std::array<QPushButton*, 5>& buttons);
    /// Caption colours of the five buttons from row k of gbufferButtonColours.
    void SetBufferButtonColours(const std::array<QPushButton*, 5>& buttons, int k);

    // ---- drawings (private helpers / extra state)

    // ---- sky (private helpers / extra state)
    /// "orbit": the geocentric radiant, V_g, orbit and shower membership of the drawn
    /// solution in MemoOrbit (src/window/sky/tform1_orbit.cpp).
    void btnOrbitClick(QObject* Sender);
    /// The orbit of the drawn solution into MemoOrbit on the window's thread (FittedMeteor).
    void ShowOrbitNow();
    /// The orbit FittedMeteor gave last while it belongs to the fields as they are now.
    std::optional<melvo::FittedOrbit> KeptOrbit();
    /// The orbit page's settings into the user's settings, for the next start.
    void RememberOrbitSettings();
    /// The drawn solution (edXdraw .. edVelDraw) at the observation time (edYear2 ..
    /// edSecond2, edOrbitTz hours ahead of UTC, UT1 - UTC edOrbitDut1) reduced and compared
    /// with Showers() (edSolWindow, edDispersion), with the last auto fit's spreads while it
    /// is that fit's best; none with why when a field is not a number in its range. Good
    /// settings are remembered in the user's settings.
    std::optional<melvo::FittedOrbit> FittedMeteor(std::string& why) override;
    /// The fit's answer: the session's (its fields, as the window shows them, and its last
    /// fit); none without a trail.
    std::optional<melvo::fit::FitOutcome> Answer() const;
    /// The place FittedMeteor reduces the drawn trail at: the last Earth fit's own mirror point
    /// while the fields show its best, else the km frame's point under M.
    std::optional<melvo::MeteorSite> FittedSite() override;
    /// The orbit page's settings (edOrbitTz, edOrbitDut1, edSolWindow, edDispersion) as read
    /// from the user's settings at start-up.
    void RestoreOrbitSettings();
    /// The shower table of the orbit reports: the one loaded last, else the shipped
    /// showers_networks.psv beside the program (null when it cannot be read).
    const melvo::ShowerTable* Showers() override;
    /// Reads a shower table or IAU MDC list to be used from now on; false with a message.
    bool LoadShowers(const std::string& path, std::string& message) override;
    std::optional<melvo::ShowerTable> showerTable;
    /// The orbit FittedMeteor gave last and the texts and fit it was computed from.
    std::optional<melvo::FittedOrbit> keptOrbit;
    std::vector<std::string> keptOrbitKey;

  private:
    void BuildLayout();
    void ConnectHandlers();
    /// Each control the user may change (the fields, the switches, the height chooser, the
    /// check lists, the echo grids) tells the session as it changes (tform1_session.cpp).
    void ConnectSession();
    QObject* sessionFeed_ = nullptr;  ///< the context of ConnectSession's connections
    void BuildActionRows();
    std::vector<ActionRow> actionRows_;
    std::vector<const QObject*> connectedControls_;
    void SetupStatusBar();
    void SetupUndo();
    void SetupResultPanel();
    void SetupLongWork();
    bool statusSet_ = false;
    class QPushButton* stopButton_ = nullptr;
    std::vector<std::string> trailBefore_;

    melvo::AppContext ctx_;
};
