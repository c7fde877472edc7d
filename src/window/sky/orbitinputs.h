#pragma once
// What the orbit of the drawn solution is computed from, as the window's fields hold it: read
// once on the window's thread, so that the orbit (with the spreads of thousands of draws) can
// be worked out on a worker and kept while these texts stay as they are.
#include <optional>
#include <string>
#include <vector>

#include "sky/fittedorbit.h"

class TForm1;

namespace melvo {

struct OrbitInputs {
    FlatTrail drawn;  ///< edXdraw .. edVelDraw
    EventTime t;      ///< the map page's date, edOrbitTz hours ahead of UTC, DUT1 edOrbitDut1
    AssociationSettings settings;  ///< edSolWindow, edDispersion
};

/// The orbit page's settings and the observation time (and, with trail, the drawn trail);
/// none with why when a field is not a number in its range.
std::optional<OrbitInputs> ReadOrbitInputs(const TForm1& f, bool trail, std::string& why);

/// The texts the orbit inputs are read from (the orbit page's settings, the date, the
/// drawn trail), for telling whether a kept orbit still belongs to the fields.
std::vector<std::string> OrbitInputTexts(const TForm1& f);

/// What a kept orbit belongs to: OrbitInputTexts, the window's last Earth fit (as far as the
/// orbit depends on it) and the shower table compared with.
std::vector<std::string> OrbitKey(const TForm1& f, const ShowerTable* showers);

}  // namespace melvo
