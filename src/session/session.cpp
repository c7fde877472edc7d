/*
 * Holds the working state of one analysis (stations, echo table, combinations, wavefront
 * solutions, search texts, model tables and scan store) and runs each step on it. Data goes from
 * station files and the echo table to the combination file, which is read back into the
 * combinations that the scans, model calculations and earth fit work from. The wavefront fits seed
 * the azimuth texts, and the searches leave their result in the same texts, which the answer,
 * radiant and orbit are then taken from. Stations must be read before a table is loaded, as their
 * counts set its size, and source 1 is the origin of the kilometre plane.
 */
#include "session/session.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/settings.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "model/caltheta.h"
#include "search/autofit_problem.h"
#include "search/earthfit_texts.h"
#include "search/heightchooser.h"
#include "search/outcome_earth.h"

namespace melvo::session {

// The members are filled by position, so this order must match their declaration. The folder
// itself goes last, for the 1D scan, which takes a folder and not a file.
WorkFiles WorkFiles::In(const std::string& folder) {
    return {PathJoin(folder, "SRcomb.txt"), PathJoin(folder, "ZZ_xyMap.tbl"),
            PathJoin(folder, "ZZ_ZansMap.tbl"), folder};
}

Session::Session(WorkFiles files)
    : files_(std::move(files)),
      model_(std::make_unique<UryuseiNew::ModelTables>()),
      store_(std::make_unique<ScanStore>()),
      heightPosition_(kZtryDesignPosition) {}

// The model tables and the scan store sit behind pointers and are cloned here, so work on the copy
// leaves the original's untouched. A member missing from this list would start at its default in
// the copy.
Session::Session(const Session& other)
    : files_(other.files_),
      stations_(other.stations_),
      table_(other.table_),
      combs_(other.combs_),
      fileOrder_(other.fileOrder_),
      fileOrderOpened_(other.fileOrderOpened_),
      selection_(other.selection_),
      observerChecks_(other.observerChecks_),
      solutionChecks_(other.solutionChecks_),
      wavefront_(other.wavefront_),
      fields_(other.fields_),
      switches_(other.switches_),
      model_(std::make_unique<UryuseiNew::ModelTables>(*other.model_)),
      store_(std::make_unique<ScanStore>(*other.store_)),
      heightPosition_(other.heightPosition_),
      lastFit_(other.lastFit_) {}

Session& Session::operator=(const Session& other) {
    // The copy is built in full before anything here changes, so an exception while copying leaves
    // this session as it was. The temporary has to be taken by a move assignment; without one this
    // call would come back here without end.
    if (this != &other) *this = Session(other);
    return *this;
}

Session::~Session() = default;

// Takes over the results of work done on a copy: the combinations and model tables from worked,
// the scan from kept, which the caller passes separately because a stopped scan leaves its store
// half filled. Fields, switches and height position are not taken. Afterwards worked has no model
// tables and must not be used for modelling.
void Session::AdoptWork(Session&& worked, ScanStore&& kept) {
    combs_ = std::move(worked.combs_);
    model_ = std::move(worked.model_);
    *store_ = std::move(kept);
}

void Session::SetCombinationChecked(int k, bool on) {
    if (k < 1 || k > UryuseiNew::kMaxCombinations) return;
    // k counts from 1. A mark past the end widens the selection first: with n = 3, setting k = 5
    // makes n = 5.
    if (k > selection_.n) selection_.Resize(k);
    selection_.checked[k] = on;
}

void Session::SetObserverChecked(int j, bool on) {
    if (j < 1) return;
    // An observer past the marks' end takes part: the marks grow checked.
    if (observerChecks_.size() < static_cast<std::size_t>(j))
        observerChecks_.resize(static_cast<std::size_t>(j), true);
    // j counts from 1, the vector from 0. With two marks, clearing observer 5 grows the vector to
    // five: 3 and 4 are checked, 5 is not.
    observerChecks_[static_cast<std::size_t>(j - 1)] = on;
}

void Session::SetSolutionChecked(int k, bool on) {
    if (k < 0) return;
    // Here k is the index itself and 0 is valid, so the size must reach k + 1. Solutions skipped
    // over by the growth start unchecked, the opposite of observers.
    if (solutionChecks_.size() <= static_cast<std::size_t>(k))
        solutionChecks_.resize(static_cast<std::size_t>(k) + 1, false);
    solutionChecks_[static_cast<std::size_t>(k)] = on;
}

void Session::SetEchoCell(CellTexts EchoCells::*kind, int i, int j, std::string text) {
    if (i < 1 || j < 1) return;
    (table_.cells.*kind)(i, j) = std::move(text);
}

void Session::UseModelTables(const UryuseiNew::ModelTables& model) {
    *model_ = model;
}

void Session::StartWork() {
    wavefront_.combReady = false;
    wavefront_.lsqReady = false;
    wavefront_.velSource = 1;
    store_->scanCounter = 0;
}

std::string Session::Title() const {
    // ReadCombinationFile passes this through ExtractFileName, so a table path with folders shows
    // as its bare file name in the summary.
    return table_.path.empty() ? std::string("Form1") : "Form1: " + table_.path;
}

FitData Session::Data() {
    return FitData{stations_, combs_, selection_, *model_, *store_, Title(), TableName()};
}

StartUpResult Session::StartUp(double heightKm, FitSink& sink) {
    // Written before the chooser moves, since a move overwrites centreZ with the chooser's own
    // height. If the position stays the same, the exact start height remains here.
    fields_.centreZ = Format("%8.1f", heightKm);
    const int before = heightPosition_;
    std::string heightText = ChooserHeightText(heightPosition_);
    if (const auto pos = ZtryPosition(heightKm))
        heightText = SetSearchHeight(
            static_cast<int>(std::clamp<std::int64_t>(*pos, kZtryMinPosition, kZtryMaxPosition)) *
                kZtryKmPerStep,
            sink);
    return StartUpResult{heightPosition_, heightPosition_ != before, std::move(heightText)};
}

Ulonlat::StationsReading Session::ReadStations(const std::string& sourcePath,
                                               const std::string& observerPath, ReportSink& sink) {
    const Ulonlat::StationsReading r =
        Ulonlat::ReadStationFiles(stations_, sourcePath, observerPath);
    // The files are read before the old listing is cleared, so an exception from reading leaves
    // that listing on show.
    sink.Clear(ReportRole::StationListing);
    sink.BeginUpdate(ReportRole::StationListing);
    for (const std::string& l : Ulonlat::StationListing(stations_))
        sink.Add(ReportRole::StationListing, l);
    // An empty notice means there is nothing to tell, and no line is added for it.
    for (const std::string& notice :
         {Ulonlat::StationsDroppedNotice("source", sourcePath, r.sources),
          Ulonlat::StationsDroppedNotice("observer", observerPath, r.observers),
          Ulonlat::NoSourceNotice(sourcePath, r)})
        if (!notice.empty()) sink.Add(ReportRole::StationListing, notice);
    sink.EndUpdate(ReportRole::StationListing);
    return r;
}

Ulonlat::Tgeopos Session::KmOfLonLat(double lonDeg, double latDeg) const {
    Ulonlat::Tgeopos p;
    p.lon = lonDeg;
    p.lat = latDeg;
    Ulonlat::LonLat2xy(p, stations_.sourceList[1]);
    return p;
}

Ulonlat::Tgeopos Session::LonLatOfKm(double xKm, double yKm) const {
    Ulonlat::Tgeopos p;
    p.x = xKm;
    p.y = yKm;
    Ulonlat::XY2LonLat(p, stations_.sourceList[1]);
    return p;
}

const TableFileContents& Session::LoadTable(const std::string& path) {
    // Opened before anything is reset, so an exception at this point leaves the former table in
    // place.
    TextFileReader in(path);
    // The wavefront solutions drawn belong to the table before.
    wavefront_.combReady = false;
    wavefront_.lsqReady = false;
    wavefront_.nComb = 0;
    table_.path = path;
    for (int i = 1; i <= stations_.nSource; ++i)
        for (int j = 1; j <= stations_.nObserver; ++j) {
            // Times and ranges are emptied over the present station grid. Labels stay until an
            // entry of the new file replaces them.
            table_.cells.time(i, j).clear();
            table_.cells.range(i, j).clear();
        }
    table_.contents = TableFileContents{};
    try {
        // Reads straight into the member, so that the entries gathered before an exception are
        // still there for the handler.
        ReadTableFile(in, stations_.nSource, stations_.nObserver, table_.contents);
    } catch (...) {
        // What was read before the bad number is kept, as it was read.
        const TableFileContents partial = table_.contents;
        // Only the cells are filled on this path; the date and event name stay those of the table
        // before.
        for (const TableEntry& e : partial.times) {
            table_.cells.label(e.i, e.j) = e.label;
            table_.cells.time(e.i, e.j) = e.text;
        }
        for (const TableEntry& e : partial.ranges) table_.cells.range(e.i, e.j) = e.text;
        throw;
    }
    const TableFileContents& c = table_.contents;
    // Without a header the former date and event name are kept. The two-digit formats pad the
    // parts, so month 7 goes in as 07.
    if (c.headerRead) {
        table_.date = c.date;
        const EventDate& d = c.date;
        table_.eventName = MakeEventName(Format("%d", d.year), Format("%.2d", d.month),
                                         Format("%.2d", d.day), Format("%.2d", d.hour),
                                         Format("%.2d", d.minute), Format("%.2d", d.second));
    }
    for (const TableEntry& e : c.times) {
        table_.cells.label(e.i, e.j) = e.label;
        table_.cells.time(e.i, e.j) = e.text;
    }
    for (const TableEntry& e : c.ranges) table_.cells.range(e.i, e.j) = e.text;
    return c;
}

void Session::SaveTable(const std::string& path, const EventDate& date,
                        const StationNames& sourceNames, const StationNames& observerNames) const {
    WriteTextFileAtomic(path, MakeTableFileLines(date, stations_.nSource, stations_.nObserver,
                                                 sourceNames, observerNames, table_.cells));
}

std::optional<BadEchoTime> Session::FindBadEchoTime() const {
    int i = 0, j = 0;
    // The qualifier is needed: the member of the same name hides the free function.
    if (!melvo::FindBadEchoTime(stations_.nSource, stations_.nObserver, table_.cells, i, j))
        return std::nullopt;
    BadEchoTime bad{i, j, 0, Trim(table_.cells.time(i, j))};
    for (const TableEntry& e : table_.contents.times)
        if (e.i == i && e.j == j) bad.line = e.line;
    return bad;
}

std::vector<std::string> Session::CombinationFileLines() const {
    return MakeSRcombLines(stations_.nSource, stations_.nObserver, stations_, table_.cells);
}

// Writes the file but does not touch the combinations in memory; ReadCombinationFile has to follow
// for them to take effect.
void Session::WriteCombinationFile() const {
    WriteTextFileAtomic(files_.combinationFile, CombinationFileLines());
}

CombinationsResult Session::ReadCombinationFile(ReportSink& sink) {
    CombinationsResult r;
    // A count of -1 tells a missing file from one with no combinations, which gives 0. With no
    // file, the reports and the combinations in memory stay as they were.
    r.count = -1;
    if (!FileExists(files_.combinationFile)) return r;
    sink.Clear(ReportRole::CombinationList);
    sink.Clear(ReportRole::Summary);
    sink.Add(ReportRole::Summary, ExtractFileName(Title()));
    // Emptied before reading, so if the read fails no marks of the former combinations remain.
    combs_.nSRcomb = 0;
    selection_ = UryuseiNew::CombSelection{};
    fileOrder_ = UryuseiNew::SRcombListing{};
    fileOrderOpened_ = false;
    const auto listFileOrder = [&] {
        sink.Add(ReportRole::CombinationList, UryuseiNew::OrgListingHeader(fileOrder_.header));
        sink.BeginUpdate(ReportRole::CombinationList);
        for (const std::string& l : fileOrder_.orgLines) sink.Add(ReportRole::CombinationList, l);
        sink.EndUpdate(ReportRole::CombinationList);
    };
    TextFileReader in(files_.combinationFile);
    // Set once the reader exists: false after an exception means the file could not be opened,
    // true means it failed while being read.
    fileOrderOpened_ = true;
    try {
        UryuseiNew::ReadSRcombFile(in, combs_, fileOrder_);
    } catch (...) {
        // The rows read before the bad one are still listed, then the error goes on to the caller.
        // The marks stay empty, as they are sized only after a full read.
        listFileOrder();
        throw;
    }
    listFileOrder();
    r.count = combs_.nSRcomb;
    r.fileOrder = fileOrder_;
    r.sortedHeader = UryuseiNew::SortedListingHeader(fileOrder_.header);
    sink.BeginUpdate(ReportRole::Summary);
    for (int k = 1; k <= combs_.nSRcomb; ++k) {
        r.sortedLines.push_back(UryuseiNew::FormatSRcombSortedLine(k, combs_.srComb[k]));
        sink.Add(ReportRole::Summary, r.sortedLines.back());
    }
    sink.EndUpdate(ReportRole::Summary);
    selection_.Resize(combs_.nSRcomb);
    for (int k = 1; k <= selection_.n; ++k) selection_.checked[k] = true;
    return r;
}

void Session::DropCombinations() {
    combs_.nSRcomb = 0;
    selection_ = UryuseiNew::CombSelection{};
}

bool Session::Exclude(int k) {
    // Unlike SetCombinationChecked this never widens the selection; a number outside 1..n is
    // reported as false.
    if (k < 1 || k > selection_.n) return false;
    selection_.checked[k] = false;
    return true;
}

int Session::CheckedCount() const {
    int n = 0;
    for (int k = 1; k <= selection_.n; ++k) n += selection_.checked[k] ? 1 : 0;
    return n;
}

std::vector<wavefront::ObserverEcho> Session::ObserverEchoes(int source) const {
    std::vector<wavefront::ObserverEcho> out;
    for (int j = 1; j <= stations_.nObserver; ++j) {
        const Ulonlat::Tgeopos& o = stations_.observerList[j];
        // An observer without a mark takes part, in line with SetObserverChecked. The size test
        // comes first and keeps the index in range.
        const bool checked =
            j - 1 >= static_cast<int>(observerChecks_.size()) || observerChecks_[j - 1];
        out.push_back({o.name, o.x, o.y, checked, table_.cells.time(source, j)});
    }
    return out;
}

wavefront::CombinationListing Session::MakeCombinations(int source) {
    Ulonlat::WavefrontState& st = wavefront_;
    st.nComb = 0;
    st.combReady = false;
    // The solutions were already dropped above, so a source out of range leaves none ready.
    if (source < 1 || source > stations_.sourceList.high()) return {};
    wavefront::CombinationListing listing =
        wavefront::MakeCombinations(stations_.sourceList[source].name, ObserverEchoes(source));
    int count = 0;
    // Stored from slot 1 on, because slot 0 belongs to the least-squares solution of FitSource.
    for (const Ulonlat::Tryusei& sol : listing.stored) st.ryuseiList[++count] = sol;
    st.nComb = count;
    st.combReady = count > 0;
    return listing;
}

wavefront::LsqFitResult Session::FitSource(int source, ReportSink& sink) {
    Ulonlat::WavefrontState& st = wavefront_;
    sink.Add(ReportRole::WavefrontReport, "Least Square Fitting");
    // A failed conversion leaves the state of a fit that used no observer.
    st.lsqReady = false;
    st.lsqCentre.x = 0.0;
    st.lsqCentre.y = 0.0;
    wavefront::LsqFitResult fit = wavefront::LsqFit(ObserverEchoes(source));
    // The centre counts as ready once any observer was used, even if the fit then fails. The
    // azimuth texts and slot 0 change only after a successful fit.
    st.lsqReady = fit.anyUsed;
    st.lsqCentre.x = fit.centreXKm;
    st.lsqCentre.y = fit.centreYKm;
    for (const std::string& line : fit.lines) sink.Add(ReportRole::WavefrontReport, line);
    if (!fit.ok) return fit;
    const std::string phiText = wavefront::FittedPhiText(fit.solution.phi);
    // One text goes to three places: the azimuth that ResetXY returns to, the scan centre and the
    // trail.
    fields_.wavefrontPhi = fields_.centrePhi = fields_.trailPhi = phiText;
    st.ryuseiList[0] = fit.solution;
    return fit;
}

void Session::SelectSolutions(bool all) {
    // Checking starts at 0, clearing at 1, so entry 0 keeps its mark: true, true, false becomes
    // true, false, false.
    for (std::size_t k = all ? 0 : 1; k < solutionChecks_.size(); ++k) solutionChecks_[k] = all;
}

CalculateResult Session::Calculate(const std::vector<int>& sources, FitSink& sink,
                                   const std::function<void(const SourceFit&)>& afterEach,
                                   const std::function<void(int source)>& beforeEach) {
    CalculateResult r;
    for (const int source : sources) {
        if (beforeEach) beforeEach(source);
        SourceFit f{source, FitSource(source, sink)};
        wavefront_.velSource = source;
        // Each successful fit overwrites the one before, so the seed is that of the last source
        // that succeeded, and empty if none did.
        if (f.fit.ok) r.seedPhiText = fields_.wavefrontPhi;
        r.fits.push_back(std::move(f));
        // The reference points into a vector that grows with the next source, so the callback must
        // not keep it.
        if (afterEach) afterEach(r.fits.back());
    }
    // Must come before the reset, which takes the azimuth from wavefrontPhi only while fixPhi is
    // off.
    switches_.fixPhi = false;
    ResetXY(sink);
    return r;
}

std::string Session::SetSearchHeight(int km, FitSink& sink) {
    // Whole division rounds down to a chooser step: with 5 km steps, 93 km gives position 18,
    // which is 90 km. If that is the present position, nothing is reset and the scan texts
    // survive.
    const int position = km / kZtryKmPerStep;
    if (position != heightPosition_) {
        heightPosition_ = position;
        return ChangeScanHeight(fields_, heightPosition_, switches_.fixPhi, sink);
    }
    return ChooserHeightText(heightPosition_);
}

// Resets the scan texts even when the position is unchanged, where SetSearchHeight would leave
// them alone.
std::string Session::ChangeSearchHeight(int km, FitSink& sink) {
    heightPosition_ = km / kZtryKmPerStep;
    return ChangeScanHeight(fields_, heightPosition_, switches_.fixPhi, sink);
}

void Session::ResetXY(FitSink& sink) {
    melvo::ResetXY(fields_, heightPosition_, switches_.fixPhi, sink);
}

void Session::ResetSteps() {
    ResetDxyzp(fields_);
}

ScanOutcome Session::Scan(ScanRole role, FitSink& sink, const WorkControl* control) {
    // Prepared anew for each scan, so changed marks and combinations take effect. The table paths
    // are passed in both roles, but only the contour role writes them.
    const ScanModel m = PrepareScanModel(combs_, stations_, selection_);
    const ScanTablePaths tables{files_.xyMapFile, files_.zansMapFile};
    return RunScan(role, fields_, switches_, m, *store_, sink, &tables, control);
}

BatchOutcome Session::RunBatch(FitSink& sink, const WorkControl* control) {
    FitData data = Data();
    return melvo::RunBatch(fields_, switches_, data, sink, control);
}

Scan1DOutcome Session::Run1DScan(Scan1DParam param, FitSink& sink, const WorkControl* control) {
    FitData data = Data();
    return melvo::Run1DScan(param, files_.folder, fields_, switches_, data, sink, control);
}

void Session::CalThetaAndTecho(FitSink& sink) {
    FitData data = Data();
    RunCalThetaAndTecho(fields_, switches_, data, sink);
}

ContourExtremes Session::PrepareContourMap() {
    // The extremes are taken first, from the scan as it stands before the minimum map is filled.
    const ContourExtremes ex = ScanExtremes(*store_);
    FillMinimumMap(*store_);
    return ex;
}

bool Session::CalTheta(ReportSink& sink) {
    std::vector<std::string> report;
    if (!UryuseiNew::RunCalTheta(fields_, combs_, switches_.silentMode, &report)) return false;
    for (const std::string& line : report) sink.Add(ReportRole::ModelReport, line);
    return true;
}

bool Session::CalTecho(ReportSink& sink) {
    // Lines are collected first and sent only after success, so a failed run adds nothing to the
    // report.
    std::vector<std::string> report;
    if (!UryuseiNew::RunCalTecho(fields_, stations_, combs_, selection_, switches_.sxrMode,
                                 switches_.silentMode, *model_, TableName(), &report))
        return false;
    sink.BeginUpdate(ReportRole::ModelReport);
    for (const std::string& line : report) sink.Add(ReportRole::ModelReport, line);
    sink.EndUpdate(ReportRole::ModelReport);
    return true;
}

earthfit::EarthFitSettings Session::EarthFitSettingsAt(earthfit::Geometry geometry,
                                                       bool fixedHeight, double sigmaSec,
                                                       int draws) const {
    earthfit::EarthFitSettings s;
    s.geometry = geometry;
    // The height comes from the chooser position, not from centreZ, which may hold another value.
    s.heightKm = heightPosition_ * kZtryKmPerStep;
    s.fixedHeight = fixedHeight;
    s.sigmaSec = sigmaSec;
    s.draws = draws;
    return s;
}

// Changes nothing in the session; the result reaches the fields and the answer only through
// AcceptEarthFit.
earthfit::EarthFitResult Session::RunEarthFit(const earthfit::EarthFitSettings& settings,
                                              fit::FitControl* control) const {
    return earthfit::RunEarthFit(stations_, combs_, selection_, settings, control);
}

std::vector<std::string> Session::AcceptEarthFit(const earthfit::EarthFitResult& result,
                                                 const earthfit::EarthFitSettings& settings,
                                                 bool stopped, ReportSink& sink) {
    double zansa = 0.0;
    if (result.found) {
        // The residual is evaluated again at the best trail on the problem built from the present
        // combinations and marks, so these should be the same as during the fit. With nothing
        // found it stays 0.
        const autofit::FitProblem p = autofit::BuildFitProblem(stations_, combs_, selection_);
        zansa = autofit::EvaluateTrail(p, result.best.xKm, result.best.yKm, result.best.zKm,
                                       result.best.phiDeg)
                    .zansa;
    }
    const std::vector<std::string> lines =
        earthfit::ApplyEarthFit(result, settings, stopped, zansa, fields_);
    // A stopped or empty fit leaves the former outcome in place. That is harmless to Answer, which
    // uses the outcome only while the fields still hold its trail.
    if (result.found && !stopped && !result.stopped)
        lastFit_ = fit::OutcomeOfEarthFit(result, settings, zansa);
    for (const std::string& l : lines) sink.Add(ReportRole::Summary, l);
    return lines;
}

std::optional<TrailReport> Session::FieldsTrail() const {
    return FieldsTrailOf(fields_, stations_, combs_, selection_, switches_.sxrMode, TableName());
}

std::optional<fit::FitOutcome> Session::Answer() const {
    // The fields show three decimals, so a fitted 12.3456 matches the text 12.346. Once a scan or
    // the user moves a field further than that, the answer is worked out from the trail fields
    // instead.
    return AnswerOf(fields_, lastFit_, stations_, combs_, selection_, switches_.sxrMode,
                    TableName());
}

std::optional<TrailRadiant> Session::Radiant() const {
    // Uses the drawn trail, which can differ from the trail fields after typing, and the date of
    // the loaded table.
    const std::optional<FlatTrail> t = DrawnTrail();
    if (!t) return std::nullopt;
    const EventDate& d = table_.date;
    return RadiantOfTrail(t->xKm, t->yKm, t->phiDeg, t->thetaDeg, stations_.sourceList[1], d.year,
                          d.month, d.day, d.hour, d.minute, d.second);
}

std::optional<FlatTrail> Session::DrawnTrail() const {
    return DrawnTrailOf(fields_);
}

std::optional<FittedOrbit> Session::Orbit(const ShowerTable* showers,
                                          const AssociationSettings& settings, double tzHours,
                                          double dut1Sec) const {
    const std::optional<FlatTrail> drawn = DrawnTrail();
    if (!drawn) return std::nullopt;
    const EventDate& d = table_.date;
    const EventTime t{d.year,  d.month, d.day, d.hour, d.minute, static_cast<double>(d.second),
                      tzHours, dut1Sec};
    // Kept in a local because the call below gets a pointer into it. With no answer that pointer
    // is null, and the orbit is still asked for from the drawn trail.
    const std::optional<fit::FitOutcome> answer = Answer();
    return OrbitOfAnswer(*drawn, stations_.sourceList[1], answer ? &*answer : nullptr, t, showers,
                         settings, switches_.threads);
}

}  // namespace melvo::session
