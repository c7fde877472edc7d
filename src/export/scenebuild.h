#pragma once
#include <optional>
#include <string>
#include <vector>

#include "data/echotable.h"
#include "data/stations.h"
#include "export/scene.h"
#include "model/modeltexts.h"
#include "model/srcomb.h"
#include "plot/trailgeometry.h"

/// The scene of a fit in the flat km frame of the stations (x km east, y km north of the first
/// source, z km up; phi degrees counter-clockwise from east, the direction of travel; theta
/// degrees below the horizontal), turned into longitude and latitude with the frame's own
/// conversion (Ulonlat::XY2LonLat against the first source), heights z * 1000 m.
namespace melvo::exporter {

/// A trail of the flat-frame model.
struct FlatTrail {
    double xKm = 0.0, yKm = 0.0, zKm = 0.0;  ///< mirror point M
    double phiDeg = 0.0;                     ///< direction of travel
    double thetaDeg = 0.0;                   ///< dip, positive descending
    double velKms = 0.0;  ///< speed; 0 or less: the model's own speed L / T at the trail
};

/// Covariance of the mirror point's ground position, km^2: east-east, east-north, north-north.
struct MirrorCovariance {
    double ee = 0.0, en = 0.0, nn = 0.0;
};

/// An alternative trail with the note that says why it is listed.
struct FlatAlternative {
    FlatTrail trail;
    std::string note;
};

/// What the scene is built from besides the loaded stations and combinations.
struct FlatFit {
    FlatTrail trail;
    EventDate date;         ///< local date and time of the event (JST), for the radiant
    std::string eventName;  ///< the table's event name
    std::optional<MirrorCovariance> covariance;  ///< none: no ellipse
    std::vector<FlatAlternative> alternatives;
    std::vector<std::string> flags;   ///< machine names of the fit's flags
    std::vector<SummaryValue> orbit;  ///< where an orbit was computed
    std::optional<std::string> shower;
    std::vector<std::string> summaryLines;  ///< further lines for the balloon, as they are
};

/// Points of the one-sigma ellipse of a ground position (cx, cy km) with covariance cov, km:
/// n points counter-clockwise from the major axis, the first repeated at the end (a closed
/// ring of n + 1 points). Each point d from the centre satisfies d' cov^-1 d = 1. A covariance
/// that is not positive semi-definite, or not finite, gives an empty ring; a singular one a
/// flat ring along its one axis; n below 4 counts as 4.
std::vector<KmPoint> EllipseRingKm(double cxKm, double cyKm, const MirrorCovariance& cov, int n);

/// The diagonal covariance of independent east and north spreads (km).
MirrorCovariance DiagonalCovariance(double sigmaEastKm, double sigmaNorthKm);

/// The scene of the trail: every station in use; the specular point of each checked
/// combination where the echo-time model (UryuseiNew::CalTecho) defines one, in the
/// combinations' order (echo time, the reference first), with the pair's label (its ID
/// trimmed, else "source-observer") and observed and model echo times; the pair paths; the
/// trail from the first to the last specular point along the direction of travel (begin = end
/// = M when there is none) and its ground track; the ellipse when a covariance is given; the
/// alternatives, each over its own specular points; the summary with the time, speed and
/// radiant (melvo::RadiantOfTrail at the event's date). Station positions come from the
/// station lists, or with sxrMode from each combination's own km coordinates. combs is not
/// changed.
Scene BuildFlatScene(const Ulonlat::Stations& stations, const UryuseiNew::SRcombTables& combs,
                     const UryuseiNew::CombSelection& sel, bool sxrMode, const FlatFit& fit);

/// "2006-08-01 21:08:23 JST".
std::string EventTimeText(const EventDate& date);

}  // namespace melvo::exporter
