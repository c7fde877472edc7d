// The main window's pages and controls, placed at fixed positions as on the designed form.
// Every control carries its name as object name; texts are the design texts.
#include <QFontDatabase>
#include <QFrame>

#include "app/gui/tform1.h"
#include "common/gui/layoutbuilder.h"
#include "search/heightchooser.h"

using melvo::TCheckListBox;
using melvo::TImage;
using melvo::TMemo;
using melvo::TRadioGroup;
using melvo::TStringGrid;

// Creates the pages from left to right, each parent before its children, with positions relative
// to the parent. Controls are fetched again by object name, here through lbl, clb and progress, so
// a name is a key: changing one means changing each place that looks it up. The station, echo,
// orbit and log pages build their own contents with the same builder.
void TForm1::BuildLayout() {
    melvo::LayoutBuilder b{*this};
    auto* pc1 = pageControl = b.tabs(this, "PageControl1", 0, 0, 986, 719);

    // ---------------------------------------------------------------- TabSheet1: stations
    stationsPage.Build(b, b.tab(pc1, "TabSheet1", "TabSheet1"));

    // ---------------------------------------------------------------- TabSheet2: echo table
    echoPage.Build(b, b.tab(pc1, "TabSheet2", "TabSheet2"));

    // ---------------------------------------------------------------- TabSheet3: map
    {
        // Each page has its own block, so short names such as p, g and t can be used again without
        // reaching into another page.
        QWidget* p = b.tab(pc1, "TabSheet3", "TabSheet3");
        b.place(new TImage(600, 600, p), "Image1", 4, 4, 600, 600);
        b.label(p, "lblXpos", "lblXpos", 4, 610, 600);
        b.label(p, "lblYpos", "lblYpos", 4, 630, 600);
        // The lookup by name works only once the labels exist. A fixed-width font keeps the digits
        // from shifting sideways as the position changes.
        for (const char* n : {"lblXpos", "lblYpos"})
            lbl(n)->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

        // Positions inside the panel count from its corner: the load button at 150, 4 appears at
        // 760, 8 on the page.
        QFrame* p1 = b.panel(p, "Panel1", 610, 4, 366, 78);
        b.radio(p1, "rgImageChoice", "map", {"global", "local"}, 2, 0, 4, 2, 140, 44);
        b.tip(b.button(p1, "btnLoadImage", "load image", 150, 4, 90),
              "Load the chosen map: clears the drawings");
        b.tip(b.button(p1, "btnClear", "clear", 150, 32, 90),
              "Reload the map: clears the drawings");
        b.tip(b.check(p1, "cbxShowSource", "show source", true, 250, 6),
              "Mark the sources after each map load");
        b.tip(b.check(p1, "cbxShowObs", "show obs", true, 250, 30),
              "Mark the observers after each map load");
        b.tip(b.button(p1, "btnShowSource", "show source", 4, 50, 90, 24),
              "Mark the sources on the map now (blue)");
        b.tip(b.button(p1, "btnShowObs", "show obs", 98, 50, 90, 24),
              "Mark the observers on the map now (red)");

        // Takes x 610 to 976 and y 84 to 144, the same area as the button row and the date fields
        // placed next. If it were visible together with them, those later siblings would lie on
        // top of it.
        QFrame* ps = b.panel(p, "panelShowXY", 610, 84, 366, 60, false);
        b.button(ps, "btnShowXY", "show xy", 4, 4, 70);
        b.edit(ps, "edXkm", "0", 80, 4, 50);
        b.edit(ps, "edYkm", "0", 134, 4, 50);
        b.edit(ps, "edSize", "10", 188, 4, 40);
        b.radio(ps, "rgColor", "", {"red", "green", "blue", "black", "white"}, 2, 0, 232, 0, 130,
                58);

        b.tip(b.button(p, "btnGoFitting", "go fitting", 610, 86, 85), "Show the fitting page");
        b.tip(b.button(p, "btnShowRyuseiSetter", "既知流星パラメタ", 700, 86, 120),
              "Known meteor showers at the observation time");
        b.tip(b.button(p, "btnGsave", "gsave", 825, 86, 72), "Save the picture as PNG");
        b.tip(b.button(p, "btnGload", "gload", 902, 86, 72), "Load a picture");
        // Names and start texts are paired by index, so both lists must keep the same order and
        // length. The fields stand 50 pixels apart: the seconds, k = 5, start at 610 + 250 = 860.
        const char* dn[] = {"edYear2", "edMonth2", "edDay2", "edHour2", "edMinute2", "edSecond2"};
        const char* dt[] = {"2008", "07", "28", "05", "45", "05"};
        for (int k = 0; k < 6; ++k) b.edit(p, dn[k], dt[k], 610 + k * 50, 116, 46, true);

        // Starts below the date fields, which begin at y 116, and reaches down to 142 + 548 = 690.
        auto* pc3 = b.tabs(p, "PageControl3", 610, 142, 366, 548);
        {
            QWidget* g = b.tab(pc3, "tsGraphWK1", "graph1");
            b.checklist(g, "CheckListBox2", 4, 4, 352, 170);
            b.tip(b.button(g, "btnDeselect", "deselect", 4, 180, 80),
                  "Uncheck every solution but the LSQ line");
            b.tip(b.button(g, "btnSelectAll", "select all", 88, 180, 80), "Check every solution");
            b.tip(b.button(g, "btnDrawVel", "draw vel", 4, 212, 80),
                  "Arrows of the checked solutions");
            b.tip(b.button(g, "btnDrawHamen", "draw Hamen", 88, 212, 80), "Wavefronts at time 0");
            // Plain captions get an empty object name because nothing needs to fetch them; a label
            // whose text changes at run time needs a real one.
            b.label(g, "", "time1", 4, 246);
            // The start values span 2 s around time 0, which at a dt of 0.5 s makes the times -1,
            // -0.5, 0, 0.5 and 1.
            b.edit(g, "edTime1", "-1", 44, 244, 50);
            b.label(g, "", "time2", 100, 246);
            b.edit(g, "edTime2", "1", 140, 244, 50);
            b.label(g, "", "dt", 196, 246);
            b.edit(g, "edDT", "0.5", 214, 244, 50);
            b.tip(b.button(g, "btnAnimHamen", "animate", 4, 274, 80),
                  "Wavefronts from time1 to time2 every dt seconds");
            b.check(g, "cbxAutoVel", "draw vel after anim", true, 90, 277);
            QFrame* p2 = b.panel(g, "Panel2", 4, 310, 250, 34, false);
            b.button(p2, "btnDrawHamenAtTime", "draw Hame at t=", 4, 4, 120);
            b.edit(p2, "edTime", "0", 130, 5, 60);
        }
        {
            QWidget* g = b.tab(pc3, "tsGraph2", "g1");
            // Starts unchecked, as no contour scan can have run while the form is still being
            // built.
            b.check(g, "cbxContourDataReady", "contour data ready", false, 4, 4);
            b.tip(b.button(g, "btnDrawContour", "draw Contour", 180, 2, 100),
                  "Contours of the residual map of the last contour scan");
            b.label(g, "", "level1", 4, 30);
            b.edit(g, "edLevel1", "-5", 48, 28, 45);
            b.label(g, "", "level2", 98, 30);
            b.edit(g, "edLevel2", "0", 142, 28, 45);
            b.label(g, "", "kankak", 192, 30);
            b.edit(g, "edKankak", "0.1", 240, 28, 45);
            b.label(g, "lblZnsminmax", "lblZnsminmax", 4, 54, 350);
            b.check(g, "cbxAutoErase", "auto erase", true, 4, 74);
            b.check(g, "cbxWithHiseki", "with Hiseki", true, 96, 74);
            b.check(g, "cbxWithVLSQ", "with LSQ vel", false, 190, 74);
            b.check(g, "cbxWithFP", "withFP", true, 290, 74);

            b.tip(b.button(g, "btnDrawHiseki", "draw hiseki", 4, 98, 90),
                  "The trail of the fields below, its radiant and the echo-time table");
            b.label(g, "lblZansaINFO", "lblZansaINFO", 100, 102, 250);
            // Three lists read with one index: caption, object name and start text. A parameter
            // added to one has to be added to the others at the same place, and the loop count
            // raised.
            const char* tn[] = {"x", "y", "z", "phi", "theta", "V"};
            const char* en[] = {"edXdraw",   "edYdraw",  "edZdraw",
                                "edPHIdraw", "edTHdraw", "edVelDraw"};
            // Not a copy of the names: the fifth field is called edTHdraw but starts with the text
            // edThetaDraw. These start texts are words, so a number has to be put into each field
            // before it can be read as one.
            const char* et[] = {"edXdraw",   "edYdraw",     "edZdraw",
                                "edPHIdraw", "edThetaDraw", "edVelDraw"};
            for (int k = 0; k < 6; ++k) {
                // Fills two rows of three, column from the remainder and row from the quotient: k
                // = 4 (theta) gives x = 4 + 118 = 122 and y = 128 + 26 = 154, with its field 36
                // pixels further right.
                const int x = 4 + (k % 3) * 118, y = 128 + (k / 3) * 26;
                b.label(g, "", tn[k], x, y + 2, 34);
                b.edit(g, en[k], et[k], x + 36, y, 78);
            }

            b.label(g, "", "t for FP(ms)", 4, 184);
            // The time and its step, both in ms, are what the <, > and reset buttons beside them
            // work on; the start values equal those that reset is described as restoring.
            b.edit(g, "edTimeForFP", "0", 84, 182, 55);
            b.edit(g, "edDtimeForFP", "200", 143, 182, 45);
            b.tip(b.button(g, "btnDrawFP", "draw FP", 192, 181, 62),
                  "Where the chosen source's reflected signal meets the ground at time t (ms)");
            b.tip(b.button(g, "btnBKWD", "<", 258, 181, 28), "Time t minus the step; draw FP");
            b.tip(b.button(g, "btnFWD", ">", 288, 181, 28), "Time t plus the step; draw FP");
            b.tip(b.button(g, "btnResetTFP", "reset", 318, 181, 40),
                  "Time back to 0 and the step to 200 ms (draws nothing)");
            // Starts without choices and therefore with index -1, none selected; the sources have
            // to be filled in later.
            b.radio(g, "rgSource", "source", {}, 3, -1, 4, 208, 352, 44);
            // Colour key for the group above: three columns over 352 pixels are about 117 wide, so
            // labels 118 apart fall under their columns. Names and colours are paired by index.
            const char* sl[] = {"SRC1", "SRC2", "SRC3"};
            const char* sc[] = {"color: rgb(0,128,0)", "color: rgb(0,0,255)",
                                "color: rgb(255,0,0)"};
            for (int k = 0; k < 3; ++k) {
                QLabel* l = b.label(g, "", sl[k], 10 + k * 118, 254, 60);
                // font() gives read access to the label's font, so a copy is changed and handed
                // back; changing the copy alone would leave the label as it was.
                QFont fb = l->font();
                fb.setBold(true);
                l->setFont(fb);
                l->setStyleSheet(sc[k]);
            }
            b.memo(g, "MemoFP", 4, 274, 352, 108);

            // The heading "save    show" names two columns: the save buttons under "save",
            // the show buttons beside them under "show", buffer k in row k.
            QFrame* p6 = b.panel(g, "Panel6", 4, 388, 84, 128);
            b.label(p6, "label40", "save    show", 6, 2);
            // Counts from 1 because k goes straight into the object names and captions, btnSaveG1
            // to btnSaveG5 and btnShowG1 to btnShowG5.
            for (int k = 1; k <= 5; ++k) {
                // Held in named variables because constData() points into the array: a pointer
                // taken from a temporary would dangle once its statement ended, and cap is used
                // for two buttons.
                const QByteArray sn = QString("btnSaveG%1").arg(k).toLatin1();
                const QByteArray hn = QString("btnShowG%1").arg(k).toLatin1();
                const QByteArray cap = QString("g%1").arg(k).toLatin1();
                // Buttons 20 high on a pitch of 21 leave one pixel between rows. The fifth row
                // starts at 21 + 4 * 21 = 105 and ends at 125, inside the panel's 128.
                const int row = 21 + (k - 1) * 21;
                // The tip text may be a temporary here, since it lives until the end of the whole
                // call expression.
                b.tip(b.button(p6, sn.constData(), cap.constData(), 6, row, 34, 20),
                      QString("Save the picture into buffer g%1").arg(k).toUtf8().constData());
                b.tip(b.button(p6, hn.constData(), cap.constData(), 44, row, 34, 20),
                      QString("Show buffer g%1").arg(k).toUtf8().constData());
            }
        }
    }

    // ---------------------------------------------------------------- TabSheet4: fitting
    {
        QWidget* p = b.tab(pc1, "TabSheet4", "TabSheet4");
        b.tip(b.button(p, "btnReadFSRcomb", "reload SRcomb", 4, 4, 110),
              "Read the combination file again");
        b.memo(p, "Memo4", 4, 34, 478, 200);
        b.checklist(p, "CheckListBox5", 4, 240, 478, 440);
        // Fetched by name, so this must come after the checklist is created in the line above.
        b.tip(clb("CheckListBox5"), "Checked combinations take part in the trail model");

        b.label(p, "", "phiLSEQ", 122, 8);
        b.edit(p, "edPhiLSEQ", "edPhiLSEQ", 176, 6, 70);
        b.tip(b.button(p, "btn3scans", "1. N scans", 490, 4, 90),
              "The main fitting run: N narrowing scans");
        b.tip(b.edit(p, "edNscans", "200", 584, 5, 50), "N: scans of one \"1. N scans\" run");
        b.tip(b.button(p, "btnMkTable", "2. contour", 640, 4, 90),
              "One wide scan that fills the residual map");
        b.check(p, "cbxSilent", "silent scan", true, 736, 7);
        b.tip(b.button(p, "btnAutoFit", "auto fit", 840, 4, 90),
              "Find the trail from a cold start, with uncertainties");
        b.label(p, "", "sigma(s)", 252, 8);
        // The default 0 stands for a derived value, not for exact times: rounding errors spread
        // evenly over one step have a standard deviation of step / sqrt 12, so times written to
        // 0.001 s give about 0.00029 s.
        b.tip(b.edit(p, "edAutoFitSigma", "0", 306, 6, 40),
              "Echo-time error of the auto fit, s (0: the table's written resolution / sqrt 12)");
        b.label(p, "", "draws", 350, 8);
        b.tip(b.edit(p, "edAutoFitDraws", "200", 386, 6, 36),
              "Monte Carlo draws of the auto fit (0: none)");
        // Two check boxes share the height of one row, at y 0 and 15, in the gap between the draws
        // field, which ends at 422, and the buttons from 490 on.
        b.tip(b.check(p, "cbxAutoFitFixedZ", "fixed z", false, 426, 0),
              "Hold the auto fit's height at the search height (else free, with a 5 km prior)");
        b.tip(b.check(p, "cbxAutoFitFlat", "flat", false, 426, 15),
              "Fit in the flat km frame of the scans instead of on the WGS84 Earth");
        b.place(new QProgressBar(p), "ProgressBar1", 490, 34, 486, 16);
        progress("ProgressBar1")->setValue(0);
        b.label(p, "", "search height (km)", 490, 56);
        // A scroll bar holds whole positions, not km; a position becomes a height by multiplying
        // with kZtryKmPerStep.
        auto* s = b.place(new QScrollBar(Qt::Horizontal, p), "sbrZtry", 610, 56, 300, 18);
        // The range goes first because setValue clamps to the range in force, and a new scroll
        // bar's default range need not hold the design position.
        s->setRange(melvo::kZtryMinPosition, melvo::kZtryMaxPosition);
        s->setValue(melvo::kZtryDesignPosition);
        // Makes a click in the trough move by one position, like the arrows, instead of Qt's
        // default page of 10.
        s->setPageStep(1);
        b.tip(s, "Search height of the scans; a change resets the scan centre and steps");
        // Computed from the same constants as the bar's start value, so label and bar agree before
        // the first change. A new start position needs no edit here.
        b.label(p, "lblZtry",
                std::to_string(melvo::kZtryDesignPosition * melvo::kZtryKmPerStep).c_str(), 916, 56,
                50);

        // The inner pages of the fitting page; they lie to the right of the two lists, which end
        // at x 482.
        auto* pc2 = b.tabs(p, "PageControl2", 488, 80, 490, 608);
        {
            QWidget* t = b.tab(pc2, "tsScanXY", "scan XY");
            b.label(t, "", "centre", 40, 4);
            b.label(t, "", "step", 116, 4);
            b.label(t, "", "N", 192, 4);
            // The four rows sit at y 22, 48, 74 and 100. The step and N fields below are placed by
            // hand at these same heights, so a change of the 26 pixel pitch must be carried over
            // to them.
            const char* rowName[] = {"x", "y", "z", "phi"};
            const char* ctr[] = {"edXtry", "edYtry", "edZtry", "edPhiTry"};
            // The phi row starts with a word, not a number, so its azimuth must be filled in
            // before a scan reads it; x, y and z start with usable numbers.
            const char* ctrT[] = {"0", "0", "90", "edPhiTry"};
            for (int k = 0; k < 4; ++k) {
                b.label(t, "", rowName[k], 4, 24 + k * 26, 30);
                b.edit(t, ctr[k], ctrT[k], 40, 22 + k * 26, 72);
            }
            // One step and one count serve both x and y, so the y row shows "(x, y)" where its own
            // fields would be.
            b.edit(t, "edDxy", "2", 116, 22, 72);
            b.edit(t, "edNXY", "5", 192, 22, 50);
            b.label(t, "", "(x, y)", 116, 50);
            b.edit(t, "edDz", "10", 116, 74, 72);
            b.edit(t, "edNz", "0", 192, 74, 50);
            b.edit(t, "edDphi", "10", 116, 100, 72);
            b.edit(t, "edNphi", "5", 192, 100, 50);

            b.label(t, "", "show if zansa<", 250, 24);
            b.edit(t, "edZansaShow", "1", 350, 22, 90);
            b.label(t, "", "ZansaMin Previous", 250, 50);
            b.edit(t, "edZansaMinPrevious", "1", 370, 48, 110);
            b.check(t, "cbxSuccessiveScan", "succesive scan", true, 250, 76);
            // The label and its field are created but hidden, so code that looks them up by name
            // still finds them, with the field's text at 0.9.
            b.label(t, "lblShiborikomiFCTR", "shiborikomi Fctr", 250, 100)->setVisible(false);
            b.edit(t, "edShiborikomiFCTR", "0.9", 350, 98, 60)->setVisible(false);
            b.check(t, "cbxFixPhi", "fix phi", false, 380, 76);

            // The contour scan has its own centre, steps and counts under separate names, so
            // setting it up leaves the grid fields above untouched.
            b.label(t, "", "contour:", 4, 134);
            b.label(t, "", "Xc", 60, 134);
            b.edit(t, "edXcenter", "0", 80, 132, 50);
            b.label(t, "", "Yc", 136, 134);
            b.edit(t, "edYcenter", "0", 156, 132, 50);
            b.label(t, "", "Dxy", 212, 134);
            b.edit(t, "edDXYdraw", "10", 240, 132, 40);
            b.label(t, "", "Nxy", 286, 134);
            b.edit(t, "edNxyDraw", "30", 314, 132, 40);
            b.label(t, "", "Nph(<=15)", 60, 160);
            b.edit(t, "edNphiDraw", "0", 136, 158, 40);
            b.label(t, "", "Dphi", 182, 160);
            b.edit(t, "edDphiDraw", "2", 214, 158, 40);
            b.label(t, "", "dXYmax", 290, 160);
            b.edit(t, "edDXYmax", "2", 346, 158, 40);

            b.tip(b.button(t, "btnScanXY", "scan XY", 4, 186, 80), "One scan of the grid above");
            b.tip(b.button(t, "btnResetXY", "reset XY", 88, 186, 80),
                  "Centre back to x = y = 0 at the search height and the LSQ azimuth; start "
                  "steps");
            b.tip(b.button(t, "btnResetDxyzp", "reset Dphi", 172, 186, 80),
                  "Steps of z, phi and x, y back to their start widths");
            b.tip(b.button(t, "btnClear8", "clear8", 256, 186, 70), "Empty the two lists below");
            // Hidden, like the next one, but still there to be found by name. The name begins with
            // "bnt", and a lookup has to spell it the same way; with equal captions, the name is
            // what tells the two buttons apart.
            b.button(t, "bntTestRange", "range", 330, 186, 60)->setVisible(false);
            b.button(t, "btnTestRange2", "range", 394, 186, 60)->setVisible(false);
            b.memo(t, "Memo7", 4, 216, 478, 170);
            b.memo(t, "Memo8", 4, 390, 478, 170);
            // Column heading for the list above it, which ends at y 560. The columns are spaced
            // with blanks in the text, so their positions shift with the font and its size.
            auto* l28 =
                b.label(t, "Label28",
                        " phi           theta          XM            YM            ZM       "
                        "     zansa                     vel",
                        4, 562, 478);
            QFont small = l28->font();
            // Scales the font in use instead of setting a fixed size, so the heading follows the
            // desktop's font: 10 points become 8.5.
            small.setPointSizeF(small.pointSizeF() * 0.85);
            l28->setFont(small);
        }
        {
            QWidget* t = b.tab(pc2, "tsCalKido", "CalKido");
            b.label(t, "", "MirrorPoint", 4, 4);
            b.label(t, "", "x", 4, 24, 12);
            // The three coordinates of M start with usable numbers, whereas phi and theta below
            // start with words and have to be filled in first, by hand or by a calculation.
            b.edit(t, "edMx", "100", 18, 22, 70);
            b.label(t, "", "y", 94, 24, 12);
            b.edit(t, "edMy", "-50", 108, 22, 70);
            b.label(t, "", "z", 184, 24, 12);
            b.edit(t, "edMz", "90", 198, 22, 70);
            b.label(t, "", "phi", 4, 52);
            b.edit(t, "edPhi", "edPhi", 30, 50, 70);
            b.label(t, "", "theta", 108, 52);
            b.edit(t, "edTheta", "edTheta", 146, 50, 70);
            b.label(t, "", "nSR->", 222, 52);
            b.edit(t, "edNsr", "1", 262, 50, 40);
            b.tip(b.button(t, "btnCalTheta", "cal theta", 280, 20, 80),
                  "The elevation theta that makes M the specular point of combination nSR");
            b.tip(b.button(t, "BtnCalTecho", "cal Techo", 366, 20, 80),
                  "Echo times, residual (zansa) and speed of the trail M, phi, theta");
            b.check(t, "cbxSilentMode", "silent mode", false, 310, 50);
            b.check(t, "cbxSxRmode", "SxR mode", false, 400, 50);
            b.tip(b.button(t, "btnClear6", "clear6", 400, 74, 70), "Empty the report below");
            // The result line is long: it wraps at its blanks into the two rows it has.
            auto* kekka = b.label(t, "lblTechoKekka", "lblTechoKekka", 4, 74, 392);
            kekka->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            kekka->setWordWrap(true);
            // Holds the label to y 74 to 104, so a long result cannot grow over the 1D scan group
            // that starts at 108.
            kekka->setFixedHeight(30);
            // A label centres its text vertically by default; aligned to the top, a short result
            // stays in the first row.
            kekka->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Lets the user mark the result with the mouse and copy it, which a plain label does
            // not offer.
            kekka->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // The four choices share one set of limits beside them. The start values suit x and y:
            // from -300 to 300 in 200 steps is 3 km a step. For z or phi the limits need to be set
            // anew.
            b.radio(t, "rg1Dscan", "1D scan", {"x", "y", "z", "phi"}, 2, 0, 4, 108, 110, 60);
            b.label(t, "", "min", 120, 116);
            b.edit(t, "ed1DscanMin", "-300", 146, 114, 60);
            b.label(t, "", "max", 212, 116);
            b.edit(t, "ed1DscanMax", "300", 240, 114, 60);
            b.label(t, "", "N", 306, 116);
            b.edit(t, "edN1dscan", "200", 320, 114, 50);
            b.tip(b.button(t, "btn1Dscan", "1D scan", 376, 112, 80),
                  "Vary the chosen parameter from min to max in N steps (scan1Dout_*.txt)");
            b.memo(t, "Memo6", 4, 174, 478, 402);
        }
        {
            QWidget* t = b.tab(pc2, "TabSheet7", "TabSheet7");
            b.memo(t, "Memo9", 4, 4, 478, 570);
        }
        // Built inside this block because its tab belongs to the inner page control pc2, which is
        // out of scope after the closing brace.
        orbitPage.Build(b, b.tab(pc2, "tsOrbit", "orbit"));
    }

    // ---------------------------------------------------------------- TabSheet6: log
    logPage.Build(b, b.tab(pc1, "TabSheet6", "TabSheet6"));
}
