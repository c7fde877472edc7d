#pragma once
#include <optional>
#include <string>

#include "data/echotable.h"
#include "export/scenebuild.h"
#include "search/fitoutcome.h"
#include "sky/fittedorbit.h"
#include "sky/showertable.h"

namespace melvo::exporter {

/// What the program holds after a fit, as both front ends have it.
struct FitState {
    const Ulonlat::Stations& stations;
    const UryuseiNew::SRcombTables& combs;
    const UryuseiNew::CombSelection& sel;  ///< the combinations' check marks
    bool sxrMode = false;
    /// The fit's answer (session::AnswerOf); null: no trail.
    const fit::FitOutcome* answer = nullptr;
    EventDate date;
    std::string eventName;
    /// The orbit of the answer, where one was reduced, and the shower table it was compared
    /// with (null: none).
    const FittedOrbit* orbit = nullptr;
    const ShowerTable* showers = nullptr;
};

/// The orbit's numbers for the summary (geocentric radiant and speed, solar longitude,
/// heliocentric elements, Tisserand parameter) and its shower ("CAP alpha Capricornids",
/// "sporadic" when compared with a table and no shower took it, none without a table);
/// nothing when the orbit could not be reduced.
std::vector<SummaryValue> OrbitSummary(const FittedOrbit& orbit);
std::optional<std::string> ShowerOf(const FittedOrbit& orbit, const ShowerTable* showers);

/// The scene of the answer's trail (see BuildFlatScene): the scans' at the model's own speed
/// (L / T); a fit model's at its own speed, with its flags, its mirror point's one-sigma
/// ellipse (the longitude-latitude covariance in km of the frame), its alternatives (each
/// with its delta chi2), its speeds and spreads and its outlier as summary lines; the orbit
/// and shower when given. None without an answer.
std::optional<Scene> SceneOfFit(const FitState& state);

}  // namespace melvo::exporter
