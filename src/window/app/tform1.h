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

#include "common/workcontrol.h"
#include "model/srcomb.h"
#include "session/session.h"
#include "sky/fittedorbit.h"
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
#include "window/widgets/pageflow.h"
#include "window/widgets/seams.h"
#include "window/widgets/timage.h"
#include "window/widgets/windowstate.h"

class TFormRyuseiSetter;
class QStatusBar;
class ResultPanel;
class StationsController;
class EchoTableController;
class WavefrontController;
class ModelController;
class SearchController;
class AutoFitController;
class MapController;
class DrawingsController;
class OrbitController;
namespace melvo {
class ExportPanel;
class ExportHost;
class PlotWindow;
}  // namespace melvo

/// The main window: five pages of controls, a controller per page that owns the page's
/// handlers (src/window/<page>/*controller.*), and the shell around them: start-up, the
/// status bar, the action rows and the connection table that binds each control to its
/// controller's handler, and the flow between pages (PageFlow) that the controllers
/// announce to. Handlers reach the controls through the pages' typed pointers
/// (fitPage.centreX); the object names stay, and tests and users' reports address the
/// controls by them (ed("edXtry")).
class TForm1 : public QWidget,
               public melvo::NamedControls,
               public KnownMeteorHost,
               public melvo::PageFlow {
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
    void RunHandler(const std::function<void(QObject*)>& handler, QObject* sender);
    /// The same for a handler of a controller (or of the window itself).
    template <class C>
    void RunHandler(C& owner, void (C::*handler)(QObject*), QObject* sender) {
        RunHandler([&owner, handler](QObject* s) { (owner.*handler)(s); }, sender);
    }
    /// The same for one of the window's own handlers (FormCreate).
    void RunHandler(void (TForm1::*handler)(QObject*), QObject* sender) {
        RunHandler(*this, handler, sender);
    }

    const melvo::AppContext& Context() const { return ctx_; }
    melvo::IUiSeams& Seams() const override { return *ctx_.seams; }
    std::string ProgramFolder() const override { return ctx_.programFolder; }
    // The known-meteor window's view of this window (KnownMeteorHost).
    void AddLogLine(const std::string& line) override;
    std::string ObserverName() const override;
    std::optional<melvo::FittedOrbit> FittedMeteor(std::string& why) override;
    std::optional<melvo::MeteorSite> FittedSite() override;
    const melvo::ShowerTable* Showers() override;
    bool LoadShowers(const std::string& path, std::string& message) override;
    void SetRyuseiSetter(TFormRyuseiSetter* f);
    /// Sizes the window to the designed size or the screen's room, whichever is smaller (the
    /// pages scroll in a smaller window), and moves it onto the screen.
    void FitToScreen();

    // ------------------------------------------------------------ start-up and shell
    void FormCreate(QObject* Sender);
    /// The height chooser moved (HeightMoveWatch): sbrZtryChange, or while start-up moves
    /// it to the session's height, the same action showing the session's start-up.
    void HeightChooserMoved(QObject* bar);
    void btnGoFittingClick(QObject* Sender);
    void btnClearLogClick(QObject* Sender);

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

    // ------------------------------------------------------------ the pages' controllers
    StationsController& Stations() const { return *stations_; }
    EchoTableController& EchoTable() const { return *echoTable_; }
    WavefrontController& Wavefronts() const { return *wavefronts_; }
    ModelController& Model() const { return *model_; }
    SearchController& Search() const { return *search_; }
    AutoFitController& AutoFit() const { return *autoFit_; }
    MapController& Map() const { return *map_; }
    DrawingsController& Drawings() const { return *drawings_; }
    OrbitController& Orbit() const { return *orbit_; }

    // ------------------------------------------------------------ services of the window
    std::string StatusText() const;
    std::string ActionCaption(QObject* sender) const override;
    void RepaintNow() override;
    /// Shows fields a step reported (a long run's texts) in their controls; the session
    /// follows them.
    void ShowFields(const melvo::FitTexts& texts);
    void MarkTrailStale(const std::string& why) override;

    // ------------------------------------------------------------ state
    /// The fitting state (stations, echo table, combinations, wavefront solutions, model
    /// tables, scan store, the last Earth fit) and its named operations; melvo-fit drives the
    /// same. The controls show it: each control the user may change tells the session as it
    /// changes (ConnectSession), a handler calls one operation and shows what changed.
    melvo::session::Session session;
    /// What several pages share (paths, run log, georeference, user settings, the flags of
    /// the fit's inputs and the trail fields).
    melvo::WindowState state;

    // ------------------------------------------------------------ for tests
    /// One row per control the connection table wires to a handler, in the pages' order.
    const std::vector<ActionRow>& ActionRows() const { return actionRows_; }
    /// The controls the connection table wired to a handler, in its order.
    const std::vector<const QObject*>& ConnectedControls() const { return connectedControls_; }
    /// The row of control, or null (the window itself at start-up, a test's null sender).
    const ActionRow* RowOf(const QObject* control) const;
    /// Non-empty time cells of the stations' pairs in StringGrid1.
    int EchoTimeCount() const;
    std::vector<std::string> ResultLines();
    /// The result panel (a window of its own, opened by "result" in the status bar).
    ResultPanel* resultPanel = nullptr;
    /// The running long work ("1. N scans", "scan XY", "2. contour", "1D scan", the
    /// animation, the orbit's spreads) or null; see src/window/app/tform1_longwork.cpp.
    std::shared_ptr<struct LongWorkJob> longWork;
    /// Long work runs in its handler as a blocking run (the worker's results are compared
    /// with it).
    bool runLongWorkInline = false;
    /// Called on the worker after each unit (scan, value) with the units finished; a test
    /// stops the work at a known point through the control.
    std::function<void(int units, melvo::WorkControl& control)> longWorkUnitHook;
    /// Waits for the running long work to end and shows its result (tests; an action that
    /// changes its inputs stops it and waits so).
    void WaitForLongWork();
    /// Asks the running long work and auto fit to stop (the Stop button and Esc).
    void StopWork();

  private:
    friend class ActionGuard;
    friend class WindowExportHost;

    // ------------------------------------------------------------ flow between pages
    // What one page's action changes on the others (tform1_flow.cpp; see PageFlow). The
    // controllers announce through PageFlow; nothing else calls these.
    void AfterTableLoad(QObject* Sender) override;
    void StationsCleared() override;
    void StationsRead() override;
    void TableCombinationsDropped() override;
    void EventDateShown() override;
    void MapNeeded(QObject* Sender) override;
    /// Start-up has put the station files' names on the stations page: they are read.
    void StationFilesNamed(QObject* Sender);
    /// Start-up's search height (km): the session's start-up, shown in the controls.
    void SearchHeightStarted(double zKm);
    void WavefrontsFitted(QObject* Sender, bool autoDraw) override;
    void ContourDataReady() override;
    void LsqArrowsWanted(QObject* Sender) override;
    void AutoFitAccepted() override;

    // ------------------------------------------------------------ services (PageFlow)
    void SetStatus(const std::string& line) override;
    QString WindowTitle() const override { return windowTitle(); }
    void SetWindowTitle(const QString& title) override { setWindowTitle(title); }
    void FieldsFromSession() override;
    std::unique_ptr<melvo::FitSink> NewSink(bool batch, bool live) override;
    void StartLongWork(const std::shared_ptr<struct LongWorkJob>& job) override;
    void ShowWorkRunning(bool running) override;
    melvo::PlotWindow& Plots() override;
    /// The fit's answer: the session's (its fields, as the window shows them, and its last
    /// fit); none without a trail.
    std::optional<melvo::fit::FitOutcome> Answer() const override;
    void RefreshResult() override;

    void BuildLayout();
    void MakeControllers();
    void ConnectHandlers();
    /// Each control the user may change (the fields, the switches, the height chooser, the
    /// check lists, the echo grids) tells the session as it changes (tform1_session.cpp).
    void ConnectSession();
    QObject* sessionFeed_ = nullptr;  ///< the context of ConnectSession's connections
    void BuildActionRows();
    void SetupStatusBar();
    void SetupResultPanel();
    void SetupLongWork();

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
    /// The actionrole flags of control's row (none without a row).
    unsigned RolesOf(const QObject* control) const;
    bool TableLoaded() const;
    /// Asks before something is thrown away unless the user turned the question off; true
    /// to go on.
    bool ConfirmDiscard(const std::string& question);
    /// Questions before destructive actions; false when the user kept what they had (the
    /// status line says so and the height chooser is put back).
    bool ConfirmBefore(QObject* sender);
    /// After a handler: undo steps, the search flag, the remembered height position.
    void AfterAction(QObject* sender, bool ok);
    std::vector<std::string> TrailTexts() const;
    /// The check marks of CheckListBox5 (item k = srComb[k]; the header item 0 left out).
    UryuseiNew::CombSelection CombSelectionFromList() const;

    void FinishLongWork();
    /// While long work runs: false for an action that is refused (the status line says why)
    /// or was the stop request; an action that changes the work's inputs stops the work
    /// first (cancelled gets its status line).
    bool LongWorkAdmits(QObject* sender, std::string& cancelled);

    std::unique_ptr<StationsController> stations_;
    std::unique_ptr<EchoTableController> echoTable_;
    std::unique_ptr<WavefrontController> wavefronts_;
    std::unique_ptr<ModelController> model_;
    std::unique_ptr<SearchController> search_;
    std::unique_ptr<OrbitController> orbit_;
    std::unique_ptr<AutoFitController> autoFit_;
    std::unique_ptr<MapController> map_;
    std::unique_ptr<DrawingsController> drawings_;

    /// The status bar below the pages: the outcome of the last action in one line.
    QStatusBar* statusBar1 = nullptr;
    std::vector<ActionRow> actionRows_;
    std::vector<const QObject*> connectedControls_;
    bool statusSet_ = false;
    class QPushButton* stopButton_ = nullptr;
    std::vector<std::string> trailBefore_;
    int lastZtryPosition = 0;
    /// The session's start-up while start-up moves the height chooser (HeightChooserMoved).
    const melvo::session::StartUpResult* startUpHeight_ = nullptr;

    /// What the export panel and the plots see of the window.
    std::unique_ptr<melvo::ExportHost> exportHost;
    /// "export" and "save map" of the map page (owned by the window).
    melvo::ExportPanel* exportPanel = nullptr;
    /// The plots of the 1D scan, the batches and the echo residuals (a window of its own,
    /// opened by "plots" on the map page; owned by the window).
    melvo::PlotWindow* plotWindow = nullptr;
    /// state.fitInputsGeneration when the plots were last given a result: older plots are
    /// dropped.
    int plotsGeneration = 0;

    melvo::AppContext ctx_;
};
