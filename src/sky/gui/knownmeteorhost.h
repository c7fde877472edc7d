#pragma once
#include <string>

#include "common/gui/seams.h"

/// What the known-meteor window needs of the window that opens it, and nothing more: the
/// seams for its messages, the folder of MeteorList.txt, the log its steps are written to,
/// and the observer's name for the log's column heading.
class KnownMeteorHost {
  public:
    virtual ~KnownMeteorHost() = default;
    virtual melvo::IUiSeams& Seams() const = 0;
    virtual std::string ProgramFolder() const = 0;
    /// Adds one line to the known-meteor log.
    virtual void AddLogLine(const std::string& line) = 0;
    /// The observer's name typed beside the log.
    virtual std::string ObserverName() const = 0;
};
