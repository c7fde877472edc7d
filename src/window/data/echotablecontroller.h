#pragma once
#include <QObject>
#include <QString>
#include <array>
#include <string>

#include "session/session.h"
#include "window/data/echotablepage.h"
#include "window/fitting/fittingpage.h"
#include "window/widgets/pageflow.h"
#include "window/widgets/seams.h"
#include "window/widgets/windowstate.h"

class QLineEdit;
namespace melvo {
class GridHistory;
class TRadioGroup;
}  // namespace melvo

/// The echo-table page's table handlers (TabSheet2): save, load, clear, the combinations read
/// back into the fitting page's list, and the grid's undo and redo (Ctrl+Z, Ctrl+Y).
class EchoTableController {
  public:
    /// The map page's controls it follows: the reference source chosen after the
    /// combinations are read, and the date fields the undo steps hold with the table's.
    struct MapControls {
        melvo::TRadioGroup* referenceSource = nullptr;
        std::array<QLineEdit*, 6> date{};
    };
    EchoTableController(melvo::session::Session& session, melvo::WindowState& state,
                        melvo::PageFlow& flow, EchoTablePage& echoPage, FittingPage& fitPage,
                        MapControls map);

    void btnSaveTblClick(QObject* Sender);
    void btnLoadClick(QObject* Sender);
    void btnClearStringGrid1Click(QObject* Sender);
    void btnReadFSRcombClick(QObject* Sender);

    /// Undo and redo of the echo grid: cell edits, "clear" and "load".
    void UndoGrid();
    void RedoGrid();
    melvo::GridHistory* History() const { return gridHistory; }

    /// The table path a window title names ("Form1: " + path; none in "Form1").
    static std::string TablePathOfTitle(const QString& title);

    melvo::TFileDialog OpenDialog2{
        "OpenDialog2", false, "range_20060801_2108_23.tbl", "", "tbl files|*.tbl|all files|*.*", "",
        false};
    melvo::TFileDialog SaveDialog2{"SaveDialog2", true, "", "", "table files|*.tbl|all files|*.*",
                                   "上書き保存",  true};

  private:
    void SetupUndo();
    /// Runs an echo-table dialog where the last table came from (see tablefiles.cpp); on
    /// success dialog.fileName holds the choice and the folder is remembered.
    bool ExecuteTableDialog(melvo::TFileDialog& dialog);

    melvo::session::Session& session;
    melvo::WindowState& state;
    melvo::PageFlow& flow;
    EchoTablePage& echoPage;
    FittingPage& fitPage;
    MapControls mapPage;
    melvo::GridHistory* gridHistory = nullptr;
};
