// Undo and redo of the echo grid: cell edits, "clear" and "load" (Ctrl+Z, Ctrl+Y on the
// echo-table page).
#include <QKeySequence>
#include <QShortcut>

#include "window/app/tform1.h"
#include "window/data/gridhistory.h"

void TForm1::SetupUndo() {
    const EchoTablePage& p = echoPage;
    std::vector<QLineEdit*> edits(p.date.begin(), p.date.end());
    // The map page's copy of the date follows the table's (EventDateShown).
    edits.insert(edits.end(), mapPage.date.begin(), mapPage.date.end());
    edits.push_back(p.eventName);
    gridHistory = new melvo::GridHistory(
        p.times, p.ranges, p.labels,
        [this] {
            // The grid's own ten by ten, or every station of a larger network.
            return std::pair{std::max(Ulonlat::kStationRoom, session.Stations().nSource),
                             std::max(Ulonlat::kStationRoom, session.Stations().nObserver)};
        },
        std::move(edits), [this] { return windowTitle(); },
        [this](const QString& t) {
            // The title names the table the reports quote: the session's follows it.
            setWindowTitle(t);
            session.SetTablePath(TablePathOfTitle(t));
        },
        this);
    QWidget* page = echoPage.tab;
    for (const auto& [keys, slot] :
         {std::pair{QKeySequence(QKeySequence::Undo), &TForm1::UndoGrid},
          std::pair{QKeySequence(Qt::CTRL | Qt::Key_Y), &TForm1::RedoGrid}}) {
        auto* sc = new QShortcut(keys, page);
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        connect(sc, &QShortcut::activated, this, slot);
    }
}

void TForm1::UndoGrid() {
    const std::string what = gridHistory->Undo();
    if (what.empty()) {
        SetStatus("undo: nothing to undo in the echo table");
        return;
    }
    SetStatus("undo " + what + ": the echo table is as before" +
              (what == "cell edit" ? "" : "; \"calculate\" fits it again"));
}

void TForm1::RedoGrid() {
    const std::string what = gridHistory->Redo();
    if (what.empty()) {
        SetStatus("redo: nothing to redo in the echo table");
        return;
    }
    SetStatus("redo " + what + (what == "cell edit" ? "" : "; \"calculate\" fits it again"));
}
