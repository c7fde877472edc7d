#include "wavefront/planewave.h"

#include <cmath>
#include <numbers>

#include "common/angles.h"
#include "common/format.h"
#include "common/parse.h"

namespace melvo::wavefront {

namespace {}  // namespace

bool IsSingular(double det, double p, double q) {
    const double absDet = std::fabs(det);
    return absDet <= kDetFloor || absDet <= kDetRelativeTolerance * (std::fabs(p) + std::fabs(q));
}

PlaneSolution SolutionFromSlowness(double bxSecPerKm, double bySecPerKm) {
    PlaneSolution s;
    const double b = std::sqrt(bxSecPerKm * bxSecPerKm + bySecPerKm * bySecPerKm);
    if (b == 0.0) return s;
    s.velKmPerSec = 1.0 / b;
    s.phiDeg = std::atan2(bySecPerKm, bxSecPerKm) * kRadToDeg;
    s.ok = true;
    return s;
}

PlaneSolution Solve3Point(const EchoPoint& i, const EchoPoint& j, const EchoPoint& k) {
    const double a11 = j.xKm - i.xKm;
    const double a12 = j.yKm - i.yKm;
    const double a21 = k.xKm - i.xKm;
    const double a22 = k.yKm - i.yKm;
    const double d1 = j.tSec - i.tSec;
    const double d2 = k.tSec - i.tSec;
    const double p = a11 * a22;
    const double q = a12 * a21;
    const double det = p - q;
    if (IsSingular(det, p, q)) return {};
    const double m11 = a22 / det;
    const double m12 = -a12 / det;
    const double m21 = -a21 / det;
    const double m22 = a11 / det;
    return SolutionFromSlowness(m11 * d1 + m12 * d2, m21 * d1 + m22 * d2);
}

CombinationListing MakeCombinations(const std::string& sourceName,
                                    const std::vector<ObserverEcho>& observers) {
    CombinationListing out;
    out.lines.emplace_back("Determine phi,V from 3-point obs");
    const int n = static_cast<int>(observers.size());
    if (n < 3) return out;

    // A cell counts only when it holds a number; blank cells fail the conversion as well.
    auto timeOf = [](const ObserverEcho& o, double& t) {
        return !Trim(o.timeText).empty() && TryStrToFloat(o.timeText, t);
    };
    auto at = [&](int oneBased) -> const ObserverEcho& {
        return observers[static_cast<std::size_t>(oneBased - 1)];
    };

    for (int i = 1; i <= n - 2; ++i) {
        if (!at(i).checked) continue;
        for (int j = i + 1; j <= n; ++j) {
            if (!at(j).checked) continue;
            for (int k = j + 1; k <= n; ++k) {
                if (!at(k).checked) continue;
                const ObserverEcho& first = at(i);
                const ObserverEcho& second = at(j);
                const ObserverEcho& third = at(k);
                out.lines.push_back(Format("%d %d %d ", i, j, k) +
                                    Format("%s %s %s ", first.name, second.name, third.name));
                double ti = 0.0, tj = 0.0, tk = 0.0;
                PlaneSolution s;
                if (timeOf(first, ti) && timeOf(second, tj) && timeOf(third, tk))
                    s = Solve3Point({first.xKm, first.yKm, ti}, {second.xKm, second.yKm, tj},
                                    {third.xKm, third.yKm, tk});
                if (!s.ok) {
                    out.lines.emplace_back(" ");
                    continue;
                }
                out.lines.push_back(Format("phi=%8.1f V=%8.1f", s.phiDeg, s.velKmPerSec));
                if (static_cast<int>(out.stored.size()) < kMaxThreePointSolutions)
                    out.stored.push_back(
                        {s.phiDeg, s.velKmPerSec,
                         sourceName + "+" + first.name + "/" + second.name + "/" + third.name});
                else
                    ++out.unstored;
            }
        }
    }
    if (out.unstored > 0)
        out.lines.push_back(Format("%d further solutions listed but not stored (room for %d)",
                                   out.unstored, kMaxThreePointSolutions));
    return out;
}

LsqFitResult LsqFit(const std::vector<ObserverEcho>& observers) {
    LsqFitResult out;
    if (observers.size() < 3) return out;

    double sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
    double sumX = 0.0, sumY = 0.0;
    double x0 = 0.0, y0 = 0.0, t0 = 0.0;
    int n = 0;
    std::string names;
    for (const ObserverEcho& o : observers) {
        if (Trim(o.timeText).empty() || !o.checked) continue;
        // The reference is the first usable observer; every other one adds its offsets.
        const double t = StrToFloat(o.timeText);
        sumX += o.xKm;
        sumY += o.yKm;
        names += o.name + " ";
        if (n == 0) {
            t0 = t;
            x0 = o.xKm;
            y0 = o.yKm;
        } else {
            const double dx = o.xKm - x0;
            const double dy = o.yKm - y0;
            const double dt = t - t0;
            sxx += dx * dx;
            sxy += dx * dy;
            syy += dy * dy;
            sxt += dx * dt;
            syt += dy * dt;
        }
        ++n;
    }
    if (n == 0) return out;
    out.anyUsed = true;
    out.centreXKm = sumX / n;
    out.centreYKm = sumY / n;

    const double p = sxx * syy;
    const double q = sxy * sxy;
    const double det = p - q;
    if (IsSingular(det, p, q)) return out;

    out.lines.push_back(Format("| %8.3f %8.3f | |bx|   |%8.3f|", sxx, sxy, sxt));
    out.lines.push_back(Format("| %8s %8s | |  | = |%8s|", " ", " ", " "));
    out.lines.push_back(Format("| %8.3f %8.3f | |by|   |%8.3f|", sxy, syy, syt));
    out.lines.emplace_back(" ");

    const double bx = (syy / det) * sxt + (-sxy / det) * syt;
    const double by = (-sxy / det) * sxt + (sxx / det) * syt;
    const PlaneSolution s = SolutionFromSlowness(bx, by);
    if (!s.ok) return out;
    out.lines.push_back(Format("phi=%8.1f V=%8.1f", s.phiDeg, s.velKmPerSec));
    out.ok = true;
    out.solution = {s.phiDeg, s.velKmPerSec, "LSQ (" + Trim(names) + ")"};
    return out;
}

std::string SolutionListText(const Ulonlat::Tryusei& solution) {
    return Format("%7.1f %7.2f %s", solution.phi, solution.vel, solution.comment);
}

std::string FittedPhiText(double phiDeg) {
    return Format("%8.1f", phiDeg);
}

std::vector<int> CalculateItems(bool autoDraw, int chosenItem, int itemCount,
                                const Ulonlat::Stations& stations,
                                const bool (&enabled)[kSourcesWithEnableBox]) {
    const int first = autoDraw ? 0 : chosenItem;
    const int last = autoDraw ? itemCount - 1 : chosenItem;
    std::vector<int> items;
    for (int v = first; v <= last; ++v) {
        if (v < 0 || v + 1 > stations.sourceList.high()) continue;
        if (!stations.sourceList[v + 1].inUse) continue;
        if (v < kSourcesWithEnableBox && !enabled[v]) continue;
        items.push_back(v);
    }
    return items;
}

std::vector<int> CalculateSources(bool autoDraw, int chosenItem, int itemCount,
                                  const Ulonlat::Stations& stations,
                                  const bool (&enabled)[kSourcesWithEnableBox]) {
    std::vector<int> sources = CalculateItems(autoDraw, chosenItem, itemCount, stations, enabled);
    for (int& s : sources) ++s;
    return sources;
}

}  // namespace melvo::wavefront
