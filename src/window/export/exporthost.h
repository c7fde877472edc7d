#pragma once
#include <array>
#include <optional>
#include <string>

#include "data/stations.h"
#include "model/modeltexts.h"
#include "model/srcomb.h"
#include "search/fitoutcome.h"
#include "sky/fittedorbit.h"
#include "sky/showertable.h"
#include "window/widgets/seams.h"
#include "window/widgets/timage.h"

namespace melvo {

/// What the export panel and the plot window need of the window they belong to, and nothing
/// more: the seams for dialogs and messages, the status line, the folder last saved to, the
/// event's name and date, the map picture, and the fit as the window holds it.
class ExportHost {
  public:
    virtual ~ExportHost() = default;
    virtual IUiSeams& Seams() const = 0;
    /// The status line below the pages.
    virtual void SetStatus(const std::string& line) = 0;
    virtual std::string ProgramFolder() const = 0;
    /// The folder saved to last (remembered in the user's settings; empty for none yet).
    virtual std::string LastExportFolder() const = 0;
    virtual void RememberExportFolder(const std::string& folder) = 0;
    /// The loaded table's event name (edHHMMSS).
    virtual std::string EventName() const = 0;
    /// The map page's date and time texts, year first.
    virtual std::array<std::string, 6> EventDateTexts() const = 0;
    /// The map picture.
    virtual TImage& Map() const = 0;

    // ------------------------------------------------------------ the fit
    virtual const Ulonlat::Stations& Stations() const = 0;
    virtual const UryuseiNew::SRcombTables& Combinations() const = 0;
    /// The combinations' check marks on the fitting page.
    virtual UryuseiNew::CombSelection CombSelection() const = 0;
    virtual bool SxRMode() const = 0;
    /// The fit's answer as the window holds it (session::AnswerOf of the fitting page's fields
    /// and the last fit); none without a trail.
    virtual std::optional<fit::FitOutcome> Answer() const = 0;
    /// The drawn trail reduced and compared with Showers(); none, with why, without one.
    virtual std::optional<FittedOrbit> FittedMeteor(std::string& why) = 0;
    /// The shower table in use (null when none can be read).
    virtual const ShowerTable* Showers() = 0;
};

}  // namespace melvo
