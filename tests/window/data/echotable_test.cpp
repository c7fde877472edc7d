/*
 * Drives the echo-table page through button clicks and scripted dialog answers, then compares the
 * grids, memos, session data and files on disk with exact expected values. A test first installs
 * its stations, because the station counts decide how many table entries go into which grid cell.
 * It then fills cells or writes a table file, queues the dialog answer and clicks. A load passes
 * the times on to the combination file, and from there come the sorted combination table, the
 * check list and the listings. The message list shared through the fixture shows whether a step
 * failed.
 */
#include <utility>

#include "common/paths.h"
#include "support/guitest.h"

using melvo::test::GuiFixture;
using melvo::test::TempFolders;

namespace {

// The coordinates end up as text in the combination file, with five decimals: a y of -3.25 is
// expected there as -3.25000.
struct Station {
    const char* name;
    double x, y;
};

/// The echo-table page with its own stations and auto draw off, so that a load runs only the
/// echo-table and combination handlers.
class EchoTableWindow : public GuiFixture {
  protected:
    void SetUp() override {
        Start(false);
        // The tests read and write the file named by combinationFile, so a session that has no
        // such path yet gets its work folder here.
        if (form->session.Files().combinationFile.empty())
            form->session.SetWorkFolder(folders.programFolder());
        form->cbx("cbxAutoDraw")->setChecked(false);
        form->memo("Memo2")->Clear();  // so that a load's trailer lines are all it holds
        // Tests count messages exactly, so anything reported while the window started must not be
        // left in the list.
        seams.messages.clear();
    }

    /// Stations as a reading of the S/O files leaves them: tables, grid headers, rgSource.
    void UseStations(std::initializer_list<Station> sources,
                     std::initializer_list<Station> observers) {
        // Works on a copy of the session's stations, so fields not set below keep their values.
        // The session gets the copy back once both lists are filled.
        Ulonlat::Stations st = form->session.Stations();
        auto* rgs = form->rg("rgSource");
        rgs->ClearItems();
        // The counter is raised before it is used as an index, so stations are numbered from 1 and
        // slot 0 stays untouched. The same number is the station's column in the grids.
        st.nSource = 0;
        for (const auto& s : sources) {
            auto& p = st.sourceList[++st.nSource];
            p.name = s.name;
            p.x = s.x;
            p.y = s.y;
            p.inUse = true;
            // Sources head the columns in row 0, and observers head the rows in column 0 further
            // down. Cell (c, r) therefore belongs to source c and observer r: with A, B and X, Y,
            // cell (1, 2) is the pair A-Y.
            for (const char* g : {"StringGrid1", "StringGrid4range"})
                form->grid(g)->SetCell(st.nSource, 0, s.name);
            rgs->AddItem(s.name);
        }
        st.nObserver = 0;
        for (const auto& o : observers) {
            auto& p = st.observerList[++st.nObserver];
            p.name = o.name;
            p.x = o.x;
            p.y = o.y;
            p.inUse = true;
            for (const char* g : {"StringGrid1", "StringGrid4range"})
                form->grid(g)->SetCell(0, st.nObserver, o.name);
        }
        form->session.UseStations(st);
        // Item index 0 is station 1. Building the combination table may move the selection to
        // another source, so tests that check it start from a known one.
        rgs->SetItemIndex(0);
    }

    void UseABXY() {
        // Two sources and two observers give four pairs, which a table lists as A-X, A-Y, B-X,
        // B-Y, the observer running fastest.
        UseStations({{"A", 0.0, 0.0}, {"B", 10.5, -3.25}}, {{"X", 100.0, 20.0}, {"Y", -50.0, 7.0}});
    }

    std::string Prog(const std::string& name) const {
        return melvo::PathJoin(folders.programFolder(), name);
    }
    // Column first, then row, the same order as SetCell.
    std::string Cell(const char* g, int c, int r) const {
        return form->grid(g)->Cell(c, r).toStdString();
    }
    void SetCell(const char* g, int c, int r, const char* text) {
        form->grid(g)->SetCell(c, r, text);
    }
    // Reads the file anew at each call, so a test sees what the last handler left on disk.
    std::string SRcomb() const { return TempFolders::Read(form->session.Files().combinationFile); }
    // The answer has to be queued before the click, because the dialog asks for it while the
    // handler runs.
    void Load(const std::string& path) {
        seams.Answer("OpenDialog2", path);
        Click("btnLoad");
    }
    // Entry 0 is the heading line of the list, which is expected unchecked; combination k is at
    // index k. An empty table with its heading thus gives {false}, while a list without even a
    // heading gives an empty vector.
    std::vector<bool> Checks() const {
        std::vector<bool> v;
        auto* l = form->clb("CheckListBox5");
        for (int k = 0; k < l->Count(); ++k) v.push_back(l->Checked(k));
        return v;
    }

    const std::string b8 = "        ";
};

// What a save writes for the ABXY stations with 12.5 in A-X and 13.0 in B-Y. Each pair takes two
// lines, its label and its time, and a pair without a time keeps an empty second line so that the
// following pairs stay in step.
const char* const kSavedABXY =
    "2009 07 28 05 45 05\r\n1 1 A-X\r\n12.5\r\n1 2 A-Y\r\n\r\n2 1 B-X\r\n\r\n2 2 B-Y\r\n13.0\r\n"
    "-900  -900 INPUT END\r\n";

}  // namespace

TEST_F(EchoTableWindow, SaveWritesTheExactTableAndReloadsIt) {
    UseABXY();
    // Filling just the diagonal leaves A-Y and B-X empty, which shows that the table file keeps
    // empty pairs while the combination file skips them.
    SetCell("StringGrid1", 1, 1, "12.5");
    SetCell("StringGrid1", 2, 2, "13.0");
    // Values that the reload has to change: the check box is expected cleared and the picture
    // number back at 1.
    form->cbx("cbxContourDataReady")->setChecked(true);
    form->state.pictureNumber = 4;
    const std::string path = Prog("saved.tbl");
    seams.Answer("SaveDialog2", path);
    Click("btnSaveTbl");

    EXPECT_TRUE(seams.messages.empty()) << seams.messages.front();
    ASSERT_EQ(seams.shown.size(), 1u);
    // The proposed name is made of the date fields: 2009 07 28, 05 45 and 05 give
    // echo_20090728_0545_05.
    EXPECT_EQ(seams.shown[0].fileName, "echo_20090728_0545_05.tbl");
    EXPECT_EQ(seams.shown[0].title, "上書き保存");
    EXPECT_TRUE(seams.shown[0].overwritePrompt);
    EXPECT_EQ(TempFolders::Read(path), kSavedABXY);

    // The reload after the save.
    EXPECT_EQ(form->EchoTable().OpenDialog2.fileName, path);
    EXPECT_EQ(form->windowTitle().toStdString(), "Form1: " + path);
    EXPECT_EQ(form->state.pictureFolder, folders.programFolder());
    EXPECT_EQ(form->state.pictureNumber, 1);
    EXPECT_EQ(Cell("StringGrid1", 1, 1), "12.5");
    EXPECT_EQ(Cell("StringGrid1", 1, 2), "");
    EXPECT_EQ(Cell("StringGrid1", 2, 2), "13.0");
    // The label is what follows the two station numbers on the pair line, including the space
    // before it.
    EXPECT_EQ(Cell("StringGrid2", 2, 2), " B-Y");
    // Lines after the last pair are collected in Memo2, numbered from 0.
    EXPECT_EQ(MemoLines("Memo2"), std::vector<std::string>{"0 -900  -900 INPUT END"});
    EXPECT_EQ(form->Text("edHHMMSS"), "echo_20090728_0545_05");
    // The three leading integers are the running number, the source and the observer. B-Y gets
    // number 2 although it is the fourth pair, since empty pairs are not counted. An empty range
    // is written as -800.
    EXPECT_EQ(SRcomb(),
              b8 + "      NUM     srcX     srcY     obsX     obsY    techo    range       ID\r\n" +
                  b8 +
                  "  1  1  1      0.00000      0.00000    100.00000     20.00000     12.5 -800.000 "
                  "     A-X\r\n" +
                  b8 +
                  "  2  2  2     10.50000     -3.25000    -50.00000      7.00000     13.0 -800.000 "
                  "     B-Y\r\n");
    EXPECT_FALSE(form->Checked("cbxContourDataReady"));

    // The combination table and its listings.
    ASSERT_EQ(form->session.Combinations().nSRcomb, 2);
    // Times are relative to the reference echo, here the earliest: 13.0 - 12.5 = 0.5. Both values
    // are exact in binary, so a plain comparison works.
    EXPECT_EQ(form->session.Combinations().srComb[2].techo, 0.5);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(MemoLines("Memo9").front(), "saved.tbl");
    EXPECT_EQ(MemoLines("Memo4").size(), 3u);
}

TEST_F(EchoTableWindow, LoadSetsTheDateAndSpreadsEntriesInFileOrder) {
    // Saved with 2 sources x 2 observers, loaded with 2 x 3.
    UseStations({{"A", 0, 0}, {"B", 1, 1}}, {{"X", 2, 2}, {"Y", 3, 3}, {"Z", 4, 4}});
    const std::string path = Prog("t.tbl");
    // The six date numbers may be spread over two lines, and text after the sixth is ignored. The
    // pair lines are numbered for a 2 x 2 table, which does not match the stations set above.
    folders.Write(
        path,
        "2006 8 1\r\n 21 8 23 extra\r\n1 1 A-X\r\n1.5\r\n1 2 A-Y\r\n2.5\r\n2 1 B-X\r\n3.5\r\n"
        "2 2 B-Y\r\n4.5\r\n-900  -900 INPUT END\r\n");
    SetCell("StringGrid1", 2, 3, "old");      // inside the counts: emptied
    SetCell("StringGrid4range", 1, 1, "77");  // emptied
    SetCell("StringGrid1", 3, 1, "beyond");   // outside the counts: kept
    Load(path);

    EXPECT_TRUE(seams.messages.empty());
    // Entries fill column 1 from row 1 to 3 before column 2 begins, whatever numbers their lines
    // carry. The third entry, labelled 2 1 B-X, therefore lands in (1, 3), the cell of A-Z.
    const std::pair<std::pair<int, int>, const char*> cells[] = {
        {{1, 1}, "1.5"}, {{1, 2}, "2.5"}, {{1, 3}, "3.5"},   {{2, 1}, "4.5"},
        {{2, 2}, ""},    {{2, 3}, ""},    {{3, 1}, "beyond"}};
    for (const auto& [cr, text] : cells)
        EXPECT_EQ(Cell("StringGrid1", cr.first, cr.second), text) << cr.first << "," << cr.second;
    EXPECT_EQ(Cell("StringGrid2", 1, 3), " B-X");
    EXPECT_EQ(Cell("StringGrid4range", 1, 1), "");
    // Six pairs are expected and the file has four, so the -900 line does not show up among the
    // trailer lines; one numbered empty line is left.
    EXPECT_EQ(MemoLines("Memo2"), std::vector<std::string>{"0 "});

    // One-digit parts are padded to two places, so month 8 becomes 08. The second set of date
    // fields and the file name follow the same date.
    const char* dates[][2] = {{"edYear", "2006"},  {"edMonth", "08"},
                              {"edDay", "01"},     {"edHour", "21"},
                              {"edMinute", "08"},  {"edSecond", "23"},
                              {"edYear2", "2006"}, {"edMonth2", "08"},
                              {"edSecond2", "23"}, {"edHHMMSS", "echo_20060801_2108_23"}};
    for (const auto& d : dates) EXPECT_EQ(form->Text(d[0]), d[1]) << d[0];

    // The SRcomb.txt ID is the label of the file, which tells where the entry came from.
    ASSERT_EQ(form->session.Combinations().nSRcomb, 4);
    // srCombOrg keeps the order of the combination file, before sorting. Entry 3 has observer 3
    // from its cell but the label B-X from the table.
    EXPECT_EQ(form->session.Combinations().srCombOrg[3].obs, 3);
    EXPECT_EQ(form->session.Combinations().srCombOrg[3].ID, "      B-X");

    // Any other Sender loads OpenDialog2's file without asking.
    SetCell("StringGrid1", 1, 1, "typed");
    form->RunHandler(form->EchoTable(), &EchoTableController::btnLoadClick, nullptr);
    EXPECT_EQ(seams.shown.size(), 1u);
    EXPECT_EQ(Cell("StringGrid1", 1, 1), "1.5");
}

TEST_F(EchoTableWindow, CheckShowsThePairLabelsAndRereadsTheOldCombinationFile) {
    UseABXY();
    const std::string path = Prog("t.tbl");
    folders.Write(path, kSavedABXY);
    // The later echo comes first, so sorting has something to do: 41.0 of A-Y must end up ahead of
    // 42.0 of B-X.
    const std::string old =
        "header\r\n 1 2 1 5.0 6.0 7.0 8.0 42.0 -800.0   B-X\r\n 2 1 2 5.0 6.0 7.0 8.0 41.0 -800.0  "
        " A-Y\r\n";
    folders.Write(form->session.Files().combinationFile, old);
    // With this box checked, a load puts the pair labels into the time grid and leaves the
    // combination file alone. The combinations then come from the file as it was.
    form->cbx("cbxLoadCheck")->setChecked(true);
    Load(path);

    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(Cell("StringGrid1", 1, 1), " A-X");
    EXPECT_EQ(Cell("StringGrid1", 1, 2), " A-Y");
    EXPECT_EQ(Cell("StringGrid1", 2, 2), " B-Y");
    EXPECT_EQ(SRcomb(), old);
    ASSERT_EQ(form->session.Combinations().nSRcomb, 2);
    EXPECT_EQ(form->session.Combinations().srComb[1].techo, 0.0);
    // The earliest echo is A-Y at 41.0, so the first sorted entry has source 1 and relative time
    // 0, and the source selection is 1 - 1 = 0.
    EXPECT_EQ(form->session.Combinations().srComb[1].src, 1);
    EXPECT_EQ(form->rg("rgSource")->ItemIndex(), 0);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(MemoLines("Memo4").front(), "           orgheader");
    EXPECT_EQ(form->clb("CheckListBox5")->ItemText(0).toStdString(), "sortedNUM  orgheader");
}

TEST_F(EchoTableWindow, StartLineFillsTheRangeGridAndRangesPickTheReference) {
    UseABXY();
    const std::string path = Prog("range.tbl");
    // Pairs after the start line are ranges, in the same two-line form. The line before it is free
    // text, and the range list may stop early: 2 2 is missing here.
    folders.Write(path,
                  "2009 07 28 05 45 05\r\n1 1 A-X\r\n12.5\r\n1 2 A-Y\r\n12.1\r\n2 1 B-X\r\n12.3\r\n"
                  "2 2 B-Y\r\n12.9\r\n-900  -900 INPUT END\r\nranges by hand\r\n== start ==\r\n"
                  "1 1 A-X\r\n\r\n1 2 A-Y\r\nnone\r\n2 1 B-X\r\n 95.0 \r\n");
    Load(path);

    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(MemoLines("Memo2"), (std::vector<std::string>{"0 -900  -900 INPUT END",
                                                            "1 ranges by hand", "2 == start =="}));
    EXPECT_EQ(Cell("StringGrid4range", 1, 1), "");
    EXPECT_EQ(Cell("StringGrid4range", 1, 2), "none");
    // The blanks around the number in the file are trimmed.
    EXPECT_EQ(Cell("StringGrid4range", 2, 1), "95.0");
    EXPECT_EQ(Cell("StringGrid4range", 2, 2), "");

    const auto& c = form->session.Combinations();
    ASSERT_EQ(c.nSRcomb, 4);
    // An empty or missing range becomes -800, the word none becomes -888, and a number is taken as
    // it is.
    const double ranges[] = {-800.0, -888.0, 95.0, -800.0};
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(c.srCombOrg[k].range, ranges[k - 1]) << k;
    // Sorted 12.1, 12.3, 12.5, 12.9; the ranged 12.3 s echo trades places with the 12.1 s one.
    const int nums[] = {3, 2, 1, 4};
    // The reference at 12.3 is time zero, so the 12.1 s echo behind it is at -0.2 and the list is
    // not in ascending order. Differences such as 12.1 - 12.3 are not exact in binary, hence the
    // tolerance.
    const double times[] = {0.0, -0.2, 0.2, 0.6};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(c.srComb[k].num, nums[k - 1]) << k;
        EXPECT_NEAR(c.srComb[k].techo, times[k - 1], 1e-9) << k;
    }
    // The reference echo is B-X, whose source is station 2, so item 1 gets selected.
    EXPECT_EQ(form->rg("rgSource")->ItemIndex(), 1);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, true, true, true}));
    EXPECT_EQ(MemoLines("Memo9").size(), 5u);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(MemoLines("Memo9")[static_cast<std::size_t>(k)],
                  form->clb("CheckListBox5")->ItemText(k).toStdString());
}

TEST_F(EchoTableWindow, MalformedTableEndsWithOneMessageAndKeepsTheOldCombinations) {
    UseABXY();
    // One valid combination, so that a count of 1 after the failed load means the old table
    // survived.
    const std::string old = "h\r\n 1 1 2 0 0 0 0 5.0 -800.0  A-Y\r\n";
    // A table that cannot be read leaves the grid, the date and the title as they were.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"bad number in the header", "2009 07 2x 05 45 05\r\n1 1 A-X\r\n12.5\r\n"},
        {"bad number in a pair line",
         "2008 07 28 05 45 05\r\n1 1 A-X\r\n12.5\r\n1 y A-Y\r\n13\r\n-900  -900 INPUT END\r\n"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Restores the same starting point for each case: the old file on disk and its one
        // combination in the session.
        folders.Write(form->session.Files().combinationFile, old);
        form->RunHandler(form->EchoTable(), &EchoTableController::btnReadFSRcombClick, nullptr);
        ASSERT_EQ(form->session.Combinations().nSRcomb, 1);
        // Markers that neither bad file contains, so a partly applied load would replace them
        // visibly.
        form->SetText("edYear", "1999");
        SetCell("StringGrid1", 1, 1, "typed");
        seams.messages.clear();
        const std::string path = Prog("bad.tbl");
        folders.Write(path, tc.text);
        Load(path);

        EXPECT_EQ(seams.messages.size(), 1u);
        EXPECT_EQ(form->windowTitle().toStdString(), "Form1");
        EXPECT_EQ(form->session.Title(), "Form1") << "the reports quote the title shown";
        // The session holds the cell as the user typed it, as the grid shows it.
        EXPECT_EQ(form->session.Table().cells.time(1, 1), "typed") << "nothing of bad.tbl kept";
        EXPECT_EQ(form->Text("edYear"), "1999");
        EXPECT_EQ(Cell("StringGrid1", 1, 1), "typed");
        EXPECT_EQ(form->StatusText(), "load: " + seams.messages[0]);
        EXPECT_EQ(SRcomb(), old);
        EXPECT_EQ(form->session.Combinations().nSRcomb, 1);
    }

    seams.messages.clear();
    Load(Prog("missing.tbl"));
    EXPECT_EQ(seams.messages.size(), 1u);
}

TEST_F(EchoTableWindow, EchoTimeThatIsNotOneNumberLeavesNoCombination) {
    UseABXY();
    const std::string path = Prog("t.tbl");
    // The table itself is readable, so the load gets through and the time is first taken as a
    // number when the combinations are built. The file may end after two of the four pairs.
    folders.Write(path, "2009 07 28 05 45 05\r\n1 1 A-X\r\n12.5\r\n1 2 A-Y\r\n12 .7\r\n");
    Load(path);

    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].find("12 .7"), std::string::npos) << seams.messages[0];
    EXPECT_EQ(form->session.Combinations().nSRcomb, 0);
    // Not even the heading is listed, unlike after an error in the combination file itself, where
    // the heading stays.
    EXPECT_EQ(form->clb("CheckListBox5")->Count(), 0);
    EXPECT_NE(SRcomb().find("    12 .7"), std::string::npos);  // written as typed
}

TEST_F(EchoTableWindow, MalformedCombinationFileEndsWithOneMessageAndNoCombination) {
    UseABXY();
    // The valid file comes first, so that the failing cases below have two combinations to lose.
    // Its earliest echo is A-X at 4.0, which selects source item 0.
    folders.Write(form->session.Files().combinationFile,
                  "head\r\n 1 2 1 0 0 0 0 5.0 -800.0 B-X\r\n 2 1 1 0 0 0 0 4.0 -800.0 A-X\r\n");
    form->RunHandler(form->EchoTable(), &EchoTableController::btnReadFSRcombClick, nullptr);
    EXPECT_EQ(MemoLines("Memo9").front(), "Form1");  // no table loaded in this run
    ASSERT_EQ(form->session.Combinations().nSRcomb, 2);
    EXPECT_EQ(form->rg("rgSource")->ItemIndex(), 0);

    const struct {
        const char* name;
        std::string text;
        std::size_t memo4Lines;
    } cases[] = {
        {"bad number", "head\r\n 1 2 1 0 0 0 0 5.0 -800.0 B-X\r\n 2 1 1 0 0 0 0 4,0 -800.0 A-X\r\n",
         2},
        {"station 0", "head\r\n 1 0 1 0 0 0 0 5.0 -800.0 B-X\r\n", 1},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Moved away from item 0 so that a selection change made by the failed read would show.
        form->rg("rgSource")->SetItemIndex(1);
        seams.messages.clear();
        folders.Write(form->session.Files().combinationFile, tc.text);
        Click("btnReadFSRcomb");

        EXPECT_EQ(seams.messages.size(), 1u);
        EXPECT_EQ(form->session.Combinations().nSRcomb, 0);
        EXPECT_EQ(MemoLines("Memo4").size(), tc.memo4Lines);
        EXPECT_EQ(MemoLines("Memo9"), std::vector<std::string>{"Form1"});
        EXPECT_EQ(Checks(), std::vector<bool>{false});
        EXPECT_EQ(form->rg("rgSource")->ItemIndex(), 1);
    }

    // A missing file changes nothing.
    std::remove(form->session.Files().combinationFile.c_str());
    seams.messages.clear();
    Click("btnReadFSRcomb");
    EXPECT_TRUE(seams.messages.empty());
    // Still the single heading line from the station 0 case, since nothing was listed anew.
    EXPECT_EQ(MemoLines("Memo4").size(), 1u);
}

// A save with no times at all still goes through the reload, which must accept a combination file
// that has a heading and no entries.
TEST_F(EchoTableWindow, EmptyGridGivesAHeaderOnlyFileAndAnEmptyTable) {
    UseABXY();
    const std::string path = Prog("empty.tbl");
    seams.Answer("SaveDialog2", path);
    Click("btnSaveTbl");
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(SRcomb(),
              b8 + "      NUM     srcX     srcY     obsX     obsY    techo    range       ID\r\n");
    EXPECT_EQ(form->session.Combinations().nSRcomb, 0);
    EXPECT_EQ(Checks(), std::vector<bool>{false});
    EXPECT_EQ(MemoLines("Memo4").size(), 1u);
}

TEST_F(EchoTableWindow, SaveStopsSilentlyOnABadDateOrACancelledDialogAndKeepsTheOldFile) {
    UseABXY();
    const std::string path = Prog("keep.tbl");
    folders.Write(path, "old contents\r\n");

    // The date is checked before the dialog opens, so the save ends here without a question or a
    // message.
    form->SetText("edMonth", "7a");
    Click("btnSaveTbl");  // no dialog may open: ScriptedSeams fails on one
    EXPECT_TRUE(seams.shown.empty());
    EXPECT_EQ(form->Text("edHHMMSS"), "2006test");
    // Blanks around the number are accepted, and the field goes into the proposed name as typed,
    // without padding: 2009, then 7 between its blanks, then 28.
    form->SetText("edMonth", " 7 ");

    seams.Answer("SaveDialog2", "");
    Click("btnSaveTbl");
    EXPECT_EQ(seams.shown.size(), 1u);
    EXPECT_EQ(seams.shown[0].fileName, "echo_2009 7 28_0545_05.tbl");
    // A completed save puts its path here through the reload; after a cancelled one the earlier
    // name must remain.
    EXPECT_EQ(form->EchoTable().OpenDialog2.fileName, "range_20060801_2108_23.tbl");
    EXPECT_EQ(TempFolders::Read(path), "old contents\r\n");

    // A file that cannot be written: one message and no reload.
    seams.Answer("SaveDialog2", Prog("no such folder/x.tbl"));
    Click("btnSaveTbl");
    EXPECT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(form->windowTitle().toStdString(), "Form1");

    seams.Answer("OpenDialog2", "");
    Click("btnLoad");
    EXPECT_EQ(form->windowTitle().toStdString(), "Form1");
    // Each queued answer was taken by a dialog, so none of the saves and loads above ended before
    // asking.
    EXPECT_TRUE(seams.answers.empty());
}

TEST_F(EchoTableWindow, ClearEmptiesTheVisibleTimesOnly) {
    UseABXY();
    SetCell("StringGrid1", 1, 1, "1");
    // The cleared area does not depend on the station counts: with two sources and two observers,
    // cell (4, 10) is emptied too, while column 5 is left alone.
    SetCell("StringGrid1", 4, 10, "2");
    SetCell("StringGrid1", 5, 1, "beyond");
    SetCell("StringGrid4range", 1, 1, "95");
    SetCell("StringGrid2", 1, 1, " A-X");
    Click("btnClearStringGrid1");
    EXPECT_EQ(Cell("StringGrid1", 1, 1), "");
    EXPECT_EQ(Cell("StringGrid1", 4, 10), "");
    EXPECT_EQ(Cell("StringGrid1", 5, 1), "beyond");
    // Row 0 and column 0 hold the station names and must outlive the clearing, as must the range
    // and label grids.
    EXPECT_EQ(Cell("StringGrid1", 1, 0), "A");
    EXPECT_EQ(Cell("StringGrid1", 0, 2), "Y");
    EXPECT_EQ(Cell("StringGrid4range", 1, 1), "95");
    EXPECT_EQ(Cell("StringGrid2", 1, 1), " A-X");
}
