#pragma once
// What several pages of the window read and write: the paths and run log of start-up, the
// map's georeference, the picture files' folder and number, the user's own settings, and the
// flags that tell whether the fit's inputs and the trail fields still belong together. The
// main window owns it; each page's controller gets it by reference.
#include <string>

#include "app/apppaths.h"
#include "common/textfile.h"
#include "common/usersettings.h"
#include "data/georef.h"

namespace melvo {

struct WindowState {
    explicit WindowState(const std::string& userSettingsPath) : userSettings(userSettingsPath) {}

    AppPaths paths;
    RunLog runLog;
    /// Last folders and window options of the user's own (AppContext::userSettingsPath).
    UserSettings userSettings;

    /// The map picture's georeference; mapReady once a map was loaded or drawn.
    MapGeoref georef;
    bool mapReady = false;
    /// Where "gsave" proposes its picture (the last table's folder) and the number it adds.
    std::string pictureFolder;
    int pictureNumber = 1;

    /// Counts changes of what a fit works on (table, stations, height): work started on
    /// other inputs is discarded when it ends.
    int fitInputsGeneration = 0;
    /// A scan, batch or auto fit has moved the search since the last reset: a height change
    /// would throw it away.
    bool searchSinceReset = false;
    /// "clear" emptied the echo grid and no table or combinations have been made since: the
    /// combinations held are those of a table no longer shown.
    bool timesCleared = false;
    /// The trail fields (edXdraw..edVelDraw, lblZansaINFO) hold a trail of an earlier table
    /// or station set: they are shown grey and "draw hiseki"/"draw FP" refuse them until a
    /// fit or the user writes new ones. Empty when they belong to the data shown.
    std::string trailStaleWhy;
    /// A fit or the user has written the trail fields (before that they hold no trail).
    bool trailWritten = false;
};

}  // namespace melvo
