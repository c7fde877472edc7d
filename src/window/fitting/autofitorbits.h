#pragma once
// What "auto fit" needs of the orbit page: the settings its worker works the fitted trail's
// orbit out with (read when the fit starts), and the orbit page keeping that orbit once the
// fit is accepted. The orbit page's controller provides it, so that the fitting page does
// not reach the orbit page's controls.
#include <optional>
#include <string>
#include <vector>

#include "sky/fittedorbit.h"
#include "sky/showertable.h"

class AutoFitOrbits {
  public:
    /// The orbit inputs as they were when the fit started.
    struct Start {
        melvo::EventTime t;                   ///< the date with the orbit page's time settings
        melvo::AssociationSettings settings;  ///< the shower association's settings
        std::vector<std::string> texts;       ///< the texts they were read from
        std::optional<melvo::ShowerTable> showers;
    };
    /// None when a setting or the date is not a number in its range.
    virtual std::optional<Start> OrbitAtStart() = 0;
    /// The orbit worked out on the worker is kept as the fields' own while the orbit page,
    /// the date and the shower table are as they were when the fit started.
    virtual void KeepFitOrbit(const melvo::FittedOrbit& orbit, const Start& start) = 0;

  protected:
    ~AutoFitOrbits() = default;
};
