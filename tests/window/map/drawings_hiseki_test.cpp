#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "common/format.h"
#include "data/ulonlat.h"
#include "drawings_fixture.h"
#include "sky/ucelestialnew.h"

using namespace melvo::test;
using melvo::Format;

namespace {

/// A trail 200 km south of the origin (pixel (300, 500)), well clear of the text block in the
/// upper left and the pair table at the upper right, three pairs of which 1 and 3 are checked.
struct HisekiDrawing : DrawingsFixture {
    void SetUp() override {
        DrawingsFixture::SetUp();
        form->cbx("cbxWithFP")->setChecked(false);
        SetSources({{"SRCA", 0, 0}}, 0);
        Ulonlat::Stations st = form->session.Stations();
        st.sourceList[1].lon = 139.5;
        st.sourceList[1].lat = 35.7;
        form->session.UseStations(st);
        SetSolution("0", "-200", "95", "190", "30", "15");
        form->SetText("edHHMMSS", "2008-07-28 05:45:05");
        form->SetText("lblZansaINFO", "  1.234568E-003");

        auto* list = form->clb("CheckListBox5");
        list->ClearItems();
        list->Add("header");
        const char* ids[] = {"", " S1->R1", " S1->R2", " S1->R3"};
        UryuseiNew::SRcombTables combs = form->session.Combinations();
        UryuseiNew::ModelTables model = form->session.Model();
        for (int k = 1; k <= 3; ++k) {
            list->Add(QString("pair %1").arg(k), k != 2);
            combs.srComb[k].techo = 0.25 * (k - 1);
            combs.srComb[k].rngCal = 300.0 + k;
            combs.srComb[k].ID = ids[k];
            model.elMn[k] = 10.0 + 4.0 * k;
        }
        combs.nSRcomb = 3;
        form->session.UseCombinations(combs);
        form->session.UseModelTables(model);
    }

    /// The lon/lat under M and the radiant, computed as the sky unit does for this trail.
    struct Expected {
        double lon, lat, ra, dec;
    };
    Expected Radiant(double phiFolded) const {
        Ulonlat::Tgeopos under;
        under.x = 0;
        under.y = -200;
        Ulonlat::XY2LonLat(under, form->session.Stations().sourceList[1]);
        UcelestialNew::TCelestial cel;
        cel.latitude = under.lat;
        cel.longitude = under.lon;
        cel.timeZone = UcelestialNew::jstHours;
        cel.year = 2008;
        cel.month = 7;
        cel.day = 28;
        cel.hour = 5;
        cel.minute = 45;
        cel.second = 5;
        double ra = 0, dec = 0, dist2 = 0;
        UcelestialNew::HoiFukkaku2RADEC(cel, ra, dec, phiFolded, 30, dist2);
        // The radiant found must lead back to the trail's direction.
        cel.RA = ra;
        cel.Dec = dec;
        double hoi = 0, fuk = 0;
        UcelestialNew::RADEC2HoiFukkaku(cel, hoi, fuk);
        EXPECT_NEAR(hoi, phiFolded, 1e-6);
        EXPECT_NEAR(fuk, 30, 1e-6);
        return {under.lon, under.lat, ra, dec};
    }

    /// The text block and pair table as they should read, written with the form's font.
    QImage ExpectedTexts(const std::string& phiLine, const Expected& e,
                         const std::vector<std::string>& pairLines,
                         const std::string& velText = "15") const {
        melvo::TImage scratch(600, 600);
        scratch.setFont(form->Image1()->font());
        melvo::TCanvas& c = scratch.Canvas();
        const std::pair<int, std::string> lines[] = {
            {20, "2008-07-28 05:45:05"},
            {65, "2008 07 28 05 45 05"},
            {80, "X  =0" + Format(" lon=%12.7f ", e.lon)},
            {95, "Y  =-200" + Format(" lat=%12.7f ", e.lat)},
            {110, "Z  =95"},
            {125, phiLine},
            {140, "th =30"},
            {155, "V  =" + velText + " zns=  1.234568E-003"},
            {170, Format("RA =%8.4f", e.ra)},
            {185, Format("DEC=%8.4f", e.dec)},
        };
        for (const auto& [y, text] : lines) c.TextOut(10, y, text);
        // The pair table at column 400, or further left when its widest line would run past
        // the picture's right edge (2 pixels kept free).
        const std::string header = "TechoOBS CAL rngCal  S->R";
        int widest = c.TextWidth(header);
        for (const auto& l : pairLines) widest = std::max(widest, c.TextWidth(l));
        const int x = std::min(400, 600 - 2 - widest);
        c.TextOut(x, 50, header);
        for (std::size_t k = 0; k < pairLines.size(); ++k)
            c.TextOut(x, 65 + 15 * static_cast<int>(k), pairLines[k]);
        return scratch.Picture();
    }

    /// The upper part of the picture, where only texts are drawn.
    static QImage TextArea(const QImage& img) { return img.copy(0, 0, 600, 300); }
};

const std::vector<std::string> kCheckedPairs = {
    // techo, (elMn[k] - elMn[1]) / V, rngCal, ID; pair 2 is unchecked and leaves no gap.
    "   0.000    0.000  301.000  S1->R1",
    "   0.500    0.533  303.000  S1->R3",
};

}  // namespace

TEST_F(HisekiDrawing, TextBlockShowsTheSolutionWithItsRadiant) {
    Click("btnDrawHiseki");
    ASSERT_TRUE(seams.messages.empty());
    const Expected e = Radiant(-170);
    EXPECT_TRUE(TextArea(Picture()) == TextArea(ExpectedTexts("phi=-170.000", e, kCheckedPairs)));
    // The comparison sees a change in the last digit of RA.
    Expected off = e;
    off.ra += 0.0003;
    EXPECT_FALSE(TextArea(Picture()) ==
                 TextArea(ExpectedTexts("phi=-170.000", off, kCheckedPairs)));
}

TEST_F(HisekiDrawing, PhiIsFoldedOnceBeforeItIsShownAndUsed) {
    struct Case {
        const char *phi, *line;
        double folded;
    };
    const Case cases[] = {{"-190", "phi= 170.000", 170}, {"540", "phi= 180.000", 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phi);
        Blank();
        form->SetText("edPHIdraw", c.phi);
        Click("btnDrawHiseki");
        EXPECT_TRUE(TextArea(Picture()) ==
                    TextArea(ExpectedTexts(c.line, Radiant(c.folded), kCheckedPairs)));
    }
}

TEST_F(HisekiDrawing, OnlyTheHeaderWhenNoPairIsListed) {
    form->clb("CheckListBox5")->ClearItems();
    form->clb("CheckListBox5")->Add("header");
    Click("btnDrawHiseki");
    EXPECT_TRUE(TextArea(Picture()) == TextArea(ExpectedTexts("phi=-170.000", Radiant(-170), {})));
}

TEST_F(HisekiDrawing, ArrowRunsOneSecondEachWayWithItsHeadAtTheTip) {
    // phi 90 (north), V 20.5: tail 20.5 km south of M, tip 20.5 km north, a 30 km head.
    form->SetText("edPHIdraw", "90");
    form->SetText("edVelDraw", "20.5");
    Click("btnDrawHiseki");
    const double back = 30 * std::cos(std::numbers::pi / 6), side = 15;
    struct Pt {
        const char* name;
        int col, row;
    };
    const Pt pts[] = {
        {"M", 300, 500},
        {"tail", 300, 520},
        {"tip", 300, 480},
        {"barb west", static_cast<int>(std::lround(300 - side)),
         static_cast<int>(std::lround(480 + back))},
        {"barb east", static_cast<int>(std::lround(300 + side)),
         static_cast<int>(std::lround(480 + back))},
    };
    // A line of width 2 covers its pixel and a neighbour.
    for (const Pt& p : pts)
        EXPECT_GT(Drawn(p.col - 1, p.row - 1, p.col + 2, p.row + 2), 0) << p.name;
    EXPECT_EQ(Drawn(0, 300, 600, 600) > 0, true);
    EXPECT_EQ(Drawn(0, 300, 280, 600), 0) << "nothing west of the head";
    EXPECT_EQ(Drawn(0, 530, 600, 600), 0) << "nothing beyond the tail";
    EXPECT_EQ(Drawn(0, 300, 600, 470), 0) << "nothing beyond the tip";
    EXPECT_EQ(form->Image1()->Canvas().PenWidth(), 2);
}

TEST_F(HisekiDrawing, ZeroSpeedIsTakenAsOneKilometrePerSecond) {
    form->SetText("edVelDraw", "0");
    Click("btnDrawHiseki");
    // Computed times are (elMn[k] - elMn[1]) / 1 s, finite.
    const std::vector<std::string> pairs = {"   0.000    0.000  301.000  S1->R1",
                                            "   0.500    8.000  303.000  S1->R3"};
    EXPECT_TRUE(TextArea(Picture()) ==
                TextArea(ExpectedTexts("phi=-170.000", Radiant(-170), pairs, "0")));
    // A 1 km trail with a 10 km head: nothing beyond 10 km of M.
    EXPECT_GT(Drawn(0, 300, 600, 600), 0);
    EXPECT_EQ(Drawn(0, 300, 288, 600), 0);
    EXPECT_EQ(Drawn(312, 300, 600, 600), 0);
}

TEST_F(HisekiDrawing, ASecondDrawingReplacesTheTextsInsteadOfWritingOverThem) {
    Click("btnDrawHiseki");
    form->SetText("edVelDraw", "0");
    Click("btnDrawHiseki");
    const std::vector<std::string> pairs = {"   0.000    0.000  301.000  S1->R1",
                                            "   0.500    8.000  303.000  S1->R3"};
    EXPECT_TRUE(TextArea(Picture()) ==
                TextArea(ExpectedTexts("phi=-170.000", Radiant(-170), pairs, "0")));

    // A long pair list ends inside the picture with a count of the pairs left out.
    auto* list = form->clb("CheckListBox5");
    UryuseiNew::SRcombTables combs = form->session.Combinations();
    UryuseiNew::ModelTables model = form->session.Model();
    for (int k = 4; k <= 60; ++k) {
        list->Add(QString("pair %1").arg(k), true);
        combs.srComb[k] = combs.srComb[3];
        model.elMn[k] = model.elMn[3];
    }
    combs.nSRcomb = 60;
    form->session.UseCombinations(combs);
    form->session.UseModelTables(model);
    Blank();
    Click("btnDrawHiseki");
    const int rows = (600 - 65 - form->Image1()->Canvas().TextHeight()) / 15 + 1;  // fit
    melvo::TImage scratch(600, 600);
    scratch.setFont(form->Image1()->font());
    const int x = Picture().width() - 2 - scratch.Canvas().TextWidth(kCheckedPairs[0]);
    scratch.Canvas().TextOut(std::min(400, x), 65 + 15 * (rows - 1),
                             "+" + std::to_string(59 - (rows - 1)) + " more");
    const QRect last(0, 65 + 15 * (rows - 1), 600, 15);
    EXPECT_TRUE(Picture().copy(last) == scratch.Picture().copy(last));
}

TEST_F(HisekiDrawing, TextThatIsNotANumberDrawsNothing) {
    for (const char* edit : {"edXdraw", "edVelDraw", "edMonth2", "edSecond2"}) {
        SCOPED_TRACE(edit);
        const std::string keep = form->Text(edit);
        form->SetText(edit, "edit me");
        Click("btnDrawHiseki");
        form->SetText(edit, keep);
        EXPECT_EQ(Drawn(0, 0, 600, 600), 0);
    }
}

TEST_F(HisekiDrawing, FpFollowsOnlyWhenWithFPIsChecked) {
    form->SetText("edTimeForFP", "400");
    form->memo("MemoFP")->Clear();
    Click("btnDrawHiseki");
    EXPECT_EQ(form->Text("edTimeForFP"), "400");
    EXPECT_TRUE(MemoLines("MemoFP").empty());

    form->cbx("cbxWithFP")->setChecked(true);
    Click("btnDrawHiseki");
    EXPECT_EQ(form->Text("edTimeForFP"), "0");
    ASSERT_EQ(MemoLines("MemoFP").size(), 10u);
    // The FP report takes phi as typed; only the trail drawing folds it.
    EXPECT_EQ(MemoLines("MemoFP")[2], "M     =(   0.0,-200.0,  95.0)");
}
