#include "cli/fitfiles.h"

#include <filesystem>

#include "cli/fitcommand.h"
#include "export/fitscene.h"
#include "export/geojson.h"
#include "export/kml.h"

namespace melvo::cli {

namespace {

/// The folder of the running program, where the map pictures lie beside it.
std::string ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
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
    if (!o.kmlPath.empty() || !o.geojsonPath.empty()) {
        const std::optional<exporter::Scene> scene = FitScene(s, report);
        if (!scene) throw InputError("no fitted trail to write (the model fields are not numbers)");
        if (!o.kmlPath.empty()) exporter::WriteKml(o.kmlPath, *scene);
        if (!o.geojsonPath.empty()) exporter::WriteGeoJson(o.geojsonPath, *scene);
    }
    if (!o.mapPngPath.empty()) WriteFitMapPng(o.mapPngPath, s, contourMap, ProgramFolder());
}

}  // namespace melvo::cli
