// The window's session learns each edit as the control changes: a step run from the session
// (or from a snapshot of it, as long work takes one) sees what the window shows, whoever
// changed the control, without a copy of the form before it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "search/fitrun.h"
#include "search/fittexts.h"
#include "window/fitting/fittextfields.h"
#include "window/fitting/samplewindow.h"

namespace {

/// The fields whose session text differs from the control's, by control name.
std::vector<std::string> FieldsOutOfStep(const TForm1& f) {
    std::vector<std::string> out;
    for (const melvo::FitTextField& field : melvo::kFitTextFields)
        if (f.session.Fields().*field.text != f.Text(field.name))
            out.push_back(std::string(field.name) + ": session '" + f.session.Fields().*field.text +
                          "', shown '" + f.Text(field.name) + "'");
    return out;
}

/// Types text into an edit as a user does: everything selected, then the keys.
void Type(TForm1& f, const char* name, const QString& text) {
    QLineEdit* e = f.ed(name);
    e->selectAll();
    QTest::keyClicks(e, text);
}

}  // namespace

// What the user changes in the window is the session's at once: a step run on a snapshot of
// the session (nothing read from the controls) runs on the typed fields, the boxes, the
// check marks, the height and the echo cells.
TEST_F(SampleWindow, EditsReachTheSessionAsTheyHappen) {
    Type(*form, "edNscans", "3");
    EXPECT_EQ(form->Text("edNscans"), "3");
    melvo::FitSink quiet;
    EXPECT_EQ(form->session.Snapshot().RunBatch(quiet).scans, 3) << "the typed count of scans";

    form->cbx("cbxFixPhi")->click();
    EXPECT_TRUE(form->session.Switches().fixPhi);
    form->cbx("cbxSxRmode")->click();
    EXPECT_TRUE(form->session.Switches().sxrMode);

    // A combination and an observer unchecked as a click on their boxes does it.
    ASSERT_EQ(form->session.CheckedCount(), 16);
    form->clb("CheckListBox5")->item(4)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form->session.CheckedCount(), 15);
    EXPECT_FALSE(form->session.Selection().checked[4]);
    form->clb("CheckListBox1")->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(form->session.ObserverEchoes(1)[1].checked) << "observer 2";
    EXPECT_TRUE(form->session.ObserverEchoes(1)[0].checked);
    form->clb("CheckListBox2")->item(0)->setCheckState(Qt::Unchecked);
    ASSERT_FALSE(form->session.SolutionChecks().empty());
    EXPECT_FALSE(form->session.SolutionChecks()[0]);

    // The height chooser and an echo cell.
    form->sbr("sbrZtry")->setValue(17);
    EXPECT_EQ(form->session.SearchHeightKm(), 85);
    form->grid("StringGrid1")->SetCell(1, 2, "12.75");
    EXPECT_EQ(form->session.Table().cells.time(1, 2), "12.75");
    // A cell kept beyond the grid's view (a network larger than the grid shows) as well.
    ASSERT_LT(form->grid("StringGrid1")->ColCount(), 40);
    form->grid("StringGrid1")->SetCell(40, 3, "7.5");
    EXPECT_EQ(form->session.Table().cells.time(40, 3), "7.5");
    EXPECT_TRUE(FieldsOutOfStep(*form).empty());

    // The result labels have no signal: one written by its name is the session's as well, and
    // a label that is no field is none of the session's.
    const melvo::FitTexts before = form->session.Fields();
    form->SetText("lblZansaINFO", "  1.234568E-003");
    form->SetText("lblTechoKekka", "T 1.5 zansa 2.5");
    EXPECT_EQ(form->session.Fields().bestResidualInfo, "  1.234568E-003");
    EXPECT_EQ(form->session.Fields().techoResult, "T 1.5 zansa 2.5");
    form->SetText("lblZnsminmax", "-3 .. 4");
    melvo::FitTexts expected = before;
    expected.bestResidualInfo = "  1.234568E-003";
    expected.techoResult = "T 1.5 zansa 2.5";
    for (const melvo::FitTextField& field : melvo::kFitTextFields)
        EXPECT_EQ(form->session.Fields().*field.text, expected.*field.text) << field.name;
    EXPECT_TRUE(FieldsOutOfStep(*form).empty());
}

// A handler that writes the fields itself (a scan accepting its best point, a reset, a choice
// of the one-dimensional scan's parameter, the model steps, the fits) leaves the session
// holding every field it shows, the two result labels included, so the next step reads them.
TEST_F(SampleWindow, FieldsAHandlerWritesAreTheNextStepsFields) {
    form->SetText("edNscans", "2");
    const struct {
        const char* action;
        std::function<void()> run;
    } cases[] = {
        {"scan XY", [this] { Click("btnScanXY"); }},
        {"1. N scans", [this] { Click("btn3scans"); }},
        {"1D scan choice", [this] { ChooseRadio("rg1Dscan", 3); }},
        {"reset XY", [this] { Click("btnResetXY"); }},
        {"reset Dphi", [this] { Click("btnResetDxyzp"); }},
        {"cal theta", [this] { Click("btnCalTheta"); }},
        {"cal Techo", [this] { Click("BtnCalTecho"); }},
        {"LSQ fit", [this] { Click("btnLSQ"); }},
        {"calculate", [this] { Click("btnCalculate"); }},
        {"height", [this] { form->sbr("sbrZtry")->setValue(20); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        c.run();
        ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
        EXPECT_EQ(FieldsOutOfStep(*form), std::vector<std::string>{});
    }
    EXPECT_EQ(form->Text("ed1DscanMin"), melvo::kScan1DChoices[3].minText);
    // The batch's result label, written only by the window, is the session's too.
    EXPECT_EQ(form->session.Fields().bestResidualInfo, form->Text("lblZansaINFO"));
    EXPECT_NE(form->Text("lblZansaINFO"), "lblZansaINFO");
}

// Long work runs on the snapshot taken when it starts: a field typed while it runs is the
// window's session's at once but not the run's, and when the run ends the fields it leaves
// are shown and held alike.
TEST_F(SampleWindow, LongWorkRunsOnItsStartAndTheFieldsAgreeAfterIt) {
    form->SetText("edNscans", "2");
    Press("btn3scans");
    ASSERT_NE(form->longWork, nullptr);
    form->SetText("edNscans", "5");
    EXPECT_EQ(form->session.Fields().batchScans, "5");
    form->WaitForLongWork();
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    EXPECT_EQ(form->fitPage.progress->maximum(), 2) << "the run's own two scans";
    EXPECT_EQ(FieldsOutOfStep(*form), std::vector<std::string>{});
}

// A height change the user declines puts the chooser back, and the session's height with it.
TEST_F(SampleWindow, ADeclinedHeightChangeLeavesTheSessionAtTheChoosersHeight) {
    form->SetText("edNscans", "1");
    Click("btn3scans");
    const int pos = form->sbr("sbrZtry")->value();
    seams.confirmAnswers.push_back({false, false});
    form->sbr("sbrZtry")->setValue(pos + 2);
    ASSERT_EQ(form->sbr("sbrZtry")->value(), pos);
    EXPECT_EQ(form->session.SearchHeightKm(), pos * melvo::kZtryKmPerStep);
}
