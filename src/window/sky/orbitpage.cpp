/*
 * Lays out the orbit pane: a row with the run button and four setting fields, each with its
 * starting text and tooltip, above the report memo. Nothing is read or computed here;
 * OrbitController does that through the pointers stored.
 */
#include "window/sky/orbitpage.h"

// Call this before RestoreOrbitSettings, which writes through these pointers; they are null until
// then, and saved texts replace the defaults set here.
void OrbitPage::Build(melvo::LayoutBuilder& b, QWidget* t) {
    run = b.button(t, "btnOrbit", "orbit / shower", 4, 4, 120);
    b.tip(run, "Geocentric radiant, V_g, orbit and shower membership of the drawn trail");
    // The settings of the reduction and of the membership test (remembered).
    b.label(t, "lblOrbitTz", "UTC+", 130, 8);
    timeZone = b.edit(t, "edOrbitTz", "9", 162, 5, 34);
    b.tip(timeZone, "Hours the table's time is ahead of UTC (9: Japan standard time)");
    b.label(t, "lblOrbitDut1", "DUT1", 202, 8);
    dut1 = b.edit(t, "edOrbitDut1", "0", 236, 5, 42);
    b.tip(dut1, "UT1 - UTC, seconds (0: UT1 taken as UTC)");
    b.label(t, "lblSolWindow", "LaSun +-", 284, 8);
    solarWindow = b.edit(t, "edSolWindow", "10", 340, 5, 34);
    b.tip(solarWindow,
          "For a shower whose row gives no activity period: a member's solar longitude lies "
          "within this many degrees of its maximum");
    b.label(t, "lblDispersion", "disp.", 380, 8);
    dispersion = b.edit(t, "edDispersion", "3", 414, 5, 34);
    b.tip(dispersion,
          "The radiant dispersion, degrees, of a shower whose row gives no radius, combined with "
          "the fit's two-sigma radiant spread");
    report = b.memo(t, "MemoOrbit", 4, 34, 478, 540);
}
