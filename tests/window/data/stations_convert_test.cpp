/*
 * Drives the window's conversion panel through its fields and buttons: degree-minute-second texts,
 * decimal degrees, and km east and north of the first source. Each click reads the fields as they
 * stand, so later steps in a test build on what earlier ones left there. Results are compared as
 * exact text, so decimals and leading blanks count.
 */
#include "support/guitest.h"

using melvo::test::GuiFixture;

TEST_F(GuiFixture, Panel3DmsTextsAndDegrees) {
    Start();
    Click("btn2Deg");  // the design texts
    EXPECT_EQ(form->Text("edLonDeg"), "139.5384444");
    EXPECT_EQ(form->Text("edLatDeg"), "35.6732222");

    form->SetText("edLonDoFunByo", "139E32");
    form->SetText("edLatDoFunByo", "35.6");  // not a DMS text: that pair is left alone
    Click("btn2Deg");
    EXPECT_EQ(form->Text("edLonDeg"), "???");
    EXPECT_EQ(form->Text("edLatDeg"), "35.6732222");

    // 0.538444 * 60 = 32.30664 minutes, then 0.30664 * 60 = 18.3984 seconds.
    form->SetText("edLonDeg", "139.538444");
    form->SetText("edLatDeg", "35.673222");
    Click("btn2DoFunByo");
    EXPECT_EQ(form->Text("edLonDoFunByo"), "139E32.18.3984");
    EXPECT_EQ(form->Text("edLatDoFunByo"), "35N40.23.5992");

    form->SetText("edLonDeg", "35N");  // already a DMS text: left alone
    form->SetText("edLatDeg", "-35.5");
    Click("btn2DoFunByo");
    EXPECT_EQ(form->Text("edLonDoFunByo"), "139E32.18.3984");
    EXPECT_EQ(form->Text("edLatDoFunByo"), "-35N30.00.0000");
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(GuiFixture, Panel3BadDegreesShowTheConversionErrorAfterTheLongitude) {
    Start();
    form->SetText("edLonDeg", "136.5");
    form->SetText("edLatDeg", "abc");
    Click("btn2DoFunByo");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0], "'abc' is not a valid integer value");
    // The longitude is written before the latitude fails, so only the latitude keeps its old text.
    EXPECT_EQ(form->Text("edLonDoFunByo"), "136E30.00.0000");
    EXPECT_EQ(form->Text("edLatDoFunByo"), "35N40.23.6");
}

TEST_F(GuiFixture, Panel3DegreesAndKmAgainstTheFirstSource) {
    Start();  // the first sample source, FUKUI 136.18 E 35.95 N, is the origin
    form->SetText("edLonDeg", "140.099");
    form->SetText("edLatDeg", " 36.083 ");
    Click("btnLonLat2xy");
    // East: 3.919 degrees * 111.317 km * cos(35.95) = 353.16. North: 0.133 * 111.317 = 14.81.
    EXPECT_EQ(form->Text("edXconv"), " 353.1586865");
    EXPECT_EQ(form->Text("edYconv"), "  14.8051743");

    form->SetText("edLonDeg", "x");
    Click("btnXY2LonLat");
    EXPECT_EQ(form->Text("edLonDeg"), " 140.0990000");
    EXPECT_EQ(form->Text("edLatDeg"), "  36.0830000");

    // not a number: nothing changes, no message
    form->SetText("edXconv", "1,5");
    form->SetText("edLonDeg", "keep");
    Click("btnXY2LonLat");
    EXPECT_EQ(form->Text("edLonDeg"), "keep");
    EXPECT_EQ(form->Text("edLatDeg"), "  36.0830000");
    // Now the longitude text "keep" stops the other direction, although 36 is a good latitude.
    form->SetText("edLatDeg", "36");
    Click("btnLonLat2xy");
    EXPECT_EQ(form->Text("edXconv"), "1,5");
    EXPECT_EQ(form->Text("edYconv"), "  14.8051743");
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(GuiFixture, Panel3BeforeAnyStationIsReadUsesTheOriginAtZero) {
    Start(false, false);
    form->SetText("edLonDeg", "1");
    form->SetText("edLatDeg", "1");
    Click("btnLonLat2xy");
    // The cosine of latitude 0 is 1, so a degree is equally long both ways.
    EXPECT_EQ(form->Text("edXconv"), " 111.3170997");
    EXPECT_EQ(form->Text("edYconv"), " 111.3170997");
}
