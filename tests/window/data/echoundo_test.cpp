// Confirmations before something is thrown away, undo/redo of the echo grid, and the
// table dialogs and station files found where the user keeps them.
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <filesystem>

#include "common/format.h"
#include "common/usersettings.h"
#include "window/data/gridhistory.h"
#include "window/fitting/samplewindow.h"

using melvo::test::GuiFixture;

namespace {

// Takes column before row, whereas the Qt item calls used below take row before column.
QString Cell(const TForm1& f, int c, int r) {
    return f.grid("StringGrid1")->Cell(c, r);
}

/// Edits a time cell as a user does: open its editor, type, press Enter.
void TypeIntoCell(TForm1& f, int c, int r, const QString& text) {
    // A failed ASSERT in this helper returns from the helper and not from the test, so a test
    // checks the cell itself where later steps depend on it.
    melvo::TStringGrid* g = f.grid("StringGrid1");
    // The grid's page has to be current and the window exposed, otherwise the editor opened below
    // would not get the keyboard focus by which it is found.
    f.pages("PageControl1")->setCurrentIndex(1);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    g->setCurrentCell(r, c);
    g->editItem(g->item(r, c));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "the cell's editor has the focus";
    editor->setText(text);
    // What Enter in the editor does: the delegate commits the text and closes the editor.
    emit g->itemDelegate()->commitData(editor);
    emit g->itemDelegate()->closeEditor(editor);
}

}  // namespace

// Runs on the fixture's loaded table of 16 echo times and follows it through a refused clear, an
// accepted one, and undo and redo in turn.
TEST_F(SampleWindow, ClearAsksFirstAndUndoRedoBringTheTableBackAndAgain) {
    const QString t11 = Cell(*form, 1, 1);
    ASSERT_FALSE(t11.isEmpty());

    // The first flag is the answer, the second whether to stop asking. When nothing is queued, as
    // at the next click, the question counts as answered with yes.
    seams.confirmAnswers.push_back({false, false});
    Click("btnClearStringGrid1");
    ASSERT_EQ(seams.questions.size(), 1u);
    EXPECT_NE(seams.questions[0].find("16 echo times"), std::string::npos) << seams.questions[0];
    EXPECT_EQ(Cell(*form, 1, 1), t11);
    EXPECT_EQ(form->StatusText(), "clear: the echo table is kept");

    Click("btnClearStringGrid1");  // yes
    EXPECT_EQ(Cell(*form, 1, 1), "");
    EXPECT_EQ(form->EchoTimeCount(), 0);

    form->EchoTable().UndoGrid();
    EXPECT_EQ(Cell(*form, 1, 1), t11);
    EXPECT_EQ(form->EchoTimeCount(), 16);
    EXPECT_EQ(form->StatusText(),
              "undo clear: the echo table is as before; \"calculate\" fits it again");
    form->EchoTable().RedoGrid();
    EXPECT_EQ(form->EchoTimeCount(), 0);
    // Leaves the table full again, so that the redo further down has a clearing to repeat.
    form->EchoTable().UndoGrid();

    // An empty table is cleared without a question.
    seams.questions.clear();
    // Redo empties the table without asking, which gives the following click an empty table to
    // clear.
    form->EchoTable().RedoGrid();
    Click("btnClearStringGrid1");
    EXPECT_TRUE(seams.questions.empty());

    // The keys are on the echo-table page.
    int keys = 0;
    // Counts the shortcut objects for undo and Ctrl+Y on this page. Two objects bound to one key
    // would make the count 3, and Qt treats such a key as ambiguous and triggers neither normally.
    for (auto* sc : form->w("TabSheet2")->findChildren<QShortcut*>())
        if (sc->key() == QKeySequence(QKeySequence::Undo) ||
            sc->key() == QKeySequence(Qt::CTRL | Qt::Key_Y))
            ++keys;
    EXPECT_EQ(keys, 2);
}

// Three steps go onto the history, edit, edit and load, and come off in reverse order. A load is
// one step, however many cells it changes.
TEST_F(SampleWindow, CellEditsAndLoadsAreUndoneStepByStep) {
    const QString t11 = Cell(*form, 1, 1), t12 = Cell(*form, 1, 2);
    const QString title = form->windowTitle();
    TypeIntoCell(*form, 1, 1, "30.5");
    ASSERT_EQ(Cell(*form, 1, 1), "30.5");
    TypeIntoCell(*form, 1, 2, "31.5");

    const std::string other = ProgramFile("other.tbl");
    // One pair is enough for a table. Its year and time differ from the loaded table, so both the
    // date and the cell show which state is current.
    folders.Write(other, "2007 01 02 03 04 05\r\n1 1 FUKUI-TOKYO\r\n10.0\r\n");
    seams.Answer("OpenDialog2", other);
    Click("btnLoad");
    ASSERT_EQ(Cell(*form, 1, 1), "10.0");
    ASSERT_EQ(form->Text("edYear"), "2007");

    ASSERT_EQ(form->session.Title(), "Form1: " + other);
    // Undoing a load has to bring back the title and the date along with the cells; otherwise the
    // window would name a file whose times it no longer shows.
    form->EchoTable().UndoGrid();  // the load
    EXPECT_EQ(Cell(*form, 1, 1), "30.5");
    EXPECT_EQ(Cell(*form, 1, 2), "31.5");
    EXPECT_EQ(form->windowTitle(), title);
    EXPECT_EQ(form->session.Title(), title.toStdString()) << "the reports quote the title shown";
    EXPECT_EQ(form->Text("edYear"), "2006");
    form->EchoTable().UndoGrid();  // the second edit
    EXPECT_EQ(Cell(*form, 1, 2), t12);
    EXPECT_EQ(Cell(*form, 1, 1), "30.5");
    form->EchoTable().UndoGrid();  // the first edit
    EXPECT_EQ(Cell(*form, 1, 1), t11);

    // A new edit after undoing drops what could have been redone.
    TypeIntoCell(*form, 1, 3, "1");
    form->EchoTable().RedoGrid();
    EXPECT_EQ(form->StatusText(), "redo: nothing to redo in the echo table");
    EXPECT_EQ(Cell(*form, 1, 1), t11);
}

TEST_F(SampleWindow, TheQuestionCanBeTurnedOffForGood) {
    // Yes together with the flag to stop asking. The choice is written to the user settings file,
    // which is checked below.
    seams.confirmAnswers.push_back({true, true});
    Click("btnClearStringGrid1");
    EXPECT_EQ(seams.questions.size(), 1u);
    EXPECT_NE(
        melvo::test::TempFolders::Read(folders.userSettingsPath()).find("confirmDiscard=0\r\n"),
        std::string::npos);
    // Fills the table again, because an empty one is cleared without a question anyway and the
    // next click would prove nothing.
    form->EchoTable().UndoGrid();
    Click("btnClearStringGrid1");
    EXPECT_EQ(seams.questions.size(), 1u) << "not asked again";
    EXPECT_EQ(form->EchoTimeCount(), 0);
}

TEST_F(SampleWindow, AHeightChangeAfterASearchAsksAndNoKeepsTheSearch) {
    form->SetText("edNscans", "1");
    Click("btn3scans");
    // Taken after the search, so these are its results and the values that a refusal must
    // preserve.
    const std::string x = form->Text("edXtry"), dxy = form->Text("edDxy");
    const int pos = form->sbr("sbrZtry")->value();

    seams.confirmAnswers.push_back({false, false});
    // Changing the value triggers the question. On no, the handler sets the old value again, and
    // that second change must not raise a question of its own.
    form->sbr("sbrZtry")->setValue(pos + 1);
    ASSERT_EQ(seams.questions.size(), 1u);
    EXPECT_EQ(form->sbr("sbrZtry")->value(), pos);
    EXPECT_EQ(form->Text("edXtry"), x);
    EXPECT_EQ(form->Text("edDxy"), dxy);
    // Searching backwards from position 0 can match at the start alone, so this tests that the
    // status begins with the given text.
    EXPECT_EQ(form->StatusText().rfind("search height: kept at ", 0), 0u) << form->StatusText();

    form->sbr("sbrZtry")->setValue(pos + 1);  // yes
    EXPECT_EQ(seams.questions.size(), 2u);
    EXPECT_EQ(form->sbr("sbrZtry")->value(), pos + 1);
    EXPECT_NE(form->Text("edDxy"), dxy) << "the steps start again";
    // Nothing more to lose: the next change does not ask.
    form->sbr("sbrZtry")->setValue(pos);
    EXPECT_EQ(seams.questions.size(), 2u);
}

TEST_F(SampleWindow, TableDialogsOpenWhereTheTableCameFromAndHideTheWorkFiles) {
    // The fixture has already loaded its table through one dialog, so indices into the shown
    // dialogs start with that one.
    ASSERT_EQ(seams.shown.size(), 1u);
    // The first dialog of all: no table yet and nothing remembered; the design name does not
    // exist, so nothing is proposed.
    EXPECT_EQ(seams.shown[0].fileName, "");
    EXPECT_EQ(seams.shown[0].hiddenNames,
              (std::vector<std::string>{"ZZ_xyMap.tbl", "ZZ_ZansMap.tbl"}));

    // The same table in a second folder: the file name stays equal, so the checks below can tell
    // the two loads apart by folder alone.
    const std::string sub = folders.programFolder() + "/tables";
    std::filesystem::create_directories(sub);
    std::filesystem::copy_file(ProgramFile("echo_20060801_2108_23.tbl"),
                               sub + "/echo_20060801_2108_23.tbl");
    seams.Answer("OpenDialog2", sub + "/echo_20060801_2108_23.tbl");
    Click("btnLoad");
    ASSERT_EQ(seams.shown.size(), 2u);
    EXPECT_EQ(seams.shown[1].initialDir, folders.programFolder());
    EXPECT_EQ(seams.shown[1].fileName, ProgramFile("echo_20060801_2108_23.tbl"))
        << "the last table, which exists, is proposed";

    seams.Answer("SaveDialog2", "");
    Click("btnSaveTbl");
    ASSERT_EQ(seams.shown.size(), 3u);
    // The save dialog gets the folder of the last load and a bare name made from the date, whereas
    // the open dialog above was offered a full path.
    EXPECT_EQ(seams.shown[2].initialDir, sub);
    EXPECT_EQ(seams.shown[2].fileName, "echo_20060801_2108_23.tbl");

    // The next run starts where this one loaded its last table.
    form.reset();
    seams.shown.clear();
    Start(false);
    seams.Answer("OpenDialog2", "");
    Click("btnLoad");
    ASSERT_EQ(seams.shown.size(), 1u);
    EXPECT_EQ(seams.shown[0].initialDir, sub);
}

TEST_F(GuiFixture, TheChosenMapIsTheOneTheNextRunStartsWith) {
    Start(true);
    EXPECT_EQ(form->rg("rgImageChoice")->ItemIndex(), 0);
    const QImage global = form->Image1()->Picture().copy();
    // Clicks the second button itself, as a user would, instead of setting the index from code.
    form->rg("rgImageChoice")->findChildren<QRadioButton*>().at(1)->click();
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    const QImage local = form->Image1()->Picture().copy();
    // If both maps looked alike, the comparison in the second run would pass whichever map was
    // drawn.
    ASSERT_FALSE(local == global);

    form.reset();
    Start(false);
    EXPECT_EQ(form->rg("rgImageChoice")->ItemIndex(), 1);
    EXPECT_TRUE(form->Image1()->Picture() == local);
}

TEST_F(GuiFixture, ChangeSOFindsTheMonthsFilesInAnyLetterCase) {
    Start(true);
    // Shipped: source200608.txt, observer200608.txt (lower case), Source200907.txt.
    const std::string prog = folders.programFolder();
    // The status line counts the stations read, so it differs between the months and shows that
    // the files were loaded and not just found.
    for (const auto& [month, status] :
         {std::pair{"200608", "change S/O: 3 sources, 10 observers"},
          std::pair{"200907", "change S/O: 2 sources, 8 observers"}}) {
        SCOPED_TRACE(month);
        form->SetText("edYYYYMM", month);
        Click("btnChangeSO");
        EXPECT_TRUE(seams.shown.empty()) << "found without a dialog";
        EXPECT_EQ(melvo::FileExists(form->Text("edSourceF")), true) << form->Text("edSourceF");
        EXPECT_EQ(melvo::FileExists(form->Text("edObserverF")), true);
        EXPECT_EQ(form->StatusText(), status);
    }
    // The path must carry the letter case of the file on disk, here with a capital O.
    EXPECT_EQ(form->Text("edObserverF"), prog + "/Observer200907.txt");
    // Going back from the capitalised names of 200907 has to yield the lower-case file again, so
    // the case must not be carried over from the previous month.
    form->SetText("edYYYYMM", "200608");
    Click("btnChangeSO");
    EXPECT_EQ(form->Text("edSourceF"), prog + "/source200608.txt");
}

namespace {

/// The centre of the height chooser's right arrow, where the style draws it.
QPoint RightArrow(QScrollBar* s) {
    // QScrollBar keeps its own function for filling this option protected, so the fields that
    // determine the layout are copied by hand. initFrom covers the general widget state, such as
    // the rectangle and direction, but no slider values.
    QStyleOptionSlider o;
    o.initFrom(s);
    o.orientation = s->orientation();
    o.minimum = s->minimum();
    o.maximum = s->maximum();
    o.sliderPosition = s->sliderPosition();
    o.sliderValue = s->value();
    o.singleStep = s->singleStep();
    o.pageStep = s->pageStep();
    o.subControls = QStyle::SC_All;
    // AddLine is the arrow that raises the value. Asking the style for its rectangle keeps the
    // click on target whatever the style's measurements are.
    return s->style()
        ->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarAddLine, s)
        .center();
}

}  // namespace

TEST_F(SampleWindow, OneClickOnTheHeightArrowAfterASearchIsOneQuestion) {
    form->SetText("edNscans", "1");
    Click("btn3scans");
    QScrollBar* s = form->sbr("sbrZtry");
    const int pos = s->value();
    const std::string x = form->Text("edXtry"), dxy = form->Text("edDxy");
    const std::string caption = form->Text("lblZtry");
    const QPoint arrow = RightArrow(s);
    // A question stays open as long as a user reads it, the event loop running meanwhile:
    // longer than the arrow's auto-repeat waits before it steps on its own.
    seams.whileAsking = [] { QTest::qWait(800); };

    // No comes first, because it leaves the search and the height as they were and the yes round
    // can start from the same position.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        // The question list grows over both rounds, so each round compares with its own starting
        // count.
        const std::size_t asked = seams.questions.size();
        seams.confirmAnswers.push_back({yes, false});
        // Press and release are sent separately to look at the state between them: the value has
        // moved by then, but the question must wait for the release, or the arrow would go on
        // repeating behind it.
        QTest::mousePress(s, Qt::LeftButton, {}, arrow);
        EXPECT_EQ(s->value(), pos + 1) << "the press steps once";
        EXPECT_EQ(seams.questions.size(), asked) << "nothing asked while the button is held";
        QTest::mouseRelease(s, Qt::LeftButton, {}, arrow);
        QTest::qWait(800);  // the release handled; a repeat that had not stopped steps on
        ASSERT_EQ(seams.questions.size(), asked + 1) << "one question for one click";
        // One step is 5 km, and the question names the new height: from position 20 it would ask
        // about 21 * 5 = 105 km.
        EXPECT_NE(seams.questions.back().find(melvo::Format("%d km?", (pos + 1) * 5)),
                  std::string::npos)
            << seams.questions.back();
        // A refusal has to undo the step that the press already made, in the scroll bar as well as
        // in the caption, and the status quotes the old height.
        if (!yes) {
            EXPECT_EQ(s->value(), pos);
            EXPECT_EQ(form->Text("lblZtry"), caption);
            EXPECT_EQ(form->Text("edXtry"), x);
            EXPECT_EQ(form->Text("edDxy"), dxy);
            EXPECT_EQ(form->StatusText(),
                      "search height: kept at " + caption + " km and the search with it");
        } else {
            EXPECT_EQ(s->value(), pos + 1) << "one step, no more";
            EXPECT_EQ(form->Text("lblZtry"), std::to_string((pos + 1) * 5));
            EXPECT_NE(form->Text("edDxy"), dxy) << "the search starts again";
        }
    }
}
