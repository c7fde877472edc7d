// Undo and redo of the echo grid: cell edits, "clear" and "load" (Ctrl+Z, Ctrl+Y on the
// echo-table page).
#include <QKeySequence>
#include <QShortcut>

#include "window/data/echotablecontroller.h"
#include "window/data/gridhistory.h"

void EchoTableController::SetupUndo() {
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
        std::move(edits), [this] { return flow.WindowTitle(); },
        [this](const QString& t) {
            // The title names the table the reports quote: the session's follows it.
            flow.SetWindowTitle(t);
            session.SetTablePath(TablePathOfTitle(t));
        },
        echoPage.tab);
    QWidget* page = echoPage.tab;
    for (const auto& [keys, slot] :
         {std::pair{QKeySequence(QKeySequence::Undo), &EchoTableController::UndoGrid},
          std::pair{QKeySequence(Qt::CTRL | Qt::Key_Y), &EchoTableController::RedoGrid}}) {
        auto* sc = new QShortcut(keys, page);
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(sc, &QShortcut::activated, sc, [this, slot = slot] { (this->*slot)(); });
    }
}

void EchoTableController::UndoGrid() {
    const std::string what = gridHistory->Undo();
    if (what.empty()) {
        flow.SetStatus("undo: nothing to undo in the echo table");
        return;
    }
    flow.SetStatus("undo " + what + ": the echo table is as before" +
                   (what == "cell edit" ? "" : "; \"calculate\" fits it again"));
}

void EchoTableController::RedoGrid() {
    const std::string what = gridHistory->Redo();
    if (what.empty()) {
        flow.SetStatus("redo: nothing to redo in the echo table");
        return;
    }
    flow.SetStatus("redo " + what + (what == "cell edit" ? "" : "; \"calculate\" fits it again"));
}

std::string EchoTableController::TablePathOfTitle(const QString& title) {
    const QString prefix = QStringLiteral("Form1: ");
    return title.startsWith(prefix) ? title.mid(prefix.size()).toStdString() : std::string();
}
