#include "window/wavefront/wavefrontcontroller.h"

#include <algorithm>
#include <optional>

#include "common/format.h"
#include "common/parse.h"
#include "draw/maptext.h"
#include "wavefront/planewave.h"
#include "wavefront/wavefrontdraw.h"
#include "window/fitting/longwork.h"
#include "window/widgets/edittext.h"

namespace wf = melvo::wavefront;

namespace {

constexpr int kLsqArrowWidth = 5;
constexpr int kLsqWavefrontWidth = 3;
constexpr int kLegendX = 10;
constexpr int kLegendTimeY = 20;
constexpr int kLegendHeaderY = 35;
constexpr int kLegendFirstItemY = 50;
constexpr int kEchoListX = 400;
constexpr int kEchoListHeaderY = 30;
constexpr int kEchoListFirstY = 45;
constexpr int kTextLineStep = 15;
constexpr int kTextGapPx = 8;
constexpr int kEchoListMinX = 300;  ///< how far left a wide echo list may move
constexpr int kAnimationFrameMs = 200;

/// The last solution-list item a drawing may read: the list is rebuilt only by "calculate",
/// so entries beyond its items are never drawn.
int LastListedSolution(const MapPageControls& map, int last) {
    return std::min(last, map.solutions->Count() - 1);
}

/// The legend: observation time, column header, then each checked item first..last,
/// wrapped to end before column right (the picture's edge, or the echo list beside it).
void DrawLegend(const MapPageControls& map, const QLineEdit* eventName, int first, int last,
                int right = -1) {
    melvo::TCanvas& c = map.image->Canvas();
    c.SetFontColor(Qt::black);
    std::vector<melvo::MapTextLine> lines = {{kLegendTimeY, melvo::TextOf(eventName)},
                                             {kLegendHeaderY, "   phi   vel      comment"}};
    const auto* list = map.solutions;
    int y = kLegendFirstItemY;
    for (int k = first; k <= LastListedSolution(map, last); ++k) {
        if (!list->Checked(k)) continue;
        lines.push_back({y, list->ItemText(k).toStdString()});
        y += kTextLineStep;
    }
    melvo::DrawMapText(map.image->Canvas(), "legend", kLegendX, std::move(lines),
                       {right, -1, kTextLineStep, false, 0});
}

void DrawSegment(melvo::TCanvas& c, const wf::PixelSegment& s) {
    c.MoveTo(s.x1, s.y1);
    c.LineTo(s.x2, s.y2);
}

}  // namespace

void WavefrontController::btnMakeCombinationClick(QObject* /*Sender*/) {
    const wf::CombinationListing listing = session.MakeCombinations(echoPage.ChosenSource());
    for (const std::string& line : listing.lines) echoPage.combinationLog->Add(line);
}

void WavefrontController::btnLSQClick(QObject* /*Sender*/) {
    melvo::WindowSink sink(flow);
    if (session.FitSource(echoPage.ChosenSource(), sink).ok) flow.FieldsFromSession();
}

void WavefrontController::btnCalculateClick(QObject* Sender) {
    EchoTablePage& page = echoPage;
    page.combinationLog->Clear();
    page.lsqLog->Clear();
    auto* choose = page.chooseSource;
    const bool autoDraw = page.autoDraw->isChecked();
    if (autoDraw) flow.MapNeeded(Sender);
    bool enabled[wf::kSourcesWithEnableBox];
    page.ReadSourcesEnabled(enabled);
    auto* list = mapPage.solutions;
    unfittedSources.clear();
    melvo::WindowSink sink(flow);
    const auto before = [&](int source) { choose->SetItemIndex(source - 1); };
    // The state of this run's last good fit: a source that fails after it leaves that fit
    // listed, drawn and used (its line stays on the map, so its legend and its column do).
    std::optional<Ulonlat::WavefrontState> good;
    const auto after = [&](const melvo::session::SourceFit& f) {
        if (!f.fit.ok && good) {
            const std::string& name = session.Stations().sourceList[f.source].name;
            unfittedSources.push_back(name);
            page.lsqLog->Add("no LSQ fit for " + name +
                             ": fewer than three observers with a time, or all on one line");
            session.KeepWavefront(*good);
            choose->SetItemIndex(good->velSource - 1);
            return;
        }
        // Each good fit's azimuth is shown before the source's solutions are drawn.
        flow.FieldsFromSession();
        const Ulonlat::WavefrontState& st = session.Wavefront();
        if (f.fit.ok) good = st;
        list->ClearItems();
        for (int n = 0; n <= st.nComb; ++n)
            list->Add(QString::fromStdString(wf::SolutionListText(st.ryuseiList[n])), false);
        if (f.fit.ok) {
            list->SetChecked(0, true);
        } else {
            // The solution kept from before belongs to another source or table: this source
            // gets no line, and its list says so instead of showing the old one.
            const std::string& name = session.Stations().sourceList[f.source].name;
            unfittedSources.push_back(name);
            list->item(0)->setText(
                QString::fromStdString("   --      --   no LSQ fit for " + name));
            page.lsqLog->Add("no LSQ fit for " + name +
                             ": fewer than three observers with a time, or all on one line");
        }
        if (autoDraw) btnDrawVelClick(Sender);
    };
    try {
        session.Calculate(
            melvo::wavefront::CalculateSources(autoDraw, choose->ItemIndex(), choose->Count(),
                                               session.Stations(), enabled),
            sink, after, before);
    } catch (...) {
        flow.FieldsFromSession();
        throw;
    }
    flow.FieldsFromSession();
    flow.WavefrontsFitted(Sender, autoDraw);
}

void WavefrontController::btnDeselectClick(QObject* Sender) {
    session.SelectSolutions(Sender != mapPage.deselect);
    auto* list = mapPage.solutions;
    const std::vector<bool> checks = session.SolutionChecks();
    for (int k = 0; k < list->Count(); ++k)
        if (list->Checked(k) != checks[static_cast<std::size_t>(k)])
            list->SetChecked(k, checks[static_cast<std::size_t>(k)]);
}

void WavefrontController::btnDrawVelClick(QObject* /*Sender*/) {
    if (!state.mapReady) return;
    const auto& st = session.Wavefront();
    const int first = st.lsqReady ? 0 : 1;
    const int last = st.combReady ? st.nComb : 0;
    melvo::TCanvas& c = Image1()->Canvas();
    const auto* list = mapPage.solutions;
    for (int k = first; k <= LastListedSolution(mapPage, last); ++k) {
        if (!list->Checked(k)) continue;
        c.SetPenWidth(k == 0 ? kLsqArrowWidth : 1);
        c.SetPenColor(Qt::red);
        const Ulonlat::Tryusei& sol = st.ryuseiList[k];
        DrawSegment(c, wf::ArrowPixels(state.georef, session.Stations().sourceList[1], st.lsqCentre,
                                       sol.phi, sol.vel));
    }
    c.SetPenColor(Qt::black);
    DrawLegend(mapPage, echoPage.eventName, first, last);
}

void WavefrontController::btnDrawHamenClick(QObject* Sender) {
    if (!state.mapReady) return;
    const auto& st = session.Wavefront();
    melvo::TCanvas& c = Image1()->Canvas();
    const auto* list = mapPage.solutions;

    if (Sender != mapPage.drawWavefronts) {
        double t = 0.0;
        if (!melvo::TryStrToFloat(melvo::TextOf(mapPage.wavefrontTime), t)) return;
        if (!list->Checked(0)) return;
        const Ulonlat::Tryusei& sol = st.ryuseiList[0];
        c.SetPenWidth(1);
        c.SetPenColor(Qt::blue);
        DrawSegment(c, wf::WavefrontPixels(state.georef, session.Stations().sourceList[1],
                                           st.lsqCentre, sol.phi, sol.vel, t));
        c.SetPenColor(Qt::black);
        return;
    }

    // The solutions listed (and drawn) are those of the last source fitted: its column.
    const int s = std::clamp(st.velSource, 1, std::max(1, session.Stations().nSource));
    for (int k = 0; k <= LastListedSolution(mapPage, st.nComb); ++k) {
        if (!list->Checked(k)) continue;
        c.SetPenWidth(k == 0 ? kLsqWavefrontWidth : 1);
        c.SetPenColor(Qt::blue);
        DrawSegment(c, wf::WavefrontPixels(state.georef, session.Stations().sourceList[1],
                                           st.lsqCentre, st.ryuseiList[k].phi, 0.0, 0.0));
    }
    c.SetPenColor(Qt::black);

    // The echo list beside the legend, inside the picture; the legend wraps before it.
    std::vector<melvo::MapTextLine> echoes = {{kEchoListHeaderY, "SRC OBS Time"}};
    const auto* grid1 = echoPage.times;
    const auto* observers = echoPage.observers;
    int y = kEchoListFirstY;
    for (int j = 1; j <= session.Stations().nObserver; ++j) {
        if (!observers->Checked(j - 1)) continue;
        echoes.push_back({y, melvo::Format("%s-%s %s", session.Stations().sourceList[s].name,
                                           session.Stations().observerList[j].name,
                                           grid1->Cell(s, j).toStdString())});
        y += kTextLineStep;
    }
    melvo::MapTextLimits listLimits;
    listLimits.lineStep = kTextLineStep;
    listLimits.moveLeft = true;
    listLimits.minX = kEchoListMinX;
    // The legend first: clearing its old area must not wipe the list drawn beside it.
    const int listX = melvo::MapTextColumn(Image1()->Canvas(), kEchoListX, echoes, listLimits);
    DrawLegend(mapPage, echoPage.eventName, 0, st.nComb, listX - kTextGapPx);
    c.SetFontColor(Qt::black);
    melvo::DrawMapText(Image1()->Canvas(), "echolist", kEchoListX, std::move(echoes), listLimits);
}

void WavefrontController::btnAnimHamenClick(QObject* Sender) {
    double t1 = 0.0, t2 = 0.0, dt = 0.0;
    const bool numbers = melvo::TryStrToFloat(melvo::TextOf(mapPage.animationStart), t1) &&
                         melvo::TryStrToFloat(melvo::TextOf(mapPage.animationEnd), t2) &&
                         melvo::TryStrToFloat(melvo::TextOf(mapPage.animationStep), dt);
    wf::AnimationPlan plan;
    if (numbers) {
        plan = wf::PlanAnimation(t1, t2, dt);
        // A step that never reaches the end is refused before the map is cleared.
        if (!plan.refusal.empty()) {
            echoPage.combinationLog->Add(plan.refusal);
            return;
        }
    }
    flow.MapNeeded(Sender);
    if (!state.mapReady || !numbers) return;
    // One frame per tick of the long work's timer, the window live between frames; a stop
    // ends the animation at the frame shown, as a shorter one would.
    auto job = std::make_shared<LongWorkJob>();
    job->sender = Sender;
    job->frameMs = kAnimationFrameMs;
    job->frame = [this, jp = job.get(), next = std::size_t{0}, times = plan.timesSec]() mutable {
        if (next >= times.size()) return false;
        melvo::Show(mapPage.wavefrontTime, melvo::Format("%10.3f", times[next++]));
        btnDrawHamenClick(mapPage.drawWavefrontAtTime);
        // Driven from the timer, the event loop paints between the frames.
        if (jp->driven) flow.RepaintNow();
        return true;
    };
    job->finish = [this, Sender](bool /*ok*/) {
        if (mapPage.arrowsAfterAnimation->isChecked()) btnDrawVelClick(Sender);
    };
    job->stoppedLine = [this] {
        return "animate: stopped at t = " + melvo::Trim(melvo::TextOf(mapPage.wavefrontTime)) +
               " s";
    };
    flow.StartLongWork(job);
}
