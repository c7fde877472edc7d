// The window's actions, one row per control beside the connection table (tform1_connect.cpp):
// what must hold before the handler runs (refused with a line that names the missing step or
// the field that is not a number), the status line once it has run through, and the roles the
// steps around every handler read. A control without a guard always runs; one without a
// done-line ends with "<caption>: done". Where a handler ends silently by the input
// convention it still runs and the line only names the field; where running it would show a
// failure as success (a batch without a table or on a field that is not a number) the action
// is refused.
#include <algorithm>
#include <optional>
#include <utility>

#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "model/inputlimits.h"
#include "search/fitrun.h"
#include "search/xyscan.h"
#include "window/app/tform1.h"
#include "window/data/echotablecontroller.h"
#include "window/fitting/autofitcontroller.h"
#include "window/wavefront/wavefrontcontroller.h"
#include "window/widgets/edittext.h"

namespace {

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

/// first's fields, then then's, in the order the handler reads them.
Fields Join(Fields first, const Fields& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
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

/// What a row's guard works with: the action's caption and the check it fills in. A refusal
/// keeps the handler from running; a note lets it run and becomes the status line.
class ActionGuard {
  public:
    ActionGuard(const TForm1& window, QObject* sender)
        : window_(window), caption_(window.ActionCaption(sender)) {}

    const std::string& Caption() const { return caption_; }
    void Refuse(std::string line) {
        check_.blocked = true;
        check_.line = std::move(line);
    }
    void Note(std::string line) { check_.line = std::move(line); }
    /// Refuses the action while no echo table is loaded; false then.
    bool HasTable() {
        if (window_.TableLoaded()) return true;
        Refuse(caption_ + ": load an echo table first");
        return false;
    }
    /// The searches need what the load called enough to fit: with fewer echo times every
    /// trail fits them and a "perfect" one would be reported. Refuses then; false.
    bool HasEnoughTimes() {
        // A table cleared with "clear" leaves its combinations until the next load: a search
        // on them would fit what is no longer shown.
        if (window_.state.timesCleared && window_.EchoTimeCount() == 0) {
            Refuse(caption_ + ": the echo table is empty: load a table first");
            return false;
        }
        // One combination a time of the table.
        const int n = window_.session.Combinations().nSRcomb;
        if (n >= 2) return true;
        Refuse(melvo::Format("%s: the table has %d echo time%s, too few to fit", caption_, n,
                             n == 1 ? "" : "s"));
        return false;
    }
    /// Notes the first of fields that is not a number; false then.
    bool Reads(const Fields& fields) {
        std::optional<std::string> bad = BadField(fields);
        if (bad) Note(std::move(*bad));
        return !bad;
    }
    /// Refuses the action on the first of fields that is not a number.
    void RefuseUnread(const Fields& fields) {
        if (std::optional<std::string> bad = BadField(fields)) Refuse(std::move(*bad));
    }
    /// A grid beyond the scan's limits (a mistyped half-width) would run for days: refused
    /// before anything starts, in a message box as well, so that it is not taken for a hang.
    /// True then; false as well for a count that is not a number (the scan itself ends on it).
    bool GridTooLarge(const QLineEdit* xy, const QLineEdit* z, const QLineEdit* phi) {
        int nxy = 0, nz = 0, nphi = 0;
        if (!melvo::TryStrToInt(melvo::TextOf(xy), nxy) ||
            (z && !melvo::TryStrToInt(melvo::TextOf(z), nz)) ||
            !melvo::TryStrToInt(melvo::TextOf(phi), nphi))
            return false;
        const std::string problem = melvo::ScanGridProblem(nxy, nz, nphi);
        if (problem.empty()) return false;
        Tell(caption_ + ": " + problem);
        return true;
    }
    /// Refuses the action and shows the refusal in a message box as well.
    void Tell(std::string line) {
        Refuse(std::move(line));
        check_.tell = true;
    }
    TForm1::ActionCheck Check() const { return check_; }

  private:
    std::optional<std::string> BadField(const Fields& fields) const {
        for (const Field& f : fields) {
            const std::string text = melvo::TextOf(f.edit);
            if (!::Reads(text, f.read))
                return caption_ + ": " + f.label + " (" + f.edit->objectName().toStdString() +
                       ") is not a number: '" + melvo::Trim(text) + "'";
        }
        return std::nullopt;
    }
    const TForm1& window_;
    std::string caption_;
    TForm1::ActionCheck check_;
};

namespace {

/// The trimmed text of an edit (a done-line quotes it).
std::string Trimmed(const QLineEdit* e) {
    return melvo::Trim(melvo::TextOf(e));
}

using Guard = std::function<void(ActionGuard&)>;
using DoneLine = std::function<std::string()>;
using TooLarge = bool (*)(const TForm1&, ActionGuard&);

// ---- guards shared by several rows
bool NormalGrid(const TForm1& f, ActionGuard& g) {
    return g.GridTooLarge(f.fitPage.halfCountXY, f.fitPage.halfCountZ, f.fitPage.halfCountPhi);
}
bool ContourGrid(const TForm1& f, ActionGuard& g) {
    return g.GridTooLarge(f.fitPage.contourHalfCountXY, nullptr, f.fitPage.contourHalfCountPhi);
}
Guard Scan(const TForm1& f, TooLarge tooLarge) {
    return [&f, tooLarge](ActionGuard& g) {
        if (g.HasTable() && g.HasEnoughTimes() && !tooLarge(f, g)) g.Reads(ScanFields(f.fitPage));
    };
}
Guard ModelRun(const TForm1& f, const Fields& own) {
    return [&f, own](ActionGuard& g) {
        if (g.HasTable()) g.Reads(Join(MirrorFields(f.fitPage), own));
    };
}
Guard NeedsEchoTimes(const TForm1& f) {
    return [&f](ActionGuard& g) {
        if (f.EchoTimeCount() == 0)
            g.Note(g.Caption() + ": the echo table is empty: load a table first");
    };
}
Guard NeedsSolutions(const TForm1& f) {
    return [&f](ActionGuard& g) {
        if (!f.state.mapReady) return g.Note(g.Caption() + ": no map: load image first");
        if (f.mapPage.solutions->Count() == 0)
            return g.Refuse(g.Caption() + ": nothing to draw: run calculate first");
    };
}
Guard FreshTrail(const TForm1& f, const std::function<Fields()>& fields) {
    return [&f, fields](ActionGuard& g) {
        if (!f.state.trailStaleWhy.empty())
            return g.Refuse(g.Caption() + ": the trail fields are " + f.state.trailStaleWhy +
                            ": run \"1. N scans\" or \"auto fit\" first, or type a trail");
        g.Reads(fields());
    };
}
Guard ReadsOf(const std::function<Fields()>& fields) {
    return [fields](ActionGuard& g) { g.Reads(fields()); };
}
Fields FpFields(const MapPageControls& p) {
    return Join({{p.fpTime, "t for FP", Read::Float}, {p.fpStep, "step", Read::Float}},
                TrailFields(p));
}

// ---- done-lines shared by several rows
DoneLine TableDone(const TForm1& f, const std::string& what) {
    return [&f, what] {
        using melvo::Format;
        const std::string file = melvo::ExtractFileName(f.EchoTable().OpenDialog2.fileName);
        const int n = f.EchoTimeCount();
        // A file without a date line (an empty one) reads as the date 0 00 00: say so,
        // so that the zeros are not taken for the table's date.
        int year = 0;
        const std::string noDate =
            melvo::TryStrToInt(melvo::TextOf(f.echoPage.date[0]), year) && year == 0
                ? ", no date in it (0 00 00)"
                : "";
        if (n < 2)
            return what + file + noDate +
                   Format(": %d echo time%s, too few to fit", n, n == 1 ? "" : "s");
        return what + file +
               Format(": %d echo times, %d combinations", n, f.session.Combinations().nSRcomb);
    };
}
DoneLine StationsDone(const TForm1& f, QObject* control) {
    return [&f, control] {
        return melvo::Format("%s: %d sources, %d observers", f.ActionCaption(control),
                             f.session.Stations().nSource, f.session.Stations().nObserver);
    };
}

/// The rows of the stations page and the echo table.
std::vector<ActionRow> TableRows(const TForm1& f) {
    using namespace actionrole;
    return {
        // stations and conversions
        {f.stationsPage.readSO, kStationsRead, {}, StationsDone(f, f.stationsPage.readSO)},
        {f.stationsPage.changeSO, kStationsRead, {}, StationsDone(f, f.stationsPage.changeSO)},
        {f.stationsPage.toDegrees, 0, {}, {}},
        {f.stationsPage.toDms, 0, {}, {}},
        {f.stationsPage.lonLatToKm,
         0,
         ReadsOf([&f]() -> Fields {
             return {{f.stationsPage.lonDeg, "lon", Read::Float},
                     {f.stationsPage.latDeg, "lat", Read::Float}};
         }),
         {}},
        {f.stationsPage.kmToLonLat,
         0,
         ReadsOf([&f]() -> Fields {
             return {{f.stationsPage.xKm, "x", Read::Float},
                     {f.stationsPage.yKm, "y", Read::Float}};
         }),
         {}},

        // echo table and combinations
        {f.echoPage.load, kTableLoad | kMakesCombinations, {}, TableDone(f, "loaded ")},
        {f.echoPage.save, kTableLoad | kMakesCombinations,
         ReadsOf([&f] { return DateFields(f.echoPage.date, Read::Int); }),
         TableDone(f, "saved and reloaded ")},
        {f.echoPage.clear, kTableClear, {}, {}},
        {f.fitPage.reloadCombinations, 0, {}, {}},
    };
}

/// The rows of the plane wavefront and the trail model.
std::vector<ActionRow> WavefrontRows(const TForm1& f) {
    using namespace actionrole;
    using melvo::Format;
    return {
        // plane wavefront
        {f.echoPage.makeCombination, kMakesCombinations, NeedsEchoTimes(f), {}},
        {f.echoPage.lsq, 0, NeedsEchoTimes(f), {}},
        {f.echoPage.calculate, kResetsSearch | kMakesCombinations, NeedsEchoTimes(f),
         [&f]() -> std::string {
             const std::vector<std::string>& unfitted = f.Wavefronts().UnfittedSources();
             if (!unfitted.empty()) {
                 std::string names;
                 for (const auto& n : unfitted) names += (names.empty() ? "" : ", ") + n;
                 return "calculate: no LSQ fit for " + names + " (nothing drawn for it); " +
                        Format("%d solutions listed", f.mapPage.solutions->Count());
             }
             const melvo::TRadioGroup* source = f.echoPage.chooseSource;
             return Format("calculate: %d solutions of %s listed", f.mapPage.solutions->Count(),
                           source->ItemIndex() >= 0
                               ? source->Item(source->ItemIndex()).toStdString()
                               : std::string("no source"));
         }},
        {f.mapPage.deselect, 0, {}, {}},
        {f.mapPage.selectAll, 0, {}, {}},
        {f.mapPage.drawArrows, 0, NeedsSolutions(f), {}},
        {f.mapPage.drawWavefronts, 0, NeedsSolutions(f), {}},
        {f.mapPage.drawWavefrontAtTime,
         0,
         [&f](ActionGuard& g) {
             NeedsSolutions(f)(g);
             if (!g.Check().line.empty()) return;
             if (g.Reads({{f.mapPage.wavefrontTime, "t", Read::Float}}) &&
                 !f.mapPage.solutions->Checked(0))
                 g.Note(g.Caption() + ": nothing to draw: the LSQ line is not checked");
         },
         {}},
        {f.mapPage.animate,
         kStartsWork,
         [&f](ActionGuard& g) {
             // The frames draw the LSQ wavefront only: without it the map would be wiped
             // for nothing.
             if (f.mapPage.solutions->Count() == 0)
                 return g.Refuse(g.Caption() + ": nothing to draw: run calculate first");
             if (!f.mapPage.solutions->Checked(0) || !f.session.Wavefront().lsqReady)
                 return g.Refuse(g.Caption() + ": nothing to draw: the LSQ line is not checked");
             g.Reads({{f.mapPage.animationStart, "time1", Read::Float},
                      {f.mapPage.animationEnd, "time2", Read::Float},
                      {f.mapPage.animationStep, "dt", Read::Float}});
         },
         {}},

        // trail model
        {f.fitPage.calTheta, 0, ModelRun(f, {{f.fitPage.referencePair, "nSR", Read::Int}}), {}},
        {f.fitPage.clearModelReport, 0, {}, {}},
        {f.fitPage.calTecho, 0, ModelRun(f, {{f.fitPage.trailTheta, "theta", Read::Bounded}}), {}},
    };
}

/// The rows of the search, the automatic fit, the orbit and the search height.
std::vector<ActionRow> FittingRows(const TForm1& f) {
    using namespace actionrole;
    using melvo::Format;
    return {
        // search
        {f.fitPage.scanXY, kSearchStep | kStartsWork, Scan(f, NormalGrid),
         [&f] { return "scan XY: zansa " + Trimmed(f.fitPage.bestResidual); }},
        {f.fitPage.contour, kSearchStep | kStartsWork, Scan(f, ContourGrid),
         [&f] {
             return std::string(f.mapPage.contourReady->isChecked()
                                    ? "2. contour: the residual map is ready"
                                    : "2. contour: done");
         }},
        {f.fitPage.resetXY, kResetsSearch, {}, {}},
        {f.fitPage.resetSteps, 0, {}, {}},
        {f.fitPage.clearScanLists, 0, {}, {}},
        {f.fitPage.successiveScan, 0, {}, {}},
        {f.fitPage.testRange, 0, {}, {}},
        {f.fitPage.testRange2, 0, {}, {}},
        {f.fitPage.run1D,
         kStartsWork,
         [&f](ActionGuard& g) {
             if (!g.HasTable() || !g.HasEnoughTimes()) return;
             int steps = 0;
             if (melvo::TryStrToInt(melvo::TextOf(f.fitPage.scan1DSteps), steps) &&
                 steps > melvo::kMax1DScanSteps)
                 return g.Tell(Format("%s: N %d steps: must be at most %d", g.Caption(), steps,
                                      melvo::kMax1DScanSteps));
             g.Reads(Join(MirrorFields(f.fitPage), {{f.fitPage.scan1DMin, "min", Read::Bounded},
                                                    {f.fitPage.scan1DMax, "max", Read::Bounded},
                                                    {f.fitPage.scan1DSteps, "N", Read::Int}}));
         },
         {}},
        {f.fitPage.scan1D, 0, {}, {}},
        {f.fitPage.batch, kSearchStep | kStartsWork,
         [&f](ActionGuard& g) {
             if (!g.HasTable() || !g.HasEnoughTimes() ||
                 !g.Reads({{f.fitPage.batchScans, "N", Read::Int}}))
                 return;
             g.RefuseUnread(ScanFields(f.fitPage));
             if (!g.Check().blocked) NormalGrid(f, g);
         },
         [&f] {
             return Format("1. N scans: %s scans done; zansa %s", Trimmed(f.fitPage.batchScans),
                           Trimmed(f.fitPage.bestResidual));
         }},
        {f.fitPage.autoFit, 0,
         [&f](ActionGuard& g) {
             if (f.AutoFit().Running()) return;  // the stop request
             if (!g.HasTable() || !g.HasEnoughTimes()) return;
             // An empty sigma field asks for the timing error estimated from the residuals.
             Fields fields{{f.fitPage.autoFitDraws, "draws", Read::Int}};
             if (!melvo::Trim(melvo::TextOf(f.fitPage.autoFitSigma)).empty())
                 fields.insert(fields.begin(), {f.fitPage.autoFitSigma, "sigma", Read::Float});
             g.Reads(fields);
         },
         [&f] {
             return std::string(f.AutoFit().Running() ? "auto fit: running" : "auto fit: stopped");
         }},
        {f.orbitPage.run, 0, {}, {}},
        {f.fitPage.height,
         kHeightChange | kResetsSearch,
         {},
         [&f] {
             return "search height " + melvo::Trim(f.fitPage.heightCaption->text().toStdString()) +
                    " km";
         }},
    };
}

/// The rows of the map page (map, pictures, drawings, graph buffers), the shell and the known
/// meteors.
std::vector<ActionRow> MapRows(const TForm1& f) {
    using namespace actionrole;
    std::vector<ActionRow> rows = {
        // map and pictures
        {f.mapPage.loadImage, 0, {}, {}},
        {f.mapPage.reloadImage, 0, {}, {}},
        {f.mapPage.mapChoice, kMapChoice, {}, {}},
        {f.mapPage.showXY,
         0,
         ReadsOf([&f]() -> Fields {
             return {{f.mapPage.markerX, "x", Read::Float},
                     {f.mapPage.markerY, "y", Read::Float},
                     {f.mapPage.markerSize, "size", Read::Int}};
         }),
         {}},
        {f.mapPage.showSource, 0, {}, {}},
        {f.mapPage.showObserver, 0, {}, {}},
        {f.mapPage.savePicture, 0, {}, {}},
        {f.mapPage.loadPicture, 0, {}, {}},

        // drawings of the solution
        {f.mapPage.drawContour,
         0,
         [&f](ActionGuard& g) {
             if (!f.mapPage.contourReady->isChecked())
                 return g.Note(g.Caption() + ": no contour data: run \"2. contour\" first");
             g.Reads({{f.mapPage.level1, "level1", Read::Float},
                      {f.mapPage.level2, "level2", Read::Float},
                      {f.mapPage.levelStep, "kankak", Read::Float}});
         },
         {}},
        {f.mapPage.drawTrail,
         0,
         FreshTrail(f,
                    [&f] {
                        return Join(TrailFields(f.mapPage),
                                    DateFields(f.mapPage.date, Read::Float));
                    }),
         {}},
        {f.mapPage.drawFootprint,
         0,
         FreshTrail(
             f,
             [&f] {
                 return Join(TrailFields(f.mapPage), {{f.mapPage.fpTime, "t for FP", Read::Float}});
             }),
         {}},
        {f.mapPage.forward, 0, ReadsOf([&f] { return FpFields(f.mapPage); }), {}},
        {f.mapPage.backward, 0, ReadsOf([&f] { return FpFields(f.mapPage); }), {}},
        {f.mapPage.resetFootprint, 0, {}, {}},

        // shell and known meteors
        {f.mapPage.goFitting, kReadOnly, {}, {}},
        {f.logPage.clearLog, 0, {}, {}},
        {f.mapPage.showKnownMeteors, kReadOnly, {}, {}},
        {f.logPage.showKnownMeteors, kReadOnly, {}, {}},
    };
    for (int k = 0; k < 5; ++k) {
        rows.push_back({f.mapPage.saveBuffer[k], 0, {}, {}});
        rows.push_back({f.mapPage.showBuffer[k], 0, {}, {}});
    }
    return rows;
}

}  // namespace

void TForm1::BuildActionRows() {
    actionRows_ = TableRows(*this);
    for (const auto& group : {WavefrontRows(*this), FittingRows(*this), MapRows(*this)})
        actionRows_.insert(actionRows_.end(), group.begin(), group.end());
}

const ActionRow* TForm1::RowOf(const QObject* control) const {
    if (!control) return nullptr;
    const auto it = std::find_if(actionRows_.begin(), actionRows_.end(),
                                 [control](const ActionRow& r) { return r.control == control; });
    return it == actionRows_.end() ? nullptr : &*it;
}

unsigned TForm1::RolesOf(const QObject* control) const {
    const ActionRow* row = RowOf(control);
    return row ? row->roles : 0;
}

TForm1::ActionCheck TForm1::CheckAction(QObject* sender) {
    const ActionRow* row = RowOf(sender);
    if (!row || !row->guard) return {};
    ActionGuard guard(*this, sender);
    row->guard(guard);
    return guard.Check();
}

std::string TForm1::DoneLine(QObject* sender) const {
    const ActionRow* row = RowOf(sender);
    if (row && row->done) return row->done();
    return ActionCaption(sender) + ": done";
}
