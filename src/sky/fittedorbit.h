#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/ulonlat.h"
#include "search/fitoutcome.h"
#include "sky/meteororbit.h"
#include "sky/showermatch.h"
#include "sky/showertable.h"

/// The orbit and shower membership of a fitted trail, as the fit's reports show them.
namespace melvo {

/// A trail of the flat km frame: mirror point x km east, y km north of the first source,
/// z km up; phi counter-clockwise from east, theta below the horizontal (direction of
/// travel); speed km/s.
struct FlatTrail {
    double xKm = 0.0, yKm = 0.0, zKm = 0.0;
    double phiDeg = 0.0, thetaDeg = 0.0;
    double velKms = 0.0;
};

/// The trail's sample for the sky reduction: the place under the mirror point by the
/// frame's own conversion (XY2LonLat against origin), the frame's z taken as the height
/// above the ellipsoid.
TrailSample SampleOfFlatTrail(const FlatTrail& trail, const Ulonlat::Tgeopos& origin);

/// Trail samples drawn from a fit's covariance about best: its lon_deg, lat_deg, z_km,
/// phi_deg, theta_deg and vel_kms (other names, t0_s, left out; a quantity it does not name
/// or with no variance keeps best's value), n of them from seed, the same on every run.
/// Empty when the matrix is not the square of its names or holds no usable variance.
std::vector<TrailSample> DrawsOfCovariance(const TrailSample& best, const fit::Covariance& c, int n,
                                           std::uint64_t seed = 1);

/// Samples of a covariance taken when a fit kept no Monte Carlo draws.
inline constexpr int kCovarianceDraws = 400;

/// Everything the reports show of a fitted meteor.
struct FittedOrbit {
    MeteorOrbit orbit;
    std::optional<OrbitSpread> spread;  ///< from the fit's draws; none without draws
    ShowerAssociation showers;
    std::string showerTable;  ///< the title of the table compared with ("" without one)
    /// The member, or none (sporadic, no table, or no orbit).
    const ShowerCandidate* Member() const {
        return showers.memberIndex >= 0
                   ? &showers.nearest[static_cast<std::size_t>(showers.memberIndex)]
                   : nullptr;
    }
};

/// Reduces the best trail and its draws (Monte Carlo refits, each a sample of the same
/// pipeline; fewer than two give no spread) at time t, then compares it with the showers
/// (none compared when showers is null). The draws go on up to threads threads (0: every
/// core; SpreadOfSamples), with the same figures for any number. A stop request (*stop,
/// when given) ends the spreads early: what is returned then is not to be shown.
FittedOrbit ReduceFittedTrail(const TrailSample& best, const std::vector<TrailSample>& draws,
                              const EventTime& t, const ShowerTable* showers,
                              const AssociationSettings& settings, int threads = 0,
                              const std::atomic<bool>* stop = nullptr);

/// The orbit of a fit's answer at time t. A fit model's answer (answer->FromFit()) is
/// reduced at its own trail (an Earth fit's mirror point on the ellipsoid and its horizon, a
/// flat-frame fit's through XY2LonLat against origin) at its orbit speed (v_inf, else the
/// initial speed), with its Monte Carlo draws as the spread (without draws kCovarianceDraws
/// samples of its covariance), each draw's speed moved with the trail's so that the orbit
/// speed keeps its own one-sigma. The scans' answer, or none, is the drawn solution (the
/// fields' "%8.3f" point, the km frame against origin) with no spread. threads and stop as
/// ReduceFittedTrail.
FittedOrbit OrbitOfAnswer(const FlatTrail& drawn, const Ulonlat::Tgeopos& origin,
                          const fit::FitOutcome* answer, const EventTime& t,
                          const ShowerTable* showers, const AssociationSettings& settings,
                          int threads = 0, const std::atomic<bool>* stop = nullptr);

/// A meteor already reduced (and its spread, if any) compared with the showers (none compared
/// when showers is null).
FittedOrbit CompareWithShowers(const MeteorOrbit& orbit, const std::optional<OrbitSpread>& spread,
                               const ShowerTable* showers, const AssociationSettings& settings);

/// The report lines' width, characters: they fit the window's orbit page in its fixed font.
inline constexpr std::size_t kOrbitLineWidth = 60;

/// The report lines of a reduced meteor (geocentric radiant, V_g, orbit with their sigmas,
/// the membership and the nearest showers with the table named), the same in the window's
/// results and melvo-fit's text report. showers is the table the association was made with.
std::vector<std::string> FittedOrbitLines(const FittedOrbit& fitted, const ShowerTable* showers);

/// The lines of the nearest showers alone, the table named first, three or more lines a
/// shower ("code number name  dist deg  dVg %", "D_SH  D_D  D_H", then why it is or is not a
/// member, see ReasonText); "none near its activity period" when there is none.
std::vector<std::string> NearestShowerLines(const ShowerAssociation& a, const ShowerTable& table);

}  // namespace melvo
