// Long work on its worker: the same results as a blocking run to the last digit, a stop
// that leaves what a shorter run leaves, a table loaded meanwhile that ends the work first,
// and the actions refused while it runs. The worker is waited for by joining it
// (WaitForLongWork), never by sleeping.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <map>

#include "common/parse.h"
#include "search/xyscan.h"
#include "window/fitting/fittextfields.h"
#include "window/fitting/samplewindow.h"

namespace {

/// Everything a run shows or leaves: every memo pane and field and label of the window,
/// the residual map's files and the store's grid, and the session's fields and model tables.
struct Snapshot {
    std::map<std::string, std::vector<std::string>> memos;
    std::map<std::string, std::string> fields;
    std::vector<std::string> xyMap;
    // One number for the whole residual map. The weight, layer + 20, makes the layer count: a
    // residual of 0.5 adds 9.5 in layer -1 but 10.5 in layer 1, so equal values in swapped layers
    // change the sum.
    double mapSum = 0;
    std::map<std::string, std::string> sessionFields;
    std::vector<double> model;  ///< per combination: rngCal, techo, elMn
    // Compares member by member, the doubles without a tolerance. A NAN in mapSum or model would
    // make even two identical runs differ.
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const TForm1& f) {
    Snapshot s;
    for (const auto* m : f.findChildren<melvo::TMemo*>())
        s.memos[m->objectName().toStdString()] = m->Lines();
    // Unnamed edits and labels are left out: they would all share the empty key and overwrite one
    // another.
    for (const auto* e : f.findChildren<QLineEdit*>())
        if (!e->objectName().isEmpty())
            s.fields[e->objectName().toStdString()] = e->text().toStdString();
    for (const auto* l : f.findChildren<QLabel*>())
        if (!l->objectName().isEmpty())
            s.fields[l->objectName().toStdString()] = l->text().toStdString();
    s.xyMap = melvo::XyMapLines(f.session.Store());
    for (int layer = -melvo::kScanPhiLayers; layer <= melvo::kScanPhiLayers; ++layer)
        for (int r = 1; r <= f.session.Store().nGridX; ++r)
            for (int c = 1; c <= f.session.Store().nGridY; ++c)
                s.mapSum += f.session.Store().zansaMap(layer, r, c) * (layer + 20);
    // The table holds pointers to members, so a field added to it is compared without a change
    // here.
    for (const melvo::FitTextField& field : melvo::kFitTextFields)
        s.sessionFields[field.name] = f.session.Fields().*field.text;
    const UryuseiNew::SRcombTables& combs = f.session.Combinations();
    // Combinations count from 1. Where elMn is shorter than the list, 0.0 takes its place, so
    // every combination adds exactly three values and the vectors of two runs line up.
    for (int k = 1; k <= combs.nSRcomb; ++k)
        for (const double v :
             {combs.srComb[k].rngCal, combs.srComb[k].techo,
              k <= f.session.Model().elMn.high() ? f.session.Model().elMn[k] : 0.0})
            s.model.push_back(v);
    return s;
}

// Adds fresh windows within one test, so that two runs can start from the same state. Tests
// compare what Take reads from each.
class LongWork : public SampleWindow {
  protected:
    /// The window as SetUp leaves it, with the search at the sample trail's height.
    void Fresh() {
        // The old window goes before SetUp builds the next one and loads the table again. Settings
        // made on the form, such as runLongWorkInline or a hook, have to be made again after this
        // call.
        form.reset();
        SampleWindow::SetUp();
        form->sbr("sbrZtry")->setValue(19);
    }
    /// Runs setup then the button as a blocking run and on the worker, each in a fresh window.
    std::pair<Snapshot, Snapshot> BothWays(const char* button, const std::function<void()>& setup) {
        // Setup has to follow Fresh, because it works on the new window. The inline flag is set
        // for the first run only; the second window starts without it and so uses the worker.
        Fresh();
        setup();
        form->runLongWorkInline = true;
        Click(button);
        EXPECT_EQ(form->longWork, nullptr);
        const Snapshot blocking = Take(*form);
        Fresh();
        setup();
        // Press returns while the worker may still be busy. The join has to come before Take, or
        // the snapshot would catch a half-finished run.
        Press(button);
        form->WaitForLongWork();
        return {blocking, Take(*form)};
    }
    bool Running() const { return form->longWork != nullptr; }
};

TEST_F(LongWork, TheWorkerGivesTheBlockingRunsResultsToEveryDigit) {
    struct Case {
        const char* name;
        const char* button;
        std::function<void(TForm1&)> setup;
    };
    // Each setup is given the form as an argument, since every case runs on two windows that do
    // not exist yet. The cases with points listed also put the order and text of the listed lines
    // under comparison.
    const Case cases[] = {
        {"batch", "btn3scans", [](TForm1& f) { f.SetText("edNscans", "150"); }},
        {"batch, points listed", "btn3scans",
         [](TForm1& f) {
             f.SetText("edNscans", "3");
             f.cbx("cbxSilent")->setChecked(false);
             f.SetText("edZansaShow", "0.5");
         }},
        {"scan XY, points listed", "btnScanXY",
         [](TForm1& f) {
             f.cbx("cbxSilent")->setChecked(false);
             f.SetText("edZansaShow", "0.5");
         }},
        {"contour", "btnMkTable", [](TForm1&) {}},
        {"1D scan", "btn1Dscan",
         [](TForm1& f) { f.rg("rg1Dscan")->findChildren<QRadioButton*>().at(3)->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [blocking, worker] = BothWays(c.button, [&] { c.setup(*form); });
        EXPECT_TRUE(seams.messages.empty());
        EXPECT_EQ(worker.memos, blocking.memos);
        EXPECT_EQ(worker.fields, blocking.fields);
        EXPECT_EQ(worker.xyMap, blocking.xyMap);
        EXPECT_EQ(worker.mapSum, blocking.mapSum);
        EXPECT_EQ(worker.model, blocking.model) << "the worker's tables are adopted";
        EXPECT_EQ(worker.sessionFields, blocking.sessionFields);
        // Every session field has to appear among the named edits or labels; at() throws for one
        // that does not.
        for (const auto& [name, text] : worker.sessionFields)
            EXPECT_EQ(text, worker.fields.at(name)) << name << ": the session holds what is shown";
        // Two empty panes would compare equal, so this makes sure that the run wrote something.
        EXPECT_FALSE(blocking.memos.at("Memo9").empty());
    }
}

TEST_F(LongWork, AStoppedBatchLeavesWhatTheShorterBatchLeaves) {
    // Stopped after its 7th scan of 40: as a batch of 7, but for N itself.
    Fresh();
    form->SetText("edNscans", "7");
    form->runLongWorkInline = true;
    Click("btn3scans");
    Snapshot shorter = Take(*form);
    const std::string memo8 = shorter.memos.at("Memo8").back();

    Fresh();
    form->SetText("edNscans", "40");
    // Stopping from the hook at a count of exactly 7 makes the result independent of the machine's
    // speed. The hook belongs to this window, so it is set after Fresh and before the press.
    form->longWorkUnitHook = [](int units, melvo::WorkControl& c) {
        if (units == 7) c.stop = true;
    };
    Press("btn3scans");
    EXPECT_TRUE(Running());
    form->WaitForLongWork();
    Snapshot stopped = Take(*form);
    EXPECT_EQ(stopped.fields.at("edNscans"), "40");
    // The count of scans asked for is the one field meant to differ. It is checked, then made
    // equal, so the whole maps can be compared.
    stopped.fields["edNscans"] = "7";
    EXPECT_EQ(stopped.memos, shorter.memos);
    EXPECT_EQ(stopped.fields, shorter.fields);
    EXPECT_EQ(stopped.xyMap, shorter.xyMap);
    EXPECT_EQ(stopped.mapSum, shorter.mapSum);
    EXPECT_EQ(stopped.model, shorter.model);
    EXPECT_EQ(form->StatusText(), "1. N scans: stopped after 7 of 40 scans; zansa " +
                                      melvo::Trim(form->Text("edZansaMinPrevious")));
    EXPECT_EQ(form->progress("ProgressBar1")->value(), 6) << "a stopped batch is not shown full";
    EXPECT_FALSE(memo8.empty());
}

/// Near the largest grid a scan takes (2001 x 2001 points at 23 azimuths, 92 million):
/// long enough that a stop comes in the middle.
void LargestGrid(TForm1& f) {
    // Sets both pairs of half-counts, since the contour reads its own and the other scans read the
    // first. One helper can then serve every button.
    f.SetText("edNXY", "1000");
    f.SetText("edNphi", "11");
    f.SetText("edNxyDraw", "1000");
    f.SetText("edNphiDraw", "11");
}

TEST_F(LongWork, AScanStoppedHalfWayChangesNothing) {
    for (const char* button : {"btnScanXY", "btnMkTable", "btn3scans"}) {
        SCOPED_TRACE(button);
        Fresh();
        LargestGrid(*form);
        // With listing on, lines shown before the scan was complete would stay in the memos after
        // the stop and fail the comparison.
        form->cbx("cbxSilent")->setChecked(false);
        // Taken after the grid fields are set, so that these edits do not count as changes made by
        // the scan.
        const Snapshot before = Take(*form);
        Press(button);
        ASSERT_TRUE(Running());
        form->findChild<QPushButton*>("btnStopWork")->click();
        form->WaitForLongWork();
        EXPECT_EQ(Take(*form), before);
        EXPECT_FALSE(form->Checked("cbxContourDataReady"));
        const std::string status = form->StatusText();
        // A batch counts whole scans, so one stopped within its first reports 0 of 200 instead of
        // the wording of the single scans.
        EXPECT_TRUE(status == form->ActionCaption(form->w(button)) + ": stopped, nothing changed" ||
                    status == "1. N scans: stopped after 0 of 200 scans; zansa 1")
            << status;
    }
}

TEST_F(LongWork, WhileItRunsOtherActionsAreRefusedAndANewTableEndsItFirst) {
    Fresh();
    // A million scans keep the batch busy through all the refusals below. With a short batch the
    // later buttons might find the window idle and start work.
    form->SetText("edNscans", "1000000");
    Press("btn3scans");
    ASSERT_TRUE(Running());
    EXPECT_TRUE(form->findChild<QPushButton*>("btnStopWork")->isEnabled());
    EXPECT_EQ(form->StatusText(), "1. N scans: running (stop or Esc ends it)");

    // Kept to show that the refused buttons, "calculate" among them, wrote nothing to this memo.
    const auto memo2 = MemoLines("Memo2");
    for (const char* other : {"btnCalculate", "btnScanXY", "btnAutoFit", "btnResetXY"}) {
        SCOPED_TRACE(other);
        Press(other);
        EXPECT_EQ(form->StatusText(), form->ActionCaption(form->w(other)) +
                                          ": \"1. N scans\" is running: wait for it or stop it "
                                          "(Esc)");
        EXPECT_TRUE(Running());
    }
    EXPECT_EQ(MemoLines("Memo2"), memo2);

    // A new table: the batch ends after its last whole scan, then the table loads.
    seams.Answer("OpenDialog2", ProgramFile("echo_20060801_2108_23.tbl"));
    Press("btnLoad");
    // No WaitForLongWork is needed here: "load" itself has ended the batch before it returns.
    EXPECT_FALSE(Running());
    EXPECT_FALSE(form->findChild<QPushButton*>("btnStopWork")->isEnabled());
    const std::string status = form->StatusText();
    // The number of scans done depends on timing, so the line is checked in pieces around it. A
    // result of 0 from rfind means that the line begins with this text.
    EXPECT_EQ(status.rfind("1. N scans: stopped after ", 0), 0u) << status;
    EXPECT_NE(status.find(" of 1000000 scans; zansa "), std::string::npos) << status;
    EXPECT_NE(status.find("; then loaded echo_20060801_2108_23.tbl"), std::string::npos) << status;
    EXPECT_EQ(form->session.Combinations().nSRcomb, 16);
    EXPECT_TRUE(seams.messages.empty());
    // What the batch found (when a scan ended before the load) belongs to the old table.
    if (form->state.trailWritten) {
        EXPECT_EQ(form->state.trailStaleWhy, "from the previous table");
    }
}

TEST_F(LongWork, AGridBeyondTheScanLimitsIsRefusedBeforeAnythingRuns) {
    struct Case {
        const char* name;
        const char* button;
        std::vector<std::pair<const char*, const char*>> fields;
        const char* line;
    };
    // Points are the product of 2n + 1 over the half-widths, x/y counted twice: 2001 x 2001 x 201
    // x 1 = 804804201. Each half-width can be within its own limit while the product is not. In
    // the contour case the azimuth half-width typed as 20 is taken as 15, which gives 31 azimuths
    // and 2001 x 2001 x 31 = 124124031 points.
    const Case cases[] = {
        {"x/y half-width",
         "btnScanXY",
         {{"edNXY", "50000"}},
         "scan XY: x/y half-width 50000: must be at most 1000"},
        {"height half-width in a batch",
         "btn3scans",
         {{"edNz", "101"}},
         "1. N scans: height half-width 101: must be at most 100"},
        {"too many points together",
         "btn3scans",
         {{"edNXY", "1000"}, {"edNz", "100"}, {"edNphi", "0"}},
         "1. N scans: half-widths x/y 1000, height 100, azimuth 0 give 804804201 points: at "
         "most 100000000 in one scan"},
        {"contour's own half-width",
         "btnMkTable",
         {{"edNxyDraw", "1001"}},
         "2. contour: x/y half-width 1001: must be at most 1000"},
        {"contour at 31 azimuths",
         "btnMkTable",
         {{"edNxyDraw", "1000"}, {"edNphiDraw", "20"}},
         "2. contour: half-widths x/y 1000, height 0, azimuth 15 give 124124031 points: at most "
         "100000000 in one scan"},
        {"1D scan steps",
         "btn1Dscan",
         {{"edN1dscan", "10001"}},
         "1D scan: N 10001 steps: must be at most 10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (const auto& [field, text] : c.fields) form->SetText(field, text);
        // The snapshot holds the refused values, so the comparison below also shows that the
        // refusal leaves the typed text in place for the user to correct.
        const Snapshot before = Take(*form);
        seams.messages.clear();
        Press(c.button);
        EXPECT_FALSE(Running());
        EXPECT_EQ(form->StatusText(), c.line);
        EXPECT_EQ(seams.messages, std::vector<std::string>{c.line});
        EXPECT_EQ(Take(*form), before);
    }
    // The limit itself runs (and here is stopped at once).
    Fresh();
    form->SetText("edNXY", "1000");
    Press("btnScanXY");
    ASSERT_TRUE(Running());
    // The same button asks the running scan to stop, so the test need not wait for the large grid.
    Press("btnScanXY");
    form->WaitForLongWork();
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(LongWork, TheSameButtonAgainStopsIt) {
    Fresh();
    LargestGrid(*form);
    Press("btnScanXY");
    ASSERT_TRUE(Running());
    Press("btnScanXY");
    form->WaitForLongWork();
    EXPECT_EQ(form->StatusText(), "scan XY: stopped, nothing changed");
    // The search centre would move to the best point of a completed scan; here it stays at its
    // start.
    EXPECT_EQ(form->Text("edXtry"), "0");
}

TEST_F(LongWork, EscStopsIt) {
    Fresh();
    form->show();
    QApplication::setActiveWindow(form.get());
    // The key goes to a shown and active window, as it would for a user. Without this wait the
    // window system might not have activated it yet.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    LargestGrid(*form);
    Press("btnMkTable");
    ASSERT_TRUE(Running());
    QTest::keyClick(form.get(), Qt::Key_Escape);
    form->WaitForLongWork();
    EXPECT_EQ(form->StatusText(), "2. contour: stopped, nothing changed");
    EXPECT_FALSE(form->Checked("cbxContourDataReady"));
}

}  // namespace
