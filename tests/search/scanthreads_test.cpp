// The scans on several threads: every line, map, table and text as on one thread, and a
// stop that leaves the last completed scan.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "common/format.h"
#include "common/workcontrol.h"
#include "model/trailsim.h"
#include "search/fitrun.h"
#include "search/scanpool.h"
#include "search/xyscan.h"

using namespace melvo;
namespace fs = std::filesystem;

namespace {

const trailsim::Trail kTrail{{25.0, -30.0, 95.0}, 240.0, 35.0};
constexpr double kSpeedKms = 40.0;

/// Every field of the texts, in one line.
std::string AllTexts(const FitTexts& t) {
    std::string s;
    for (const std::string* f : {&t.trailX,
                                 &t.trailY,
                                 &t.trailZ,
                                 &t.trailPhi,
                                 &t.trailTheta,
                                 &t.referencePair,
                                 &t.techoResult,
                                 &t.centreX,
                                 &t.centreY,
                                 &t.centreZ,
                                 &t.centrePhi,
                                 &t.stepXY,
                                 &t.stepZ,
                                 &t.stepPhi,
                                 &t.halfCountXY,
                                 &t.halfCountZ,
                                 &t.halfCountPhi,
                                 &t.listThreshold,
                                 &t.bestResidual,
                                 &t.narrowFactor,
                                 &t.contourCentreX,
                                 &t.contourCentreY,
                                 &t.contourStepXY,
                                 &t.contourHalfCountXY,
                                 &t.contourHalfCountPhi,
                                 &t.contourStepPhi,
                                 &t.startStepXY,
                                 &t.drawnX,
                                 &t.drawnY,
                                 &t.drawnZ,
                                 &t.drawnPhi,
                                 &t.drawnTheta,
                                 &t.drawnVel,
                                 &t.bestResidualInfo,
                                 &t.wavefrontPhi,
                                 &t.batchScans,
                                 &t.scan1DMin,
                                 &t.scan1DMax,
                                 &t.scan1DSteps})
        s += *f + "|";
    return s;
}

/// Every call a scan makes on its sink, in order, with the texts it shows.
struct CallLog : FitSink {
    std::vector<std::string> calls;
    std::function<void()> onTexts;
    void Clear(ReportRole r) override { calls.push_back(Format("clear %d", static_cast<int>(r))); }
    void Add(ReportRole r, const std::string& line) override {
        calls.push_back(Format("add %d ", static_cast<int>(r)) + line);
    }
    void BeginUpdate(ReportRole r) override {
        calls.push_back(Format("begin %d", static_cast<int>(r)));
    }
    void EndUpdate(ReportRole r) override {
        calls.push_back(Format("end %d", static_cast<int>(r)));
    }
    void Repaint() override { calls.push_back("repaint"); }
    void Progress(int position, int maximum) override {
        calls.push_back(Format("progress %d %d", position, maximum));
    }
    void TextsChanged(const FitTexts& t) override {
        calls.push_back("texts " + AllTexts(t));
        if (onTexts) onTexts();
    }
};

/// Stations, combinations and check marks of one event.
struct Network {
    Ulonlat::Stations st;
    UryuseiNew::SRcombTables combs;
    UryuseiNew::CombSelection sel;
};

/// The sample's size: three sources, eight observers, fourteen echoes.
Network SmallNetwork() {
    Network n;
    n.st = trailsim::SampleSizedStations();
    n.combs = trailsim::MakeCombs(n.st, trailsim::SampleSizedPairs(), kTrail, kSpeedKms);
    for (int k = 1; k <= n.combs.nSRcomb; ++k)
        n.combs.srComb[k].techo = std::round(n.combs.srComb[k].techo * 1000) / 1000;
    n.sel = trailsim::AllChecked(n.combs.nSRcomb);
    return n;
}

/// A large network: four sources and 64 observers on a spiral out to 400 km, every pair
/// echoing (256 combinations), times to the microsecond; the last pair unchecked.
Network LargeNetwork() {
    std::vector<trailsim::Station> src = {
        {"S1", 0, 0}, {"S2", 170, 10}, {"S3", 80, -120}, {"S4", -90, 60}};
    std::vector<trailsim::Station> obs;
    std::vector<trailsim::Pair> pairs;
    for (int k = 1; k <= 64; ++k) {
        const double a = 2.39996 * k, r = 30 + 370.0 * k / 64;
        obs.push_back({"O" + std::to_string(k), r * std::cos(a), r * std::sin(a)});
    }
    Network n;
    n.st = trailsim::MakeStations(src, obs);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 64; ++j) pairs.push_back({i, j});
    n.combs = trailsim::MakeCombs(n.st, pairs, kTrail, kSpeedKms);
    for (int k = 1; k <= n.combs.nSRcomb; ++k)
        n.combs.srComb[k].techo = std::round(n.combs.srComb[k].techo * 1e6) / 1e6;
    n.sel = trailsim::AllChecked(n.combs.nSRcomb);
    n.sel.checked[n.combs.nSRcomb] = false;
    return n;
}

std::string Bytes(double v) {
    std::string b(sizeof v, '\0');
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

/// Everything a run of the scans leaves: sink calls, texts, outcomes, the store's maps, the
/// model tables and the files written.
struct Record {
    std::vector<std::string> calls;
    std::string texts, outcomes, store, model, files;
    bool contourOnThreads = false, oneDimOnThreads = false;
};

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// The contour scan over 31 azimuths (2 contourHalf + 1 points a side), a batch of 10 scans
/// with the point listing, a second silent batch of 200, then a one-dimensional scan over
/// the azimuth, on `threads` threads.
Record RunAll(const Network& net, int contourHalf, int threads, const fs::path& dir) {
    Network n = net;
    UryuseiNew::ModelTables model;
    auto store = std::make_unique<ScanStore>();
    CallLog sink;
    FitTexts t;
    FitSwitches sw;
    sw.threads = threads;
    // The listing of the widest contour would only repeat the narrower one's at length.
    sw.silentScan = contourHalf > 30;
    t.centrePhi = "-100";
    t.centreZ = "95";
    t.wavefrontPhi = "-100";
    t.trailX = "25";
    t.trailY = "-30";
    t.trailZ = "95";
    t.trailPhi = "240";
    t.contourHalfCountPhi = "15";
    t.contourCentreX = "20";
    t.contourCentreY = "-20";
    t.contourStepPhi = "3";
    t.contourHalfCountXY = std::to_string(contourHalf);
    t.contourStepXY = "3";
    Record rec;
    fs::create_directories(dir);
    const ScanTablePaths paths{(dir / "ZZ_xyMap.tbl").string(), (dir / "ZZ_ZansMap.tbl").string()};
    const ScanModel m = PrepareScanModel(n.combs, n.st, n.sel);
    const ScanOutcome c = RunScan(ScanRole::Contour, t, sw, m, *store, sink, &paths);
    rec.contourOnThreads = c.onThreads;
    rec.outcomes += std::to_string(c.points) + " ";
    rec.outcomes += "contour " + std::to_string(c.found) + std::to_string(c.narrowed);
    for (const double v : {c.zmin, c.x, c.y, c.phi, c.theta, c.vel}) rec.outcomes += Bytes(v);
    FitData d{n.st, n.combs, n.sel, model, *store, "Form1: /data/net.tbl", "net"};
    sw.silentScan = false;
    t.batchScans = "10";
    const BatchOutcome b1 = RunBatch(t, sw, d, sink);
    sw.silentScan = true;
    t.batchScans = "200";
    const BatchOutcome b2 = RunBatch(t, sw, d, sink);
    for (const BatchOutcome& b : {b1, b2})
        rec.outcomes += Format("batch %d %d %d %d ", b.scans, b.accepted, int{b.summarised},
                               int{b.stepsReset}) +
                        b.memo9Line + "|";
    t.scan1DMin = "0";
    t.scan1DMax = "360";
    t.scan1DSteps = "240";
    const Scan1DOutcome o = Run1DScan(Scan1DParam::Phi, dir.string(), t, sw, d, sink);
    rec.oneDimOnThreads = o.onThreads;
    rec.outcomes += Format("best %d|", o.best);
    for (const Scan1DPoint& p : o.points) {
        const UryuseiNew::CalTechoFigures& f = p.figures;
        rec.outcomes +=
            std::to_string(p.modelRan) + std::to_string(f.nUsed) + std::to_string(f.nLeftOut);
        for (const double v : {p.value, p.thetaDeg, f.zansa, f.IvLsq, f.LbLsq, f.vel, f.VLsq,
                               f.bLsq, f.vb, f.rngCal1})
            rec.outcomes += Bytes(v);
    }
    for (const BatchOutcome& b : {b1, b2})
        for (const BatchScan& h : b.history) {
            rec.outcomes += std::to_string(h.found) + std::to_string(h.narrowed);
            for (const double v : {h.residual, h.stepXYKm, h.stepZKm, h.stepPhiDeg})
                rec.outcomes += Bytes(v);
        }
    rec.outcomes +=
        Format("1d %d %d ", int{o.ran}, o.values) + fs::path(o.fileName).filename().string();

    rec.calls = sink.calls;
    rec.texts = AllTexts(t);
    for (int layer = -kScanPhiLayers; layer <= kMinimumMapLayer; ++layer)
        for (int r = 1; r <= kScanGridMax; ++r)
            for (int col = 1; col <= kScanGridMax; ++col)
                rec.store += Bytes(store->zansaMap(layer, r, col));
    for (int r = 1; r <= kScanGridMax; ++r)
        for (int col = 1; col <= kScanGridMax; ++col)
            rec.store += Bytes(store->xGrid(r, col)) + Bytes(store->yGrid(r, col));
    rec.store +=
        Format("%d %d %d %d", store->nGridX, store->nGridY, store->nPhiScan, store->scanCounter);
    for (int k = 1; k <= n.combs.nSRcomb; ++k)
        rec.model += Bytes(model.elMn[k]) + Bytes(model.Mn.x[k]) + Bytes(model.Mn.y[k]) +
                     Bytes(model.Mn.z[k]) + Bytes(n.combs.srComb[k].rngCal);
    for (const char* f : {"ZZ_xyMap.tbl", "ZZ_ZansMap.tbl", "scan1Dout_phi.txt"})
        rec.files += std::string(f) + "\n" + Read(dir / f);
    return rec;
}

/// "" when a and b hold the same calls, else where they part.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k)
        if (a[k] != b[k]) return "call " + std::to_string(k) + ": '" + a[k] + "' vs '" + b[k] + "'";
    if (a.size() != b.size())
        return std::to_string(a.size()) + " calls vs " + std::to_string(b.size());
    return "";
}

class TempFolder {
  public:
    TempFolder()
        : path_(fs::temp_directory_path() /
                ("melvo_scanthreads_" + std::to_string(std::random_device{}()))) {
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

}  // namespace

// The same lines in the same order, the same maps, tables and files, bit for bit, on one
// thread (the scans as they have always run) and on two and eight, for a network of the
// sample's size and for one of 68 stations and 256 combinations.
TEST(ScanThreads, OneTwoAndEightThreadsGiveTheSameLinesMapsTablesAndFiles) {
    const TempFolder tmp;
    // The small network's contour (121 x 121 points on 31 azimuths) takes more than one block
    // of points ahead of the serial pass.
    struct Case {
        const char* name;
        Network net;
        int contourHalf;
    };
    for (const auto& [name, net, half] :
         {Case{"small", SmallNetwork(), 60}, Case{"large", LargeNetwork(), 25}}) {
        SCOPED_TRACE(name);
        const Record one = RunAll(net, half, 1, tmp.path() / (std::string(name) + "1"));
        EXPECT_FALSE(one.contourOnThreads);
        EXPECT_FALSE(one.oneDimOnThreads);
        // The runs did something worth comparing: a found contour best, accepted scans, a
        // listing, and the one-dimensional scan's lines.
        EXPECT_NE(one.outcomes.find("contour 10"), std::string::npos) << one.outcomes;
        EXPECT_EQ(one.outcomes.find("batch 10 0 "), std::string::npos) << one.outcomes;
        EXPECT_GT(one.calls.size(), 10000u);
        EXPECT_NE(one.files.find("zansa_phi"), std::string::npos);
        for (const int threads : {2, 8}) {
            SCOPED_TRACE(threads);
            const Record r = RunAll(net, half, threads,
                                    tmp.path() / (std::string(name) + std::to_string(threads)));
            EXPECT_TRUE(r.contourOnThreads);
            EXPECT_TRUE(r.oneDimOnThreads);
            EXPECT_EQ(FirstDifference(r.calls, one.calls), "");
            EXPECT_EQ(r.outcomes, one.outcomes);
            EXPECT_EQ(r.texts, one.texts);
            EXPECT_TRUE(r.store == one.store) << "the store's maps differ";
            EXPECT_TRUE(r.model == one.model) << "the model tables differ";
            EXPECT_EQ(r.files, one.files);
        }
    }
}

// The chunks run at the same time on the threads asked for: each of the first two waits
// until the other has started (on one thread this would never end, hence the long limit).
TEST(ScanThreads, ChunksRunAtOnceOnSeveralThreadsAndOnceEach) {
    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    bool bothSeen = true;
    std::vector<int> runs(64, 0);
    std::set<std::thread::id> ids;
    auto body = [&](int chunk) {
        std::unique_lock<std::mutex> lock(m);
        ++runs[static_cast<std::size_t>(chunk)];
        ids.insert(std::this_thread::get_id());
        if (chunk < 2) {
            ++started;
            cv.notify_all();
            if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return started >= 2; }))
                bothSeen = false;
        }
    };
    EXPECT_TRUE(RunChunks(64, 4, nullptr, body));
    EXPECT_TRUE(bothSeen);
    EXPECT_GE(ids.size(), 2u);
    EXPECT_EQ(runs, std::vector<int>(64, 1));
}

// A stop skips the chunks not yet started; an exception in a chunk reaches the caller
// after every thread has left, and the pool serves the next run.
TEST(ScanThreads, AStopSkipsTheRestAndAnExceptionReachesTheCaller) {
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        std::atomic<bool> stop{false};
        std::atomic<int> ran{0};
        auto stopping = [&](int chunk) {
            ++ran;
            if (chunk == 0) stop = true;
        };
        EXPECT_FALSE(RunChunks(1000, threads, &stop, stopping));
        EXPECT_LT(ran.load(), 1000);
        if (threads == 1) {
            EXPECT_EQ(ran.load(), 1);
        }

        auto throwing = [&](int chunk) {
            if (chunk == 5) throw std::runtime_error("chunk 5 failed");
        };
        EXPECT_THROW(RunChunks(20, threads, nullptr, throwing), std::runtime_error);
        std::atomic<int> all{0};
        auto counting = [&](int) { ++all; };
        EXPECT_TRUE(RunChunks(20, threads, nullptr, counting));
        EXPECT_EQ(all.load(), 20);
    }
}

// A stop request gives on threads what it gives on one: a batch stopped after some scans,
// a scan and a one-dimensional scan asked to stop before they start, and a one-dimensional
// scan stopped after some values leave the same lines, texts, tables and files.
TEST(ScanThreads, AStopEndsTheRunsAsOnOneThread) {
    struct Stopped {
        std::vector<std::string> calls;
        std::string texts, outcome, files, model;
    };
    auto run = [](int threads, int stopAfterUnits, const fs::path& dir) {
        fs::create_directories(dir);
        Network n = SmallNetwork();
        UryuseiNew::ModelTables model;
        auto store = std::make_unique<ScanStore>();
        FitTexts t;
        t.centrePhi = "-100";
        t.centreZ = "95";
        t.trailX = "25";
        t.trailY = "-30";
        t.trailZ = "95";
        t.trailPhi = "240";
        t.scan1DSteps = "100";
        FitSwitches sw;
        sw.threads = threads;
        sw.silentScan = false;
        CallLog sink;
        WorkControl control;
        int units = 0;
        control.unitEnded = [&](bool finished) {
            sink.calls.push_back(finished ? "unit" : "abandoned");
            if (++units == stopAfterUnits) control.stop = true;
        };
        Stopped r;
        FitData d{n.st, n.combs, n.sel, model, *store, "Form1", "Form1"};
        const BatchOutcome b = RunBatch(t, sw, d, sink, &control);
        r.outcome +=
            Format("batch %d %d %d %d|", b.scans, b.accepted, int{b.stopped}, int{b.summarised});
        if (stopAfterUnits == 0) control.stop = true;
        const ScanModel m = PrepareScanModel(n.combs, n.st, n.sel);
        const ScanOutcome s = RunScan(ScanRole::Normal, t, sw, m, *store, sink, nullptr, &control);
        r.outcome += Format("scan %d %d|", int{s.stopped}, int{s.found});
        control.stop = false;
        units = 0;
        const Scan1DOutcome o = Run1DScan(Scan1DParam::Phi, dir.string(), t, sw, d, sink, &control);
        r.outcome += Format("1d %d %d %d", int{o.stopped}, o.values, o.best);
        r.calls = sink.calls;
        r.texts = AllTexts(t);
        r.files = Read(dir / "scan1Dout_phi.txt");
        for (int k = 1; k <= n.combs.nSRcomb; ++k)
            r.model += Bytes(model.elMn[k]) + Bytes(n.combs.srComb[k].rngCal);
        return r;
    };
    const TempFolder tmp;
    for (const int after : {7, 1}) {
        SCOPED_TRACE(after);
        const Stopped one = run(1, after, tmp.path() / Format("one%d", after));
        EXPECT_NE(one.outcome.find(Format("batch %d", after)), std::string::npos) << one.outcome;
        EXPECT_NE(one.outcome.find("scan 1 0"), std::string::npos) << one.outcome;
        EXPECT_NE(one.outcome.find(Format("1d 1 %d", after)), std::string::npos) << one.outcome;
        for (const int threads : {2, 4}) {
            SCOPED_TRACE(threads);
            const Stopped r = run(threads, after, tmp.path() / Format("t%d_%d", threads, after));
            EXPECT_EQ(FirstDifference(r.calls, one.calls), "");
            EXPECT_EQ(r.outcome, one.outcome);
            EXPECT_EQ(r.texts, one.texts);
            EXPECT_EQ(r.files, one.files);
            EXPECT_TRUE(r.model == one.model);
        }
    }
}
