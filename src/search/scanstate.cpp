#include "search/scanstate.h"

#include "common/format.h"
#include "common/parse.h"

namespace melvo {

namespace {

// Every fixed format of an accepted point, named once.
std::string PositionText(double v) {
    return Format("%8.3f", v);
}
std::string ResidualText(double v) {
    return Format("%15.7e", v);
}
std::string StepText(double v) {
    return Format("%8.5f", v);
}

double ReadBack(const std::string& text) {
    double v = 0;
    TryStrToFloat(text, v);
    return v;
}

}  // namespace

AcceptedState AsFieldsHoldIt(const AcceptedState& s) {
    AcceptedState held = s;
    TrailPoint& p = held.point;
    for (double* v : {&p.x, &p.y, &p.z, &p.phi, &p.theta, &p.vel}) *v = ReadBack(PositionText(*v));
    p.zansa = ReadBack(ResidualText(p.zansa));
    if (held.steps)
        for (double* v : {&held.steps->xy, &held.steps->z, &held.steps->phi})
            *v = ReadBack(StepText(*v));
    return held;
}

void AcceptBestPoint(const AcceptedState& s, FitTexts& t) {
    const TrailPoint& p = s.point;
    t.trailX = PositionText(p.x);
    t.trailY = PositionText(p.y);
    t.trailZ = PositionText(p.z);
    t.trailPhi = PositionText(p.phi);
    t.bestResidualInfo = ResidualText(p.zansa);
    t.drawnX = t.trailX;
    t.drawnY = t.trailY;
    t.drawnZ = t.trailZ;
    t.drawnPhi = t.trailPhi;
    t.drawnTheta = PositionText(p.theta);
    t.drawnVel = PositionText(p.vel);
    t.bestResidual = ResidualText(p.zansa);
    t.centreX = t.trailX;
    t.centreY = t.trailY;
    t.centreZ = t.trailZ;
    t.centrePhi = t.trailPhi;
    if (s.steps) {
        t.stepXY = StepText(s.steps->xy);
        t.stepZ = StepText(s.steps->z);
        t.stepPhi = StepText(s.steps->phi);
    }
}

}  // namespace melvo
