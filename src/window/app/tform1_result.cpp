// The result panel's lines: the current fit as the window's fields and the last auto fit
// hold it, marked when it belongs to earlier data.
#include <QPushButton>
#include <QStatusBar>

#include "common/angles.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "plot/trailgeometry.h"
#include "sky/fittedorbit.h"
#include "sky/trailradiant.h"
#include "window/app/resultpanel.h"
#include "window/app/tform1.h"
#include "window/export/exportpanel.h"
#include "window/sky/orbitcontroller.h"
#include "window/widgets/edittext.h"

using melvo::Format;

namespace {

/// The result panel's lines of a fit model's answer: its own place and direction, its speeds
/// with their spreads, then the lines of its report.
std::vector<std::string> AnswerLines(const melvo::fit::FitOutcome& a) {
    const melvo::fit::Trail& b = a.trail;
    const melvo::fit::Kinematics& k = a.kinematics;
    std::vector<std::string> out;
    out.push_back(Format("fit      %s: lon %.5f lat %.5f z %.2f km, phi %.3f theta %.3f deg",
                         melvo::fit::ModelName(a.model), b.lonDeg, b.latDeg, b.zKm, b.phiDeg,
                         b.thetaDeg));
    out.push_back(
        Format("speeds   mirror %.2f +- %.2f  initial %.2f +- %.2f  v_inf %.2f +- "
               "%.2f km/s",
               k.mirrorSpeedKms, k.mirrorSpeedSigmaKms, k.initialSpeedKms, k.initialSpeedSigmaKms,
               k.infinitySpeedKms, k.infinitySpeedSigmaKms));
    out.push_back(Format("         deceleration %.3f +- %.3f km/s^2%s", k.decelKms2,
                         k.decelSigmaKms2, k.decelerating ? "" : " (constant speed)"));
    for (const std::string& l : a.lines) out.push_back(l);
    return out;
}

}  // namespace

void TForm1::SetupResultPanel() {
    resultPanel = new ResultPanel(this);
    auto* b = new QPushButton("result", statusBar1);
    b->setObjectName("btnResult");
    b->setToolTip("The current fit whole: trail, radiant, spreads and flags");
    statusBar1->addPermanentWidget(b);
    resultPanel->SetExportAction([this] {
        if (exportPanel) exportPanel->exportButton->click();
    });
    connect(b, &QPushButton::clicked, this, [this] {
        RefreshResult();
        resultPanel->show();
        resultPanel->raise();
    });
}

std::vector<std::string> TForm1::ResultLines() {
    std::vector<std::string> out;
    const std::string title = windowTitle().toStdString();
    const std::string table =
        title.rfind("Form1: ", 0) == 0 ? melvo::ExtractFileName(title.substr(7)) : "";
    out.push_back(table.empty() ? "table    none loaded"
                                : "table    " + table + " (" +
                                      melvo::Trim(melvo::TextOf(echoPage.eventName)) + ")");

    // The drawn trail x, y, z, phi, theta, V as shown, blanks trimmed.
    const melvo::FitTexts& fields = session.Fields();
    std::string shown[6] = {fields.drawnX,   fields.drawnY,     fields.drawnZ,
                            fields.drawnPhi, fields.drawnTheta, fields.drawnVel};
    const std::optional<melvo::FlatTrail> drawn = session.DrawnTrail();
    if (!state.trailWritten || !drawn) {
        out.push_back("trail    none yet: run \"1. N scans\" or \"auto fit\"");
        return out;
    }
    for (std::string& t : shown) t = melvo::Trim(t);
    const std::string mark = state.trailStaleWhy.empty() ? "" : "   (" + state.trailStaleWhy + ")";
    out.push_back(Format("trail    x %s  y %s  z %s km", shown[0], shown[1], shown[2]) + mark);
    // The zansa of the trail as shown: "cal Techo" at it, as Memo9's line of the trail gives
    // it (the scan's ZansaMin is the residual at its own unrounded point).
    std::string zansa = melvo::Trim(fields.bestResidualInfo);
    if (const auto best = session.FieldsTrail();
        best && melvo::Trim(best->xText) == shown[0] && melvo::Trim(best->yText) == shown[1] &&
        melvo::Trim(best->zText) == shown[2] && melvo::Trim(best->phiText) == shown[3] &&
        melvo::Trim(best->thetaText) == shown[4])
        zansa = melvo::Trim(Format("%15.7e", best->figures.zansa));
    out.push_back(Format("         phi %s  theta %s deg  V %s km/s  zansa %s", shown[3], shown[4],
                         shown[5], zansa));

    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    const std::array<std::string, 6> date = mapPage.DateTexts();
    if (melvo::TryStrToInt(date[0], year) && melvo::TryStrToInt(date[1], month) &&
        melvo::TryStrToInt(date[2], day) && melvo::TryStrToInt(date[3], hour) &&
        melvo::TryStrToInt(date[4], minute) && melvo::TryStrToFloat(date[5], second) &&
        session.Stations().nSource > 0) {
        // As "draw hiseki" gives it: seen from the ground under M at the observation time.
        const melvo::TrailRadiant r = melvo::RadiantOfTrail(
            drawn->xKm, drawn->yKm, melvo::FoldDegrees(drawn->phiDeg, melvo::Fold::OnceClosed),
            drawn->thetaDeg, session.Stations().sourceList[1], year, month, day, hour, minute,
            second);
        out.push_back(Format("radiant  RA %.4f h  Dec %.4f deg  (under M: lon %.7f lat %.7f)",
                             r.raHours, r.decDeg, r.lonDeg, r.latDeg));
    }
    // The geocentric radiant, V_g, orbit and shower of the same trail, as the orbit page gives
    // them (with the auto fit's spreads while the trail is its best one).
    const std::optional<melvo::fit::FitOutcome> answer = Answer();
    if (state.trailStaleWhy.empty()) {
        std::string why;
        try {
            // The spreads of a fit's draws take seconds: here only an orbit at hand, the
            // worker's (kept) or one without a fit; the "orbit / shower" button works out
            // the rest off the window's thread.
            std::optional<melvo::FittedOrbit> f = orbit_->KeptOrbit();
            if (!f && (!answer || !answer->FromFit())) f = FittedMeteor(why);
            if (!f && why.empty())
                why =
                    "orbit: the orbit inputs changed since its spreads were worked out: "
                    "click \"orbit / shower\"";
            if (f) {
                for (const std::string& l : melvo::FittedOrbitLines(*f, Showers()))
                    out.push_back(l);
            } else {
                out.push_back(why);
            }
        } catch (const std::exception& e) {
            out.push_back(std::string("orbit: ") + e.what());
        }
    }
    // A fit model's answer whole: its own place, speeds with their spreads, and its report.
    if (answer && answer->FromFit()) {
        for (const std::string& l : AnswerLines(*answer)) out.push_back(l);
    } else {
        out.push_back("auto fit not run on this trail: no spreads or flags");
    }
    return out;
}

std::optional<melvo::fit::FitOutcome> TForm1::Answer() const {
    return session.Answer();
}

void TForm1::RefreshResult() {
    if (resultPanel) resultPanel->SetLines(ResultLines());
}
