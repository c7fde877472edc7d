#pragma once
#include <QLineEdit>
#include <QPushButton>

#include "window/widgets/controls.h"
#include "window/widgets/layoutbuilder.h"

/// The stations page (TabSheet1): the two station files, their listing, and the converters
/// between DMS texts, decimal degrees and km of the flat frame, as typed pointers. The
/// controls keep their object names; the handlers in src/window/data/stationscontroller.cpp decide.
class StationsPage {
  public:
    /// Builds the page's controls on tab; b registers their names with the window.
    void Build(melvo::LayoutBuilder& b, QWidget* tab);

    QLineEdit* sourceFile = nullptr;    ///< edSourceF
    QLineEdit* observerFile = nullptr;  ///< edObserverF
    QPushButton* readSO = nullptr;      ///< btnReadSO
    QPushButton* changeSO = nullptr;    ///< btnChangeSO
    QLineEdit* month = nullptr;         ///< edYYYYMM: the month of "change S/O"
    melvo::TMemo* listing = nullptr;    ///< Memo1: the stations as read, and notices

    QLineEdit* lonDms = nullptr;        ///< edLonDoFunByo ("139E32.18.4")
    QLineEdit* lonDeg = nullptr;        ///< edLonDeg, degrees east
    QLineEdit* latDms = nullptr;        ///< edLatDoFunByo ("35N40.23.6")
    QLineEdit* latDeg = nullptr;        ///< edLatDeg, degrees north
    QPushButton* toDegrees = nullptr;   ///< btn2Deg
    QPushButton* toDms = nullptr;       ///< btn2DoFunByo
    QPushButton* lonLatToKm = nullptr;  ///< btnLonLat2xy
    QPushButton* kmToLonLat = nullptr;  ///< btnXY2LonLat
    QLineEdit* xKm = nullptr;           ///< edXconv: km east of the first source
    QLineEdit* yKm = nullptr;           ///< edYconv: km north of the first source
};
