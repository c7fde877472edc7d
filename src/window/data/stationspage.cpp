/*
 * Creates the page's controls at fixed pixel positions through the layout builder and stores those
 * that handlers need in the page's pointer members. The pointers are null until Build has run, so
 * Build has to come before any use of them.
 */
#include "window/data/stationspage.h"

void StationsPage::Build(melvo::LayoutBuilder& b, QWidget* p) {
    b.label(p, "", "sources", 10, 8);
    sourceFile = b.edit(p, "edSourceF", "edSourceF", 80, 6, 560);
    b.label(p, "", "observers", 10, 34);
    observerFile = b.edit(p, "edObserverF", "edObserverF", 80, 32, 560);
    readSO = b.button(p, "btnReadSO", "read S/O", 650, 5, 100);
    b.tip(readSO, "Read the two station files named on the left");
    changeSO = b.button(p, "btnChangeSO", "change S/O", 650, 31, 100);
    b.tip(changeSO, "Switch to SourceYYYYMM.txt and ObserverYYYYMM.txt of the month at the right");
    month = b.edit(p, "edYYYYMM", "200907", 760, 32, 70);
    listing = b.memo(p, "Memo1", 10, 62, 630, 590);

    // Positions below are relative to this panel, not to the page: the buttons at x 137 appear at
    // 650 + 137 = 787.
    QFrame* p3 = b.panel(p, "Panel3", 650, 70, 320, 154);
    b.label(p3, "", "DMS", 10, 5);
    b.label(p3, "", "degrees", 175, 5);
    b.label(p3, "", "lon", 4, 27, 30);
    // The starting texts of both columns agree: 139 + 32/60 + 18.4/3600 = 139.538444, and for the
    // latitude 35 + 40/60 + 23.6/3600 = 35.673222.
    lonDms = b.edit(p3, "edLonDoFunByo", "139E32.18.4", 34, 25, 100);
    lonDeg = b.edit(p3, "edLonDeg", "139.538444", 175, 25, 100);
    b.label(p3, "", "lat", 4, 53, 30);
    latDms = b.edit(p3, "edLatDoFunByo", "35N40.23.6", 34, 51, 100);
    latDeg = b.edit(p3, "edLatDeg", "35.673222", 175, 51, 100);
    toDegrees = b.button(p3, "btn2Deg", "->", 137, 25, 35, 22);
    b.tip(toDegrees, "DMS texts to decimal degrees");
    toDms = b.button(p3, "btn2DoFunByo", "<-", 137, 51, 35, 22);
    b.tip(toDms, "decimal degrees to DMS texts");
    // The km pair sits in the right column like the degrees above it, so that "->" (degrees
    // to km) and "<-" (km to degrees) point the way they convert, as in the DMS rows.
    b.label(p3, "", "degrees / km (x east, y north of the first source)", 10, 80);
    b.label(p3, "", "lon, lat above", 4, 102, 130);
    lonLatToKm = b.button(p3, "btnLonLat2xy", "->", 137, 100, 35, 22);
    b.tip(lonLatToKm, "degrees to km");
    kmToLonLat = b.button(p3, "btnXY2LonLat", "<-", 137, 124, 35, 22);
    b.tip(kmToLonLat, "km to degrees");
    b.label(p3, "", "x", 177, 102, 14);
    // Starts with its own name as text, so it holds no number yet.
    xKm = b.edit(p3, "edXconv", "edXconv", 191, 100, 100);
    b.label(p3, "", "y", 177, 126, 14);
    yKm = b.edit(p3, "edYconv", "edYconv", 191, 124, 100);
}
