#pragma once
#include <QLineEdit>
#include <QPushButton>

#include "window/widgets/controls.h"
#include "window/widgets/layoutbuilder.h"

/// The orbit page (tsOrbit, a pane of the fitting page): "orbit / shower", the settings of
/// the reduction and of the shower membership test, and the report. The controls keep their
/// object names; the handler in src/window/sky/orbitcontroller.cpp decides.
class OrbitPage {
  public:
    /// Builds the page's controls on tab; b registers their names with the window.
    void Build(melvo::LayoutBuilder& b, QWidget* tab);

    QPushButton* run = nullptr;        ///< btnOrbit
    QLineEdit* timeZone = nullptr;     ///< edOrbitTz: hours the table's time is ahead of UTC
    QLineEdit* dut1 = nullptr;         ///< edOrbitDut1: UT1 - UTC, s
    QLineEdit* solarWindow = nullptr;  ///< edSolWindow: degrees of solar longitude
    QLineEdit* dispersion = nullptr;   ///< edDispersion: the showers' radiant dispersion, deg
    melvo::TMemo* report = nullptr;    ///< MemoOrbit
};
