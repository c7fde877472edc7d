/*
 * Answers what export code asks by passing each call straight on to the window, its pages, its
 * session or its user settings. Nothing is cached here, so a call made after a table load or an
 * edit gives the state as it is then.
 */
#include "window/app/windowexporthost.h"

#include "common/usersettings.h"
#include "window/app/tform1.h"
#include "window/widgets/edittext.h"

melvo::IUiSeams& WindowExportHost::Seams() const {
    return f_.Seams();
}

void WindowExportHost::SetStatus(const std::string& line) {
    f_.SetStatus(line);
}

std::string WindowExportHost::ProgramFolder() const {
    return f_.ProgramFolder();
}

std::string WindowExportHost::LastExportFolder() const {
    return f_.state.userSettings.Get(melvo::userkeys::kLastExportFolder);
}

// Stored under the same key that LastExportFolder reads, so the two must change together.
void WindowExportHost::RememberExportFolder(const std::string& folder) {
    f_.state.userSettings.Set(melvo::userkeys::kLastExportFolder, folder);
}

std::string WindowExportHost::EventName() const {
    return melvo::TextOf(f_.echoPage.eventName);
}

std::array<std::string, 6> WindowExportHost::EventDateTexts() const {
    return f_.mapPage.DateTexts();
}

melvo::TImage& WindowExportHost::Map() const {
    return *f_.mapPage.image;
}

const Ulonlat::Stations& WindowExportHost::Stations() const {
    return f_.session.Stations();
}

const UryuseiNew::SRcombTables& WindowExportHost::Combinations() const {
    return f_.session.Combinations();
}

// Returned by value, so a caller's selection does not follow check marks changed later, whereas
// Stations and Combinations hand out references.
UryuseiNew::CombSelection WindowExportHost::CombSelection() const {
    return f_.session.Selection();
}

bool WindowExportHost::SxRMode() const {
    return f_.session.Switches().sxrMode;
}

std::optional<melvo::fit::FitOutcome> WindowExportHost::Answer() const {
    return f_.Answer();
}

std::optional<melvo::FittedOrbit> WindowExportHost::FittedMeteor(std::string& why) {
    return f_.FittedMeteor(why);
}

const melvo::ShowerTable* WindowExportHost::Showers() {
    return f_.Showers();
}
