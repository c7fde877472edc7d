/*
 * Draws contour lines of a small residual grid through the window's button and checks them pixel
 * by pixel. The fixture puts a tilted plane into the scan store, so the column of each level can
 * be worked out by hand; the tests then change the level texts, the grid or the check boxes and
 * draw again. What they read back is the canvas, the minimum/maximum label, the messages and the
 * stored minimum map. A draw needs the data-ready box checked and three readable numbers,
 * otherwise it leaves canvas and label alone.
 */
#include "drawings_fixture.h"
#include "plot/contour.h"

using namespace melvo::test;

namespace {

/// A 2 x 2 grid over (0..200 km) x (0..200 km) whose value rises from -4.26 at x = 0 to -2.26
/// at x = 200: level L crosses at x = (L + 4.26) * 100 km, i.e. column 300 + that.
struct ContourDrawing : DrawingsFixture {
    void SetUp() override {
        DrawingsFixture::SetUp();
        // The overlays would paint over the contour lines or add to the pixel counts, so they
        // start switched off.
        for (const char* box : {"cbxWithHiseki", "cbxWithVLSQ", "cbxWithFP"})
            form->cbx(box)->setChecked(false);
        form->cbx("cbxContourDataReady")->setChecked(true);
        // A copy is edited and handed back through UseStore; changing s alone has no effect on the
        // window.
        melvo::ScanStore s = form->session.Store();
        s.nGridX = s.nGridY = 2;
        // With no phi steps, layer 0 is the only one scanned.
        s.nPhiScan = 0;
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 2; ++c) {
                // The first index runs along x and the second along y. The value depends on r
                // alone, so the contour lines are vertical.
                s.xGrid(r, c) = (r - 1) * 200.0;
                s.yGrid(r, c) = (c - 1) * 200.0;
                s.zansaMap(0, r, c) = r == 1 ? -4.26 : -2.26;
            }
        UseStore(std::move(s));
    }
    void Draw(const char* l1, const char* l2, const char* k) {
        form->SetText("edLevel1", l1);
        form->SetText("edLevel2", l2);
        form->SetText("edKankak", k);
        Click("btnDrawContour");
    }
};

}  // namespace

TEST_F(ContourDrawing, LevelColoursCountFromTheMapMinimum) {
    Draw("-5", "0", "0.1");
    // The label rounds to one decimal: -4.26 shows as -4.3 and -2.26 as -2.3.
    EXPECT_EQ(form->Text("lblZnsminmax"), "zns min,max->   -4.3   -2.3");
    struct Case {
        const char* level;
        int column;
        QColor colour;
    };
    // Level -4.2 lies (-4.2 + 4.26) * 100 = 6 km from the left edge, hence column 306; level -2.8
    // lies at 146 km, column 446. The range starts at -5, but the levels below -4.26 meet no part
    // of the grid.
    const Case cases[] = {{"-4.2", 306, QColor(0, 0, 0)},     {"-3.9", 336, QColor(0, 128, 0)},
                          {"-3.6", 366, QColor(0, 0, 255)},   {"-3.2", 406, QColor(0, 255, 255)},
                          {"-2.9", 436, QColor(255, 255, 0)}, {"-2.8", 446, QColor(255, 0, 0)}};
    for (const Case& c : cases) {
        EXPECT_EQ(Pixel(c.column, 200), c.colour) << c.level;  // y = 100 km
        EXPECT_EQ(Pixel(c.column, 150), c.colour) << c.level;  // y = 150 km, second triangle
    }
    // Column 320 has the value -4.06, between the lines of -4.1 (column 316) and -4.0 (column
    // 326).
    EXPECT_EQ(Pixel(320, 200), QColor(Qt::white)) << "between two levels";
    // The grid's upper edge, y = 200 km, is row 100.
    EXPECT_EQ(Drawn(0, 0, 600, 99), 0) << "nothing beyond the grid";
    EXPECT_EQ(form->Image1()->Canvas().PenWidth(), 1);
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(ContourDrawing, LevelEditsAreReadAsTheirNormalForm) {
    Draw("-5", "0", "0.1");
    const QImage reference = Picture();
    ASSERT_GT(Drawn(0, 0, 600, 600), 0);
    struct Case {
        const char *name, *l1, *l2, *k, *sameAs1, *sameAs2, *sameAsK;
    };
    // Each case names the plain texts it must equal; an interval of zero counts as 1.
    const Case cases[] = {
        {"swapped ends", "0", "-5", "0.1", "-5", "0", "0.1"},
        {"negative interval", "-5", "0", "-0.1", "-5", "0", "0.1"},
        {"zero interval", "-5", "0", "0", "-5", "0", "1"},
        {"blanks around", " -5 ", " 0", "0.1 ", "-5", "0", "0.1"},
    };
    for (const Case& c : cases) {
        // Each picture starts from an empty canvas, or lines of the previous draw would remain and
        // blur the comparison.
        Blank();
        Draw(c.sameAs1, c.sameAs2, c.sameAsK);
        const QImage want = Picture();
        Blank();
        Draw(c.l1, c.l2, c.k);
        EXPECT_TRUE(Picture() == want) << c.name;
    }
    Blank();
    Draw("-5", "0", "1");
    // Shows that the interval changes the picture at all, without which the equalities above would
    // prove little.
    EXPECT_FALSE(Picture() == reference) << "one decade apart differs from 0.1";
}

TEST_F(ContourDrawing, NothingHappensWithoutDataOrWithATextThatIsNotANumber) {
    // The label gets a marker text, so that any write to it would show. Each of the three draws
    // has a single obstacle: a level that is no number, an empty interval, the data-ready box off.
    form->SetText("lblZnsminmax", "lblZnsminmax");
    Draw("-5", "x", "0.1");
    Draw("-5", "0", "");
    form->cbx("cbxContourDataReady")->setChecked(false);
    Draw("-5", "0", "0.1");
    EXPECT_EQ(Drawn(0, 0, 600, 600), 0);
    EXPECT_EQ(form->Text("lblZnsminmax"), "lblZnsminmax");
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(ContourDrawing, TooManyLevelsAreRefusedWithOneMessage) {
    form->SetText("lblZnsminmax", "lblZnsminmax");
    // From -100000 to 0 in steps of 0.1 makes a million levels; the refusal comes before the label
    // or the canvas is touched.
    Draw("-100000", "0", "0.1");
    EXPECT_EQ(Drawn(0, 0, 600, 600), 0);
    EXPECT_EQ(form->Text("lblZnsminmax"), "lblZnsminmax");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].find("kankak"), std::string::npos);
}

TEST_F(ContourDrawing, TriangleWithAVertexBelowLevel1IsSkipped) {
    melvo::ScanStore s = form->session.Store();
    s.zansaMap(0, 1, 1) = -5.2;  // the first triangle's corner at (0, 0)
    UseStore(std::move(s));
    Draw("-5", "0", "0.1");
    // The first triangle holds the pixels with column - row < 200 (x + y < 200 km).
    const QImage img = Picture();
    int inFirst = 0;
    for (int row = 100; row <= 300; ++row)
        for (int col = 300; col - row < 197; ++col)
            inFirst += img.pixelColor(col, row) != QColor(Qt::white);
    EXPECT_EQ(inFirst, 0) << "first triangle is skipped";
    EXPECT_GT(Drawn(300, 100, 500, 110), 0) << "the second triangle is still contoured";
    // The skipped corner still counts for the minimum in the label.
    EXPECT_EQ(form->Text("lblZnsminmax"), "zns min,max->   -5.2   -2.3");
}

TEST_F(ContourDrawing, SinglePointGridStillWritesLabelAndMinimumMap) {
    melvo::ScanStore s = form->session.Store();
    // One point spans no cell, so there is nothing to contour, but the minimum over the phi layers
    // -1 to 1 is still formed: -3.7 from layer 0. The layer with the no-residual mark enters
    // neither the minimum nor the maximum.
    s.nGridX = s.nGridY = 1;
    s.nPhiScan = 1;
    s.zansaMap(-1, 1, 1) = -3.0;
    s.zansaMap(0, 1, 1) = -3.7;
    s.zansaMap(1, 1, 1) = melvo::kNoResidualMark;
    UseStore(std::move(s));
    Draw("-5", "0", "0.1");
    EXPECT_EQ(Drawn(0, 0, 600, 600), 0);
    EXPECT_EQ(form->Text("lblZnsminmax"), "zns min,max->   -3.7   -3.0");
    EXPECT_EQ(form->session.Store().zansaMap(melvo::kMinimumMapLayer, 1, 1), -3.7);
}

TEST_F(ContourDrawing, OverlaysRunOnlyWhenChecked) {
    SetSources({{"SRCA", 0, -100}}, 0);
    SetSolution("0", "0", "100", "0", "0", "30");
    // A value other than 0, so that the reset by the FP overlay can be told from no change.
    form->SetText("edTimeForFP", "600");
    form->memo("MemoFP")->Clear();
    Draw("-5", "0", "0.1");
    EXPECT_EQ(form->Text("edTimeForFP"), "600");
    EXPECT_TRUE(MemoLines("MemoFP").empty());

    form->cbx("cbxWithFP")->setChecked(true);
    Draw("-5", "0", "0.1");
    EXPECT_EQ(form->Text("edTimeForFP"), "0") << "the FP time is reset first";
    ASSERT_EQ(MemoLines("MemoFP").size(), 10u);
    EXPECT_EQ(MemoLines("MemoFP")[0], "SRCA      0.0   -100.0  0.000");
}
