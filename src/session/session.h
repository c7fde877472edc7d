#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/reportrole.h"
#include "common/workcontrol.h"
#include "data/echotable.h"
#include "data/stations.h"
#include "model/caltecho.h"
#include "model/modeltables.h"
#include "model/srcomb.h"
#include "plot/contour.h"
#include "search/earthfit.h"
#include "search/fitcontrol.h"
#include "search/fitoutcome.h"
#include "search/fitrun.h"
#include "search/fittexts.h"
#include "search/heightchooser.h"
#include "search/scanstore.h"
#include "search/xyscan.h"
#include "sky/fittedorbit.h"
#include "sky/trailradiant.h"
#include "wavefront/planewave.h"
#include "wavefront/wavefrontstate.h"

/// One fitting session: the state both front ends work on (stations, echo table,
/// combinations, plane-wavefront fits, scan fields and store, fit results) and the named
/// operations of the fitting workflow. The state is read through const accessors and changed
/// only by the named setters and steps below: the window tells the session each edit as its
/// control changes, calls an operation and shows the result; melvo-fit sets its options and
/// calls the same operations in a fixed order. Report lines go to a ReportSink by role;
/// nothing here knows a control's name.
namespace melvo::session {

/// The echo table as loaded (or typed): the table file's path, its date, the event name
/// built from the date, and the cell texts of every source-observer pair.
struct EchoTable {
    std::string path;       ///< as given to LoadTable; empty before any load
    EventDate date;         ///< local time (JST), as the file's header gives it
    std::string eventName;  ///< MakeEventName of the date ("echo_20060801_2108_23")
    EchoCells cells;
    TableFileContents contents;  ///< what the last reading gave (also after a failed one)
};

/// A filled echo time that is not a number: source i, observer j (1-based) and the line of
/// the table file that gave it (0 when the cell was typed).
struct BadEchoTime {
    int source = 0, observer = 0, line = 0;
    std::string text;  ///< trimmed
};

/// What the combination file gave: the sorted listing (item k = combination k, 1-based; the
/// header item is header), the file-order listing.
struct CombinationsResult {
    int count = 0;
    std::string sortedHeader;
    std::vector<std::string> sortedLines;  ///< FormatSRcombSortedLine of 1..count
    UryuseiNew::SRcombListing fileOrder;
};

/// One plane-wavefront fit of "calculate": the source (1-based) and its least-squares fit.
struct SourceFit {
    int source = 0;
    wavefront::LsqFitResult fit;
};

/// What "calculate" did: one fit per source fitted, and the azimuth text the last good fit
/// seeded (wavefrontPhi, centrePhi, trailPhi); none when no fit was good.
struct CalculateResult {
    std::vector<SourceFit> fits;
    std::optional<std::string> seedPhiText;
};

/// The trail as the model fields hold it (their flat-frame evaluation), with the figures
/// "cal Techo" gives there: after scans the scans' best point, after an automatic fit the
/// fields the scans go on from (reported as "fields", not as the fit's trail).
struct TrailReport {
    std::string xText, yText, zText, phiText, thetaText;  ///< the fields' texts
    double xKm = 0, yKm = 0, zKm = 0, phiDeg = 0, thetaDeg = 0;
    UryuseiNew::CalTechoFigures figures;
    std::optional<double> invBLsq;  ///< 1 / bLsq, km/s; none when bLsq <= 0
};

/// What the start-up did to the search height, for a front end to show: the chooser's
/// position, whether it moved there from where it stood (the search was then reset there,
/// as by ChangeSearchHeight) and the chooser's height text ("%d" km, lblZtry's caption).
struct StartUpResult {
    int heightPosition = 0;
    bool heightMoved = false;
    std::string heightText;
};

/// Where the work files go (SRcomb.txt, ZZ_xyMap.tbl, ZZ_ZansMap.tbl, scan1Dout*.txt).
struct WorkFiles {
    std::string combinationFile;
    std::string xyMapFile;
    std::string zansMapFile;
    std::string folder;  ///< the one-dimensional scans' listings
    /// All four in folder, by their usual names.
    static WorkFiles In(const std::string& folder);
};

class Session {
  public:
    explicit Session(WorkFiles files);
    /// A copy owns copies of every table and of the scan store (long work runs on one while
    /// the original goes on; see Snapshot and AdoptWork).
    Session(const Session& other);
    Session& operator=(const Session& other);
    Session(Session&&) noexcept = default;
    Session& operator=(Session&&) noexcept = default;
    ~Session();

    /// A copy to run long work on (scans, batches, one-dimensional scans) off the caller's
    /// thread while this session goes on; AdoptWork takes its outcome back.
    Session Snapshot() const { return *this; }
    /// Takes back what long work on a snapshot changed in the tables: the combinations, the
    /// model tables and the given scan store (the store as the last whole scan left it). The
    /// stations, the echo table, the check marks and the fields stay as they are here (the
    /// work only reads the first three; the caller decides whether its fields stand).
    void AdoptWork(Session&& worked, ScanStore&& kept);

    // ------------------------------------------------------------ state
    const Ulonlat::Stations& Stations() const { return stations_; }
    const EchoTable& Table() const { return table_; }
    const UryuseiNew::SRcombTables& Combinations() const { return combs_; }
    /// The check marks of the combinations (item k = combination k).
    const UryuseiNew::CombSelection& Selection() const { return selection_; }
    /// The scan and model fields (the narrowing state) and the scans' switches.
    const FitTexts& Fields() const { return fields_; }
    const FitSwitches& Switches() const { return switches_; }
    const ScanStore& Store() const { return *store_; }
    /// The plane-wavefront solutions the map draws (the last "LSQ fit" and "make comb").
    const Ulonlat::WavefrontState& Wavefront() const { return wavefront_; }
    const UryuseiNew::ModelTables& Model() const { return *model_; }
    const WorkFiles& Files() const { return files_; }
    /// The search height, km: the height chooser's (5 km steps, kZtryMinKm..kZtryMaxKm).
    int SearchHeightKm() const { return heightPosition_ * kZtryKmPerStep; }
    /// The search height stands at km (a front end's own chooser read back; a height between
    /// the chooser's steps is taken at the step below): nothing is reset.
    void HoldSearchHeight(int km) { heightPosition_ = km / kZtryKmPerStep; }
    /// The observers' check marks for the wavefront fits (item j - 1 for observer j); an
    /// observer past its end takes part. Empty: every observer takes part.
    const std::vector<bool>& ObserverChecks() const { return observerChecks_; }
    /// The check marks of the listed wavefront solutions (item k = Wavefront() entry k, 0 the
    /// least-squares one): the ones the map draws.
    const std::vector<bool>& SolutionChecks() const { return solutionChecks_; }
    /// The session's caption, which the reports quote: "Form1: " + the table's path, and
    /// "Form1" before any table was given (the window shows it as its title).
    std::string Title() const;
    /// The loaded table's name as "cal Techo" reports it: the file name without its
    /// extension, "Form1" before any table was given.
    std::string TableName() const { return UryuseiNew::TableNameOfPath(table_.path); }

    // ------------------------------------------------------------ what the user sets
    // A front end tells the session each thing its user changes when it changes (the window
    // from its controls' signals, melvo-fit from its options); the steps below read these.
    /// One field as typed: EditField(&FitTexts::centreX, "12.5").
    void EditField(std::string FitTexts::*field, std::string text) {
        fields_.*field = std::move(text);
    }
    /// Every field at once (the fields a snapshot's work left, taken back).
    void SetFields(const FitTexts& fields) { fields_ = fields; }
    /// One of the scans' switches: SetSwitch(&FitSwitches::fixPhi, true).
    void SetSwitch(bool FitSwitches::*which, bool on) { switches_.*which = on; }
    /// The switches at once (with the threads and the residual map a front end runs with).
    void SetSwitches(const FitSwitches& switches) { switches_ = switches; }
    /// The combinations' check marks (item k = combination k).
    void SetSelection(const UryuseiNew::CombSelection& selection) { selection_ = selection; }
    /// The check mark of combination k (1-based, up to kMaxCombinations); the marks grow to
    /// hold it, the new ones unset (a front end's list filled item by item).
    void SetCombinationChecked(int k, bool on);
    /// The observers' check marks (item j - 1 for observer j; see ObserverChecks).
    void SetObserverChecks(std::vector<bool> checks) { observerChecks_ = std::move(checks); }
    /// The check mark of observer j (1-based); the marks grow to hold it, the new ones set.
    void SetObserverChecked(int j, bool on);
    /// The listed wavefront solutions' check marks (item k = Wavefront() entry k).
    void SetSolutionChecks(std::vector<bool> checks) { solutionChecks_ = std::move(checks); }
    /// The check mark of listed solution k (0 the least-squares one); the marks grow to hold
    /// it, the new ones unset.
    void SetSolutionChecked(int k, bool on);
    /// One cell of the echo table as typed: SetEchoCell(&EchoCells::time, i, j, "12.5") for
    /// source i and observer j (1-based; nothing for an index below 1, a grid's header).
    void SetEchoCell(CellTexts EchoCells::*kind, int i, int j, std::string text);
    /// Every echo cell at once.
    void SetEchoCells(EchoCells cells) { table_.cells = std::move(cells); }
    /// The table the cells came from (an undo that brought back another table's cells); the
    /// reports quote it. Nothing else of the table changes.
    void SetTablePath(std::string path) { table_.path = std::move(path); }
    /// The table as it was before a load that a front end refused (see LoadTable).
    void RestoreTable(EchoTable table) { table_ = std::move(table); }
    /// The work files go into folder, by their usual names (WorkFiles::In).
    void SetWorkFolder(const std::string& folder) { files_ = WorkFiles::In(folder); }
    /// Station tables a front end built itself (a simulated network) instead of reading files.
    void UseStations(Ulonlat::Stations stations) { stations_ = std::move(stations); }
    /// Combination tables a front end built itself (a simulated table); the check marks stay.
    void UseCombinations(UryuseiNew::SRcombTables combs) { combs_ = std::move(combs); }
    /// Model tables a front end built itself (the pairs' model elevations of a drawing).
    void UseModelTables(const UryuseiNew::ModelTables& model);
    /// Takes back an earlier state of the wavefront solutions: the window keeps the last good
    /// fit of "calculate" listed and drawn when a later source gives none.
    void KeepWavefront(const Ulonlat::WavefrontState& state) { wavefront_ = state; }
    /// As a new window starts its work: no wavefront solution drawn (the solutions listed stay),
    /// the first source's solutions listed, the scan counter at 0.
    void StartWork();

    // ------------------------------------------------------------ start-up
    /// The start-up with a search height (km): centreZ shows "%8.1f" of it, then the chooser
    /// moves from its design position to the height's (SetSearchHeight) when that is a
    /// position of the chooser. Returns where the chooser stands and whether it moved.
    StartUpResult StartUp(double heightKm, FitSink& sink);

    /// "lon,lat -> xy": a place (degrees, east and north positive) in the km frame of the first
    /// source (x km east, y km north; LonLat2xy), whatever sourceList[1] holds.
    Ulonlat::Tgeopos KmOfLonLat(double lonDeg, double latDeg) const;
    /// "xy -> lon,lat": the inverse (XY2LonLat), x and y in km from the first source.
    Ulonlat::Tgeopos LonLatOfKm(double xKm, double yKm) const;

    // ------------------------------------------------------------ stations and table
    /// "read S/O": rebuilds the station tables from the two files (see ReadStationFiles);
    /// the station listing and the notices of dropped stations go to StationListing.
    Ulonlat::StationsReading ReadStations(const std::string& sourcePath,
                                          const std::string& observerPath, ReportSink& sink);
    /// "load": reads the table file into the echo cells (the cells of the stations in use
    /// are cleared first), sets path, date and event name; the wavefront solutions of the
    /// table before are dropped (nComb 0, combReady and lsqReady false). A file that cannot
    /// be opened raises before anything changes. Raises EInOutError for a number
    /// that cannot be read; Table().contents then holds what was read before it.
    const TableFileContents& LoadTable(const std::string& path);
    /// "save": writes the echo cells of the stations in use as a table file at path (whole or
    /// not at all), with date (local time) in its header and the names given for the grid's
    /// header row and column (index 1..; a name beyond them is empty). Nothing here changes.
    void SaveTable(const std::string& path, const EventDate& date, const StationNames& sourceNames,
                   const StationNames& observerNames) const;
    /// The first filled echo time that is not a number, if any.
    std::optional<BadEchoTime> FindBadEchoTime() const;
    /// The combination file's lines from the echo cells (MakeSRcombLines).
    std::vector<std::string> CombinationFileLines() const;
    /// Writes the combination file from the echo cells (whole or not at all).
    void WriteCombinationFile() const;
    /// Reads the combination file back: the combination tables, every combination checked;
    /// the file-order listing goes to CombinationList and the sorted listing to Summary (after
    /// the table's file name), unless the file is missing (then nothing changes and the
    /// result's count is -1). Raises EInOutError for a bad number, after listing the file order
    /// read so far (also in LastFileOrder()); a file that cannot be opened raises after the
    /// panes were cleared, with no listing.
    CombinationsResult ReadCombinationFile(ReportSink& sink);
    /// The file order the last reading of the combination file gave (so far, when it failed);
    /// null when the file could not be opened.
    const UryuseiNew::SRcombListing* LastFileOrder() const {
        return fileOrderOpened_ ? &fileOrder_ : nullptr;
    }
    /// No combination of the table is used (its times cannot all be read): no combinations,
    /// none checked.
    void DropCombinations();
    /// Unchecks combination k (1-based); false when there is no such combination.
    bool Exclude(int k);
    /// Number of checked combinations.
    int CheckedCount() const;

    // ------------------------------------------------------------ plane wavefront
    /// The observers 1..nObserver with their echo cells of source s (1-based) and their
    /// check marks (ObserverChecks), for the wavefront fits; positions km east and north of the
    /// first source.
    std::vector<wavefront::ObserverEcho> ObserverEchoes(int source) const;
    /// "make comb": the three-observer solutions of source s (1-based) over the checked
    /// observers, kept as Wavefront() entries 1..nComb (combReady when there is one). A source
    /// out of range gives an empty listing and no solution.
    wavefront::CombinationListing MakeCombinations(int source);
    /// "LSQ fit": the least-squares wavefront of source s (1-based) over the checked observers.
    /// The title line and the fit's lines go to WavefrontReport. The centre (km) and lsqReady
    /// follow the fit (a time that is not a number raises EConvertError and leaves the state of
    /// a fit that used no observer); a good fit is Wavefront() entry 0 and its azimuth text
    /// (FittedPhiText, degrees) seeds wavefrontPhi, centrePhi and trailPhi. Fewer than three
    /// timed observers, or all on one line, give ok false and keep entry 0 and the fields.
    wavefront::LsqFitResult FitSource(int source, ReportSink& sink);
    /// "deselect" (all false): every listed solution but the least-squares one is unchecked,
    /// which keeps its mark; "select all" (all true): every listed solution is checked.
    void SelectSolutions(bool all);
    /// "calculate": the least-squares wavefront of each of the sources (1-based, in their
    /// order; a front end's chooser and boxes give them, wavefront::CalculateSources); each
    /// good fit seeds the azimuth fields with FittedPhiText; then "reset XY" without "fix phi".
    /// Every observer takes part (no check marks here).
    /// A source with fewer than three timed observers, or all on one line, gives a fit with
    /// ok false and seeds nothing; no fit at all leaves seedPhiText empty.
    /// beforeEach and afterEach, when given, are called with each source (1-based) before its
    /// fit and with the fit after it (the window chooses, lists and draws it); velSource is
    /// that source then. An error of a fit ends the run there: the fits before it stand and
    /// nothing is reset.
    CalculateResult Calculate(const std::vector<int>& sources, FitSink& sink,
                              const std::function<void(const SourceFit&)>& afterEach = {},
                              const std::function<void(int source)>& beforeEach = {});

    // ------------------------------------------------------------ scans
    /// Sets the search height, km (at the chooser's step, as HoldSearchHeight); "reset XY"
    /// there when it changes. Returns the chooser's height text.
    std::string SetSearchHeight(int km, FitSink& sink);
    /// The search height moved to km: "reset XY" there at once (ChangeScanHeight), whether or
    /// not it differs. Returns the chooser's height text.
    std::string ChangeSearchHeight(int km, FitSink& sink);
    /// "reset XY" at the chooser's height (ResetXY).
    void ResetXY(FitSink& sink);
    /// "reset Dphi" (ResetDxyzp).
    void ResetSteps();
    /// One XY scan in a role on the checked combinations; the contour role writes the two
    /// scan tables. A stop request on control cuts it short (see RunScan).
    ScanOutcome Scan(ScanRole role, FitSink& sink, const WorkControl* control = nullptr);
    /// "1. N scans": one batch (RunBatch) on the checked combinations; control may stop it
    /// after a whole scan.
    BatchOutcome RunBatch(FitSink& sink, const WorkControl* control = nullptr);
    /// "1D scan" of one parameter (Run1DScan); its listing is written in Files().folder;
    /// control may end it after a value.
    Scan1DOutcome Run1DScan(Scan1DParam param, FitSink& sink, const WorkControl* control = nullptr);
    /// "cal theta" then "cal Techo" at the model fields (RunCalThetaAndTecho).
    void CalThetaAndTecho(FitSink& sink);
    /// "draw Contour"'s map: the smallest and largest residual over the last scan's azimuth
    /// layers (ScanExtremes; the start extremes when the store holds no value), then each grid
    /// point's smallest residual written into the store's minimum layer (FillMinimumMap) for
    /// the contour lines.
    ContourExtremes PrepareContourMap();
    /// "cal theta": the trail's elevation (degrees, "%8.3f" into trailTheta) from the model
    /// fields' mirror point (km) and azimuth (degrees counter-clockwise from east) and the
    /// reference pair (1-based combination). Its lines go to ModelReport unless silentMode.
    /// False, nothing changed, when a field is not a number or the pair is out of range.
    bool CalTheta(ReportSink& sink);
    /// "cal Techo": the model's echo times of the checked combinations at the model fields'
    /// trail (km, degrees), the result line into techoResult; sxrMode pairs every source with
    /// every observer. Its lines go to ModelReport unless silentMode. False, nothing changed,
    /// when a field is not a number.
    bool CalTecho(ReportSink& sink);

    // ------------------------------------------------------------ automatic fit
    /// The Earth fit's settings at the chooser's height (the centre of its height prior, or
    /// the height held with fixedHeight); sigmaSec <= 0 takes the table's written resolution.
    earthfit::EarthFitSettings EarthFitSettingsAt(earthfit::Geometry geometry, bool fixedHeight,
                                                  double sigmaSec, int draws) const;
    /// Runs the Earth fit, the default automatic fit, on the tables (safe on a worker thread
    /// while the session is not changed). control may be null.
    earthfit::EarthFitResult RunEarthFit(const earthfit::EarthFitSettings& settings,
                                         fit::FitControl* control = nullptr) const;
    /// Accepts an Earth fit's result into the fields (ApplyEarthFit, with the scans' own
    /// residual at the fitted trail) and, when it ran to its end and found a trail, as the
    /// last fit's outcome (LastFit); its lines go to Summary and are returned.
    std::vector<std::string> AcceptEarthFit(const earthfit::EarthFitResult& result,
                                            const earthfit::EarthFitSettings& settings,
                                            bool stopped, ReportSink& sink);
    /// The outcome of the last fit model that ran to its end and found a trail (a stopped
    /// or failed one leaves the one before); it is the answer while the fields hold its
    /// trail (Answer).
    const std::optional<fit::FitOutcome>& LastFit() const { return lastFit_; }
    /// Takes the last fit's outcome from long work on a snapshot (or none: forgets it).
    void KeepFit(std::optional<fit::FitOutcome> outcome) { lastFit_ = std::move(outcome); }

    // ------------------------------------------------------------ results
    /// The best trail at the model fields, with "cal Techo" run there once more silently
    /// (nothing changes); none when a field is not a number or "cal Techo" does not run.
    std::optional<TrailReport> FieldsTrail() const;
    /// The one answer of the session (AnswerOf its fields and last fit).
    std::optional<fit::FitOutcome> Answer() const;
    /// The radiant of the drawn solution (drawnX, drawnY, drawnPhi, drawnTheta) at the
    /// table's date; none before any accepted scan.
    std::optional<TrailRadiant> Radiant() const;
    /// The drawn solution (drawnX/Y/Z, drawnPhi/Theta, drawnVel) as a trail of the flat frame;
    /// none before any accepted scan.
    std::optional<FlatTrail> DrawnTrail() const;
    /// The geocentric radiant, V_g, heliocentric orbit and shower membership of the drawn
    /// solution at the table's local time, tzHours ahead of UTC (UT1 - UTC = dut1Sec). When the
    /// drawn solution is the last automatic fit's best, the spreads come from its Monte Carlo
    /// draws, and an Earth-geometry fit's own mirror point (lon, lat, height on the ellipsoid) and
    /// horizon are used; otherwise the km frame's point (XY2LonLat) and no spreads. showers may be
    /// null (no membership). None before any accepted scan.
    std::optional<FittedOrbit> Orbit(const ShowerTable* showers,
                                     const AssociationSettings& settings, double tzHours,
                                     double dut1Sec = 0.0) const;

  private:
    FitData Data();

    WorkFiles files_;
    Ulonlat::Stations stations_;
    EchoTable table_;
    UryuseiNew::SRcombTables combs_;
    UryuseiNew::SRcombListing fileOrder_;
    bool fileOrderOpened_ = false;
    UryuseiNew::CombSelection selection_;
    std::vector<bool> observerChecks_;
    std::vector<bool> solutionChecks_;
    Ulonlat::WavefrontState wavefront_;
    FitTexts fields_;
    FitSwitches switches_;
    std::unique_ptr<UryuseiNew::ModelTables> model_;
    std::unique_ptr<ScanStore> store_;
    int heightPosition_;
    std::optional<fit::FitOutcome> lastFit_;
};

/// The answer of a fit at the fields as a front end holds them: the last fit's outcome while
/// the fields still hold its trail (FieldsHoldTrail), else the
/// scans' best point (ScansOutcome of FieldsTrailOf); none when a field is not a number.
std::optional<fit::FitOutcome> AnswerOf(const FitTexts& fields,
                                        const std::optional<fit::FitOutcome>& lastFit,
                                        const Ulonlat::Stations& stations,
                                        const UryuseiNew::SRcombTables& combs,
                                        const UryuseiNew::CombSelection& sel, bool sxrMode,
                                        const std::string& tableName);

/// The trail fields and "cal Techo" there once more on copies (nothing changes); none when a
/// field is not a number or "cal Techo" does not run.
std::optional<TrailReport> FieldsTrailOf(const FitTexts& fields, const Ulonlat::Stations& stations,
                                         const UryuseiNew::SRcombTables& combs,
                                         const UryuseiNew::CombSelection& sel, bool sxrMode,
                                         const std::string& tableName);

/// The scans' best point as an outcome: the fields' trail, "cal Techo"'s speed and residual,
/// the place under the mirror point by the km frame's conversion against origin.
fit::FitOutcome ScansOutcome(const TrailReport& fields, const Ulonlat::Tgeopos& origin);

/// The one parse of the drawn solution (drawnX/Y/Z, drawnPhi/Theta, drawnVel) into a trail of
/// the flat frame; none when a field is not a number.
std::optional<FlatTrail> DrawnTrailOf(const FitTexts& fields);

/// True while the fields' trail and drawn solution (x, y, z, phi of each) are, to their
/// printed "%8.3f", the given trail.
bool FieldsHoldTrail(const FitTexts& fields, const fit::Trail& trail);

}  // namespace melvo::session
