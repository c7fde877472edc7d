#include "model/caltecho.h"

#include <algorithm>
#include <cmath>

#include "common/format.h"
#include "model/inputlimits.h"

namespace UryuseiNew {

using melvo::Format;

namespace {

/// Why a checked combination took no part in a run.
enum class LeftOut { No, StationNotInUse, OnTrailLine };

/// The foot of one station on the trail: along-trail position, distance, check value.
struct Foot {
    TVector H;
    double t = 0.0, dist = 0.0, chk = 0.0;
    bool valid = false;
};

using FootTable = melvo::GrowArray<Foot, 1>;

/// The trail of one run: through M with direction e.
struct Trail {
    const TVector& M;
    const TrailDir& e;
};

/// The foot of a ground station at (x, y) on the trail.
Foot FootOf(double x, double y, const Trail& trail) {
    Foot f;
    PerpFootDir(TVector{x, y, 0.0, 0.0}, trail.M, trail.e, f.H, f.t, f.dist, f.chk);
    return f;
}

/// How the report writes one kind of station's feet: the two tables differ only in their
/// letters and spacing, as the report has always written them.
struct FootTableLook {
    char letter;
    const char *hx, *hy, *hz;
    const char* rowFormat;
};
constexpr FootTableLook kSourceFeet{'k', "HS.x", "HS.y", "HS.z",
                                    "%2d %8.4f %8.4f %8.4f  %8.4f  naisek=%8.5f"};
constexpr FootTableLook kObserverFeet{'L', "HR.x", "HR.y", "HR.z",
                                      "%d %8.4f %8.4f %8.4f  %8.4f naisek=%8.5f"};

/// The feet of one kind's stations in use (1..count), computed whether or not the report is
/// wanted, and their table in the report.
template <class List>
void StationFeet(const List& list, int count, const Trail& trail, const FootTableLook& look,
                 FootTable& out, std::vector<std::string>* report) {
    for (int k = 1; k <= count; ++k) {
        if (!list[k].inUse) continue;
        Foot& f = out[k];
        f = FootOf(list[k].x, list[k].y, trail);
        f.valid = true;
        if (report) {
            if (k == 1)
                report->push_back(
                    Format("%2s %8s %8s %8s %8s", look.letter, look.hx, look.hy, look.hz, "el"));
            report->push_back(Format(look.rowFormat, k, f.H.x, f.H.y, f.H.z, f.t, f.chk));
        }
    }
}

/// The feet of one combination's source and observer, the one step both modes share. With
/// sxrMode the combination's own coordinates (every source paired with every observer);
/// otherwise its stations' feet, and false when one of them is not a station in use.
bool CombinationFeet(const TSRcomb& c, bool sxrMode, const Ulonlat::Stations& stations,
                     const FootTable& srcFoot, const FootTable& obsFoot, const Trail& trail,
                     Foot& fs, Foot& fr) {
    if (sxrMode) {
        fs = FootOf(c.srcX, c.srcY, trail);
        fr = FootOf(c.obsX, c.obsY, trail);
        return true;
    }
    if (!stations.SourceInUse(c.src) || !stations.ObserverInUse(c.obs)) return false;
    fs = srcFoot[c.src];
    fr = obsFoot[c.obs];
    return true;
}

/// The working tables of one run over combinations 1..n, and the sums of its first pass.
struct CombinationRun {
    int n;
    melvo::GrowArray<LeftOut, 1> leftOut;
    melvo::GrowArray<bool, 1> used;
    melvo::GrowArray<double, 1> rng;
    double T = 0, L = 0, sumT2 = 0, sumQT = 0, sumQ2 = 0;

    explicit CombinationRun(int count) : n(count), leftOut(count), used(count), rng(count) {}
};

/// First pass: the specular point of every checked combination whose feet define one, and
/// the sums of the scales and least-squares fits.
void SpecularPass(const Trail& trail, const Ulonlat::Stations& stations, const SRcombTables& combs,
                  const CombSelection& sel, bool sxrMode, const FootTable& srcFoot,
                  const FootTable& obsFoot, ModelTables& model, CombinationRun& run,
                  CalTechoFigures& fig) {
    const TVector& M = trail.M;
    const TrailDir& e = trail.e;
    for (int J = 1; J <= run.n; ++J) {
        if (!sel.checked[J]) continue;
        const TSRcomb& c = combs.srComb[J];
        Foot fs, fr;
        if (!CombinationFeet(c, sxrMode, stations, srcFoot, obsFoot, trail, fs, fr)) {
            run.leftOut[J] = LeftOut::StationNotInUse;
            ++fig.nLeftOut;
            continue;
        }
        double q = 0;
        if (!SpecularPosition(fs.t, fs.dist, fr.t, fr.dist, q)) {
            run.leftOut[J] = LeftOut::OnTrailLine;
            ++fig.nLeftOut;
            continue;
        }
        run.used[J] = true;
        ++fig.nUsed;
        model.elMn[J] = q;
        model.Mn.x[J] = M.x + q * e.ct * e.cp;
        model.Mn.y[J] = M.y + q * e.ct * e.sp;
        model.Mn.z[J] = M.z - q * e.st;
        const double t = c.techo;
        run.sumT2 += t * t;
        run.sumQT += q * t;
        run.sumQ2 += q * q;
        run.T += std::fabs(t);
        run.L += std::fabs(q - model.elMn[1]);
    }
}

/// The scales and least-squares slopes of the first pass's sums; each sum that is not
/// positive counts as 1, so that every figure stays finite.
void ScalesOf(CombinationRun& run, CalTechoFigures& fig) {
    run.T = PositiveOr1(run.T);
    run.L = PositiveOr1(run.L);
    run.sumT2 = PositiveOr1(run.sumT2);
    run.sumQ2 = PositiveOr1(run.sumQ2);
    fig.vel = run.L / run.T;
    fig.VLsq = run.sumQT / run.sumT2;
    fig.bLsq = run.sumQT / run.sumQ2;
    fig.vb = fig.bLsq > 0 ? 1.0 / fig.bLsq : fig.bLsq - 800.0;
}

TVector SpecularPointOf(const ModelTables& model, int J) {
    return TVector{model.Mn.x[J], model.Mn.y[J], model.Mn.z[J], 0.0};
}

/// The ranges from combination J's source and observer to its specular point; their sum is
/// kept as the combination's computed range.
void RangesOf(int J, const ModelTables& model, SRcombTables& combs, CombinationRun& run,
              double& rngS, double& rngR) {
    const TSRcomb& c = combs.srComb[J];
    const TVector MnJ = SpecularPointOf(model, J);
    rngS = VecDist(TVector{c.srcX, c.srcY, 0.0, 0.0}, MnJ);
    rngR = VecDist(TVector{c.obsX, c.obsY, 0.0, 0.0}, MnJ);
    run.rng[J] = rngS + rngR;
    combs.srComb[J].rngCal = run.rng[J];
}

/// Second pass: the residual sums over the combinations that took part, and their ranges.
void ResidualPass(const ModelTables& model, SRcombTables& combs, CombinationRun& run,
                  CalTechoFigures& fig) {
    const double q1 = model.elMn[1];
    fig.zansa = fig.IvLsq = fig.LbLsq = 0;
    for (int J = 1; J <= run.n; ++J) {
        if (!run.used[J]) continue;
        const double t = combs.srComb[J].techo, q = model.elMn[J];
        const double dz = t / run.T - (q - q1) / run.L;
        const double dv = q - fig.VLsq * t;
        const double db = fig.bLsq * q - t;
        fig.zansa += dz * dz;
        fig.IvLsq += dv * dv;
        fig.LbLsq += db * db;
        double rngS = 0, rngR = 0;
        RangesOf(J, model, combs, run, rngS, rngR);
    }
}

/// The report's row of each checked combination: echo and model times, ranges, specular
/// point and the angles of its two paths to the trail; or why it was left out.
void ReportCombinations(const ModelTables& model, SRcombTables& combs, const CombSelection& sel,
                        CombinationRun& run, const TVector& hisekivec,
                        std::vector<std::string>& out) {
    const double q1 = model.elMn[1];
    out.push_back(Format("elMn[1]=%9.5f", q1));
    out.push_back(Format(" n %8s %8s %8s %8s %8s %8s %9s %9s %8s %8s %8s", "t_echo", "t_cal",
                         "rngS+R", "rngS", "rngR", "Mn.x", "Mn.y", "Mn.z", "dEL", "t_norm",
                         "el_norm") +
                  Format(" %10s %10s", "eSM*hiseki", "eRM*hiseki"));
    for (int J = 1; J <= run.n; ++J) {
        if (!sel.checked[J]) continue;
        if (run.leftOut[J] == LeftOut::StationNotInUse) {
            out.push_back(
                Format("%2d left out: its source or observer is not a station in use", J));
            continue;
        }
        if (run.leftOut[J] == LeftOut::OnTrailLine) {
            out.push_back(Format("%2d left out: both stations lie on the trail line", J));
            continue;
        }
        const TSRcomb& c = combs.srComb[J];
        double rngS = 0, rngR = 0;
        RangesOf(J, model, combs, run, rngS, rngR);
        const TVector MnJ = SpecularPointOf(model, J);
        const double dS = PositiveOr1(rngS), dR = PositiveOr1(rngR);
        const TVector eSM{(MnJ.x - c.srcX) / dS, (MnJ.y - c.srcY) / dS, MnJ.z / dS, 0.0};
        const TVector eRM{(MnJ.x - c.obsX) / dR, (MnJ.y - c.obsY) / dR, MnJ.z / dR, 0.0};
        const double q = model.elMn[J];
        const double T = run.T, L = run.L;
        out.push_back(
            Format("%2d %8.3f %8.3f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f%8.3f %9.5f %9.5f ", J,
                   c.techo, (q - q1) * T / L, rngS + rngR, rngS, rngR, MnJ.x, MnJ.y, MnJ.z, q - q1,
                   c.techo / T, (q - q1) / L) +
            Format(" %10.4f %10.4f ", Naisek(eSM, hisekivec), Naisek(eRM, hisekivec)));
    }
}

/// The report's table of echo times and computed ranges, in the order of the combinations'
/// numbers, under the table's name.
void ReportRanging(const SRcombTables& combs, const CombSelection& sel, const CombinationRun& run,
                   const std::string& tableName, std::vector<std::string>& out) {
    out.push_back(tableName);
    out.push_back(Format("%8s %8s %10s %s", "Techo", "ranging", "S->R", '#'));
    for (int J = 1; J <= run.n; ++J) {
        if (!sel.checked[J]) continue;
        for (int i = 1; i <= run.n; ++i)
            if (combs.srComb[i].num == J)
                out.push_back(Format("%8.3f %8.2f %12.12s %2d", combs.srComb[i].techo, run.rng[i],
                                     combs.srComb[i].ID, i));
    }
}

void ReportFigures(const CalTechoFigures& fig, std::vector<std::string>& out) {
    out.push_back(Format("zansa=%15.7e vel   =%8.2f", fig.zansa, fig.vel));
    out.push_back(Format("IvLsq=%15.7e VLsq  =%8.2f", fig.IvLsq, fig.VLsq));
    if (fig.bLsq > 0)
        out.push_back(Format("LbLsq=%15.7e 1/bLsq=%8.2f", fig.LbLsq, 1.0 / fig.bLsq));
    else
        out.push_back(Format("LbLsq=%15.7e ?bLsq =%8.2f", fig.LbLsq, fig.bLsq));
}

}  // namespace

std::string TechoCaption(const CalTechoFigures& f) {
    return Format("%15.7e %15.7e %15.7e %8.2f %8.2f %8.2f %8.2f", f.zansa, f.IvLsq, f.LbLsq, f.vel,
                  f.VLsq, f.vb, f.rngCal1);
}

std::string TableNameFromTitle(const std::string& title) {
    const std::size_t cut = title.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? title : title.substr(cut + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string TableNameOfPath(const std::string& path) {
    return path.empty() ? "Form1" : TableNameFromTitle(path);
}

CalTechoFigures CalTecho(const TVector& M, double phi, double theta,
                         const Ulonlat::Stations& stations, SRcombTables& combs,
                         const CombSelection& sel, bool sxrMode, ModelTables& model,
                         const std::string& tableName, std::vector<std::string>* report) {
    double cp = 1.0, sp = 0.0;
    PhiCosSin(phi, cp, sp);
    const TrailDir e = MakeTrailDir(cp, sp, theta);
    const Trail trail{M, e};
    const TVector hisekivec{e.ex, e.ey, -e.st, 0.0};
    if (report) {
        report->push_back("BtnCalTecho starts in the NON-silent mode");
        report->push_back(Format("phi,theta=%8.1f %8.1f, hisekivec=(%8.5f,%8.5f,%8.5f)", phi, theta,
                                 hisekivec.x, hisekivec.y, hisekivec.z));
    }

    const int nSource = std::min(stations.nSource, stations.sourceList.high());
    const int nObserver = std::min(stations.nObserver, stations.observerList.high());
    FootTable srcFoot(nSource), obsFoot(nObserver);
    StationFeet(stations.sourceList, nSource, trail, kSourceFeet, srcFoot, report);
    StationFeet(stations.observerList, nObserver, trail, kObserverFeet, obsFoot, report);
    if (report) report->push_back("");

    const int n = std::min(sel.Items(), combs.srComb.high());
    model.EnsureHigh(n);
    CombinationRun run(n);
    CalTechoFigures fig;
    SpecularPass(trail, stations, combs, sel, sxrMode, srcFoot, obsFoot, model, run, fig);
    ScalesOf(run, fig);
    ResidualPass(model, combs, run, fig);
    fig.rngCal1 = combs.srComb[1].rngCal;
    if (!report) return fig;

    ReportCombinations(model, combs, sel, run, hisekivec, *report);
    report->push_back(Format("zansa=%15.7e vel=%8.2f", fig.zansa, fig.vel));
    report->push_back("");
    ReportRanging(combs, sel, run, tableName, *report);
    ReportFigures(fig, *report);
    return fig;
}

bool RunCalTecho(ModelTexts& texts, const Ulonlat::Stations& stations, SRcombTables& combs,
                 const CombSelection& sel, bool sxrMode, bool silent, ModelTables& model,
                 const std::string& tableName, std::vector<std::string>* report,
                 CalTechoFigures* figures) {
    double phi = 0, theta = 0, Mx = 0, My = 0, Mz = 0;
    if (!ReadAngle(texts.trailPhi, phi) || !ReadAngle(texts.trailTheta, theta) ||
        !ReadKm(texts.trailX, Mx) || !ReadKm(texts.trailY, My) || !ReadKm(texts.trailZ, Mz))
        return false;
    const CalTechoFigures f = CalTecho(TVector{Mx, My, Mz, 0.0}, phi, theta, stations, combs, sel,
                                       sxrMode, model, tableName, silent ? nullptr : report);
    texts.techoResult = TechoCaption(f);
    if (figures) *figures = f;
    return true;
}

}  // namespace UryuseiNew
