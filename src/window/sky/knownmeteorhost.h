#pragma once
#include <optional>
#include <string>

#include "sky/fittedorbit.h"
#include "sky/showertable.h"
#include "window/widgets/seams.h"

/// What the known-meteor window needs of the window that opens it, and nothing more: the
/// seams for its messages, the folder of MeteorList.txt, the log its steps are written to,
/// the observer's name for the log's column heading, and the fitted meteor with the shower
/// table its nearest showers are listed from.
class KnownMeteorHost {
  public:
    virtual ~KnownMeteorHost() = default;
    virtual melvo::IUiSeams& Seams() const = 0;
    virtual std::string ProgramFolder() const = 0;
    /// Adds one line to the known-meteor log.
    virtual void AddLogLine(const std::string& line) = 0;
    /// The observer's name typed beside the log.
    virtual std::string ObserverName() const = 0;
    /// The fitted trail reduced and compared with Showers(); none, with why, without a fitted
    /// trail or with a setting that is not a number (a host without fits has none).
    virtual std::optional<melvo::FittedOrbit> FittedMeteor(std::string& why) {
        why = "no fitted trail here";
        return std::nullopt;
    }
    /// Where the fitted trail's orbit was reduced: the point on the ground under its mirror
    /// point (lon, lat in degrees); none without a fitted trail.
    virtual std::optional<melvo::MeteorSite> FittedSite() { return std::nullopt; }
    /// The shower table in use (null when none can be read).
    virtual const melvo::ShowerTable* Showers() { return nullptr; }
    /// Reads a shower table or IAU MDC list to be used from now on; false with a message.
    virtual bool LoadShowers(const std::string& path, std::string& message) {
        message = path + ": this window compares no showers";
        return false;
    }
};
