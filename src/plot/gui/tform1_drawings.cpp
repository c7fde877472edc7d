#include <QColor>
#include <QPoint>
#include <algorithm>
#include <utility>

#include "app/gui/tform1.h"
#include "common/format.h"
#include "common/parse.h"
#include "plot/contour.h"
#include "plot/fp.h"
#include "plot/trailgeometry.h"
#include "plot/trailradiant.h"

namespace {

QColor ContourQColor(melvo::ContourColour c) {
    switch (c) {
        case melvo::ContourColour::Black:
            return QColor(0, 0, 0);
        case melvo::ContourColour::Green:
            return QColor(0, 128, 0);
        case melvo::ContourColour::Blue:
            return QColor(0, 0, 255);
        case melvo::ContourColour::Aqua:
            return QColor(0, 255, 255);
        case melvo::ContourColour::Yellow:
            return QColor(255, 255, 0);
        case melvo::ContourColour::Red:
            return QColor(255, 0, 0);
    }
    return QColor(255, 0, 0);
}

/// The colour of the chosen source's dots and label: the first three sources green, blue,
/// red, any other black.
QColor SourceQColor(int k) {
    switch (k) {
        case 0:
            return QColor(0, 128, 0);
        case 1:
            return QColor(0, 0, 255);
        case 2:
            return QColor(255, 0, 0);
        default:
            return QColor(0, 0, 0);
    }
}

constexpr int kTextBlockX = 10;
constexpr int kPairTableX = 400;
constexpr int kPairTableHeaderY = 50;
constexpr int kLineStepPx = 15;
constexpr int kMirrorDotRadiusPx = 2;
constexpr int kTrailPenWidth = 2;

constexpr int kFpLabelX = 20;
constexpr int kFpLabelY[] = {250, 265, 280};

}  // namespace

void TForm1::btnDrawContourClick(QObject* Sender) {
    if (!Checked("cbxContourDataReady")) return;
    double level1 = 0, level2 = 0, interval = 0;
    if (!melvo::TryStrToFloat(Text("edLevel1"), level1) ||
        !melvo::TryStrToFloat(Text("edLevel2"), level2) ||
        !melvo::TryStrToFloat(Text("edKankak"), interval))
        return;
    const melvo::ContourLevels levels = melvo::MakeContourLevels(level1, level2, interval);
    if (levels.tooMany) {
        Seams().ShowErrorMessage("draw Contour: more than " +
                                 std::to_string(melvo::kMaxContourLevels) +
                                 " levels between level1 and level2; choose a larger kankak");
        return;
    }

    if (Checked("cbxAutoErase")) btnLoadImageClick(Sender);

    const melvo::ContourExtremes ex = melvo::ScanExtremes(scan);
    SetText("lblZnsminmax", melvo::ExtremesLabel(ex));
    melvo::FillMinimumMap(scan);

    melvo::TCanvas& canvas = Image1()->Canvas();
    canvas.SetPenWidth(1);
    Ulonlat::Tgeopos p, q;
    melvo::TraceContours(scan, levels, ex.vmin, [&](const melvo::ContourPiece& piece) {
        p.x = piece.px;
        p.y = piece.py;
        q.x = piece.qx;
        q.y = piece.qy;
        int pc = 0, pr = 0, qc = 0, qr = 0;
        georef.XY2Pixel(p, pc, pr);
        georef.XY2Pixel(q, qc, qr);
        canvas.SetPenColor(ContourQColor(piece.colour));
        canvas.MoveTo(pc, pr);
        canvas.LineTo(qc, qr);
    });

    if (Checked("cbxWithHiseki")) btnDrawHisekiClick(Sender);
    if (Checked("cbxWithVLSQ")) btnDrawVelClick(Sender);
    if (Checked("cbxWithFP")) {
        btnFWDClick(w("btnResetTFP"));
        btnDrawFPClick(w("btnDrawFP"));
    }
}

void TForm1::btnDrawHisekiClick(QObject* /*Sender*/) {
    double mx = 0, my = 0, mz = 0, phi = 0, theta = 0, vel = 0, second = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    if (!melvo::TryStrToFloat(Text("edXdraw"), mx) || !melvo::TryStrToFloat(Text("edYdraw"), my) ||
        !melvo::TryStrToFloat(Text("edZdraw"), mz) ||
        !melvo::TryStrToFloat(Text("edPHIdraw"), phi) ||
        !melvo::TryStrToFloat(Text("edTHdraw"), theta) ||
        !melvo::TryStrToFloat(Text("edVelDraw"), vel) ||
        !melvo::TryStrToInt(Text("edYear2"), year) ||
        !melvo::TryStrToInt(Text("edMonth2"), month) || !melvo::TryStrToInt(Text("edDay2"), day) ||
        !melvo::TryStrToInt(Text("edHour2"), hour) ||
        !melvo::TryStrToInt(Text("edMinute2"), minute) ||
        !melvo::TryStrToFloat(Text("edSecond2"), second))
        return;
    phi = melvo::FoldPhiOnce(phi);
    vel = melvo::DrawingSpeed(vel);

    // The radiant is the one seen from the ground under M at the observation time.
    const melvo::TrailRadiant radiant = melvo::RadiantOfTrail(
        mx, my, phi, theta, stations.sourceList[1], year, month, day, hour, minute, second);

    melvo::TCanvas& canvas = Image1()->Canvas();
    const std::pair<int, std::string> block[] = {
        {20, Text("edHHMMSS")},
        {65, melvo::Format("%s %s %s %s %s %s", Text("edYear2"), Text("edMonth2"), Text("edDay2"),
                           Text("edHour2"), Text("edMinute2"), Text("edSecond2"))},
        {80, "X  =" + Text("edXdraw") + melvo::Format(" lon=%12.7f ", radiant.lonDeg)},
        {95, "Y  =" + Text("edYdraw") + melvo::Format(" lat=%12.7f ", radiant.latDeg)},
        {110, "Z  =" + Text("edZdraw")},
        {125, "phi=" + melvo::Format("%8.3f", phi)},
        {140, "th =" + Text("edTHdraw")},
        {155, "V  =" + Text("edVelDraw") + " zns=" + Text("lblZansaINFO")},
        {170, melvo::Format("RA =%8.4f", radiant.raHours)},
        {185, melvo::Format("DEC=%8.4f", radiant.decDeg)},
    };
    for (const auto& [y, text] : block) canvas.TextOut(kTextBlockX, y, text);

    canvas.TextOut(kPairTableX, kPairTableHeaderY, "TechoOBS CAL rngCal  S->R");
    melvo::TCheckListBox* pairs = clb("CheckListBox5");
    const int lastPair = std::min({pairs->Count() - 1, combs.srComb.high(), model.elMn.high()});
    int y = kPairTableHeaderY;
    for (int k = 1; k <= lastPair; ++k) {
        if (!pairs->Checked(k)) continue;
        y += kLineStepPx;
        const UryuseiNew::TSRcomb& c = combs.srComb[k];
        canvas.TextOut(
            kPairTableX, y,
            melvo::PairTableLine(c.techo, model.elMn[k], model.elMn[1], vel, c.rngCal, c.ID));
    }

    const melvo::TrailArrow arrow = melvo::MakeTrailArrow(mx, my, phi, vel);
    auto pixel = [this](const melvo::KmPoint& km) {
        Ulonlat::Tgeopos p;
        p.x = km.x;
        p.y = km.y;
        QPoint px;
        georef.XY2Pixel(p, px.rx(), px.ry());
        return px;
    };
    const QPoint m = pixel(arrow.m), t0 = pixel(arrow.t0), t1 = pixel(arrow.t1),
                 b1 = pixel(arrow.b1), b2 = pixel(arrow.b2);
    canvas.SetPenWidth(kTrailPenWidth);
    canvas.SetPenColor(Qt::black);
    canvas.SetBrushColor(Qt::black);
    canvas.SetBrushSolid(true);
    canvas.Ellipse(m.x() - kMirrorDotRadiusPx, m.y() - kMirrorDotRadiusPx,
                   m.x() + kMirrorDotRadiusPx, m.y() + kMirrorDotRadiusPx);
    canvas.MoveTo(t0.x(), t0.y());
    canvas.LineTo(t1.x(), t1.y());
    canvas.LineTo(b1.x(), b1.y());
    canvas.LineTo(b2.x(), b2.y());
    canvas.LineTo(t1.x(), t1.y());

    if (Checked("cbxWithFP")) {
        btnFWDClick(w("btnResetTFP"));
        btnDrawFPClick(w("btnDrawFP"));
    }
}

void TForm1::btnDrawFPClick(QObject* /*Sender*/) {
    double mx = 0, my = 0, mz = 0, phi = 0, theta = 0, vel = 0, tMs = 0;
    if (!melvo::TryStrToFloat(Text("edXdraw"), mx) || !melvo::TryStrToFloat(Text("edYdraw"), my) ||
        !melvo::TryStrToFloat(Text("edZdraw"), mz) ||
        !melvo::TryStrToFloat(Text("edPHIdraw"), phi) ||
        !melvo::TryStrToFloat(Text("edTHdraw"), theta) ||
        !melvo::TryStrToFloat(Text("edVelDraw"), vel) ||
        !melvo::TryStrToFloat(Text("edTimeForFP"), tMs))
        return;

    melvo::TMemo* report = memo("MemoFP");
    melvo::TRadioGroup* sources = rg("rgSource");
    const int k = sources->ItemIndex();
    // Without a chosen source there is no ray to reflect; say so instead of drawing the FP of
    // whatever the first table entry holds.
    if (!stations.SourceInUse(k + 1)) {
        report->Clear();
        report->Add("draw FP: no source chosen");
        return;
    }
    const Ulonlat::Tgeopos& source = stations.sourceList[k + 1];

    report->Clear();
    UryuseiNew::TVector M;
    M.x = mx;
    M.y = my;
    M.z = mz;
    const melvo::FpGeometry g = melvo::MakeFpGeometry(M, phi, theta, vel, tMs, source.x, source.y);
    for (const std::string& line : melvo::FpReportLines(g, source.name)) report->Add(line);

    melvo::TCanvas& canvas = Image1()->Canvas();
    const QColor dotColour = SourceQColor(k);
    Ulonlat::Tgeopos ground;
    melvo::ForEachFpGroundPoint(g, [&](double xKm, double yKm) {
        ground.x = xKm;
        ground.y = yKm;
        int column = 0, row = 0;
        georef.XY2Pixel(ground, column, row);
        canvas.SetPenColor(dotColour);
        canvas.SetBrushColor(dotColour);
        canvas.SetPenWidth(1);
        canvas.SetBrushSolid(true);
        canvas.Ellipse(column - 1, row - 1, column + 1, row + 1);
        canvas.SetPenColor(Qt::black);
        canvas.SetBrushColor(Qt::black);
    });
    report->Add(melvo::FpMeteorLine(g));

    for (int item = 0; item < 3 && item < sources->Count(); ++item) {
        canvas.SetFontColor(SourceQColor(item));
        canvas.TextOut(kFpLabelX, kFpLabelY[item], sources->Item(item).toStdString());
    }
    canvas.SetFontColor(Qt::black);
}

void TForm1::btnFWDClick(QObject* Sender) {
    if (Sender == w("btnResetTFP")) {
        SetText("edTimeForFP", "0");
        SetText("edDtimeForFP", "200");
        return;
    }
    double t = 0, dt = 0;
    if (!melvo::TryStrToFloat(Text("edTimeForFP"), t) ||
        !melvo::TryStrToFloat(Text("edDtimeForFP"), dt))
        return;
    if (Sender == w("btnFWD"))
        t += dt;
    else if (Sender == w("btnBKWD"))
        t -= dt;
    SetText("edTimeForFP", melvo::Format("%6.1f", t));
    btnDrawFPClick(Sender);
}
