// The status bar: one line with the outcome of the last action, and the checks that run
// before a handler so that an action refused for a missing step or a field that is not a
// number says so. Where a handler ends silently by the input convention it still runs and
// the line only names the field; where running it would show a failure as success (a batch
// without a table or on a field that is not a number) the action is refused here.
#include <QAbstractButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <array>
#include <functional>
#include <optional>

#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/usersettings.h"
#include "model/inputlimits.h"
#include "search/fitrun.h"
#include "search/heightchooser.h"
#include "search/xyscan.h"
#include "window/app/tform1.h"
#include "window/data/gridhistory.h"
#include "window/widgets/edittext.h"
#include "window/widgets/showntext.h"

namespace {

constexpr int kStatusHeightPx = 22;
constexpr int kMinWindowWidthPx = 320;
constexpr int kMinWindowHeightPx = 200;

/// One field an action reads: its edit, what the user calls it, how it is read. A line
/// about it names the edit by its object name.
enum class Read { Float, Bounded, Int };
struct Field {
    const QLineEdit* edit;
    const char* label;
    Read read;
};
using Fields = std::vector<Field>;

bool Reads(const std::string& text, Read how) {
    double v = 0;
    int n = 0;
    switch (how) {
        case Read::Float:
            return melvo::TryStrToFloat(text, v);
        case Read::Bounded:
            return UryuseiNew::ReadBounded(text, v);
        case Read::Int:
            return melvo::TryStrToInt(text, n);
    }
    return false;
}

// The fields every scan reads, in the order the scan reads them.
Fields ScanFields(const FittingPage& p) {
    return {
        {p.centreX, "x centre", Read::Bounded},
        {p.stepXY, "x, y step", Read::Bounded},
        {p.centreY, "y centre", Read::Bounded},
        {p.stepZ, "z step", Read::Bounded},
        {p.stepPhi, "phi step", Read::Bounded},
        {p.centreZ, "z centre", Read::Bounded},
        {p.centrePhi, "phi centre", Read::Bounded},
        {p.listThreshold, "show if zansa<", Read::Bounded},
        {p.narrowFactor, "shiborikomi Fctr", Read::Bounded},
        {p.bestResidual, "ZansaMin Previous", Read::Bounded},
        {p.halfCountXY, "N of x, y", Read::Int},
        {p.halfCountZ, "N of z", Read::Int},
        {p.halfCountPhi, "N of phi", Read::Int},
    };
}
Fields TrailFields(const MapPageControls& p) {
    const auto& t = p.trail;
    return {
        {t[0], "x", Read::Float},   {t[1], "y", Read::Float},     {t[2], "z", Read::Float},
        {t[3], "phi", Read::Float}, {t[4], "theta", Read::Float}, {t[5], "V", Read::Float},
    };
}
/// The six date fields year .. second, the second read as how.
Fields DateFields(const std::array<QLineEdit*, 6>& d, Read second) {
    return {
        {d[0], "year", Read::Int}, {d[1], "month", Read::Int},  {d[2], "day", Read::Int},
        {d[3], "hour", Read::Int}, {d[4], "minute", Read::Int}, {d[5], "second", second},
    };
}
Fields MirrorFields(const FittingPage& p) {
    return {
        {p.mirrorX, "mirror point x", Read::Bounded},
        {p.mirrorY, "mirror point y", Read::Bounded},
        {p.mirrorZ, "mirror point z", Read::Bounded},
        {p.trailPhi, "phi", Read::Bounded},
    };
}

}  // namespace

std::vector<std::string> TForm1::TrailTexts() const {
    // With the best residual: a fit that finds the same trail again (the same table loaded
    // anew) still writes a residual that a reset had set back.
    std::vector<std::string> out{melvo::TextOf(fitPage.bestResidual)};
    for (const QLineEdit* e : mapPage.trail) out.push_back(melvo::TextOf(e));
    out.push_back(mapPage.trailResidual->text().toStdString());
    return out;
}

void TForm1::MarkTrailStale(const std::string& why) {
    trailStaleWhy = why;
    const QString tip =
        why.empty() ? QString() : QString::fromStdString("Not the shown data's trail: " + why);
    std::vector<QWidget*> fields(mapPage.trail.begin(), mapPage.trail.end());
    fields.push_back(mapPage.trailResidual);
    for (QWidget* f : fields) {
        f->setStyleSheet(why.empty() ? QString() : QString("color: gray"));
        f->setToolTip(tip);
    }
}

void TForm1::SetupStatusBar() {
    // The pages keep their designed size and place inside a scroll area, the status bar
    // (with result and stop) below it always in view: on a screen smaller than the design
    // the pages scroll, on a larger one the window may grow without moving a control.
    const QSize pages = pageControl->size();
    setMinimumSize(kMinWindowWidthPx, kMinWindowHeightPx);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("PagesScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    pageControl->setFixedSize(pages);
    scroll->setWidget(pageControl);
    statusBar1 = new QStatusBar(this);
    statusBar1->setObjectName("StatusBar1");
    statusBar1->setSizeGripEnabled(false);
    statusBar1->setFixedHeight(kStatusHeightPx);
    statusBar1->setToolTip("The outcome of the last action");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll, 1);
    column->addWidget(statusBar1);
    resize(pages.width(), pages.height() + kStatusHeightPx);
    // In place before the window is first shown (the layout keeps them so afterwards).
    scroll->setGeometry(0, 0, pages.width(), pages.height());
    statusBar1->setGeometry(0, pages.height(), pages.width(), kStatusHeightPx);
}

void TForm1::FitToScreen() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    // The frame the window system adds is known once shown; before, none is assumed.
    const QRect avail = screen->availableGeometry();
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    const QSize room = avail.size() - frame;
    QSize want(pageControl->width(), pageControl->height() + kStatusHeightPx);
    // A scroll bar one way takes room the other way: it is added, so that only the way
    // the screen is too small scrolls.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (want.height() > room.height()) want.rwidth() += bar;
    if (want.width() > room.width()) want.rheight() += bar;
    resize(want.boundedTo(room).expandedTo(minimumSize()));
    if (isVisible() && !avail.contains(frameGeometry())) move(avail.topLeft());
}

void TForm1::SetStatus(const std::string& line) {
    statusSet_ = true;
    if (statusBar1) statusBar1->showMessage(QString::fromStdString(melvo::ShownText(line)));
}

std::string TForm1::StatusText() const {
    return statusBar1 ? statusBar1->currentMessage().toStdString() : std::string();
}

std::string TForm1::ActionCaption(QObject* sender) const {
    if (auto* b = qobject_cast<QAbstractButton*>(sender)) {
        const std::string c = b->text().toStdString();
        if (!c.empty()) return c;
    }
    if (sender == fitPage.height) return "search height";
    if (auto* g = qobject_cast<melvo::TRadioGroup*>(sender)) {
        const std::string c = g->title().toStdString();
        if (!c.empty()) return c;
    }
    return sender ? sender->objectName().toStdString() : std::string("action");
}

bool TForm1::TableLoaded() const {
    return session.Combinations().nSRcomb > 0;
}

int TForm1::EchoTimeCount() const {
    const melvo::TStringGrid* g = echoPage.times;
    int n = 0;
    for (int i = 1; i <= session.Stations().nSource; ++i)
        for (int j = 1; j <= session.Stations().nObserver; ++j)
            if (!melvo::Trim(g->Cell(i, j).toStdString()).empty()) ++n;
    return n;
}

TForm1::ActionCheck TForm1::CheckAction(QObject* sender) {
    ActionCheck out;
    if (!sender) return out;
    const std::string name = sender->objectName().toStdString();
    const std::string caption = ActionCaption(sender);
    const auto badField = [&](const Fields& fields) -> std::optional<std::string> {
        for (const Field& f : fields) {
            const std::string text = melvo::TextOf(f.edit);
            if (!Reads(text, f.read))
                return caption + ": " + f.label + " (" + f.edit->objectName().toStdString() +
                       ") is not a number: '" + melvo::Trim(text) + "'";
        }
        return std::nullopt;
    };
    const auto silent = [&](std::optional<std::string> line) {
        if (line) out.line = *line;
    };
    const auto refuse = [&](std::string line) {
        out.blocked = true;
        out.line = std::move(line);
    };
    const auto noTable = [&] { refuse(caption + ": load an echo table first"); };
    // The searches need what the load called enough to fit: with fewer echo times every
    // trail fits them and a "perfect" one would be reported.
    const auto tooFew = [&] {
        // A table cleared with "clear" leaves its combinations until the next load: a search
        // on them would fit what is no longer shown.
        if (timesCleared && EchoTimeCount() == 0) {
            refuse(caption + ": the echo table is empty: load a table first");
            return true;
        }
        // One combination a time of the table.
        const int n = session.Combinations().nSRcomb;
        if (n >= 2) return false;
        refuse(melvo::Format("%s: the table has %d echo time%s, too few to fit", caption, n,
                             n == 1 ? "" : "s"));
        return true;
    };

    // A grid beyond the scan's limits (a mistyped half-width) would run for days: refused
    // before anything starts, in a message box as well, so that it is not taken for a hang.
    const auto tooLarge = [&](const QLineEdit* xy, const QLineEdit* z, const QLineEdit* phi) {
        int nxy = 0, nz = 0, nphi = 0;
        if (!melvo::TryStrToInt(melvo::TextOf(xy), nxy) ||
            (z && !melvo::TryStrToInt(melvo::TextOf(z), nz)) ||
            !melvo::TryStrToInt(melvo::TextOf(phi), nphi))
            return false;  // the scan itself ends on a field that is not a number
        const std::string problem = melvo::ScanGridProblem(nxy, nz, nphi);
        if (problem.empty()) return false;
        refuse(caption + ": " + problem);
        out.tell = true;
        return true;
    };
    const auto normalGrid = [&] {
        return tooLarge(fitPage.halfCountXY, fitPage.halfCountZ, fitPage.halfCountPhi);
    };

    if (name == "btn3scans") {
        if (!TableLoaded()) return noTable(), out;
        if (tooFew()) return out;
        if (auto l = badField({{fitPage.batchScans, "N", Read::Int}})) return silent(l), out;
        if (auto l = badField(ScanFields(fitPage))) return refuse(*l), out;
        normalGrid();
    } else if (name == "btnScanXY" || name == "btnMkTable") {
        if (!TableLoaded()) return noTable(), out;
        if (tooFew()) return out;
        if (name == "btnMkTable"
                ? tooLarge(fitPage.contourHalfCountXY, nullptr, fitPage.contourHalfCountPhi)
                : normalGrid())
            return out;
        silent(badField(ScanFields(fitPage)));
    } else if (name == "btn1Dscan") {
        if (!TableLoaded()) return noTable(), out;
        if (tooFew()) return out;
        int steps = 0;
        if (melvo::TryStrToInt(melvo::TextOf(fitPage.scan1DSteps), steps) &&
            steps > melvo::kMax1DScanSteps) {
            refuse(melvo::Format("%s: N %d steps: must be at most %d", caption, steps,
                                 melvo::kMax1DScanSteps));
            out.tell = true;
            return out;
        }
        silent(badField(MirrorFields(fitPage)));
        if (out.line.empty())
            silent(badField({{fitPage.scan1DMin, "min", Read::Bounded},
                             {fitPage.scan1DMax, "max", Read::Bounded},
                             {fitPage.scan1DSteps, "N", Read::Int}}));
    } else if (name == "btnAutoFit") {
        if (autoFitJob) return out;  // the stop request
        if (!TableLoaded()) return noTable(), out;
        if (tooFew()) return out;
        // An empty sigma field asks for the timing error estimated from the residuals.
        Fields fields{{fitPage.autoFitDraws, "draws", Read::Int}};
        if (!melvo::Trim(melvo::TextOf(fitPage.autoFitSigma)).empty())
            fields.insert(fields.begin(), {fitPage.autoFitSigma, "sigma", Read::Float});
        silent(badField(fields));
    } else if (name == "btnCalTheta" || name == "BtnCalTecho") {
        if (!TableLoaded()) return noTable(), out;
        silent(badField(MirrorFields(fitPage)));
        if (out.line.empty() && name == "BtnCalTecho")
            silent(badField({{fitPage.trailTheta, "theta", Read::Bounded}}));
        if (out.line.empty() && name == "btnCalTheta")
            silent(badField({{fitPage.referencePair, "nSR", Read::Int}}));
    } else if (name == "btnCalculate" || name == "btnLSQ" || name == "btnMakeCombination") {
        if (EchoTimeCount() == 0) silent(caption + ": the echo table is empty: load a table first");
    } else if (name == "btnDrawVel" || name == "btnDrawHamen" || name == "btnDrawHamenAtTime") {
        if (!mapReady) return silent(caption + ": no map: load image first"), out;
        if (mapPage.solutions->Count() == 0)
            return refuse(caption + ": nothing to draw: run calculate first"), out;
        if (name == "btnDrawHamenAtTime") {
            silent(badField({{mapPage.wavefrontTime, "t", Read::Float}}));
            if (out.line.empty() && !mapPage.solutions->Checked(0))
                silent(caption + ": nothing to draw: the LSQ line is not checked");
        }
    } else if (name == "btnAnimHamen") {
        // The frames draw the LSQ wavefront only: without it the map would be wiped for
        // nothing.
        if (mapPage.solutions->Count() == 0)
            return refuse(caption + ": nothing to draw: run calculate first"), out;
        if (!mapPage.solutions->Checked(0) || !session.Wavefront().lsqReady)
            return refuse(caption + ": nothing to draw: the LSQ line is not checked"), out;
        silent(badField({{mapPage.animationStart, "time1", Read::Float},
                         {mapPage.animationEnd, "time2", Read::Float},
                         {mapPage.animationStep, "dt", Read::Float}}));
    } else if (name == "btnDrawContour") {
        if (!mapPage.contourReady->isChecked())
            return silent(caption + ": no contour data: run \"2. contour\" first"), out;
        silent(badField({{mapPage.level1, "level1", Read::Float},
                         {mapPage.level2, "level2", Read::Float},
                         {mapPage.levelStep, "kankak", Read::Float}}));
    } else if ((name == "btnDrawHiseki" || name == "btnDrawFP") && !trailStaleWhy.empty()) {
        refuse(caption + ": the trail fields are " + trailStaleWhy +
               ": run \"1. N scans\" or \"auto fit\" first, or type a trail");
    } else if (name == "btnDrawHiseki") {
        silent(badField(TrailFields(mapPage)));
        if (out.line.empty()) silent(badField(DateFields(mapPage.date, Read::Float)));
    } else if (name == "btnDrawFP") {
        silent(badField(TrailFields(mapPage)));
        if (out.line.empty()) silent(badField({{mapPage.fpTime, "t for FP", Read::Float}}));
    } else if (name == "btnFWD" || name == "btnBKWD") {
        silent(badField(
            {{mapPage.fpTime, "t for FP", Read::Float}, {mapPage.fpStep, "step", Read::Float}}));
        if (out.line.empty()) silent(badField(TrailFields(mapPage)));
    } else if (name == "btnShowXY") {
        silent(badField({{mapPage.markerX, "x", Read::Float},
                         {mapPage.markerY, "y", Read::Float},
                         {mapPage.markerSize, "size", Read::Int}}));
    } else if (name == "btnLonLat2xy") {
        silent(badField({{stationsPage.lonDeg, "lon", Read::Float},
                         {stationsPage.latDeg, "lat", Read::Float}}));
    } else if (name == "btnXY2LonLat") {
        silent(
            badField({{stationsPage.xKm, "x", Read::Float}, {stationsPage.yKm, "y", Read::Float}}));
    } else if (name == "btnSaveTbl") {
        silent(badField(DateFields(echoPage.date, Read::Int)));
    }
    return out;
}

std::string TForm1::DoneLine(QObject* sender) const {
    const std::string name = sender ? sender->objectName().toStdString() : std::string();
    const std::string caption = ActionCaption(sender);
    using melvo::Format;
    if (name == "btnLoad" || name == "btnSaveTbl") {
        const std::string file = melvo::ExtractFileName(OpenDialog2.fileName);
        const int n = EchoTimeCount();
        const std::string what = name == "btnLoad" ? "loaded " : "saved and reloaded ";
        // A file without a date line (an empty one) reads as the date 0 00 00: say so, so
        // that the zeros are not taken for the table's date.
        int year = 0;
        const std::string noDate =
            melvo::TryStrToInt(melvo::TextOf(echoPage.date[0]), year) && year == 0
                ? ", no date in it (0 00 00)"
                : "";
        if (n < 2)
            return what + file + noDate +
                   Format(": %d echo time%s, too few to fit", n, n == 1 ? "" : "s");
        return what + file +
               Format(": %d echo times, %d combinations", n, session.Combinations().nSRcomb);
    }
    if (name == "btnReadSO" || name == "btnChangeSO")
        return Format("%s: %d sources, %d observers", caption, session.Stations().nSource,
                      session.Stations().nObserver);
    if (name == "btn3scans")
        return Format("1. N scans: %s scans done; zansa %s",
                      melvo::Trim(melvo::TextOf(fitPage.batchScans)),
                      melvo::Trim(melvo::TextOf(fitPage.bestResidual)));
    if (name == "btnScanXY")
        return "scan XY: zansa " + melvo::Trim(melvo::TextOf(fitPage.bestResidual));
    if (name == "btnMkTable")
        return mapPage.contourReady->isChecked() ? "2. contour: the residual map is ready"
                                                 : "2. contour: done";
    if (name == "btnCalculate" && !unfittedSources.empty()) {
        std::string names;
        for (const auto& n : unfittedSources) names += (names.empty() ? "" : ", ") + n;
        return "calculate: no LSQ fit for " + names + " (nothing drawn for it); " +
               Format("%d solutions listed", mapPage.solutions->Count());
    }
    if (name == "btnCalculate")
        return Format(
            "calculate: %d solutions of %s listed", mapPage.solutions->Count(),
            echoPage.chooseSource->ItemIndex() >= 0
                ? echoPage.chooseSource->Item(echoPage.chooseSource->ItemIndex()).toStdString()
                : std::string("no source"));
    if (name == "btnAutoFit") return autoFitJob ? "auto fit: running" : "auto fit: stopped";
    if (name == "sbrZtry")
        return "search height " + melvo::Trim(fitPage.heightCaption->text().toStdString()) + " km";
    return caption + ": done";
}

bool TForm1::ConfirmDiscard(const std::string& question) {
    if (!userSettings.GetBool(melvo::userkeys::kConfirmDiscard, true)) return true;
    const melvo::ConfirmAnswer a = Seams().Confirm(question);
    if (a.yes && a.neverAskAgain) userSettings.SetBool(melvo::userkeys::kConfirmDiscard, false);
    return a.yes;
}

namespace {

bool IsTableChange(const std::string& name) {
    return name == "btnLoad" || name == "btnSaveTbl" || name == "btnClearStringGrid1";
}

bool IsSearchStep(const std::string& name) {
    return name == "btn3scans" || name == "btnScanXY" || name == "btnMkTable";
}

}  // namespace

bool TForm1::ConfirmBefore(QObject* sender) {
    if (!sender) return true;
    const std::string name = sender->objectName().toStdString();
    if (name == "btnClearStringGrid1") {
        const int n = EchoTimeCount();
        if (n > 0 &&
            !ConfirmDiscard(melvo::Format("Empty all %d echo times of the table? (Ctrl+Z on the "
                                          "table page brings them back)",
                                          n))) {
            SetStatus("clear: the echo table is kept");
            return false;
        }
    } else if (name == "sbrZtry") {
        QScrollBar* s = fitPage.height;
        if (searchSinceReset && s->value() != lastZtryPosition &&
            !ConfirmDiscard(melvo::Format(
                "Change the search height to %d km? The search found so far (x, y, the steps "
                "and ZansaMin Previous) is reset.",
                s->value() * melvo::kZtryKmPerStep))) {
            const QSignalBlocker quiet(s);
            s->setValue(lastZtryPosition);
            SetStatus("search height: kept at " +
                      melvo::Trim(fitPage.heightCaption->text().toStdString()) +
                      " km and the search with it");
            return false;
        }
    }
    if (name == "btnReadSO" || name == "btnChangeSO" || name == "sbrZtry") ++fitInputsGeneration;
    if (IsTableChange(name) && gridHistory) gridHistory->Begin();
    trailBefore_ = TrailTexts();
    return true;
}

void TForm1::AfterAction(QObject* sender, bool ok) {
    if (!sender) return;
    const std::string name = sender->objectName().toStdString();
    // Plots of an earlier table, station set or height are not left on show.
    if (plotWindow) Plots();
    if (IsTableChange(name) && gridHistory)
        gridHistory->Commit(name == "btnClearStringGrid1" ? "clear" : "load");
    if (ok && EchoTimeCount() > 0 &&
        (name == "btnLoad" || name == "btnSaveTbl" || name == "btnMakeCombination" ||
         name == "btnCalculate"))
        timesCleared = false;  // the combinations are those of the grid again
    if (!ok) return;
    if (name == "btnLoad" || name == "btnSaveTbl") {
        if (trailWritten && trailStaleWhy.empty()) MarkTrailStale("from the previous table");
    } else if (name == "btnReadSO" || name == "btnChangeSO") {
        if (trailWritten && trailStaleWhy.empty())
            MarkTrailStale("from before the stations were read");
    } else if (IsSearchStep(name) && TrailTexts() != trailBefore_) {
        // A fit wrote a trail for the data shown.
        trailWritten = true;
        MarkTrailStale("");
    }
    if (IsSearchStep(name)) searchSinceReset = true;
    if (name == "btnResetXY" || name == "sbrZtry" || name == "btnCalculate" ||
        ((name == "btnLoad" || name == "btnSaveTbl") && echoPage.autoDraw->isChecked()))
        searchSinceReset = false;
    if (name == "sbrZtry") lastZtryPosition = fitPage.height->value();
    if (name == "rgImageChoice") {
        const int map = mapPage.mapChoice->ItemIndex();
        if (map == 0 || map == 1)
            userSettings.Set(melvo::userkeys::kMapChoice, std::to_string(map));
    }
}
