/*
 * Tests how station files get from disk into the window: "read S/O" takes the two paths in the
 * fields, "change S/O" builds the paths from a month. A read fills the session's station lists,
 * and from them the listing in Memo1, the headings of two grids, the observers' check list and the
 * source radio group. The tests compare these views with each other and with the session, also
 * after missing files, a bad number and too many stations. The fixture writes its files after the
 * window has started, so until a button is clicked the session still holds the sample lists.
 */
#include <filesystem>

#include "support/guitest.h"

using melvo::test::GuiFixture;

namespace {

const std::string kHeader = "# chimei    longitude     latitude  x(E) km  y(N) km  z(H) km";

// The window as at start-up, then two small station files of its own beside the program.
struct StationsTest : GuiFixture {
    std::string src, obs;
    void SetUp() override {
        Start();
        src = folders.programFolder() + "/src.txt";
        obs = folders.programFolder() + "/obs.txt";
        // The two files differ on purpose in form: CRLF with a closing STOP line here, bare LF and
        // no STOP line in the observer file. Both have a heading line that is not a station. Names
        // in small letters, with inner or outer blanks, check that they come out trimmed and in
        // capitals.
        folders.Write(src, "lon lat name\r\n139.0 35.0 src a\r\n140.0 35.0 SRC B\r\n0 0 STOP\r\n");
        folders.Write(obs, "lon lat name\n139 36  obs one \n139.7687 35.7121 Obs2\n");
        form->SetText("edSourceF", src);
        form->SetText("edObserverF", obs);
    }
    std::vector<std::string> RadioItems() const {
        std::vector<std::string> out;
        auto* g = form->rg("rgSource");
        for (int k = 0; k < g->Count(); ++k) out.push_back(g->Item(k).toStdString());
        return out;
    }
    // The tick state is part of each string, so one comparison covers names, order and ticks.
    std::vector<std::string> CheckItems() const {
        std::vector<std::string> out;
        auto* c = form->clb("CheckListBox1");
        for (int k = 0; k < c->Count(); ++k)
            out.push_back(c->ItemText(k).toStdString() + (c->Checked(k) ? " [x]" : " [ ]"));
        return out;
    }
    std::string Log() const {
        return melvo::test::TempFolders::Read(folders.workingDir() + "/melvo.log");
    }
};

}  // namespace

TEST_F(StationsTest, SampleListsAreReadAtStart) {
    const auto lines = MemoLines("Memo1");
    // Two heading lines and 3 sources, then a blank line with two headings, and 10 observers: 18
    // lines.
    ASSERT_EQ(lines.size(), 2u + 3 + 3 + 10);
    EXPECT_EQ(lines[2], "1  FUKUI  136.1800000   35.9500000      0.0      0.0      0.0");
    EXPECT_EQ(lines[3], "2 TSUKUBA  140.0990000   36.0830000    353.2     14.8      0.0");
    EXPECT_EQ(RadioItems(), (std::vector<std::string>{"FUKUI", "TSUKUBA", "HAMAMATSU"}));
    EXPECT_EQ(form->clb("CheckListBox1")->Count(), 10);
}

TEST_F(StationsTest, ReadSOListsLabelsAndLogs) {
    Click("btnReadSO");
    EXPECT_TRUE(seams.messages.empty());
    // Km are counted from the first source, at 139 E 35 N. One degree east is 111.317 * cos(35) =
    // 91.2 and one degree north is 111.3, so OBS2 lies 0.7687 * 91.19 = 70.1 east and 0.7121 *
    // 111.317 = 79.3 north.
    const std::vector<std::string> expected = {
        "source",
        kHeader,
        "1  SRC A  139.0000000   35.0000000      0.0      0.0      0.0",
        "2  SRC B  140.0000000   35.0000000     91.2      0.0      0.0",
        "",
        "observer",
        kHeader,
        "1 OBS ONE  139.0000000   36.0000000      0.0    111.3      0.0",
        "2   OBS2  139.7687000   35.7121000     70.1     79.3      0.0",
    };
    EXPECT_EQ(MemoLines("Memo1"), expected);
    // The raw text is compared as well, to pin that lines are joined by single line feeds with
    // none after the last. The first line is not empty, so the test on s skips the separator just
    // once.
    EXPECT_EQ(form->memo("Memo1")->toPlainText().toStdString(), [&] {
        std::string s;
        for (const auto& l : expected) s += (s.empty() ? "" : "\n") + l;
        return s;
    }());

    // Both grids carry sources along the top row and observers down the first column; Cell takes
    // the column first.
    for (const char* name : {"StringGrid1", "StringGrid4range"}) {
        auto* g = form->grid(name);
        SCOPED_TRACE(name);
        EXPECT_EQ(g->Cell(0, 0),
                  name == std::string("StringGrid1") ? "time of echo (km)" : "range (km)");
        EXPECT_EQ(g->Cell(1, 0), "SRC A");
        EXPECT_EQ(g->Cell(2, 0), "SRC B");
        EXPECT_EQ(g->Cell(3, 0), "");  // the third sample source is gone
        EXPECT_EQ(g->Cell(0, 1), "OBS ONE");
        EXPECT_EQ(g->Cell(0, 2), "OBS2");
        // The ten sample observers filled these rows before; a shorter list has to blank what it
        // does not overwrite.
        for (int r = 3; r <= 10; ++r) EXPECT_EQ(g->Cell(0, r), "") << r;
    }
    EXPECT_EQ(CheckItems(), (std::vector<std::string>{"OBS ONE [x]", "OBS2 [x]"}));
    EXPECT_EQ(RadioItems(), (std::vector<std::string>{"SRC A", "SRC B"}));
    EXPECT_EQ(form->rg("rgSource")->ItemIndex(), 0);
    EXPECT_EQ(form->session.Stations().nSource, 2);
    // The lists count from 1, so with two sources slot 3 is the first one given up by the three
    // samples.
    EXPECT_FALSE(form->session.Stations().sourceList[3].inUse);

    const std::string log = Log();
    // Only the end of the log is compared, because the file may already hold lines from the start
    // of the window.
    const std::string last = "ReadSOC now reading " + src + " AND " + obs + "\r\n";
    ASSERT_GE(log.size(), last.size());
    EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

// Missing files are no error here: no message box appears, the status line names both paths, and
// the old stations are gone from every view. The headings of the listing and the grids' corner
// captions stay.
TEST_F(StationsTest, NeitherFilePresent) {
    form->SetText("edSourceF", folders.programFolder() + "/none1.txt");
    form->SetText("edObserverF", folders.programFolder() + "/none2.txt");
    Click("btnReadSO");
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(form->StatusText(), "read S/O: " + folders.programFolder() + "/none1.txt and " +
                                      folders.programFolder() +
                                      "/none2.txt not found: 0 sources, 0 observers");
    EXPECT_EQ(MemoLines("Memo1"),
              (std::vector<std::string>{"source", kHeader, "", "observer", kHeader}));
    for (const char* name : {"StringGrid1", "StringGrid4range"}) {
        auto* g = form->grid(name);
        for (int c = 1; c < g->ColCount(); ++c) EXPECT_EQ(g->Cell(c, 0), "") << name << c;
        for (int r = 1; r < g->RowCount(); ++r) EXPECT_EQ(g->Cell(0, r), "") << name << r;
        EXPECT_NE(g->Cell(0, 0), "");
    }
    EXPECT_EQ(form->clb("CheckListBox1")->Count(), 0);
    EXPECT_EQ(form->rg("rgSource")->Count(), 0);
}

TEST_F(StationsTest, BadNumberKeepsTheOldListing) {
    Click("btnReadSO");
    const auto before = MemoLines("Memo1");
    form->grid("StringGrid1")->SetCell(1, 1, "1.25");  // an echo time: data cells stay
    folders.Write(obs, "lon lat name\n139 36 A\n139 3.6.1 B\n");
    Click("btnReadSO");
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].find("Invalid numeric input"), std::string::npos);
    EXPECT_EQ(MemoLines("Memo1"), before);
    EXPECT_EQ(RadioItems(), (std::vector<std::string>{"SRC A", "SRC B"}));
    EXPECT_EQ(form->clb("CheckListBox1")->Count(), 0);
    EXPECT_EQ(form->grid("StringGrid1")->Cell(1, 0), "");
    EXPECT_EQ(form->grid("StringGrid1")->Cell(0, 0), "");
    EXPECT_EQ(form->grid("StringGrid1")->Cell(1, 1), "1.25");
    EXPECT_EQ(form->session.Stations().nSource, 2);
    EXPECT_EQ(form->session.Stations().nObserver, 0);
}

TEST_F(StationsTest, MoreThanTenStationsScrollIntoTheGrid) {
    auto* times = form->grid("StringGrid1");
    // One heading column and 4 for sources, one heading row and 10 for observers; this is the size
    // the grid returns to below.
    ASSERT_EQ(times->ColCount(), 5);
    ASSERT_EQ(times->RowCount(), 11);
    std::string many = "lon lat name\n";
    for (int k = 1; k <= 13; ++k) many += "139 36 OBS" + std::to_string(k) + "\n";
    folders.Write(obs, many);
    Click("btnReadSO");
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(form->session.Stations().nObserver, 13);
    EXPECT_EQ(form->clb("CheckListBox1")->Count(), 13);
    const auto lines = MemoLines("Memo1");
    // Two headings, 2 sources, a blank line with two headings, and 13 observers: 20 lines.
    ASSERT_EQ(lines.size(), 2u + 2 + 3 + 13);
    EXPECT_EQ(lines.back(), "13  OBS13  139.0000000   36.0000000      0.0    111.3      0.0");
    // A row for every observer; the two sources keep the grid's own columns.
    EXPECT_EQ(times->RowCount(), 14);
    EXPECT_EQ(times->ColCount(), 5);
    EXPECT_EQ(times->Cell(0, 13), "OBS13");
    // Row 13 exists only while the grid is enlarged; this text is looked up again after it has
    // shrunk.
    times->SetCell(1, 13, "2.5");

    // Back to ten: the grid is the window's own again, and the typed time is still held.
    std::string ten = "lon lat name\n";
    for (int k = 1; k <= 10; ++k) ten += "139 36 OBS" + std::to_string(k) + "\n";
    folders.Write(obs, ten);
    Click("btnReadSO");
    EXPECT_EQ(times->RowCount(), 11);
    // The row count is back to 11, yet the cell can still be read: shrinking hides rows without
    // dropping what was typed.
    EXPECT_EQ(times->Cell(1, 13), "2.5");
    EXPECT_EQ(times->Cell(0, 10), "OBS10");

    // Beyond the largest list the rest are cut, with a line saying so.
    std::string tooMany = "lon lat name\n";
    // One more than the limit, so exactly one station is cut: 1001 in the file, 1000 in the
    // session.
    for (int k = 1; k <= Ulonlat::kMaxStationsPerKind + 1; ++k)
        tooMany += "139 36 OBS" + std::to_string(k) + "\n";
    folders.Write(obs, tooMany);
    Click("btnReadSO");
    EXPECT_EQ(form->session.Stations().nObserver, Ulonlat::kMaxStationsPerKind);
    EXPECT_EQ(MemoLines("Memo1").back(),
              "observer file " + obs + " holds 1001 stations: only the first 1000 are used");
}

TEST_F(StationsTest, ChangeSOSwitchesByMonth) {
    const std::string prog = folders.programFolder();
    form->SetText("edYYYYMM", "200907");
    Click("btnChangeSO");
    // Both files of this month lie beside the program, so no dialog is opened.
    EXPECT_TRUE(seams.shown.empty());
    EXPECT_EQ(form->Text("edSourceF"), prog + "/Source200907.txt");
    EXPECT_EQ(form->Text("edObserverF"), prog + "/Observer200907.txt");
    EXPECT_EQ(form->session.Stations().nSource, 2);
    EXPECT_EQ(form->session.Stations().nObserver, 8);
    EXPECT_EQ(MemoLines("Memo1")[3],
              "2 TSUKUBA  140.0990000   36.0830000    353.2     14.8      0.0");
}

// Three answers to the same dialog, one after the other: cancelled, a folder without the files,
// the right folder. The first two must leave the fields and the session as they were, which is
// what makes the third start from a known state.
TEST_F(StationsTest, ChangeSOAsksForAFolderWhenTheMonthIsMissing) {
    const std::string prog = folders.programFolder();
    const std::string other = folders.workingDir() + "/lists";
    std::filesystem::create_directories(other);
    folders.Write(other + "/Source209901.txt", "h\n139 35 FAR SRC\n0 0 STOP\n");
    folders.Write(other + "/Observer209901.txt", "h\n139 36 FAR OBS\n0 0 STOP\n");
    form->SetText("edYYYYMM", "209901");

    // cancelled: nothing changes
    seams.Answer("OpenDialog1", "");
    Click("btnChangeSO");
    ASSERT_EQ(seams.shown.size(), 1u);
    EXPECT_EQ(seams.shown[0].initialDir, prog);
    EXPECT_EQ(seams.shown[0].filter, "S/O files|*.txt|all files|*.*");
    EXPECT_EQ(MemoLines("Memo1").back(), "no change in S/O files");
    EXPECT_EQ(form->Text("edSourceF"), src);
    // What is missing is said before the dialog asks, and the dialog says what it asks for.
    const auto memo1 = MemoLines("Memo1");
    ASSERT_GE(memo1.size(), 2u);
    const std::string why = "no station files of 209901 in " + prog + " (";
    // rfind with position 0 looks only at the start, so this is a "begins with" check. The reason
    // is the line before the last, as "no change in S/O files" follows it.
    EXPECT_EQ(memo1[memo1.size() - 2].rfind(why, 0), 0u) << memo1[memo1.size() - 2];
    EXPECT_NE(memo1[memo1.size() - 2].find("missing): choose a file in the folder"),
              std::string::npos);
    EXPECT_NE(seams.shown[0].title.find("209901"), std::string::npos) << seams.shown[0].title;
    EXPECT_EQ(form->StatusText().rfind("change S/O: " + why, 0), 0u) << form->StatusText();
    EXPECT_NE(form->StatusText().find("; the stations are kept"), std::string::npos);

    // a folder without the month's files
    seams.Answer("OpenDialog1", prog + "/source200608.txt");
    Click("btnChangeSO");
    EXPECT_EQ(MemoLines("Memo1").back(), "S/O files not found!");
    EXPECT_EQ(form->Text("edObserverF"), obs);
    // Three is the sample list: the fixture put src.txt into the field but nothing has read it
    // yet.
    EXPECT_EQ(form->session.Stations().nSource, 3);

    // any file in the right folder: the month names the files
    seams.Answer("OpenDialog1", other + "/whatever.txt");
    // whatever.txt is never written; only the folder of the chosen path is used.
    Click("btnChangeSO");
    EXPECT_EQ(form->Text("edSourceF"), other + "/Source209901.txt");
    EXPECT_EQ(form->Text("edObserverF"), other + "/Observer209901.txt");
    EXPECT_EQ(form->session.Stations().nSource, 1);
    EXPECT_EQ(form->session.Stations().sourceList[1].name, "FAR SRC");
    EXPECT_TRUE(seams.messages.empty());
}
