#include "export/gui/exportpanel.h"

#include <QBuffer>
#include <QKeySequence>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSvgGenerator>

#include "app/gui/tform1.h"
#include "common/errors.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "common/usersettings.h"
#include "export/fitscene.h"
#include "export/geojson.h"
#include "export/kml.h"
#include "export/summary.h"
#include "search/gui/fittextsio.h"

namespace melvo {

namespace {

constexpr int kButtonsY = 652;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// The chosen name without the extension the dialog's filter gives.
std::string BaseName(const std::string& path) {
    const std::string name = ExtractFileName(path);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return path;
    return path.substr(0, path.size() - (name.size() - dot));
}

}  // namespace

ExportPanel::ExportPanel(TForm1& form) : QObject(&form), form_(form) {
    QWidget* page = form.ctl<QWidget>("TabSheet3");
    auto* exportButton = new QPushButton("export", page);
    exportButton->setObjectName("btnExport");
    exportButton->setGeometry(4, kButtonsY, 110, 24);
    exportButton->setToolTip(
        "Save the current fit as KML (Google Earth, Marble), GeoJSON and its summary (Ctrl+E)");
    auto* mapButton = new QPushButton("save map", page);
    mapButton->setObjectName("btnSaveMap");
    mapButton->setGeometry(120, kButtonsY, 100, 24);
    mapButton->setToolTip("Save the map picture as PNG or SVG");
    connect(exportButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { ExportFit(); }); });
    connect(mapButton, &QPushButton::clicked, this, [this] { Guarded([this] { SaveMap(); }); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), &form);
    connect(shortcut, &QShortcut::activated, this, [this] { Guarded([this] { ExportFit(); }); });
}

template <class F>
void ExportPanel::Guarded(F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        form_.Seams().ShowErrorMessage(e.what());
        form_.SetStatus(std::string("failed: ") + e.what());
    }
}

std::string ExportPanel::ProposedFolder() const {
    const std::string last = form_.userSettings.Get(userkeys::kLastExportFolder);
    if (!last.empty()) return last;
    return form_.Context().programFolder;
}

std::optional<exporter::Scene> ExportPanel::CurrentScene() const {
    const FitTexts fields = ReadFitTexts(form_);
    const UryuseiNew::CombSelection sel = form_.CombSelectionFromList();
    EventDate date;
    TryStrToInt(form_.Text("edYear2"), date.year);
    TryStrToInt(form_.Text("edMonth2"), date.month);
    TryStrToInt(form_.Text("edDay2"), date.day);
    TryStrToInt(form_.Text("edHour2"), date.hour);
    TryStrToInt(form_.Text("edMinute2"), date.minute);
    TryStrToInt(form_.Text("edSecond2"), date.second);
    exporter::FitState state{form_.session.Stations(),
                             form_.session.Combinations(),
                             sel,
                             form_.Checked("cbxSxRmode"),
                             fields,
                             date,
                             form_.Text("edHHMMSS")};
    if (form_.session.LastEarthFit()) state.earthFit = &*form_.session.LastEarthFit();
    std::string why;  // no orbit: the export goes without one
    const std::optional<FittedOrbit> orbit = form_.FittedMeteor(why);
    if (orbit) {
        state.orbit = &*orbit;
        state.showers = form_.Showers();
    }
    return exporter::SceneOfFit(state);
}

void ExportPanel::ExportFit() {
    const std::optional<exporter::Scene> scene = CurrentScene();
    if (!scene || scene->speculars.empty())
        throw EConvertError("export: no fitted trail yet (run a fit first)");
    exportDialog.fileName = PathJoin(ProposedFolder(), form_.Text("edHHMMSS") + ".kml");
    if (!form_.Seams().ExecuteDialog(exportDialog)) return;
    const std::string base = BaseName(exportDialog.fileName);
    exporter::WriteKml(base + ".kml", *scene);
    exporter::WriteGeoJson(base + ".geojson", *scene);
    exporter::WriteSummaryPair(base + ".json", exporter::SummaryJson(*scene), base + ".txt",
                               exporter::SummaryLines(*scene));
    form_.userSettings.Set(userkeys::kLastExportFolder, ExtractFileDir(base + ".kml"));
    form_.SetStatus("export: " + base + ".kml, .geojson, .json and .txt saved");
}

void ExportPanel::SaveMap() {
    mapDialog.fileName = PathJoin(ProposedFolder(), form_.Text("edHHMMSS") + "_map.png");
    if (!form_.Seams().ExecuteDialog(mapDialog)) return;
    const std::string path = mapDialog.fileName;
    const QImage& picture = form_.Image1()->Picture();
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
            QPainter p(&svg);
            p.drawImage(0, 0, picture);
        }
        WriteFileAtomic(
            path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } else {
        form_.Image1()->SaveToFile(path);
    }
    form_.userSettings.Set(userkeys::kLastExportFolder, ExtractFileDir(path));
    form_.SetStatus("save map: " + path + " saved");
}

}  // namespace melvo
