/*
 * Turns the fit held by the host into a scene and writes it as four files, and saves the map
 * picture as PNG or SVG. Button clicks and the shortcut go through Guarded, which reports an
 * exception instead of letting it reach Qt's event loop. Both actions propose a name, ask through
 * the host's dialog, write, and then remember the folder; a cancelled dialog leaves files and
 * remembered folder untouched.
 */
#include "window/export/exportpanel.h"

#include <QBuffer>
#include <QKeySequence>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSvgGenerator>

#include "common/errors.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "export/fitscene.h"
#include "export/geojson.h"
#include "export/kml.h"
#include "export/summary.h"

namespace melvo {

namespace {

constexpr int kButtonsY = 652;

// The cast matters: tolower is undefined for the negative values a plain char can hold.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// The chosen name without the extension the dialog's filter gives.
std::string BaseName(const std::string& path) {
    // The dot is searched in the file name alone, so a dot in a folder name is not taken for an
    // extension. For "out/ev1.kml" the name has 7 characters with the dot at 3, and 11 - (7 - 3) =
    // 7 characters stay: "out/ev1". A leading dot counts as part of the name.
    const std::string name = ExtractFileName(path);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return path;
    return path.substr(0, path.size() - (name.size() - dot));
}

}  // namespace

ExportPanel::ExportPanel(ExportHost& host, QWidget* window, QWidget* page)
    : QObject(window), host_(host) {
    exportButton = new QPushButton("export", page);
    exportButton->setObjectName("btnExport");
    exportButton->setGeometry(4, kButtonsY, 110, 24);
    exportButton->setToolTip(
        "Save the current fit as KML (Google Earth, Marble), GeoJSON and its summary (Ctrl+E)");
    mapButton = new QPushButton("save map", page);
    mapButton->setObjectName("btnSaveMap");
    mapButton->setGeometry(120, kButtonsY, 100, 24);
    mapButton->setToolTip("Save the map picture as PNG or SVG");
    connect(exportButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { ExportFit(); }); });
    connect(mapButton, &QPushButton::clicked, this, [this] { Guarded([this] { SaveMap(); }); });
    // The shortcut belongs to the whole window, so it works from its other pages too.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), window);
    connect(shortcut, &QShortcut::activated, this, [this] { Guarded([this] { ExportFit(); }); });
}

template <class F>
void ExportPanel::Guarded(F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        host_.Seams().ShowErrorMessage(e.what());
        host_.SetStatus(std::string("failed: ") + e.what());
    }
}

std::string ExportPanel::ProposedFolder() const {
    const std::string last = host_.LastExportFolder();
    if (!last.empty()) return last;
    return host_.ProgramFolder();
}

// Collects the host's present state afresh at each call. The results of TryStrToInt are ignored,
// so a date text that is no number does not stop the export.
std::optional<exporter::Scene> ExportPanel::CurrentScene() const {
    const std::optional<fit::FitOutcome> answer = host_.Answer();
    const UryuseiNew::CombSelection sel = host_.CombSelection();
    const std::array<std::string, 6> shown = host_.EventDateTexts();
    EventDate date;
    TryStrToInt(shown[0], date.year);
    TryStrToInt(shown[1], date.month);
    TryStrToInt(shown[2], date.day);
    TryStrToInt(shown[3], date.hour);
    TryStrToInt(shown[4], date.minute);
    TryStrToInt(shown[5], date.second);
    exporter::FitState state{host_.Stations(), host_.Combinations(),        sel,
                             host_.SxRMode(),  answer ? &*answer : nullptr, date,
                             host_.EventName()};
    std::string why;  // no orbit: the export goes without one
    const std::optional<FittedOrbit> orbit = host_.FittedMeteor(why);
    if (orbit) {
        // The state points into the local answer and orbit, so SceneOfFit has to run before this
        // function returns.
        state.orbit = &*orbit;
        state.showers = host_.Showers();
    }
    return exporter::SceneOfFit(state);
}

void ExportPanel::ExportFit() {
    // Checked before the dialog opens, so nobody is asked for a name when there is nothing to
    // save.
    const std::optional<exporter::Scene> scene = CurrentScene();
    if (!scene || scene->speculars.empty())
        throw EConvertError("export: no fitted trail yet (run a fit first)");
    exportDialog.fileName = PathJoin(ProposedFolder(), host_.EventName() + ".kml");
    if (!host_.Seams().ExecuteDialog(exportDialog)) return;
    // All four files share this base, whichever known extension was chosen: "ev1.geojson" also
    // gives "ev1.kml", "ev1.json" and "ev1.txt".
    const std::string base = BaseName(exportDialog.fileName);
    exporter::WriteKml(base + ".kml", *scene);
    exporter::WriteGeoJson(base + ".geojson", *scene);
    exporter::WriteSummaryPair(base + ".json", exporter::SummaryJson(*scene), base + ".txt",
                               exporter::SummaryLines(*scene));
    // Reached after all the writes; an exception in one of them leaves the remembered folder as it
    // was.
    host_.RememberExportFolder(ExtractFileDir(base + ".kml"));
    host_.SetStatus("export: " + base + ".kml, .geojson, .json and .txt saved");
}

void ExportPanel::SaveMap() {
    mapDialog.fileName = PathJoin(ProposedFolder(), host_.EventName() + "_map.png");
    if (!host_.Seams().ExecuteDialog(mapDialog)) return;
    const std::string path = mapDialog.fileName;
    const QImage& picture = host_.Map().Picture();
    // Compared in lower case, so ".SVG" counts as well; any other ending goes to the map's own
    // SaveToFile.
    if (Lower(path).ends_with(".svg")) {
        // The picture in an SVG of its own size, for documents and slides.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(picture.size());
        svg.setViewBox(QRect(QPoint(0, 0), picture.size()));
        svg.setTitle("melvo map");
        {
            // The inner block ends the painter before the bytes are read: the generator completes
            // its output when painting ends.
            QPainter p(&svg);
            p.drawImage(0, 0, picture);
        }
        WriteFileAtomic(
            path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } else {
        host_.Map().SaveToFile(path);
    }
    host_.RememberExportFolder(ExtractFileDir(path));
    host_.SetStatus("save map: " + path + " saved");
}

}  // namespace melvo
