#pragma once
#include "search/fitcontrol.h"

/// The seeded draws under the name the Earth fit's source spells them with (search/fitcontrol.h).
namespace melvo::autofit {
using fit::DrawRandom;
using fit::SplitMix64;
}  // namespace melvo::autofit
