#pragma once
// What the orbit of the drawn solution is computed from, as the window's fields hold it: read
// once on the window's thread, so that the orbit (with the spreads of thousands of draws) can
// be worked out on a worker and kept while these texts stay as they are.
#include <optional>
#include <string>
#include <vector>

#include "search/fitoutcome.h"
#include "sky/fittedorbit.h"
#include "sky/showertable.h"

struct MapPageControls;
struct OrbitPage;

namespace melvo {

struct OrbitInputs {
    FlatTrail drawn;  ///< edXdraw .. edVelDraw
    EventTime t;      ///< the map page's date, edOrbitTz hours ahead of UTC, DUT1 edOrbitDut1
    AssociationSettings settings;  ///< edSolWindow, edDispersion
};

/// The orbit page's settings and the observation time (and, with trail, the drawn trail);
/// none with why when a field is not a number in its range.
std::optional<OrbitInputs> ReadOrbitInputs(const OrbitPage& orbitPage,
                                           const MapPageControls& mapPage, bool trail,
                                           std::string& why);

/// The texts the orbit inputs are read from (the orbit page's settings, the date, the
/// drawn trail), for telling whether a kept orbit still belongs to the fields.
std::vector<std::string> OrbitInputTexts(const OrbitPage& orbitPage,
                                         const MapPageControls& mapPage);

/// What a kept orbit belongs to: OrbitInputTexts, the fit's answer (as far as the
/// orbit depends on it) and the shower table compared with.
std::vector<std::string> OrbitKey(const OrbitPage& orbitPage, const MapPageControls& mapPage,
                                  const std::optional<fit::FitOutcome>& answer,
                                  const ShowerTable* showers);

}  // namespace melvo
