/*
 * Builds the map page's widgets at fixed pixel positions and keeps a pointer to each one that
 * handlers use later. Build runs the group builders in turn: the picture, its panels and the page
 * buttons go on the page itself, the wavefront group on the first tab of PageControl3, and the
 * contour, trail, footprint and buffer groups together on the second. The controllers then read
 * and write the widgets through the same pointers, so Build has to finish before a handler or
 * DateTexts touches them.
 */
#include "window/map/mappage.h"

#include <QFontDatabase>
#include <QFrame>

#include "window/widgets/edittext.h"

void MapPageControls::Build(melvo::LayoutBuilder& b, QWidget* p) {
    tab = p;
    BuildMap(b, p);
    BuildMapPanel(b, p);
    BuildMarkerPanel(b, p);
    BuildPageButtons(b, p);
    drawingPages = b.tabs(p, "PageControl3", 610, 142, 366, 548);
    BuildWavefrontDrawings(b, b.tab(drawingPages, "tsGraphWK1", "graph1"));
    // Four groups share this tab and one coordinate system, stacked by height: contour from y 2,
    // trail from 98, footprint from 181, and buffers from 388 to 516. A group that grows has to
    // push down the ones below it.
    QWidget* g = b.tab(drawingPages, "tsGraph2", "g1");
    BuildContourDrawing(b, g);
    BuildTrailDrawing(b, g);
    BuildFootprint(b, g);
    BuildPictureBuffers(b, g);
}

void MapPageControls::BuildMap(melvo::LayoutBuilder& b, QWidget* p) {
    // The size matters beyond the layout: MapController passes the widget's width and height to
    // DrawMarker and converts click positions straight to km.
    image = b.place(new melvo::TImage(600, 600, p), "Image1", 4, 4, 600, 600);
    xPos = b.label(p, "lblXpos", "lblXpos", 4, 610, 600);
    yPos = b.label(p, "lblYpos", "lblYpos", 4, 630, 600);
    // The readout pads its numbers to fixed widths, so a fixed-pitch font keeps the X and Y lines
    // aligned under each other.
    for (QLabel* l : {xPos, yPos}) l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void MapPageControls::BuildMapPanel(melvo::LayoutBuilder& b, QWidget* p) {
    QFrame* p1 = b.panel(p, "Panel1", 610, 4, 366, 78);
    // The item order is data: btnLoadImageClick passes the chosen index to MapTableEntry, so
    // reordering the captions would load a different map from the one named.
    mapChoice = b.radio(p1, "rgImageChoice", "map", {"global", "local"}, 2, 0, 4, 2, 140, 44);
    loadImage = b.button(p1, "btnLoadImage", "load image", 150, 4, 90);
    b.tip(loadImage, "Load the chosen map: clears the drawings");
    reloadImage = b.button(p1, "btnClear", "clear", 150, 32, 90);
    b.tip(reloadImage, "Reload the map: clears the drawings");
    showSources = b.check(p1, "cbxShowSource", "show source", true, 250, 6);
    b.tip(showSources, "Mark the sources after each map load");
    showObservers = b.check(p1, "cbxShowObs", "show obs", true, 250, 30);
    b.tip(showObservers, "Mark the observers after each map load");
    // btnShowSourceClick serves both this button and showObserver, and tells them apart by
    // comparing Sender with showSource; any other sender marks the observers.
    showSource = b.button(p1, "btnShowSource", "show source", 4, 50, 90, 24);
    b.tip(showSource, "Mark the sources on the map now (blue)");
    showObserver = b.button(p1, "btnShowObs", "show obs", 98, 50, 90, 24);
    b.tip(showObserver, "Mark the observers on the map now (red)");
}

void MapPageControls::BuildMarkerPanel(melvo::LayoutBuilder& b, QWidget* p) {
    QFrame* ps = b.panel(p, "panelShowXY", 610, 84, 366, 60, false);
    showXY = b.button(ps, "btnShowXY", "show xy", 4, 4, 70);
    // These edits also carry values between handlers: btnShowSourceClick writes each station's
    // position here and btnShowXYClick parses it back. The last station's values therefore stay in
    // the fields, and text that is not a number draws no marker.
    markerX = b.edit(ps, "edXkm", "0", 80, 4, 50);
    markerY = b.edit(ps, "edYkm", "0", 134, 4, 50);
    markerSize = b.edit(ps, "edSize", "10", 188, 4, 40);
    // MarkerColour receives the item index, red 0 to white 4, and btnShowSourceClick selects items
    // by constant, so the order has to agree with both.
    markerColour = b.radio(ps, "rgColor", "", {"red", "green", "blue", "black", "white"}, 2, 0, 232,
                           0, 130, 58);
}

void MapPageControls::BuildPageButtons(melvo::LayoutBuilder& b, QWidget* p) {
    goFitting = b.button(p, "btnGoFitting", "go fitting", 610, 86, 85);
    b.tip(goFitting, "Show the fitting page");
    showKnownMeteors = b.button(p, "btnShowRyuseiSetter", "既知流星パラメタ", 700, 86, 120);
    b.tip(showKnownMeteors, "Known meteor showers at the observation time");
    savePicture = b.button(p, "btnGsave", "gsave", 825, 86, 72);
    b.tip(savePicture, "Save the picture as PNG");
    loadPicture = b.button(p, "btnGload", "gload", 902, 86, 72);
    b.tip(loadPicture, "Load a picture");
    const char* dn[] = {"edYear2", "edMonth2", "edDay2", "edHour2", "edMinute2", "edSecond2"};
    const char* dt[] = {"2008", "07", "28", "05", "45", "05"};
    // Index k ties name, text and column together, and DateTexts relies on the same order. With a
    // pitch of 50 px the hour, k = 3, starts at x 760.
    for (int k = 0; k < 6; ++k) date[k] = b.edit(p, dn[k], dt[k], 610 + k * 50, 116, 46, true);
}

void MapPageControls::BuildWavefrontDrawings(melvo::LayoutBuilder& b, QWidget* g) {
    solutions = b.checklist(g, "CheckListBox2", 4, 4, 352, 170);
    deselect = b.button(g, "btnDeselect", "deselect", 4, 180, 80);
    b.tip(deselect, "Uncheck every solution but the LSQ line");
    selectAll = b.button(g, "btnSelectAll", "select all", 88, 180, 80);
    b.tip(selectAll, "Check every solution");
    drawArrows = b.button(g, "btnDrawVel", "draw vel", 4, 212, 80);
    b.tip(drawArrows, "Arrows of the checked solutions");
    drawWavefronts = b.button(g, "btnDrawHamen", "draw Hamen", 88, 212, 80);
    b.tip(drawWavefronts, "Wavefronts at time 0");
    b.label(g, "", "time1", 4, 246);
    // The defaults run from -1 s to 1 s in steps of 0.5 s, so they lie on both sides of time 0.
    animationStart = b.edit(g, "edTime1", "-1", 44, 244, 50);
    b.label(g, "", "time2", 100, 246);
    animationEnd = b.edit(g, "edTime2", "1", 140, 244, 50);
    b.label(g, "", "dt", 196, 246);
    animationStep = b.edit(g, "edDT", "0.5", 214, 244, 50);
    animate = b.button(g, "btnAnimHamen", "animate", 4, 274, 80);
    b.tip(animate, "Wavefronts from time1 to time2 every dt seconds");
    arrowsAfterAnimation = b.check(g, "cbxAutoVel", "draw vel after anim", true, 90, 277);
    QFrame* p2 = b.panel(g, "Panel2", 4, 310, 250, 34, false);
    drawWavefrontAtTime = b.button(p2, "btnDrawHamenAtTime", "draw Hame at t=", 4, 4, 120);
    wavefrontTime = b.edit(p2, "edTime", "0", 130, 5, 60);
}

void MapPageControls::BuildContourDrawing(melvo::LayoutBuilder& b, QWidget* g) {
    contourReady = b.check(g, "cbxContourDataReady", "contour data ready", false, 4, 4);
    drawContour = b.button(g, "btnDrawContour", "draw Contour", 180, 2, 100);
    b.tip(drawContour, "Contours of the residual map of the last contour scan");
    b.label(g, "", "level1", 4, 30);
    // The default levels span -5 to 0 in steps of 0.1, which makes fifty intervals.
    level1 = b.edit(g, "edLevel1", "-5", 48, 28, 45);
    b.label(g, "", "level2", 98, 30);
    level2 = b.edit(g, "edLevel2", "0", 142, 28, 45);
    b.label(g, "", "kankak", 192, 30);
    levelStep = b.edit(g, "edKankak", "0.1", 240, 28, 45);
    residualRange = b.label(g, "lblZnsminmax", "lblZnsminmax", 4, 54, 350);
    autoErase = b.check(g, "cbxAutoErase", "auto erase", true, 4, 74);
    withTrail = b.check(g, "cbxWithHiseki", "with Hiseki", true, 96, 74);
    withArrows = b.check(g, "cbxWithVLSQ", "with LSQ vel", false, 190, 74);
    withFootprint = b.check(g, "cbxWithFP", "withFP", true, 290, 74);
}

void MapPageControls::BuildTrailDrawing(melvo::LayoutBuilder& b, QWidget* g) {
    drawTrail = b.button(g, "btnDrawHiseki", "draw hiseki", 4, 98, 90);
    b.tip(drawTrail, "The trail of the fields below, its radiant and the echo-time table");
    trailResidual = b.label(g, "lblZansaINFO", "lblZansaINFO", 100, 102, 250);
    const char* tn[] = {"x", "y", "z", "phi", "theta", "V"};
    const char* en[] = {"edXdraw", "edYdraw", "edZdraw", "edPHIdraw", "edTHdraw", "edVelDraw"};
    // The starting texts are placeholders, not numbers, so the fields describe no trail until
    // values are written to them. Only the fifth differs from its object name.
    const char* et[] = {"edXdraw", "edYdraw", "edZdraw", "edPHIdraw", "edThetaDraw", "edVelDraw"};
    for (int k = 0; k < 6; ++k) {
        // k % 3 gives the column and k / 3 the row: theta, k = 4, has its label at x 122 and its
        // edit at x 158, y 154.
        const int x = 4 + (k % 3) * 118, y = 128 + (k / 3) * 26;
        b.label(g, "", tn[k], x, y + 2, 34);
        trail[k] = b.edit(g, en[k], et[k], x + 36, y, 78);
    }
}

void MapPageControls::BuildFootprint(melvo::LayoutBuilder& b, QWidget* g) {
    b.label(g, "", "t for FP(ms)", 4, 184);
    fpTime = b.edit(g, "edTimeForFP", "0", 84, 182, 55);
    fpStep = b.edit(g, "edDtimeForFP", "200", 143, 182, 45);
    drawFootprint = b.button(g, "btnDrawFP", "draw FP", 192, 181, 62);
    b.tip(drawFootprint,
          "Where the chosen source's reflected signal meets the ground at time t (ms)");
    backward = b.button(g, "btnBKWD", "<", 258, 181, 28);
    b.tip(backward, "Time t minus the step; draw FP");
    forward = b.button(g, "btnFWD", ">", 288, 181, 28);
    b.tip(forward, "Time t plus the step; draw FP");
    resetFootprint = b.button(g, "btnResetTFP", "reset", 318, 181, 40);
    b.tip(resetFootprint, "Time back to 0 and the step to 200 ms (draws nothing)");
    // The group starts with no items and index -1, so code that reads the choice has to expect
    // that no source is selected.
    referenceSource = b.radio(g, "rgSource", "source", {}, 3, -1, 4, 208, 352, 44);
    const char* sl[] = {"SRC1", "SRC2", "SRC3"};
    const char* sc[] = {"color: rgb(0,128,0)", "color: rgb(0,0,255)", "color: rgb(255,0,0)"};
    // The labels stand under the group's three columns: the pitch of 118 px is about a third of
    // its 352 px width, which puts SRC3 at x 246.
    for (int k = 0; k < 3; ++k) {
        QLabel* l = b.label(g, "", sl[k], 10 + k * 118, 254, 60);
        QFont fb = l->font();
        fb.setBold(true);
        l->setFont(fb);
        l->setStyleSheet(sc[k]);
    }
    footprintLog = b.memo(g, "MemoFP", 4, 274, 352, 108);
}

void MapPageControls::BuildPictureBuffers(melvo::LayoutBuilder& b, QWidget* g) {
    // The heading "save    show" names two columns: the save buttons under "save",
    // the show buttons beside them under "show", buffer k in row k.
    QFrame* p6 = b.panel(g, "Panel6", 4, 388, 84, 128);
    b.label(p6, "label40", "save    show", 6, 2);
    for (int k = 1; k <= 5; ++k) {
        // Named byte arrays keep the text alive for the pointers constData() returns; a pointer
        // kept from a temporary would dangle on the next line.
        const QByteArray sn = QString("btnSaveG%1").arg(k).toLatin1();
        const QByteArray hn = QString("btnShowG%1").arg(k).toLatin1();
        const QByteArray cap = QString("g%1").arg(k).toLatin1();
        // Buffer 1 sits at y 21 and buffer 5 at y 105, ending at 125 inside the 128 px panel.
        // GraphBufferNumber finds a button by its pointer and turns the index back into k, so both
        // buttons of buffer k belong at k - 1.
        const int row = 21 + (k - 1) * 21;
        saveBuffer[k - 1] = b.button(p6, sn.constData(), cap.constData(), 6, row, 34, 20);
        b.tip(saveBuffer[k - 1],
              QString("Save the picture into buffer g%1").arg(k).toUtf8().constData());
        showBuffer[k - 1] = b.button(p6, hn.constData(), cap.constData(), 44, row, 34, 20);
        b.tip(showBuffer[k - 1], QString("Show buffer g%1").arg(k).toUtf8().constData());
    }
}

// Returns the texts as they stand, unparsed, so the caller has to deal with an empty or
// non-numeric field.
std::array<std::string, 6> MapPageControls::DateTexts() const {
    std::array<std::string, 6> out;
    for (int k = 0; k < 6; ++k) out[k] = melvo::TextOf(date[k]);
    return out;
}
