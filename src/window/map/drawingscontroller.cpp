/*
 * Draws a fitted trail, its residual contour and the reflection footprint onto the map image, and
 * lists the footprint's geometry in a text report. The contour handler runs first and calls the
 * trail and footprint handlers for the overlays ticked on the map page; the trail handler also
 * adds the footprint when that box is ticked. Trail values come from the session's drawn trail,
 * while the footprint time travels through its edit field, which the stepping handler writes and
 * the drawing handler reads back. Input that does not parse ends a handler before it draws.
 */
#include "window/map/drawingscontroller.h"

#include <QColor>
#include <QPoint>
#include <algorithm>
#include <array>
#include <utility>

#include "common/angles.h"
#include "common/format.h"
#include "common/parse.h"
#include "draw/mapdrawing.h"
#include "plot/contour.h"
#include "plot/fp.h"
#include "plot/trailgeometry.h"
#include "sky/trailradiant.h"
#include "window/widgets/edittext.h"

void DrawingsController::btnDrawContourClick(QObject* Sender) {
    if (!mapPage.contourReady->isChecked()) return;
    double level1 = 0, level2 = 0, interval = 0;
    if (!melvo::TryStrToFloat(melvo::TextOf(mapPage.level1), level1) ||
        !melvo::TryStrToFloat(melvo::TextOf(mapPage.level2), level2) ||
        !melvo::TryStrToFloat(melvo::TextOf(mapPage.levelStep), interval))
        return;
    // The levels are worked out before anything on the map changes, so a refused request leaves
    // the present drawing as it is.
    const melvo::ContourLevels levels = melvo::MakeContourLevels(level1, level2, interval);
    if (levels.tooMany) {
        flow.Seams().ShowErrorMessage("draw Contour: more than " +
                                      std::to_string(melvo::kMaxContourLevels) +
                                      " levels between level1 and level2; choose a larger kankak");
        return;
    }

    // This has to precede the contour lines, because they and the overlays go onto the same image
    // afterwards.
    if (mapPage.autoErase->isChecked()) flow.MapNeeded(Sender);

    // One set of extremes serves both the label and the line drawing, so the range shown and the
    // minimum passed on belong to the same prepared map.
    const melvo::ContourExtremes ex = session.PrepareContourMap();
    mapPage.residualRange->setText(QString::fromStdString(melvo::ExtremesLabel(ex)));

    melvo::DrawContourLines(Image1()->Canvas(), state.georef, session.Store(), levels, ex.vmin);

    // The trail and its footprint come from the trail fields: fields of an earlier table or
    // station set are not drawn over this table's contour (their pair table has no CAL or
    // rngCal for this table).
    const bool trailWanted = mapPage.withTrail->isChecked() || mapPage.withFootprint->isChecked();
    // An empty text means the trail fields still belong to this table; otherwise it holds the
    // reason, which the status line below quotes.
    const bool trailShown = state.trailStaleWhy.empty();
    if (mapPage.withTrail->isChecked() && trailShown) btnDrawHisekiClick(Sender);
    // The arrows do not depend on the trail fields' state, so they are requested even when the
    // trail is held back.
    if (mapPage.withArrows->isChecked()) flow.LsqArrowsWanted(Sender);
    if (mapPage.withFootprint->isChecked() && trailShown) {
        // The reset branch returns without drawing, hence the separate draw call. The buttons are
        // passed as senders because btnFWDClick picks its action by comparing pointers.
        btnFWDClick(mapPage.resetFootprint);
        btnDrawFPClick(mapPage.drawFootprint);
    }
    // Reported only when an overlay was asked for and withheld; a contour wanted alone gives no
    // message.
    if (trailWanted && !trailShown)
        flow.SetStatus(
            "draw Contour: the contour is drawn, without the trail: the trail fields are " +
            state.trailStaleWhy + "; run \"1. N scans\" or \"auto fit\" first, or type a trail");
}

void DrawingsController::btnDrawHisekiClick(QObject* /*Sender*/) {
    const melvo::FitTexts& f = session.Fields();
    const std::array<std::string, 6> date = mapPage.DateTexts();
    double second = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    const std::optional<melvo::FlatTrail> drawn = session.DrawnTrail();
    if (!drawn || !melvo::TryStrToInt(date[0], year) || !melvo::TryStrToInt(date[1], month) ||
        !melvo::TryStrToInt(date[2], day) || !melvo::TryStrToInt(date[3], hour) ||
        !melvo::TryStrToInt(date[4], minute) || !melvo::TryStrToFloat(date[5], second))
        return;
    const double mx = drawn->xKm, my = drawn->yKm, theta = drawn->thetaDeg;
    // The folded azimuth goes to the radiant, the text block and the drawn line, whereas
    // btnDrawFPClick takes the trail's azimuth unfolded.
    const double phi = melvo::FoldDegrees(drawn->phiDeg, melvo::Fold::OnceClosed);
    const double vel = melvo::DrawingSpeed(drawn->velKms);

    // The radiant is the one seen from the ground under M at the observation time.
    const melvo::TrailRadiant radiant =
        melvo::RadiantOfTrail(mx, my, phi, theta, session.Stations().sourceList[1], year, month,
                              day, hour, minute, second);

    // Filled by position, so the order must match the struct's members; swapping two date strings
    // would still compile. The azimuth is not among these texts and goes to TrailTextBlock as a
    // number.
    const melvo::TrailBlockTexts texts{melvo::TextOf(echoPage.eventName),
                                       date[0],
                                       date[1],
                                       date[2],
                                       date[3],
                                       date[4],
                                       date[5],
                                       f.drawnX,
                                       f.drawnY,
                                       f.drawnZ,
                                       f.drawnTheta,
                                       f.drawnVel,
                                       f.bestResidualInfo};
    std::vector<std::string> pairLines;
    melvo::TCheckListBox* pairs = fitPage.combinations;
    // The smallest of the three upper bounds keeps every index below valid. With 13 list items and
    // tables ending at 20 and 10, min(12, 20, 10) gives 10; an empty list gives -1, so no pair
    // lines are made and the trail is still drawn.
    const int lastPair = std::min(
        {pairs->Count() - 1, session.Combinations().srComb.high(), session.Model().elMn.high()});
    // Item 0 is skipped because combinations count from 1. Each line also receives the model value
    // of combination 1 as the common reference, whether or not that one is ticked.
    for (int k = 1; k <= lastPair; ++k) {
        if (!pairs->Checked(k)) continue;
        const UryuseiNew::TSRcomb& c = session.Combinations().srComb[k];
        pairLines.push_back(melvo::PairTableLine(c.techo, session.Model().elMn[k],
                                                 session.Model().elMn[1], vel, c.rngCal, c.ID));
    }
    melvo::DrawTrail(Image1()->Canvas(), state.georef, melvo::TrailTextBlock(texts, phi, radiant),
                     pairLines, mx, my, phi, vel);

    if (mapPage.withFootprint->isChecked()) {
        btnFWDClick(mapPage.resetFootprint);
        btnDrawFPClick(mapPage.drawFootprint);
    }
}

void DrawingsController::btnDrawFPClick(QObject* /*Sender*/) {
    double tMs = 0;
    const std::optional<melvo::FlatTrail> drawn = session.DrawnTrail();
    if (!drawn || !melvo::TryStrToFloat(melvo::TextOf(mapPage.fpTime), tMs)) return;
    const double mx = drawn->xKm, my = drawn->yKm, mz = drawn->zKm, phi = drawn->phiDeg,
                 theta = drawn->thetaDeg, vel = drawn->velKms;

    melvo::TMemo* report = mapPage.footprintLog;
    melvo::TRadioGroup* sources = mapPage.referenceSource;
    // The list counts from 0 and the station table from 1, so item 2 is entry 3; with nothing
    // selected, an index of -1 asks about entry 0.
    const int k = sources->ItemIndex();
    // Without a chosen source there is no ray to reflect; say so instead of drawing the FP of
    // whatever the first table entry holds.
    if (!session.Stations().SourceInUse(k + 1)) {
        report->Clear();
        report->Add("draw FP: no source chosen");
        return;
    }
    const Ulonlat::Tgeopos& source = session.Stations().sourceList[k + 1];

    report->Clear();
    UryuseiNew::TVector M;
    M.x = mx;
    M.y = my;
    M.z = mz;
    // Computed once and shared by the report lines, the trace and the closing meteor line, so that
    // all three describe the same moment.
    const melvo::FpGeometry g = melvo::MakeFpGeometry(M, phi, theta, vel, tMs, source.x, source.y);
    for (const std::string& line : melvo::FpReportLines(g, source.name)) report->Add(line);

    // The names keep the list's own order from 0, so the trace takes k as it is, without the shift
    // used for the station table.
    std::vector<std::string> items;
    for (int item = 0; item < sources->Count(); ++item)
        items.push_back(sources->Item(item).toStdString());
    // The meteor line follows the dots in the report, as the dots are drawn first.
    melvo::DrawFpTrace(Image1()->Canvas(), state.georef, g, k, items);
    report->Add(melvo::FpMeteorLine(g));
}

void DrawingsController::btnFWDClick(QObject* Sender) {
    if (Sender == mapPage.resetFootprint) {
        melvo::Show(mapPage.fpTime, "0");
        melvo::Show(mapPage.fpStep, "200");
        return;
    }
    double t = 0, dt = 0;
    if (!melvo::TryStrToFloat(melvo::TextOf(mapPage.fpTime), t) ||
        !melvo::TryStrToFloat(melvo::TextOf(mapPage.fpStep), dt))
        return;
    // From 0 with a step of 200, forward gives 200.0 and backward -200.0; any other sender keeps
    // the time and just redraws.
    if (Sender == mapPage.forward)
        t += dt;
    else if (Sender == mapPage.backward)
        t -= dt;
    // The field must be written before the draw call, which reads its time from there. It keeps
    // one decimal, so 12.34 plus 0.5 is drawn at 12.8.
    melvo::Show(mapPage.fpTime, melvo::Format("%6.1f", t));
    btnDrawFPClick(Sender);
}
