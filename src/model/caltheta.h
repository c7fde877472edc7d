#pragma once
#include <string>
#include <vector>

#include "model/modeltexts.h"
#include "model/srcomb.h"
#include "model/uryuseinew.h"

namespace UryuseiNew {

/// "cal theta": the elevation theta (degrees) that makes M = (Mx, My, Mz) km the specular
/// point of srComb[nSR] for azimuth phi (degrees); 888.0 when M is on or below the ground.
/// With report non-null, appends the "nSR=..." line and the 18-line check report (computed
/// with theta as returned, even 888). The caller has checked 1 <= nSR <= nSRcomb.
double CalThetaReport(const TSRcomb& comb, int nSR, const TVector& M, double phi,
                      std::vector<std::string>* report);

/// The handler's work on the field texts: reads trailPhi, referencePair, trailX, trailY, trailZ;
/// when all are numbers and 1 <= nSR <= nSRcomb, writes "%8.3f" of theta into trailTheta and
/// returns true (report lines appended unless silent). Otherwise returns false and changes nothing.
bool RunCalTheta(ModelTexts& texts, const SRcombTables& combs, bool silent,
                 std::vector<std::string>* report);

}  // namespace UryuseiNew
