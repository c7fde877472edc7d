#include <gtest/gtest.h>

#include "window/fitting/samplewindow.h"

TEST_F(SampleWindow, CalThetaAndCalTechoAtTheSampleTrail) {
    // The form's initial azimuth text is no number: nothing happens.
    form->SetText("edPhi", "edPhi");
    Click("btnClear6");
    Click("btnCalTheta");
    Click("BtnCalTecho");
    EXPECT_EQ(form->Text("edTheta"), "edTheta");
    EXPECT_EQ(form->Text("lblTechoKekka"), "lblTechoKekka");
    EXPECT_TRUE(MemoLines("Memo6").empty());

    form->SetText("edMx", "31.518");
    form->SetText("edMy", "-32.289");
    form->SetText("edMz", "94.605");
    form->SetText("edPhi", "240");
    Click("btnCalTheta");
    EXPECT_EQ(form->Text("edTheta"), "  35.000");
    auto m6 = MemoLines("Memo6");
    ASSERT_EQ(m6.size(), 19u);
    EXPECT_EQ(m6[0], "nSR=1 phi,theta=   240.0     35.0 (" +
                         form->session.Combinations().srComb[1].ID + ")");

    Click("BtnCalTecho");
    const std::string caption = form->Text("lblTechoKekka");
    EXPECT_EQ(caption.size(), 15u * 3 + 2 + 4 * 9);
    EXPECT_LT(std::atof(caption.substr(0, 15).c_str()), 1e-6);
    EXPECT_NEAR(std::atof(caption.substr(48, 8).c_str()), 40.0, 0.2) << caption;
    m6 = MemoLines("Memo6");
    // 19 lines of cal theta; then the start lines, 3 source and 10 observer rows with their
    // headers and a blank; 2 + 16 rows; 2; the name, heading and 16; three closing lines.
    EXPECT_EQ(m6.size(), 19u + 2 + 15 + 1 + 2 + 16 + 2 + 2 + 16 + 3);
    EXPECT_EQ(m6[19], "BtnCalTecho starts in the NON-silent mode");
    EXPECT_EQ(m6[19 + 2 + 15 + 1 + 2 + 16 + 2], "echo_20060801_2108_23");

    // Silent mode: only the fields change. Unchecking a combination changes the result.
    Click("btnClear6");
    EXPECT_TRUE(MemoLines("Memo6").empty());
    form->cbx("cbxSilentMode")->setChecked(true);
    form->clb("CheckListBox5")->SetChecked(16, false);
    form->SetText("edPhi", "230");
    Click("btnCalTheta");
    Click("BtnCalTecho");
    EXPECT_TRUE(MemoLines("Memo6").empty());
    EXPECT_NE(form->Text("edTheta"), "  35.000");
    EXPECT_NE(form->Text("lblTechoKekka"), caption);

    // SxR mode changes nothing beyond the rounding of the positions in the combination file
    // (three decimals of a km).
    const std::string plain = form->Text("lblTechoKekka");
    form->cbx("cbxSxRmode")->setChecked(true);
    Click("BtnCalTecho");
    const std::string sxr = form->Text("lblTechoKekka");
    for (std::size_t at : {0u, 16u, 32u})
        EXPECT_NEAR(std::atof(sxr.substr(at, 15).c_str()) / std::atof(plain.substr(at, 15).c_str()),
                    1.0, 1e-5);
    EXPECT_EQ(sxr.substr(47), plain.substr(47));
    EXPECT_TRUE(seams.messages.empty());
}
