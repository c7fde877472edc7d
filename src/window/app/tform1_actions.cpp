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

void TForm1::BuildActionRows() {
    using namespace actionrole;
    using melvo::Format;
    const auto trim = [](const QLineEdit* e) { return melvo::Trim(melvo::TextOf(e)); };

    // ---- guards shared by several rows
    const auto normalGrid = [this](ActionGuard& g) {
        return g.GridTooLarge(fitPage.halfCountXY, fitPage.halfCountZ, fitPage.halfCountPhi);
    };
    const auto contourGrid = [this](ActionGuard& g) {
        return g.GridTooLarge(fitPage.contourHalfCountXY, nullptr, fitPage.contourHalfCountPhi);
    };
    const auto scan = [this](const std::function<bool(ActionGuard&)> tooLarge) {
        return [this, tooLarge](ActionGuard& g) {
            if (g.HasTable() && g.HasEnoughTimes() && !tooLarge(g)) g.Reads(ScanFields(fitPage));
        };
    };
    const auto modelRun = [this](const Fields& own) {
        return [this, own](ActionGuard& g) {
            if (g.HasTable()) g.Reads(Join(MirrorFields(fitPage), own));
        };
    };
    const auto needsEchoTimes = [this](ActionGuard& g) {
        if (EchoTimeCount() == 0)
            g.Note(g.Caption() + ": the echo table is empty: load a table first");
    };
    const auto needsSolutions = [this](ActionGuard& g) {
        if (!state.mapReady) return g.Note(g.Caption() + ": no map: load image first");
        if (mapPage.solutions->Count() == 0)
            return g.Refuse(g.Caption() + ": nothing to draw: run calculate first");
    };
    const auto freshTrail = [this](const std::function<Fields()> fields) {
        return [this, fields](ActionGuard& g) {
            if (!state.trailStaleWhy.empty())
                return g.Refuse(g.Caption() + ": the trail fields are " + state.trailStaleWhy +
                                ": run \"1. N scans\" or \"auto fit\" first, or type a trail");
            g.Reads(fields());
        };
    };
    const auto reads = [](const std::function<Fields()> fields) {
        return [fields](ActionGuard& g) { g.Reads(fields()); };
    };
    const auto fpFields = [this] {
        return Join(
            {{mapPage.fpTime, "t for FP", Read::Float}, {mapPage.fpStep, "step", Read::Float}},
            TrailFields(mapPage));
    };

    // ---- done-lines shared by several rows
    const auto tableDone = [this](const std::string what) {
        return [this, what] {
            const std::string file = melvo::ExtractFileName(echoTable_->OpenDialog2.fileName);
            const int n = EchoTimeCount();
            // A file without a date line (an empty one) reads as the date 0 00 00: say so,
            // so that the zeros are not taken for the table's date.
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
        };
    };
    const auto stationsDone = [this](QObject* control) {
        return [this, control] {
            return Format("%s: %d sources, %d observers", ActionCaption(control),
                          session.Stations().nSource, session.Stations().nObserver);
        };
    };

    actionRows_ = {
        // stations and conversions
        {stationsPage.readSO, kStationsRead, {}, stationsDone(stationsPage.readSO)},
        {stationsPage.changeSO, kStationsRead, {}, stationsDone(stationsPage.changeSO)},
        {stationsPage.toDegrees, 0, {}, {}},
        {stationsPage.toDms, 0, {}, {}},
        {stationsPage.lonLatToKm,
         0,
         reads([this]() -> Fields {
             return {{stationsPage.lonDeg, "lon", Read::Float},
                     {stationsPage.latDeg, "lat", Read::Float}};
         }),
         {}},
        {stationsPage.kmToLonLat,
         0,
         reads([this]() -> Fields {
             return {{stationsPage.xKm, "x", Read::Float}, {stationsPage.yKm, "y", Read::Float}};
         }),
         {}},

        // echo table and combinations
        {echoPage.load, kTableLoad | kMakesCombinations, {}, tableDone("loaded ")},
        {echoPage.save, kTableLoad | kMakesCombinations,
         reads([this] { return DateFields(echoPage.date, Read::Int); }),
         tableDone("saved and reloaded ")},
        {echoPage.clear, kTableClear, {}, {}},
        {fitPage.reloadCombinations, 0, {}, {}},

        // plane wavefront
        {echoPage.makeCombination, kMakesCombinations, needsEchoTimes, {}},
        {echoPage.lsq, 0, needsEchoTimes, {}},
        {echoPage.calculate, kResetsSearch | kMakesCombinations, needsEchoTimes,
         [this]() -> std::string {
             const std::vector<std::string>& unfitted = wavefronts_->UnfittedSources();
             if (!unfitted.empty()) {
                 std::string names;
                 for (const auto& n : unfitted) names += (names.empty() ? "" : ", ") + n;
                 return "calculate: no LSQ fit for " + names + " (nothing drawn for it); " +
                        Format("%d solutions listed", mapPage.solutions->Count());
             }
             const melvo::TRadioGroup* source = echoPage.chooseSource;
             return Format("calculate: %d solutions of %s listed", mapPage.solutions->Count(),
                           source->ItemIndex() >= 0
                               ? source->Item(source->ItemIndex()).toStdString()
                               : std::string("no source"));
         }},
        {mapPage.deselect, 0, {}, {}},
        {mapPage.selectAll, 0, {}, {}},
        {mapPage.drawArrows, 0, needsSolutions, {}},
        {mapPage.drawWavefronts, 0, needsSolutions, {}},
        {mapPage.drawWavefrontAtTime,
         0,
         [this, needsSolutions](ActionGuard& g) {
             needsSolutions(g);
             if (!g.Check().line.empty()) return;
             if (g.Reads({{mapPage.wavefrontTime, "t", Read::Float}}) &&
                 !mapPage.solutions->Checked(0))
                 g.Note(g.Caption() + ": nothing to draw: the LSQ line is not checked");
         },
         {}},
        {mapPage.animate,
         kStartsWork,
         [this](ActionGuard& g) {
             // The frames draw the LSQ wavefront only: without it the map would be wiped
             // for nothing.
             if (mapPage.solutions->Count() == 0)
                 return g.Refuse(g.Caption() + ": nothing to draw: run calculate first");
             if (!mapPage.solutions->Checked(0) || !session.Wavefront().lsqReady)
                 return g.Refuse(g.Caption() + ": nothing to draw: the LSQ line is not checked");
             g.Reads({{mapPage.animationStart, "time1", Read::Float},
                      {mapPage.animationEnd, "time2", Read::Float},
                      {mapPage.animationStep, "dt", Read::Float}});
         },
         {}},

        // trail model
        {fitPage.calTheta, 0, modelRun({{fitPage.referencePair, "nSR", Read::Int}}), {}},
        {fitPage.clearModelReport, 0, {}, {}},
        {fitPage.calTecho, 0, modelRun({{fitPage.trailTheta, "theta", Read::Bounded}}), {}},

        // search
        {fitPage.scanXY, kSearchStep | kStartsWork, scan(normalGrid),
         [this, trim] { return "scan XY: zansa " + trim(fitPage.bestResidual); }},
        {fitPage.contour, kSearchStep | kStartsWork, scan(contourGrid),
         [this] {
             return std::string(mapPage.contourReady->isChecked()
                                    ? "2. contour: the residual map is ready"
                                    : "2. contour: done");
         }},
        {fitPage.resetXY, kResetsSearch, {}, {}},
        {fitPage.resetSteps, 0, {}, {}},
        {fitPage.clearScanLists, 0, {}, {}},
        {fitPage.successiveScan, 0, {}, {}},
        {fitPage.testRange, 0, {}, {}},
        {fitPage.testRange2, 0, {}, {}},
        {fitPage.run1D,
         kStartsWork,
         [this](ActionGuard& g) {
             if (!g.HasTable() || !g.HasEnoughTimes()) return;
             int steps = 0;
             if (melvo::TryStrToInt(melvo::TextOf(fitPage.scan1DSteps), steps) &&
                 steps > melvo::kMax1DScanSteps)
                 return g.Tell(Format("%s: N %d steps: must be at most %d", g.Caption(), steps,
                                      melvo::kMax1DScanSteps));
             g.Reads(Join(MirrorFields(fitPage), {{fitPage.scan1DMin, "min", Read::Bounded},
                                                  {fitPage.scan1DMax, "max", Read::Bounded},
                                                  {fitPage.scan1DSteps, "N", Read::Int}}));
         },
         {}},
        {fitPage.scan1D, 0, {}, {}},
        {fitPage.batch, kSearchStep | kStartsWork,
         [this, normalGrid](ActionGuard& g) {
             if (!g.HasTable() || !g.HasEnoughTimes() ||
                 !g.Reads({{fitPage.batchScans, "N", Read::Int}}))
                 return;
             g.RefuseUnread(ScanFields(fitPage));
             if (!g.Check().blocked) normalGrid(g);
         },
         [this, trim] {
             return Format("1. N scans: %s scans done; zansa %s", trim(fitPage.batchScans),
                           trim(fitPage.bestResidual));
         }},
        {fitPage.autoFit, 0,
         [this](ActionGuard& g) {
             if (autoFit_->Running()) return;  // the stop request
             if (!g.HasTable() || !g.HasEnoughTimes()) return;
             // An empty sigma field asks for the timing error estimated from the residuals.
             Fields fields{{fitPage.autoFitDraws, "draws", Read::Int}};
             if (!melvo::Trim(melvo::TextOf(fitPage.autoFitSigma)).empty())
                 fields.insert(fields.begin(), {fitPage.autoFitSigma, "sigma", Read::Float});
             g.Reads(fields);
         },
         [this] {
             return std::string(autoFit_->Running() ? "auto fit: running" : "auto fit: stopped");
         }},
        {orbitPage.run, 0, {}, {}},
        {fitPage.height,
         kHeightChange | kResetsSearch,
         {},
         [this] {
             return "search height " + melvo::Trim(fitPage.heightCaption->text().toStdString()) +
                    " km";
         }},

        // map and pictures
        {mapPage.loadImage, 0, {}, {}},
        {mapPage.reloadImage, 0, {}, {}},
        {mapPage.mapChoice, kMapChoice, {}, {}},
        {mapPage.showXY,
         0,
         reads([this]() -> Fields {
             return {{mapPage.markerX, "x", Read::Float},
                     {mapPage.markerY, "y", Read::Float},
                     {mapPage.markerSize, "size", Read::Int}};
         }),
         {}},
        {mapPage.showSource, 0, {}, {}},
        {mapPage.showObserver, 0, {}, {}},
        {mapPage.savePicture, 0, {}, {}},
        {mapPage.loadPicture, 0, {}, {}},

        // drawings of the solution
        {mapPage.drawContour,
         0,
         [this](ActionGuard& g) {
             if (!mapPage.contourReady->isChecked())
                 return g.Note(g.Caption() + ": no contour data: run \"2. contour\" first");
             g.Reads({{mapPage.level1, "level1", Read::Float},
                      {mapPage.level2, "level2", Read::Float},
                      {mapPage.levelStep, "kankak", Read::Float}});
         },
         {}},
        {mapPage.drawTrail,
         0,
         freshTrail(
             [this] { return Join(TrailFields(mapPage), DateFields(mapPage.date, Read::Float)); }),
         {}},
        {mapPage.drawFootprint,
         0,
         freshTrail([this] {
             return Join(TrailFields(mapPage), {{mapPage.fpTime, "t for FP", Read::Float}});
         }),
         {}},
        {mapPage.forward, 0, reads(fpFields), {}},
        {mapPage.backward, 0, reads(fpFields), {}},
        {mapPage.resetFootprint, 0, {}, {}},

        // shell and known meteors
        {mapPage.goFitting, kReadOnly, {}, {}},
        {logPage.clearLog, 0, {}, {}},
        {mapPage.showKnownMeteors, kReadOnly, {}, {}},
        {logPage.showKnownMeteors, kReadOnly, {}, {}},
    };
    for (int k = 0; k < 5; ++k) {
        actionRows_.push_back({mapPage.saveBuffer[k], 0, {}, {}});
        actionRows_.push_back({mapPage.showBuffer[k], 0, {}, {}});
    }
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
