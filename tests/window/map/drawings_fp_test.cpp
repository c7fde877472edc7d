/*
 * Checks what a click on btnDrawFP leaves on the map picture and in MemoFP. The fixture sets a
 * trail and three sources on a map where x = 0 is column 300, so the place of the dots can be
 * worked out by hand. Columns below 120 are kept for the source labels, and dots are counted to
 * the right of them. The time edit carries over from click to click, which the last test follows
 * through the step and reset buttons.
 */
#include <cmath>

#include "drawings_fixture.h"

using namespace melvo::test;

namespace {

struct FpDrawing : DrawingsFixture {
    void SetUp() override {
        // Must come first: it starts the window and its form, which the two calls below fill in.
        DrawingsFixture::SetUp();
        // Trail along x, P 100 km above the origin, the source 100 km south of it.
        SetSolution("0", "0", "100", "0", "0", "30");
        SetSources({{"SRCA", 0, -100}, {"SRCB", 40, 0}, {"SRCC", -40, 0}}, 0);
    }
};

}  // namespace

// The source lies straight south of the trail point, so its direction has no part along x, and the
// dots must keep to x = 0, column 300, with one pixel of play on either side.
TEST_F(FpDrawing, PerpendicularIncidenceDotsTheGroundLineUnderTheOrigin) {
    Click("btnDrawFP");
    const QImage img = Picture();
    int dots = 0, rowsHit = 0;
    for (int y = 0; y < 600; ++y) {
        bool rowHit = false;
        for (int x = 120; x < 600; ++x) {  // right of the source labels
            if (img.pixelColor(x, y) == QColor(Qt::white)) continue;
            EXPECT_GE(x, 299) << "row " << y;
            EXPECT_LE(x, 301) << "row " << y;
            EXPECT_EQ(img.pixelColor(x, y), QColor(0, 128, 0)) << x << "," << y;
            ++dots;
            rowHit = true;
        }
        // Adds one for a row however many dots it holds, so a thick clump of dots cannot pass for
        // a long line.
        rowsHit += rowHit;
    }
    EXPECT_GT(rowsHit, 400) << "the line runs across the map";
    EXPECT_GT(dots, 400);

    const auto lines = MemoLines("MemoFP");
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "SRCA      0.0   -100.0  0.000");
    EXPECT_EQ(lines[4], "nsk   = 0.000 nskD= 1.000");
    EXPECT_EQ(lines[2], "M     =(   0.0,   0.0, 100.0)");  // t = 0: P is M
    EXPECT_EQ(lines[9], lines[2]);
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(FpDrawing, DotsAndLabelsTakeTheColourOfTheirSource) {
    struct Case {
        int item;
        QColor colour;
    };
    const Case cases[] = {{0, QColor(0, 128, 0)}, {1, QColor(0, 0, 255)}, {2, QColor(255, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Wipes the dots of the previous source, which would otherwise count as other.
        Blank();
        form->rg("rgSource")->SetItemIndex(c.item);
        Click("btnDrawFP");
        const QImage img = Picture();
        int own = 0, other = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 120; x < 600; ++x) {
                const QColor p = img.pixelColor(x, y);
                if (p == QColor(Qt::white)) continue;
                (p == c.colour ? own : other)++;
            }
        EXPECT_GT(own, 100);
        EXPECT_EQ(other, 0);
        // The three labels in their own colours, one under the other.
        for (int item = 0; item < 3; ++item) {
            const QColor want = item == 0   ? QColor(0, 128, 0)
                                : item == 1 ? QColor(0, 0, 255)
                                            : QColor(255, 0, 0);
            int hits = 0;
            // Labels are 15 rows apart and 12 rows are searched for each: item 2 is looked for in
            // rows 280 to 291.
            for (int y = 250 + 15 * item; y < 262 + 15 * item; ++y)
                for (int x = 20; x < 110; ++x) hits += img.pixelColor(x, y) == want;
            EXPECT_GT(hits, 5) << "label " << item;
        }
    }
    EXPECT_EQ(form->Image1()->Canvas().FontColor(), QColor(Qt::black));
}

TEST_F(FpDrawing, OnlyExistingSourcesGetALabel) {
    SetSources({{"SRCA", 0, -100}, {"SRCB", 40, 0}}, 0);
    Click("btnDrawFP");
    EXPECT_GT(Drawn(20, 265, 110, 277), 5);
    EXPECT_EQ(Drawn(20, 280, 110, 295), 0);
}

// Distance zero from source to trail point leaves no direction to work with; the report must still
// have its ten lines.
TEST_F(FpDrawing, SourceAtTheMeteorDrawsNoDots) {
    SetSolution("0", "0", "0", "0", "0", "30");
    SetSources({{"SRCA", 0, 0}}, 0);
    Click("btnDrawFP");
    EXPECT_EQ(Drawn(120, 0, 600, 600), 0);
    EXPECT_EQ(MemoLines("MemoFP").size(), 10u);
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(FpDrawing, WithoutAChosenSourceNothingIsDrawnAndTheMemoSaysWhy) {
    SetSources({}, -1);
    Click("btnDrawFP");
    EXPECT_EQ(Drawn(0, 0, 600, 600), 0);
    EXPECT_EQ(MemoLines("MemoFP"), std::vector<std::string>{"draw FP: no source chosen"});
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(FpDrawing, InputThatIsNotANumberChangesNothing) {
    form->memo("MemoFP")->Clear();
    form->memo("MemoFP")->Add("old report");
    for (const char* edit : {"edXdraw", "edTHdraw", "edTimeForFP"}) {
        SCOPED_TRACE(edit);
        const std::string keep = form->Text(edit);
        form->SetText(edit, "x1");
        Click("btnDrawFP");
        // Put back so that the next round has just one bad edit.
        form->SetText(edit, keep);
        EXPECT_EQ(MemoLines("MemoFP"), std::vector<std::string>{"old report"});
        EXPECT_EQ(Drawn(0, 0, 600, 600), 0);
    }
}

TEST_F(FpDrawing, StepsMoveTheTimeAndDrawResetOnlyRewritesTheEdits) {
    Click("btnFWD");
    EXPECT_EQ(form->Text("edTimeForFP"), " 200.0");
    ASSERT_EQ(MemoLines("MemoFP").size(), 10u);
    EXPECT_EQ(MemoLines("MemoFP")[0], "SRCA      0.0   -100.0  0.200");
    // The step of 200 ms at 30 km/s moves the point 6 km along x.
    EXPECT_EQ(MemoLines("MemoFP")[2], "M     =(   6.0,   0.0, 100.0)");

    Click("btnBKWD");
    EXPECT_EQ(form->Text("edTimeForFP"), "   0.0");
    EXPECT_EQ(MemoLines("MemoFP")[0], "SRCA      0.0   -100.0  0.000");

    // Values off the defaults, an empty memo and a white map expose a reset that does nothing or
    // one that also draws.
    form->SetText("edTimeForFP", "750");
    form->SetText("edDtimeForFP", "50");
    form->memo("MemoFP")->Clear();
    Blank();
    Click("btnResetTFP");
    EXPECT_EQ(form->Text("edTimeForFP"), "0");
    EXPECT_EQ(form->Text("edDtimeForFP"), "200");
    EXPECT_TRUE(MemoLines("MemoFP").empty());
    EXPECT_EQ(Drawn(0, 0, 600, 600), 0);

    form->SetText("edDtimeForFP", "abc");
    Click("btnFWD");
    EXPECT_EQ(form->Text("edTimeForFP"), "0");
    EXPECT_TRUE(MemoLines("MemoFP").empty());
}
