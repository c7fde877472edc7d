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
    const TVector hisekivec{e.ex, e.ey, -e.st, 0.0};
    if (report) {
        report->push_back("BtnCalTecho starts in the NON-silent mode");
        report->push_back(Format("phi,theta=%8.1f %8.1f, hisekivec=(%8.5f,%8.5f,%8.5f)", phi, theta,
                                 hisekivec.x, hisekivec.y, hisekivec.z));
    }

    // Station feet, computed whether or not the report is wanted.
    const int nSource = std::min(stations.nSource, stations.sourceList.high());
    const int nObserver = std::min(stations.nObserver, stations.observerList.high());
    melvo::GrowArray<Foot, 1> srcFoot(nSource), obsFoot(nObserver);
    // One kind of station: its feet, and its table in the report (the two tables differ only
    // in their letters and spacing, as the report has always written them).
    const auto feet = [&](const auto& list, int count, melvo::GrowArray<Foot, 1>& out, char letter,
                          const char* hx, const char* hy, const char* hz, const char* rowFormat) {
        for (int k = 1; k <= count; ++k) {
            if (!list[k].inUse) continue;
            const TVector P{list[k].x, list[k].y, 0.0, 0.0};
            Foot& f = out[k];
            PerpFootDir(P, M, e, f.H, f.t, f.dist, f.chk);
            f.valid = true;
            if (report) {
                if (k == 1)
                    report->push_back(Format("%2s %8s %8s %8s %8s", letter, hx, hy, hz, "el"));
                report->push_back(Format(rowFormat, k, f.H.x, f.H.y, f.H.z, f.t, f.chk));
            }
        }
    };
    feet(stations.sourceList, nSource, srcFoot, 'k', "HS.x", "HS.y", "HS.z",
         "%2d %8.4f %8.4f %8.4f  %8.4f  naisek=%8.5f");
    feet(stations.observerList, nObserver, obsFoot, 'L', "HR.x", "HR.y", "HR.z",
         "%d %8.4f %8.4f %8.4f  %8.4f naisek=%8.5f");
    if (report) report->push_back("");

    // First pass: specular points and the sums of the scales and least-squares fits.
    const int n = std::min(sel.Items(), combs.srComb.high());
    model.EnsureHigh(n);
    melvo::GrowArray<LeftOut, 1> leftOut(n);
    melvo::GrowArray<bool, 1> used(n);
    melvo::GrowArray<double, 1> rng(n);
    double T = 0, L = 0, sumT2 = 0, sumQT = 0, sumQ2 = 0;
    CalTechoFigures fig;
    for (int J = 1; J <= n; ++J) {
        if (!sel.checked[J]) continue;
        const TSRcomb& c = combs.srComb[J];
        Foot fs, fr;
        if (sxrMode) {
            PerpFootDir(TVector{c.srcX, c.srcY, 0.0, 0.0}, M, e, fs.H, fs.t, fs.dist, fs.chk);
            PerpFootDir(TVector{c.obsX, c.obsY, 0.0, 0.0}, M, e, fr.H, fr.t, fr.dist, fr.chk);
        } else if (stations.SourceInUse(c.src) && stations.ObserverInUse(c.obs)) {
            fs = srcFoot[c.src];
            fr = obsFoot[c.obs];
        } else {
            leftOut[J] = LeftOut::StationNotInUse;
            ++fig.nLeftOut;
            continue;
        }
        double q = 0;
        if (!SpecularPosition(fs.t, fs.dist, fr.t, fr.dist, q)) {
            leftOut[J] = LeftOut::OnTrailLine;
            ++fig.nLeftOut;
            continue;
        }
        used[J] = true;
        ++fig.nUsed;
        model.elMn[J] = q;
        model.Mn.x[J] = M.x + q * e.ct * e.cp;
        model.Mn.y[J] = M.y + q * e.ct * e.sp;
        model.Mn.z[J] = M.z - q * e.st;
        const double t = c.techo;
        sumT2 += t * t;
        sumQT += q * t;
        sumQ2 += q * q;
        T += std::fabs(t);
        L += std::fabs(q - model.elMn[1]);
    }
    T = PositiveOr1(T);
    L = PositiveOr1(L);
    sumT2 = PositiveOr1(sumT2);
    sumQ2 = PositiveOr1(sumQ2);
    fig.vel = L / T;
    fig.VLsq = sumQT / sumT2;
    fig.bLsq = sumQT / sumQ2;
    fig.vb = fig.bLsq > 0 ? 1.0 / fig.bLsq : fig.bLsq - 800.0;

    // Second pass: residuals and computed ranges.
    const double q1 = model.elMn[1];
    auto rangesOf = [&](int J, double& rngS, double& rngR) {
        const TSRcomb& c = combs.srComb[J];
        const TVector MnJ{model.Mn.x[J], model.Mn.y[J], model.Mn.z[J], 0.0};
        rngS = VecDist(TVector{c.srcX, c.srcY, 0.0, 0.0}, MnJ);
        rngR = VecDist(TVector{c.obsX, c.obsY, 0.0, 0.0}, MnJ);
        rng[J] = rngS + rngR;
        combs.srComb[J].rngCal = rng[J];
    };
    fig.zansa = fig.IvLsq = fig.LbLsq = 0;
    for (int J = 1; J <= n; ++J) {
        if (!used[J]) continue;
        const double t = combs.srComb[J].techo, q = model.elMn[J];
        const double dz = t / T - (q - q1) / L;
        const double dv = q - fig.VLsq * t;
        const double db = fig.bLsq * q - t;
        fig.zansa += dz * dz;
        fig.IvLsq += dv * dv;
        fig.LbLsq += db * db;
        double rngS = 0, rngR = 0;
        rangesOf(J, rngS, rngR);
    }
    fig.rngCal1 = combs.srComb[1].rngCal;
    if (!report) return fig;

    auto& out = *report;
    out.push_back(Format("elMn[1]=%9.5f", q1));
    out.push_back(Format(" n %8s %8s %8s %8s %8s %8s %9s %9s %8s %8s %8s", "t_echo", "t_cal",
                         "rngS+R", "rngS", "rngR", "Mn.x", "Mn.y", "Mn.z", "dEL", "t_norm",
                         "el_norm") +
                  Format(" %10s %10s", "eSM*hiseki", "eRM*hiseki"));
    for (int J = 1; J <= n; ++J) {
        if (!sel.checked[J]) continue;
        if (leftOut[J] == LeftOut::StationNotInUse) {
            out.push_back(
                Format("%2d left out: its source or observer is not a station in use", J));
            continue;
        }
        if (leftOut[J] == LeftOut::OnTrailLine) {
            out.push_back(Format("%2d left out: both stations lie on the trail line", J));
            continue;
        }
        const TSRcomb& c = combs.srComb[J];
        double rngS = 0, rngR = 0;
        rangesOf(J, rngS, rngR);
        const TVector MnJ{model.Mn.x[J], model.Mn.y[J], model.Mn.z[J], 0.0};
        const double dS = PositiveOr1(rngS), dR = PositiveOr1(rngR);
        const TVector eSM{(MnJ.x - c.srcX) / dS, (MnJ.y - c.srcY) / dS, MnJ.z / dS, 0.0};
        const TVector eRM{(MnJ.x - c.obsX) / dR, (MnJ.y - c.obsY) / dR, MnJ.z / dR, 0.0};
        const double q = model.elMn[J];
        out.push_back(
            Format("%2d %8.3f %8.3f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f%8.3f %9.5f %9.5f ", J,
                   c.techo, (q - q1) * T / L, rngS + rngR, rngS, rngR, MnJ.x, MnJ.y, MnJ.z, q - q1,
                   c.techo / T, (q - q1) / L) +
            Format(" %10.4f %10.4f ", Naisek(eSM, hisekivec), Naisek(eRM, hisekivec)));
    }
    out.push_back(Format("zansa=%15.7e vel=%8.2f", fig.zansa, fig.vel));
    out.push_back("");
    out.push_back(tableName);
    out.push_back(Format("%8s %8s %10s %s", "Techo", "ranging", "S->R", '#'));
    for (int J = 1; J <= n; ++J) {
        if (!sel.checked[J]) continue;
        for (int i = 1; i <= n; ++i)
            if (combs.srComb[i].num == J)
                out.push_back(Format("%8.3f %8.2f %12.12s %2d", combs.srComb[i].techo, rng[i],
                                     combs.srComb[i].ID, i));
    }
    out.push_back(Format("zansa=%15.7e vel   =%8.2f", fig.zansa, fig.vel));
    out.push_back(Format("IvLsq=%15.7e VLsq  =%8.2f", fig.IvLsq, fig.VLsq));
    if (fig.bLsq > 0)
        out.push_back(Format("LbLsq=%15.7e 1/bLsq=%8.2f", fig.LbLsq, 1.0 / fig.bLsq));
    else
        out.push_back(Format("LbLsq=%15.7e ?bLsq =%8.2f", fig.LbLsq, fig.bLsq));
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
