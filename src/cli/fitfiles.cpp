#include "cli/fitfiles.h"

#include <filesystem>

#include "cli/fitcommand.h"
#include "common/paths.h"
#include "export/fitscene.h"
#include "export/geojson.h"
#include "export/kml.h"
#include "plot/maptable.h"

namespace melvo::cli {

namespace {

/// The folder of the map pictures (the one of the first, shown at start): beside the running
/// program, else the installed data.
std::string MapFolder() {
    const std::string folder = RunningProgramFolder();
    return DataFolderHolding(folder.empty() ? std::string(".") : folder,
                             MapTableEntry(0).pictureFile);
}

}  // namespace

std::optional<exporter::Scene> FitScene(const session::Session& s, const FitReport* report) {
    const std::optional<fit::FitOutcome> answer = s.Answer();
    exporter::FitState state{s.Stations(),
                             s.Combinations(),
                             s.Selection(),
                             s.Switches().sxrMode,
                             answer ? &*answer : nullptr,
                             s.Table().date,
                             s.Table().eventName};
    if (report && report->orbit) {
        state.orbit = &*report->orbit;
        state.showers = report->showers ? &*report->showers : nullptr;
    }
    return exporter::SceneOfFit(state);
}

void WriteFitFiles(const FitOptions& o, session::Session& s, const ScanStore* contourMap,
                   const FitReport* report) {
    if (!o.kmlPath.empty() || !o.geojsonPath.empty() || !o.kmzPath.empty()) {
        const std::optional<exporter::Scene> scene = FitScene(s, report);
        if (!scene) throw InputError("no fitted trail to write (the model fields are not numbers)");
        if (!o.kmlPath.empty()) exporter::WriteKml(o.kmlPath, *scene);
        if (!o.kmzPath.empty()) exporter::WriteKmz(o.kmzPath, *scene);
        if (!o.geojsonPath.empty()) exporter::WriteGeoJson(o.geojsonPath, *scene);
    }
    if (!o.mapPngPath.empty()) WriteFitMapPng(o.mapPngPath, s, contourMap, MapFolder());
}

}  // namespace melvo::cli
