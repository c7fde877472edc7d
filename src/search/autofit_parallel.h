#pragma once
#include "search/fitcontrol.h"

/// The shared parts of the fits under the names the Earth fit's source spells them with; the
/// parts themselves are in search/fitcontrol.h.
namespace melvo::autofit {
using AutoFitControl = fit::FitControl;
using fit::FoldAzimuth;
using fit::ParallelFor;
using fit::ResolveThreads;
}  // namespace melvo::autofit
