/*
 * Gives a fit's model its text name, finds a quantity's place in the covariance, and picks the
 * orbit's speed and its spread from whichever speeds are set.
 */
#include "search/fitoutcome.h"

namespace melvo::fit {

const char* ModelName(Model m) {
    switch (m) {
        case Model::Scans:
            return "scans";
        case Model::EarthFit:
            return "earth";
        case Model::FlatFrame:
            return "flat";
    }
    // Reached only if m holds a value outside the enumerators.
    return "scans";
}

std::size_t Covariance::Find(const std::string& name) const {
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k] == name) return k;
    // One past the last index, so compare with names.size() before passing it to At, which does
    // not check.
    return names.size();
}

double FitOutcome::OrbitSpeedKms() const {
    if (kinematics.infinitySpeedKms > 0.0) return kinematics.infinitySpeedKms;
    if (kinematics.initialSpeedKms > 0.0) return kinematics.initialSpeedKms;
    return trail.velKms;
}

double FitOutcome::OrbitSpeedSigmaKms() const {
    // Tests the speeds in the same order as OrbitSpeedKms, not the sigmas, so the spread belongs
    // to the speed returned there: v_inf 30 with sigma 0 gives 0, not the first echo's spread.
    if (kinematics.infinitySpeedKms > 0.0) return kinematics.infinitySpeedSigmaKms;
    if (kinematics.initialSpeedKms > 0.0) return kinematics.initialSpeedSigmaKms;
    return sigma ? sigma->velKms : 0.0;
}

}  // namespace melvo::fit
