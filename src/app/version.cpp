#include "app/version.h"

#include <GeographicLib/Config.h>
#include <erfaextra.h>

#include <Eigen/Core>

#include "common/format.h"

#ifndef MELVO_VERSION
#error "the build sets MELVO_VERSION"
#endif

namespace melvo {

std::string MelvoVersion() {
    return MELVO_VERSION;
}

std::string VersionText(const std::string& program, const std::string& qtVersion) {
    std::string s = program + " " + MelvoVersion() + "\n";
    if (!qtVersion.empty()) s += "Qt " + qtVersion + "\n";
    s += std::string("ERFA ") + eraVersion() + "\n";
    s += std::string("GeographicLib ") + GEOGRAPHICLIB_VERSION_STRING + "\n";
    s += Format("Eigen %d.%d.%d\n", EIGEN_WORLD_VERSION, EIGEN_MAJOR_VERSION, EIGEN_MINOR_VERSION);
    return s;
}

}  // namespace melvo
