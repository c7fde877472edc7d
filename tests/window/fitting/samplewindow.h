#pragma once
#include <QRadioButton>
#include <cstdlib>

#include "common/paths.h"
#include "support/guitest.h"

/// The main window after start-up with the sample table loaded through "load", as a user
/// does it: the dialog answers with the sample file, "auto draw" runs "calculate".
class SampleWindow : public melvo::test::GuiFixture {
  protected:
    void SetUp() override {
        Start(true);
        ASSERT_EQ(form->session.Stations().nSource, 3) << "start-up reads the sample stations";
        seams.Answer("OpenDialog2",
                     melvo::PathJoin(folders.programFolder(), "echo_20060801_2108_23.tbl"));
        Click("btnLoad");
        ASSERT_EQ(form->session.Combinations().nSRcomb, 16);
        seams.messages.clear();
    }
    double Num(const char* name) const { return std::atof(form->Text(name).c_str()); }
    void ChooseRadio(const char* group, int item) {
        form->rg(group)->findChildren<QRadioButton*>().at(item)->click();
    }
    std::string ProgramFile(const char* name) const {
        return melvo::PathJoin(folders.programFolder(), name);
    }
};
