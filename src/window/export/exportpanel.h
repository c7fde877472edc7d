#pragma once
#include <QObject>
#include <optional>
#include <string>

#include "export/scene.h"
#include "window/export/exporthost.h"
#include "window/widgets/seams.h"

class QPushButton;
class QWidget;

namespace melvo {

/// The map page's results to keep: "export" (Ctrl+E) saves the current fit as KML, GeoJSON
/// and the summary pair (JSON and text) under one name the user chooses, proposed from the
/// table's event name in the folder used last (remembered in the user's settings file);
/// "save map" saves the map picture as PNG or SVG. Failures are one message box each.
class ExportPanel : public QObject {
    Q_OBJECT
  public:
    /// Adds the buttons to mapPage (below the coordinate read-out) and Ctrl+E to window;
    /// owned by window.
    ExportPanel(ExportHost& host, QWidget* window, QWidget* mapPage);

    /// The scene of the fit the window holds; none when the model fields hold no trail.
    std::optional<exporter::Scene> CurrentScene() const;
    void ExportFit();
    void SaveMap();

    QPushButton* exportButton = nullptr;  ///< btnExport
    QPushButton* mapButton = nullptr;     ///< btnSaveMap

    TFileDialog exportDialog{"SaveDialogExport", true, "", "", "KML files|*.kml|all files|*.*",
                             "export the fit",   true};
    TFileDialog mapDialog{
        "SaveDialogMap", true, "", "", "png files|*.png|svg files|*.svg|all files|*.*",
        "save the map",  true};

  private:
    /// Runs an action: an error becomes one message box.
    template <class F>
    void Guarded(F&& action);
    std::string ProposedFolder() const;

    ExportHost& host_;
};

}  // namespace melvo
