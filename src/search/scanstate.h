#pragma once
#include <optional>

#include "search/fittexts.h"

namespace melvo {

/// A trail as an accepted scan or the automatic fit gives it: mirror point x, y, z (km, x
/// east and y north of the first source), azimuth phi (degrees counter-clockwise from east,
/// -180..180), elevation theta (degrees), speed vel (km/s) and the residual zansa.
struct TrailPoint {
    double x = 0, y = 0, z = 0, phi = 0, theta = 0, vel = 0, zansa = 0;
};

/// The steps of the next scan after an accepted one (km, km, degrees).
struct ScanSteps {
    double xy = 0, z = 0, phi = 0;
};

/// What the fields hold after an accepted point: the narrowing reads its own formatted
/// fields back, so the next scan starts from these rounded numbers and not from the exact
/// ones. Formats: "%8.3f" for x, y, z, phi, theta, vel; "%15.7e" for zansa; "%8.5f" for the
/// steps.
struct AcceptedState {
    TrailPoint point;
    std::optional<ScanSteps> steps;  ///< none when the steps were not narrowed
};

/// The fields' fixed formats applied to a typed state: each number formatted as its field
/// writes it and read back, so that the result equals, digit for digit, what a scan reads
/// from the fields that AcceptBestPoint wrote.
AcceptedState AsFieldsHoldIt(const AcceptedState& state);

/// The one place a best point is accepted: the trail model's fields (x, y, z, phi), the
/// drawn solution (with theta and vel), bestResidual and bestResidualInfo, and the scan
/// centre; with steps, the scan steps too. Every number goes through its fixed format.
void AcceptBestPoint(const AcceptedState& state, FitTexts& texts);

}  // namespace melvo
