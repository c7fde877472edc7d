#pragma once
#include <QLineEdit>
#include <QPushButton>

#include "window/widgets/controls.h"
#include "window/widgets/layoutbuilder.h"

/// The log page (TabSheet6): the known-meteor log, the observer's name for its column
/// headings, and the buttons that open the known-meteor window and empty the log.
class LogPage {
  public:
    /// Builds the page's controls on tab; b registers their names with the window.
    void Build(melvo::LayoutBuilder& b, QWidget* tab) {
        log = b.memo(tab, "MemoLOG", 4, 4, 760, 680);
        showKnownMeteors = b.button(tab, "Button1", "既知流星パラメタ", 772, 4, 190);
        b.tip(showKnownMeteors, "Known meteor showers at the observation time");
        b.label(tab, "", "gun name", 772, 40);
        observerName = b.edit(tab, "edGunName", "ryuseigun", 840, 38, 120);
        clearLog = b.button(tab, "btnClearLog", "clear log", 772, 70, 100);
        b.tip(clearLog, "Empty the log pane");
    }

    melvo::TMemo* log = nullptr;              ///< MemoLOG
    QPushButton* showKnownMeteors = nullptr;  ///< Button1
    QLineEdit* observerName = nullptr;        ///< edGunName
    QPushButton* clearLog = nullptr;          ///< btnClearLog
};
