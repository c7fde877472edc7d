/*
 * Finds the elevation that makes a given trail point specular for one source-observer pair, and
 * can back it with check lines. RunCalTheta turns the field texts into numbers and hands the
 * chosen record to CalThetaReport. That solves for theta first and, only when a report is wanted,
 * derives directions, distances and perpendicular feet from the same theta.
 */
#include "model/caltheta.h"

#include "common/format.h"
#include "model/inputlimits.h"

namespace UryuseiNew {

using melvo::Format;

namespace {

// Takes the length from VecLen, not v.len, because the points built in CalThetaReport carry 0
// there.
std::string PointLine(const char* label, const TVector& v) {
    return Format("%s=(%8.3f,%8.3f,%8.3f) [%8.3f]", label, v.x, v.y, v.z, VecLen(v));
}

std::string DiffLine(const char* label, const TVector& A, const TVector& B) {
    TVector D, U;
    VecDiffUnit(A, B, D, U);
    return Format("%s=(%8.3f,%8.3f,%8.3f) [%8.3f] ", label, D.x, D.y, D.z, D.len) +
           Format(" ... (%8.3f,%8.3f,%8.3f) ", U.x, U.y, U.z);
}

}  // namespace

double CalThetaReport(const TSRcomb& comb, int nSR, const TVector& M, double phi,
                      std::vector<std::string>* report) {
    const TVector S{comb.srcX, comb.srcY, 0.0, 0.0};
    const TVector R{comb.obsX, comb.obsY, 0.0, 0.0};
    const double theta = CalThetaSR(S, M, R, phi);
    if (!report) return theta;

    report->push_back(Format("nSR=%d phi,theta=%8.1f %8.1f (%s)", nSR, phi, theta, comb.ID));
    // Both lengths are divisors for cS and cR, so a station lying at M must not leave a zero here.
    const double dS = PositiveOr1(VecDist(S, M));
    const double dR = PositiveOr1(VecDist(R, M));
    const double rad = theta * kDegToRad, p = phi * kDegToRad;
    // Unit vector along the trail, pointing down for positive theta: theta = 90 gives z = -1,
    // theta = 0 with phi = 0 gives (1, 0, 0).
    const TVector h{std::cos(rad) * std::cos(p), std::cos(rad) * std::sin(p), -std::sin(rad), 0.0};
    const TVector MS{M.x - S.x, M.y - S.y, M.z - S.z, 0.0};
    const TVector MR{M.x - R.x, M.y - R.y, M.z - R.z, 0.0};
    const double cS = Naisek(h, MS) / dS;
    const double cR = Naisek(h, MR) / dR;

    TVector HS, HR;
    double elS = 0, distSH = 0, chkS = 0, elR = 0, distRH = 0, chkR = 0;
    PerpFoot(S, M, HS, phi, theta, elS, distSH, chkS);
    PerpFoot(R, M, HR, phi, theta, elR, distRH, chkR);

    auto& out = *report;
    out.push_back(Format("naisek(SM,h)=%8.4f, (RM,h)=%8.4f", cS, cR));
    out.push_back("************** check **************");
    out.push_back(PointLine("hiseki  ", h));
    out.push_back(PointLine("S       ", S));
    out.push_back(PointLine("R       ", R));
    out.push_back(PointLine("M       ", M));
    out.push_back("");
    out.push_back(PointLine("HS      ", HS));
    out.push_back(PointLine("HR      ", HR));
    out.push_back("");
    out.push_back(DiffLine("M -S    ", M, S));
    out.push_back(DiffLine("M -R    ", M, R));
    out.push_back("");
    out.push_back(DiffLine("Hs -S   ", HS, S));
    out.push_back(DiffLine("Hr -R   ", HR, R));
    out.push_back("");
    out.push_back(Format("elS=%8.2f distSH=%8.2f", elS, distSH));
    out.push_back(Format("elR=%8.2f distRH=%8.2f", elR, distRH));
    return theta;
}

bool RunCalTheta(ModelTexts& texts, const SRcombTables& combs, bool silent,
                 std::vector<std::string>* report) {
    double phi = 0, Mx = 0, My = 0, Mz = 0;
    int nSR = 0;
    if (!ReadAngle(texts.trailPhi, phi) || !melvo::TryStrToInt(texts.referencePair, nSR) ||
        !ReadKm(texts.trailX, Mx) || !ReadKm(texts.trailY, My) || !ReadKm(texts.trailZ, Mz))
        return false;
    // The table has 100 slots from the start, so its size alone is no check: with 3 records
    // loaded, pair 4 has a slot but is refused.
    if (nSR < 1 || nSR > combs.nSRcomb || nSR > combs.srComb.high()) return false;
    const TVector M{Mx, My, Mz, 0.0};
    const double theta = CalThetaReport(combs.srComb[nSR], nSR, M, phi, silent ? nullptr : report);
    // The field keeps three decimals, so whoever reads it back gets 12.346 for 12.34567, while the
    // report used the full value.
    texts.trailTheta = Format("%8.3f", theta);
    return true;
}

}  // namespace UryuseiNew
