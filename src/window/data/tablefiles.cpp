// Where the echo-table dialogs open: where the last table came from (this run, else the
// last run's folder from the user's settings), without a proposed name that is not there,
// and without the program's own work files in the listing.
#include "common/paths.h"
#include "common/usersettings.h"
#include "window/data/echotablecontroller.h"

bool EchoTableController::ExecuteTableDialog(melvo::TFileDialog& dialog) {
    using namespace melvo;
    TFileDialog shown = dialog;
    const std::string tableFolder = ExtractFileDir(OpenDialog2.fileName);
    const std::string remembered = state.userSettings.Get(userkeys::kLastTableFolder);
    if (!tableFolder.empty())
        shown.initialDir = tableFolder;
    else if (!remembered.empty())
        shown.initialDir = remembered;
    const std::string name = ExtractFileName(dialog.fileName);
    if (!dialog.save) {
        const std::string proposed =
            shown.initialDir.empty() ? name : PathJoin(shown.initialDir, name);
        shown.fileName = FileExists(proposed) ? proposed : "";
        shown.hiddenNames = {ExtractFileName(session.Files().xyMapFile),
                             ExtractFileName(session.Files().zansMapFile)};
    }
    if (!flow.Seams().ExecuteDialog(shown)) return false;
    dialog.fileName = shown.fileName;
    ++state.fitInputsGeneration;  // the table changes: running work on the old one is discarded
    const std::string folder = ExtractFileDir(shown.fileName);
    if (!folder.empty()) state.userSettings.Set(userkeys::kLastTableFolder, folder);
    return true;
}
