#pragma once
#include <optional>
#include <string>

#include "data/echotable.h"
#include "export/scenebuild.h"
#include "search/autofit.h"
#include "search/earthfit.h"
#include "search/fittexts.h"
#include "sky/fittedorbit.h"
#include "sky/showertable.h"

namespace melvo::exporter {

/// What the program holds after a fit, as both front ends have it.
struct FitState {
    const Ulonlat::Stations& stations;
    const UryuseiNew::SRcombTables& combs;
    const UryuseiNew::CombSelection& sel;  ///< the combinations' check marks
    bool sxrMode = false;
    const FitTexts& fields;  ///< the model fields trailX .. trailTheta hold the trail
    EventDate date;
    std::string eventName;
    /// The last automatic fit, if one ran: its flags and spreads belong to the scene only
    /// while the model fields still hold its trail.
    const autofit::AutoFitResult* autoFit = nullptr;
    /// The last maximum-likelihood fit, if one ran, on the same condition: its flags, its
    /// mirror point's covariance as the ellipse, its alternatives.
    const earthfit::EarthFitResult* earthFit = nullptr;
    /// The orbit of the drawn solution, where one was reduced, and the shower table it was
    /// compared with (null: none).
    const FittedOrbit* orbit = nullptr;
    const ShowerTable* showers = nullptr;
};

/// The orbit's numbers for the summary (geocentric radiant and speed, solar longitude,
/// heliocentric elements, Tisserand parameter) and its shower ("CAP alpha Capricornids",
/// "sporadic" when compared with a table and no shower took it, none without a table);
/// nothing when the orbit could not be reduced.
std::vector<SummaryValue> OrbitSummary(const FittedOrbit& orbit);
std::optional<std::string> ShowerOf(const FittedOrbit& orbit, const ShowerTable* showers);

/// The scene of the trail the model fields hold, at the model's own speed (L / T): see
/// BuildFlatScene. The automatic fit's flags, its one-sigma ellipse (from the x and y
/// spreads, uncorrelated) and its spreads as summary lines are added when its trail is the
/// one the fields hold (to their printed precision); likewise the maximum-likelihood fit's
/// flags, ellipse (its longitude-latitude covariance in km of the frame) and alternatives
/// (each with its delta chi2); the orbit and shower when given. None when a field is not a
/// number.
std::optional<Scene> SceneOfFit(const FitState& state);

}  // namespace melvo::exporter
