/*
 * Tests the wavefront part of the main window: finding direction and speed of a front from arrival
 * times, and drawing the results on the map. The fixture puts small station sets, times,
 * ready-made solutions and a blank map into the window, the tests press its buttons, and the
 * results are read back from the memos, the session state and single pixels. Calculation and
 * drawing are tested apart, so the drawing tests do not depend on a fit. On the blank map one
 * kilometre is one pixel, which lets the expected pixels be worked out by hand. The animation
 * tests let the map be reloaded and ask the map in force for the pixels.
 */
#include <QColor>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "support/guitest.h"

using melvo::test::GuiFixture;

namespace {

struct Station {
    const char* name;
    double x, y;  // km
};

// A QColor built from a QRgb is opaque whatever the alpha of the pixel, so only red, green and
// blue decide.
bool IsColour(QRgb p, QColor c) {
    return QColor(p) == c;
}

/// Counts dark (text) pixels in a band of the picture.
int DarkPixels(const QImage& img, int x0, int x1, int y0, int y1) {
    // Upper limits are exclusive, so bands that touch share no row. Pure red and pure blue also
    // count as dark, with gray values of 87 and 39, so a band has to stay clear of arrows and
    // fronts.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
}

/// The main window with stations, times and, where asked, a blank 600 x 600 map whose pixel
/// (300, 300) is the origin at 1 km per pixel.
struct WavefrontWindow : GuiFixture {
    void SetUp() override { Start(); }

    // Replaces the stations in the session, the observer check list and the grid together, since
    // the buttons under test use all three. Takes at most 10 stations of each kind.
    void Stations(const std::vector<Station>& sources, const std::vector<Station>& observers) {
        Ulonlat::Stations st = form->session.Stations();
        auto fill = [](auto& list, const std::vector<Station>& from, int& count) {
            // The lists count from 1. All ten places are emptied first, so that a smaller set
            // leaves no station of the previous one in use.
            for (int k = 1; k <= 10; ++k) list[k] = Ulonlat::Tgeopos{};
            count = static_cast<int>(from.size());
            for (int k = 1; k <= count; ++k) {
                const Station& s = from[static_cast<std::size_t>(k - 1)];
                list[k].name = s.name;
                list[k].x = s.x;
                list[k].y = s.y;
                list[k].inUse = true;
            }
        };
        fill(st.sourceList, sources, st.nSource);
        fill(st.observerList, observers, st.nObserver);
        // The first source is the origin, placed on the built-in maps.
        st.sourceList[1].lon = 139.5;
        st.sourceList[1].lat = 35.7;
        form->session.UseStations(st);
        auto* grid = form->grid("StringGrid1");
        auto* checks = form->clb("CheckListBox1");
        checks->ClearItems();
        for (int j = 1; j <= st.nObserver; ++j) {
            // Observer j has grid row j but check list item j - 1. Row 0 and column 0 of the grid
            // hold the names.
            grid->SetCell(0, j, st.observerList[j].name.c_str());
            checks->Add(st.observerList[j].name.c_str(), true);
            // Empties the times of all three sources, so a test has only the times it enters
            // itself.
            for (int s = 1; s <= 3; ++s) grid->SetCell(s, j, "");
        }
        for (int s = 1; s <= st.nSource; ++s) grid->SetCell(s, 0, st.sourceList[s].name.c_str());
    }

    /// Sources SRC1..SRC3 and observers A (0, 0), B (10, 0), C (0, 10) km.
    void Abc() {
        Stations({{"SRC1", 0, 0}, {"SRC2", 50, 0}, {"SRC3", 0, 50}},
                 {{"A", 0, 0}, {"B", 10, 0}, {"C", 0, 10}});
    }

    // The column is the source number from 1, and the first time goes to row 1. Rows beyond the
    // given times keep their content.
    void Times(int source, const std::vector<const char*>& times) {
        for (std::size_t j = 0; j < times.size(); ++j)
            form->grid("StringGrid1")->SetCell(source, static_cast<int>(j) + 1, times[j]);
    }

    void BlankMap() {
        form->state.mapReady = true;
        form->state.georef = melvo::MapGeoref{};
        form->state.georef.mapRefB.x = 300;
        form->state.georef.mapRefB.y = 300;
        form->state.georef.kmPerPixelX = 1.0;
        // Negative because rows grow downwards while y grows northwards: a point 20 km north of
        // the origin is in row 280, not 320.
        form->state.georef.kmPerPixelY = -1.0;
        QImage blank(600, 600, QImage::Format_RGB32);
        blank.fill(Qt::white);
        // Replaces the picture as a whole, so earlier drawings are gone as well.
        form->Image1()->SetPicture(blank);
    }

    /// Solutions as "calculate" leaves them, every list item checked.
    void Solutions(const std::vector<Ulonlat::Tryusei>& sols, bool lsqReady, bool combReady) {
        // Works on a copy of the state and hands it back at the end, so whatever is not set here,
        // such as velSource, stays as it was.
        Ulonlat::WavefrontState wf = form->session.Wavefront();
        auto* list = form->clb("CheckListBox2");
        list->ClearItems();
        for (std::size_t k = 0; k < sols.size(); ++k) {
            // List item k and solution k must belong together. Entry 0 is the least-squares
            // solution, the three-station ones start at 1.
            wf.ryuseiList[static_cast<int>(k)] = sols[k];
            list->Add(QString::fromStdString(sols[k].comment), true);
        }
        // Entry 0 is not counted. An empty list would give -1, so at least the least-squares entry
        // has to be passed.
        wf.nComb = static_cast<int>(sols.size()) - 1;
        wf.lsqReady = lsqReady;
        wf.combReady = combReady;
        // The origin, which BlankMap places at pixel (300, 300). Arrows and fronts start from
        // there.
        wf.lsqCentre.x = 0.0;
        wf.lsqCentre.y = 0.0;
        form->session.KeepWavefront(wf);
    }

    QImage Picture() const { return form->Image1()->Picture(); }
    QRgb Px(int x, int y) const { return form->Image1()->Picture().pixel(x, y); }
};

// Result for the times 10.0, 10.2 and 10.0 at A, B and C. Counted from A, the sum of x squared is
// 100, as is that of y squared, and x times delay gives 10 * 0.2 = 2. So bx is 0.02 s/km and by 0:
// direction 0, speed 1 / 0.02 = 50 km/s.
const std::vector<std::string> kAbcLsqLines = {
    "Least Square Fitting",
    "|  100.000    0.000 | |bx|   |   2.000|",
    "|                   | |  | = |        |",
    "|    0.000  100.000 | |by|   |   0.000|",
    " ",
    "phi=     0.0 V=    50.0",
};

std::vector<std::string> Tail(const std::vector<std::string>& lines, std::size_t n) {
    // A memo that is too short is returned whole. The comparison then fails and shows the lines,
    // where end() - n would leave the vector.
    if (lines.size() < n) return lines;
    return {lines.end() - static_cast<long>(n), lines.end()};
}

}  // namespace

// ------------------------------------------------------------------ make combination

TEST_F(WavefrontWindow, MakeCombinationListsAndStoresTheChosenSourcesTriples) {
    Abc();
    // B, 10 km east, is reached 0.2 s after A, and C, 10 km north, at the same time as A: the
    // front moves east at 50 km/s.
    Times(1, {"10.0", "10.2", "10.0"});
    Click("btnMakeCombination");
    EXPECT_EQ(Tail(MemoLines("Memo2"), 3),
              (std::vector<std::string>{"Determine phi,V from 3-point obs", "1 2 3 A B C ",
                                        "phi=     0.0 V=    50.0"}));
    // Taken by reference, so the checks after the second click see what that click stored.
    const auto& wf = form->session.Wavefront();
    EXPECT_EQ(wf.nComb, 1);
    EXPECT_TRUE(wf.combReady);
    EXPECT_EQ(wf.ryuseiList[1].comment, "SRC1+A/B/C");
    EXPECT_NEAR(wf.ryuseiList[1].vel, 50.0, 1e-9);

    // Source 2 has no times: the triple is listed with a blank line and nothing is kept.
    form->rg("rgChooseSource")->SetItemIndex(1);
    Click("btnMakeCombination");
    EXPECT_EQ(Tail(MemoLines("Memo2"), 3),
              (std::vector<std::string>{"Determine phi,V from 3-point obs", "1 2 3 A B C ", " "}));
    // The earlier solution of source 1 must not survive, or it would be taken for one of source 2.
    EXPECT_EQ(wf.nComb, 0);
    EXPECT_FALSE(wf.combReady);
}

TEST_F(WavefrontWindow, MoreTriplesThanRoomKeepTheListAndTheSolutionListInStep) {
    // Seven observers give 35 triples. The first 10 are stored and the other 25 are just listed
    // and counted in the closing line of Memo2.
    Stations({{"SRC1", 0, 0}}, {{"A", 0, 0},
                                {"B", 31, 2},
                                {"C", -7, 19},
                                {"D", 23, 41},
                                {"E", -29, -13},
                                {"F", 13, -37},
                                {"G", 47, 17}});
    // A front toward phi 0 at 40 km/s through A at 10 s.
    Times(1, {"10", "10.775", "9.825", "10.575", "9.275", "10.325", "11.175"});
    Click("btnMakeCombination");
    EXPECT_EQ(form->session.Wavefront().nComb, 10);
    EXPECT_EQ(MemoLines("Memo2").back(),
              "25 further solutions listed but not stored (room for 10)");

    // Without auto draw "calculate" fits just the chosen source.
    form->cbx("cbxAutoDraw")->setChecked(false);
    Click("btnCalculate");
    auto* list = form->clb("CheckListBox2");
    // One least-squares entry and the ten stored triples. In the order A/B/C, A/B/D and so on,
    // five triples start with A/B and four with A/C, so the tenth is A/D/E.
    ASSERT_EQ(list->Count(), 11);
    EXPECT_EQ(list->ItemText(10).toStdString(), "    0.0   40.00 SRC1+A/D/E");
}

// ------------------------------------------------------------------ LSQ fit

TEST_F(WavefrontWindow, LsqFitWritesTheNormalEquationsAndSeedsThePhiEdits) {
    Abc();
    Times(1, {"10.0", "10.2", "10.0"});
    Click("btnLSQ");
    EXPECT_EQ(Tail(MemoLines("Memo3"), 6), kAbcLsqLines);
    // The fitted angle goes into all three fields.
    for (const char* e : {"edPhiLSEQ", "edPhiTry", "edPhi"})
        EXPECT_EQ(form->Text(e), "     0.0") << e;
    const auto& wf = form->session.Wavefront();
    EXPECT_EQ(wf.ryuseiList[0].comment, "LSQ (A B C)");
    EXPECT_TRUE(wf.lsqReady);
    // The centre is the mean position of the observers used: (0 + 10 + 0) / 3 in both directions.
    EXPECT_DOUBLE_EQ(wf.lsqCentre.x, 10.0 / 3.0);
    EXPECT_DOUBLE_EQ(wf.lsqCentre.y, 10.0 / 3.0);
}

TEST_F(WavefrontWindow, LsqFitWithTwoObserversKeepsThePreviousSolution) {
    Stations({{"SRC1", 0, 0}}, {{"P", 12.3, -45.6}, {"Q", 57.9, 31.4}, {"R", 0, 10}, {"S", 9, 2}});
    Times(1, {"10.0", "11.0", "10.4", "10.1"});
    Click("btnLSQ");
    // A copy, since the entry itself might be changed by the second fit.
    const Ulonlat::Tryusei before = form->session.Wavefront().ryuseiList[0];
    ASSERT_EQ(before.comment, "LSQ (P Q R S)");
    const std::string phiBefore = form->Text("edPhiLSEQ");

    // Item 2 is the third observer, R. Together with the blank time of S in grid row 4 this leaves
    // P and Q, one short of what a fit needs, and tries both ways of leaving an observer out.
    form->clb("CheckListBox1")->SetChecked(2, false);
    form->grid("StringGrid1")->SetCell(1, 4, " ");
    const std::size_t linesBefore = MemoLines("Memo3").size();
    Click("btnLSQ");
    // The heading is all that the second attempt adds, and the solution, its angle field and its
    // ready flag stay.
    EXPECT_EQ(MemoLines("Memo3").size(), linesBefore + 1);
    EXPECT_EQ(MemoLines("Memo3").back(), "Least Square Fitting");
    const auto& wf = form->session.Wavefront();
    EXPECT_EQ(wf.ryuseiList[0].comment, before.comment);
    EXPECT_EQ(wf.ryuseiList[0].phi, before.phi);
    EXPECT_EQ(form->Text("edPhiLSEQ"), phiBefore);
    EXPECT_TRUE(wf.lsqReady);
    // The centre is set from the remaining two observers even though no solution comes of them: x
    // = (12.3 + 57.9) / 2 = 35.1.
    EXPECT_DOUBLE_EQ(wf.lsqCentre.x, (12.3 + 57.9) / 2);
    EXPECT_DOUBLE_EQ(wf.lsqCentre.y, (-45.6 + 31.4) / 2);
}

TEST_F(WavefrontWindow, NonNumericTimeEndsFitAndCalculateWithOneMessage) {
    Abc();
    Times(1, {"10.0", "10.2", "10.0"});
    // A good fit first, so that there is a solution the failing one must leave alone.
    Click("btnLSQ");
    // The second character is the letter O, not a zero.
    Times(1, {"10.0", "1O.2", "10.0"});
    Click("btnLSQ");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0], "'1O.2' is not a valid floating point value");
    // The heading is written before the times are read, so it is there although the fit fails.
    EXPECT_EQ(MemoLines("Memo3").back(), "Least Square Fitting");
    EXPECT_EQ(form->session.Wavefront().ryuseiList[0].comment, "LSQ (A B C)");

    Click("btnCalculate");
    EXPECT_EQ(seams.messages.size(), 2u);
    // "Calculate" empties Memo3 and begins with a fit. The message ends the whole run, so just the
    // heading of that one attempt is left.
    EXPECT_EQ(MemoLines("Memo3"), std::vector<std::string>{"Least Square Fitting"});
}

// ------------------------------------------------------------------ calculate, deselect

TEST_F(WavefrontWindow, CalculateFitsTheEnabledSourcesAndListsTheLast) {
    Abc();
    Times(1, {"10.0", "10.2", "10.0"});  // source 1: east at 50 km/s
    Times(2, {"10.0", "10.0", "10.4"});  // source 2: north at 25 km/s
    Times(3, {"10.4", "10.0", "10.4"});  // source 3: west, but not enabled
    Click("btnMakeCombination");         // one three-station solution of source 1
    // Set here to show that "calculate" clears it. The page is likewise set to one that differs
    // from the page expected afterwards.
    form->cbx("cbxFixPhi")->setChecked(true);
    form->pages("PageControl1")->setCurrentIndex(0);

    Click("btnCalculate");
    EXPECT_TRUE(seams.messages.empty());
    const auto memo3 = MemoLines("Memo3");
    // Sources 1 and 2 are fitted. Source 3 has times, but its box is off.
    EXPECT_EQ(std::count(memo3.begin(), memo3.end(), "Least Square Fitting"), 2);
    EXPECT_EQ(memo3.back(), "phi=    90.0 V=    25.0");
    // The chooser moves to the last source fitted. Its index counts from 0, velSource from 1.
    EXPECT_EQ(form->rg("rgChooseSource")->ItemIndex(), 1);
    EXPECT_EQ(form->session.Wavefront().velSource, 2);
    auto* list = form->clb("CheckListBox2");
    ASSERT_EQ(list->Count(), 2);
    // Item 0 has the fit of source 2, while item 1 is still the triple of source 1 found by
    // btnMakeCombination. Just the new least-squares entry is checked.
    EXPECT_EQ(list->ItemText(0).toStdString(), "   90.0   25.00 LSQ (A B C)");
    EXPECT_EQ(list->ItemText(1).toStdString(), "    0.0   50.00 SRC1+A/B/C");
    EXPECT_TRUE(list->Checked(0));
    EXPECT_FALSE(list->Checked(1));
    EXPECT_FALSE(form->Checked("cbxFixPhi"));
    EXPECT_EQ(form->pages("PageControl1")->currentIndex(), 2);

    // Without auto draw only the chosen source is fitted, and the page stays.
    form->cbx("cbxAutoDraw")->setChecked(false);
    form->rg("rgChooseSource")->SetItemIndex(0);
    form->pages("PageControl1")->setCurrentIndex(1);
    Click("btnCalculate");
    EXPECT_EQ(Tail(MemoLines("Memo3"), 6), kAbcLsqLines);
    EXPECT_EQ(form->session.Wavefront().velSource, 1);
    EXPECT_EQ(form->pages("PageControl1")->currentIndex(), 1);

    // A source that is not loaded is skipped silently.
    form->cbx("cbxAutoDraw")->setChecked(true);
    form->cbx("cbxSRCE3on")->setChecked(true);
    Ulonlat::Stations st = form->session.Stations();
    // Source 2 is now enabled but not loaded, so sources 1 and 3 remain: again two headings, and
    // source 3 is the last. There B is reached 0.4 s before A, which gives west at 25 km/s.
    st.sourceList[2].inUse = false;
    form->session.UseStations(st);
    Click("btnCalculate");
    const auto again = MemoLines("Memo3");
    EXPECT_EQ(std::count(again.begin(), again.end(), "Least Square Fitting"), 2);
    EXPECT_EQ(form->session.Wavefront().velSource, 3);
    EXPECT_EQ(MemoLines("Memo3").back(), "phi=   180.0 V=    25.0");
}

TEST_F(WavefrontWindow, DeselectKeepsTheLsqLineAndSelectAllChecksEverything) {
    Solutions({{0, 1, "LSQ"}, {0, 1, "one"}, {0, 1, "two"}}, true, true);
    // Item 0 is tried in both states, because btnDeselect must leave it as it is: unchecked first,
    // checked below. Clearing or setting it regardless would fail one of the two.
    form->clb("CheckListBox2")->SetChecked(0, false);
    Click("btnDeselect");
    auto* list = form->clb("CheckListBox2");
    EXPECT_FALSE(list->Checked(0));
    EXPECT_FALSE(list->Checked(1));
    EXPECT_FALSE(list->Checked(2));
    list->SetChecked(0, true);
    Click("btnDeselect");
    EXPECT_TRUE(list->Checked(0));
    Click("btnSelectAll");
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(list->Checked(k)) << k;
}

// ------------------------------------------------------------------ drawings

TEST_F(WavefrontWindow, ArrowOfPhi90PointsUpAndIsVelPixelsLong) {
    Abc();
    BlankMap();
    // Phi counts from east through north, so 180 points left and 90 up. The lengths are 30 and 40
    // pixels, one per km/s.
    Solutions({{180.0, 30.0, "LSQ"}, {90.0, 40.0, "north"}}, true, true);
    Click("btnDrawVel");
    const QColor red(Qt::red);
    // The three-station arrow, pen width 1, from the centre pixel (300, 300) up 40 rows.
    for (int y = 260; y <= 299; ++y) EXPECT_TRUE(IsColour(Px(300, y), red)) << y;
    EXPECT_FALSE(IsColour(Px(300, 259), red));
    EXPECT_FALSE(IsColour(Px(299, 280), red));
    EXPECT_FALSE(IsColour(Px(301, 280), red));
    // The least-squares arrow, pen width 5, 30 pixels west.
    EXPECT_TRUE(IsColour(Px(270, 300), red));
    // A pen of width 5 centred on row 300 covers rows 298 to 302, so row 303 is the first one free
    // below.
    EXPECT_TRUE(IsColour(Px(285, 302), red));
    EXPECT_FALSE(IsColour(Px(285, 303), red));
    EXPECT_FALSE(IsColour(Px(265, 300), red));
    // Drawing has to put the pen colour back to black for whatever is drawn next.
    EXPECT_EQ(form->Image1()->Canvas().PenColor(), QColor(Qt::black));
}

TEST_F(WavefrontWindow, DrawVelFollowsTheReadyFlagsAndWritesTheLegend) {
    struct Case {
        const char* name;
        bool lsqReady, combReady;
        bool lsqArrow, combArrow;
        int legendItems;
    };
    // All four combinations of the two flags. A solution that is not ready gets neither an arrow
    // nor a legend line, even though it is in the list and checked.
    const Case cases[] = {
        {"both", true, true, true, true, 2},
        {"three-station only", false, true, false, true, 1},
        {"least squares only", true, false, true, false, 1},
        {"neither", false, false, false, false, 0},
    };
    Abc();
    for (const Case& c : cases) {
        // A blank picture for each case, or arrows and legend of the case before would still be
        // found.
        BlankMap();
        Solutions({{180.0, 30.0, "LSQ (A B C)"}, {90.0, 40.0, "SRC1+A/B/C"}}, c.lsqReady,
                  c.combReady);
        Click("btnDrawVel");
        const QImage img = Picture();
        // The first point is on the westward arrow, 20 of its 30 pixels out, the second on the
        // northward one, 20 of 40.
        EXPECT_EQ(IsColour(img.pixel(280, 300), Qt::red), c.lsqArrow) << c.name;
        EXPECT_EQ(IsColour(img.pixel(300, 280), Qt::red), c.combArrow) << c.name;
        EXPECT_GT(DarkPixels(img, 10, 200, 20, 35), 0) << c.name << ": observation time";
        EXPECT_GT(DarkPixels(img, 10, 200, 35, 50), 0) << c.name << ": header";
        // The legend has rows of 15 pixels, with the items starting at 50. Three rows are looked
        // at for two solutions at most, so an extra line would be noticed.
        for (int band = 0; band < 3; ++band)
            EXPECT_EQ(DarkPixels(img, 10, 250, 50 + 15 * band, 65 + 15 * band) > 0,
                      band < c.legendItems)
                << c.name << ": legend line " << band;
    }
}

TEST_F(WavefrontWindow, DrawHamenDrawsEveryCheckedWavefrontWithTheEchoList) {
    Abc();
    // B has no time but must still appear in the echo list. C has a time and is left out through
    // its check box.
    Times(1, {"10.0", "", "10.0"});
    BlankMap();
    // Flags off: the wavefronts are drawn all the same.
    Solutions({{90.0, 40.0, "LSQ"}, {0.0, 30.0, "east"}, {45.0, 30.0, "unchecked"}}, false, false);
    form->clb("CheckListBox2")->SetChecked(2, false);
    form->clb("CheckListBox1")->SetChecked(2, false);  // C is left out of the echo list
    Click("btnDrawHamen");
    const QColor blue(Qt::blue);
    // Least squares: pen width 3, horizontal through the centre, 400 pixels long.
    for (int x : {101, 200, 300, 400, 499}) EXPECT_TRUE(IsColour(Px(x, 300), blue)) << x;
    // Pen width 3 covers rows 299 to 301.
    EXPECT_TRUE(IsColour(Px(200, 301), blue));
    EXPECT_FALSE(IsColour(Px(200, 302), blue));
    EXPECT_FALSE(IsColour(Px(96, 300), blue));
    EXPECT_FALSE(IsColour(Px(504, 300), blue));
    // Moving east: a vertical line, pen width 1.
    EXPECT_TRUE(IsColour(Px(300, 150), blue));
    EXPECT_FALSE(IsColour(Px(301, 150), blue));
    // The unchecked north-east solution would cross (350, 250).
    EXPECT_FALSE(IsColour(Px(350, 250), blue));
    // Legend of the two checked items, then the echo list: header, SRC1-A, SRC1-B.
    const QImage img = Picture();
    // The legend's second item is in rows 65 to 79 and the row below is empty. The echo list has
    // its header from 30, its two lines from 45 and 60, and nothing from 75 on.
    EXPECT_GT(DarkPixels(img, 10, 200, 65, 80), 0);
    EXPECT_EQ(DarkPixels(img, 10, 200, 80, 95), 0);
    EXPECT_GT(DarkPixels(img, 400, 590, 30, 45), 0);
    EXPECT_GT(DarkPixels(img, 400, 590, 60, 75), 0);
    EXPECT_EQ(DarkPixels(img, 400, 590, 75, 90), 0);
}

TEST_F(WavefrontWindow, DrawHamenListsTheDrawnSourcesColumnBesideAWrappedLegend) {
    Abc();
    // Both sources have a time at A, 10.0 and 20.0, so the text of the first line tells which
    // column was listed.
    Times(1, {"10.0", "11.0", "12.0"});
    Times(2, {"20.0", "", ""});
    BlankMap();
    // The listed solutions are source 2's (the last one "calculate" fitted) while the chooser
    // still shows source 1; the comment is far wider than the legend's room.
    const std::string comment =
        "LSQ (A B C D E F G H I J K L M N O P Q R S T U V W X Y Z AA BB CC DD EE FF GG HH)";
    Solutions({{90.0, 40.0, comment}}, true, false);
    Ulonlat::WavefrontState wf = form->session.Wavefront();
    // Solutions leaves velSource alone, so it is set afterwards in a second round of reading and
    // keeping the state.
    wf.velSource = 2;
    form->session.KeepWavefront(wf);
    form->rg("rgChooseSource")->SetItemIndex(0);
    Click("btnDrawHamen");
    const QImage img = Picture();
    // Header and one line: SRC2-A 20.0, SRC2-B, SRC2-C (empty times, still listed).
    melvo::TImage scratch(600, 600);
    // The expected line is drawn with the same font onto a picture of its own and compared pixel
    // by pixel, so the test needs no stored image and does not depend on how a platform renders
    // the text.
    scratch.setFont(form->Image1()->font());
    scratch.Canvas().TextOut(400, 45, "SRC2-A 20.0");
    const QRect firstLine(400, 45, 200, 15);
    EXPECT_TRUE(img.copy(firstLine) == scratch.Picture().copy(firstLine));
    // The legend wraps before the list: nothing in the gap left of it, its second row is used.
    EXPECT_EQ(DarkPixels(img, 392, 400, 20, 110), 0);
    EXPECT_GT(DarkPixels(img, 10, 200, 65, 80), 0) << "the comment's continuation";

    // Drawn again on the same picture: the blocks replace themselves.
    const QImage once = img.copy();
    Click("btnDrawHamen");
    EXPECT_TRUE(Picture() == once);
}

TEST_F(WavefrontWindow, DrawHamenAtTimeDrawsTheMovedLeastSquaresFront) {
    Abc();
    BlankMap();
    Solutions({{90.0, 40.0, "LSQ"}, {0.0, 30.0, "east"}}, true, true);
    form->SetText("edTime", "  0.5 ");
    Click("btnDrawHamenAtTime");
    const QColor blue(Qt::blue);
    // At 40 km/s the front has moved 20 km north after 0.5 s, to row 300 - 20 = 280. The rows on
    // either side are free, so the pen has width 1.
    EXPECT_TRUE(IsColour(Px(200, 280), blue));  // 20 km north
    EXPECT_FALSE(IsColour(Px(200, 279), blue));
    EXPECT_FALSE(IsColour(Px(200, 281), blue));
    EXPECT_FALSE(IsColour(Px(300, 150), blue));             // only entry 0
    EXPECT_EQ(DarkPixels(Picture(), 10, 200, 20, 100), 0);  // no legend

    // Two reasons for drawing nothing, each tried alone: a time that is not a number, and an
    // unchecked entry 0.
    for (const char* why : {"time", "unchecked"}) {
        BlankMap();
        const QImage before = Picture();
        if (std::string(why) == "time")
            form->SetText("edTime", "soon");
        else {
            // A readable time again, so that only the check box can be what stops the drawing.
            form->SetText("edTime", "0");
            form->clb("CheckListBox2")->SetChecked(0, false);
        }
        Click("btnDrawHamenAtTime");
        EXPECT_EQ(Picture(), before) << why;
    }
}

TEST_F(WavefrontWindow, WithoutAMapNothingIsDrawn) {
    Abc();
    Times(1, {"10.0", "10.2", "10.0"});
    BlankMap();
    Solutions({{90.0, 40.0, "LSQ"}, {0.0, 30.0, "east"}}, true, true);
    // Just the flag is taken away. Picture, scale and solutions are all in place, so anything
    // drawn in spite of it would show.
    form->state.mapReady = false;
    const QImage before = Picture();
    for (const char* b : {"btnDrawVel", "btnDrawHamen", "btnDrawHamenAtTime"}) {
        Click(b);
        EXPECT_EQ(Picture(), before) << b;
    }
}

// ------------------------------------------------------------------ animation

namespace {

/// The row of the phi-90 least-squares front at time t, found through the map in force.
int FrontRow(const TForm1& f, double velKmPerSec, double tSec) {
    Ulonlat::Tgeopos p;
    p.x = f.session.Wavefront().lsqCentre.x;
    // At phi 90 only y changes with time: 40 km/s and 0.5 s give 20 km north of the centre. The
    // conversion uses the map as it is at the moment of the call, so this has to be called after
    // the animation has loaded its map.
    p.y = f.session.Wavefront().lsqCentre.y + velKmPerSec * tSec;
    int col = 0, row = 0;
    f.state.georef.XY2Pixel(p, col, row);
    return row;
}

int CentreColumn(const TForm1& f) {
    int col = 0, row = 0;
    f.state.georef.XY2Pixel(f.session.Wavefront().lsqCentre, col, row);
    return col;
}

}  // namespace

TEST_F(WavefrontWindow, AnimationDrawsOneFrontPerFrame) {
    struct Case {
        const char* name;
        const char* t1;
        const char* t2;
        const char* dt;
        std::vector<double> drawn;
        std::vector<double> notDrawn;
        const char* lastTime;
    };
    // Exchanged limits must give the same frames as the right order. With a step of 0.3 the
    // seventh frame is at -1 + 6 * 0.3 = 0.8. The next would be 1.1, past the end, so the run
    // stops short of 1.
    const Case cases[] = {
        {"defaults",
         "-1",
         "1",
         "0.5",
         {-1, -0.5, 0, 0.5, 1},
         {-1.5, -0.75, 0.25, 1.5},
         "     1.000"},
        {"exchanged", "1", "-1", "0.5", {-1, -0.5, 0, 0.5, 1}, {-1.5, 1.5}, "     1.000"},
        {"dt 0.3",
         "-1",
         "1",
         "0.3",
         {-1, -0.7, -0.4, -0.1, 0.2, 0.5, 0.8},
         {-1.3, 1.1},
         "     0.800"},
    };
    Abc();
    const double vel = 40.0;
    // Off, so that the fronts are still in the picture at the end. With it on, the animation ends
    // with the arrows, as the tests below show.
    form->cbx("cbxAutoVel")->setChecked(false);
    for (const Case& c : cases) {
        BlankMap();
        Solutions({{90.0, vel, "LSQ"}}, true, false);
        // The picture as the animation's own map reload leaves it.
        form->Map().btnLoadImageClick(form->mapPage.animate);
        const QImage reloaded = Picture();
        // The waits add up over the whole test, so each case starts from 0.
        seams.waitedMs = 0;
        form->SetText("edTime1", c.t1);
        form->SetText("edTime2", c.t2);
        form->SetText("edDT", c.dt);
        Click("btnAnimHamen");
        ASSERT_TRUE(seams.messages.empty()) << c.name;
        // The fronts are horizontal, so any column within their length will do. This one is 50
        // pixels to the side of the centre.
        const int col = CentreColumn(*form) + 50;
        const QImage img = Picture();
        for (double t : c.drawn)
            EXPECT_TRUE(IsColour(img.pixel(col, FrontRow(*form, vel, t)), Qt::blue))
                << c.name << " t=" << t;
        for (double t : c.notDrawn) {
            const int row = FrontRow(*form, vel, t);
            // Compared with the reloaded map and not with white, since that map has colours of its
            // own.
            EXPECT_EQ(img.pixel(col, row), reloaded.pixel(col, row)) << c.name << " t=" << t;
        }
        // 200 ms for each frame: 1000 for the five frames of the first two cases, 1400 for the
        // seven of the last.
        EXPECT_EQ(seams.waitedMs, 200 * static_cast<int>(c.drawn.size())) << c.name;
        EXPECT_EQ(form->Text("edTime"), c.lastTime) << c.name;
    }
}

// Not driven to its end, the animation draws from its timer, one frame per tick with the
// event loop between, and a stop ends it at the frame shown.
TEST_F(WavefrontWindow, AnimationFramesComeFromTheTimerAndAStopEndsThem) {
    Abc();
    BlankMap();
    Solutions({{90.0, 40.0, "LSQ"}}, true, false);
    // Press just starts the work, and longWork stays set while it runs. Click, used in the other
    // animation tests, returns when the animation is finished.
    Press("btnAnimHamen");
    ASSERT_NE(form->longWork, nullptr);
    EXPECT_EQ(form->Text("edTime"), "0") << "no frame before the event loop runs";
    // The frames begin at -1 with steps of 0.5, so this is the second one. Waiting for it shows
    // that the timer goes on after the first frame and leaves later frames for the stop to
    // prevent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Text("edTime") == "    -0.500"; }, 30000));
    form->StopWork();
    // The work ends in the event loop, so the test keeps it running until longWork is cleared and
    // only then looks at the results.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->longWork == nullptr; }, 30000));
    EXPECT_EQ(form->Text("edTime"), "    -0.500");
    EXPECT_EQ(form->StatusText(), "animate: stopped at t = -0.500 s");
    EXPECT_EQ(seams.waitedMs, 0) << "the timer paces the frames";
    int col = 0, row = 0;
    form->state.georef.XY2Pixel(form->session.Wavefront().lsqCentre, col, row);
    EXPECT_TRUE(IsColour(Px(col, row - 10), Qt::red)) << "ended with the arrows, as asked";
}

TEST_F(WavefrontWindow, AnimationEndsWithTheArrowsWhenAsked) {
    Abc();
    BlankMap();
    Solutions({{90.0, 40.0, "LSQ"}}, true, false);
    Click("btnAnimHamen");
    int col = 0, row = 0;
    form->state.georef.XY2Pixel(form->session.Wavefront().lsqCentre, col, row);
    // Ten rows above the centre is on the arrow of phi 90. Here cbxAutoVel keeps its starting
    // state, unlike in AnimationDrawsOneFrontPerFrame.
    EXPECT_TRUE(IsColour(Px(col, row - 10), Qt::red));
}

TEST_F(WavefrontWindow, AnimationRefusesAStepThatNeverEnds) {
    Abc();
    BlankMap();
    Solutions({{90.0, 40.0, "LSQ"}}, true, true);
    Click("btnDrawVel");  // a drawing that a refused animation must not clear
    // A step of 0 would stay at the first time for ever, and a negative one would move away from
    // the end.
    for (const char* dt : {"0", "-0.5"}) {
        const QImage before = Picture();
        form->SetText("edDT", dt);
        Click("btnAnimHamen");
        EXPECT_EQ(MemoLines("Memo2").back(), "animate: dt must be greater than 0") << dt;
        // The refusal comes before the map is reloaded, or the arrows drawn above would be gone.
        // The unchanged edTime and the wait of 0 show that no frame was begun.
        EXPECT_EQ(Picture(), before) << dt;
        EXPECT_EQ(seams.waitedMs, 0) << dt;
        EXPECT_EQ(form->Text("edTime"), "0") << dt;
    }
    EXPECT_TRUE(seams.messages.empty());
}
