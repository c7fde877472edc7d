#pragma once
#include <string>
#include <vector>

#include "data/stations.h"
#include "model/modeltables.h"
#include "model/modeltexts.h"
#include "model/srcomb.h"
#include "model/uryuseinew.h"

namespace UryuseiNew {

/// The figures of one run of the echo-time model ("cal Techo").
struct CalTechoFigures {
    double zansa = 0.0;    ///< sum of (t/T - (q - q1)/L)^2, dimensionless
    double IvLsq = 0.0;    ///< sum of (q - VLsq t)^2, km^2
    double LbLsq = 0.0;    ///< sum of (bLsq q - t)^2, s^2
    double vel = 1.0;      ///< L / T, km/s
    double VLsq = 0.0;     ///< least-squares speed of q = V t, km/s
    double bLsq = 0.0;     ///< least-squares slope of t = b q, s/km
    double vb = -800.0;    ///< 1 / bLsq when bLsq > 0, else bLsq - 800
    double rngCal1 = 0.0;  ///< srComb[1].rngCal after the run, km
    int nUsed = 0;         ///< checked combinations that took part
    int nLeftOut = 0;      ///< checked combinations left out (no specular point defined)
};

/// The echo-time model for the trail through M (km) with azimuth phi and elevation theta
/// (degrees): for every checked combination J (sel.checked[J], J = 1..sel.n) its specular
/// position elMn[J] (km along the trail from M), point Mn[J] and computed range
/// srComb[J].rngCal (km) are written; the figures are returned. Station feet come from the
/// station lists, or with sxrMode from each combination's own coordinates.
///
/// A checked combination whose specular point is undefined (without sxrMode its source or
/// observer is not a station in use, index 0 included; in either mode both stations lie on
/// the trail line) is left out of every sum, as if unchecked, and its tables keep their
/// old values; the report says so in its row. Every figure stays finite. With no
/// combination taking part: zansa 0, vel 1, VLsq 0, vb -800.
///
/// report null (silent mode) makes no report lines (the working tables, sized to the
/// combinations, are its only allocations); otherwise the full report is appended, with
/// tableName as the table name line.
CalTechoFigures CalTecho(const TVector& M, double phi, double theta,
                         const Ulonlat::Stations& stations, SRcombTables& combs,
                         const CombSelection& sel, bool sxrMode, ModelTables& model,
                         const std::string& tableName, std::vector<std::string>* report);

/// The result line of techoResult: zansa, IvLsq, LbLsq ("%15.7e"), vel, VLsq, vb and
/// srComb[1].rngCal ("%8.2f"), in this fixed order.
std::string TechoCaption(const CalTechoFigures& f);

/// The loaded table's name from the window's title: the part after the last backslash,
/// slash or colon, without its extension ("Form1" when no table has been loaded).
std::string TableNameFromTitle(const std::string& title);

/// The table name of a table file's path (TableNameFromTitle of it): "Form1" for none.
std::string TableNameOfPath(const std::string& path);

/// The handler's work on the field texts: reads trailPhi, trailTheta, trailX, trailY, trailZ; when
/// all are numbers, runs the model, writes the caption into techoResult and returns true (report
/// lines appended unless silent; figures copied when asked). Otherwise false.
bool RunCalTecho(ModelTexts& texts, const Ulonlat::Stations& stations, SRcombTables& combs,
                 const CombSelection& sel, bool sxrMode, bool silent, ModelTables& model,
                 const std::string& tableName, std::vector<std::string>* report,
                 CalTechoFigures* figures = nullptr);

}  // namespace UryuseiNew
