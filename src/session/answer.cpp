// The one answer of a fit: the last fit model's outcome while the fields hold its trail, else
// the scans' best point as the trail fields hold it.
#include <cmath>
#include <memory>

#include "common/parse.h"
#include "session/session.h"

namespace melvo::session {

namespace {

/// The fields' "%8.3f" texts hold a fitted value to half their last digit.
bool Holds(double fitted, const std::string& field) {
    constexpr double kFieldHalfStep = 0.0005 + 1e-9;
    double v = 0.0;
    return TryStrToFloat(field, v) && std::fabs(fitted - v) <= kFieldHalfStep;
}

bool HoldsAzimuth(double fitted, const std::string& field) {
    double v = 0.0;
    return TryStrToFloat(field, v) && std::fabs(std::remainder(fitted - v, 360.0)) <= 0.0005 + 1e-9;
}

}  // namespace

bool FieldsHoldTrail(const FitTexts& f, const fit::Trail& t) {
    // Both where the scans go on from and what the trail drawing shows: a scan that moves
    // writes both, a user may type either.
    return Holds(t.xKm, f.trailX) && Holds(t.yKm, f.trailY) && Holds(t.zKm, f.trailZ) &&
           HoldsAzimuth(t.phiDeg, f.trailPhi) && Holds(t.xKm, f.drawnX) && Holds(t.yKm, f.drawnY) &&
           Holds(t.zKm, f.drawnZ) && HoldsAzimuth(t.phiDeg, f.drawnPhi);
}

std::optional<TrailReport> FieldsTrailOf(const FitTexts& fields, const Ulonlat::Stations& stations,
                                         const UryuseiNew::SRcombTables& combs,
                                         const UryuseiNew::CombSelection& sel, bool sxrMode,
                                         const std::string& tableName) {
    TrailReport t;
    t.xText = fields.trailX;
    t.yText = fields.trailY;
    t.zText = fields.trailZ;
    t.phiText = fields.trailPhi;
    t.thetaText = fields.trailTheta;
    if (!TryStrToFloat(t.xText, t.xKm) || !TryStrToFloat(t.yText, t.yKm) ||
        !TryStrToFloat(t.zText, t.zKm) || !TryStrToFloat(t.phiText, t.phiDeg) ||
        !TryStrToFloat(t.thetaText, t.thetaDeg))
        return std::nullopt;
    // "cal Techo" once more on copies: the same inputs as the last run give the same figures.
    FitTexts again = fields;
    UryuseiNew::SRcombTables copy = combs;
    auto model = std::make_unique<UryuseiNew::ModelTables>();
    if (!UryuseiNew::RunCalTecho(again, stations, copy, sel, sxrMode, true, *model, tableName,
                                 nullptr, &t.figures))
        return std::nullopt;
    if (t.figures.bLsq > 0) t.invBLsq = 1.0 / t.figures.bLsq;
    return t;
}

std::optional<FlatTrail> DrawnTrailOf(const FitTexts& f) {
    FlatTrail t;
    if (!TryStrToFloat(f.drawnX, t.xKm) || !TryStrToFloat(f.drawnY, t.yKm) ||
        !TryStrToFloat(f.drawnZ, t.zKm) || !TryStrToFloat(f.drawnPhi, t.phiDeg) ||
        !TryStrToFloat(f.drawnTheta, t.thetaDeg) || !TryStrToFloat(f.drawnVel, t.velKms))
        return std::nullopt;
    return t;
}

fit::FitOutcome ScansOutcome(const TrailReport& f, const Ulonlat::Tgeopos& origin) {
    fit::FitOutcome o;
    o.model = fit::Model::Scans;
    Ulonlat::Tgeopos under;
    under.x = f.xKm;
    under.y = f.yKm;
    Ulonlat::XY2LonLat(under, origin);
    fit::Trail& t = o.trail;
    t.valid = true;
    t.lonDeg = under.lon;
    t.latDeg = under.lat;
    t.zKm = f.zKm;
    t.xKm = f.xKm;
    t.yKm = f.yKm;
    t.phiDeg = f.phiDeg;
    t.thetaDeg = f.thetaDeg;
    t.velKms = f.figures.vel;
    o.zansa = f.figures.zansa;
    fit::Kinematics& k = o.kinematics;
    k.mirrorSpeedKms = k.initialSpeedKms = k.infinitySpeedKms = f.figures.vel;
    return o;
}

std::optional<fit::FitOutcome> AnswerOf(const FitTexts& fields,
                                        const std::optional<fit::FitOutcome>& lastFit,
                                        const Ulonlat::Stations& stations,
                                        const UryuseiNew::SRcombTables& combs,
                                        const UryuseiNew::CombSelection& sel, bool sxrMode,
                                        const std::string& tableName) {
    if (lastFit && FieldsHoldTrail(fields, lastFit->trail)) return lastFit;
    const std::optional<TrailReport> t =
        FieldsTrailOf(fields, stations, combs, sel, sxrMode, tableName);
    if (!t) return std::nullopt;
    return ScansOutcome(*t, stations.sourceList[1]);
}

}  // namespace melvo::session
