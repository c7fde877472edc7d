#include <QHeaderView>
#include <QScrollBar>
#include <filesystem>
#include <functional>

#include "support/guitest.h"

using melvo::test::GuiFixture;

namespace {

std::string LogPath(const melvo::test::TempFolders& f) {
    return f.workingDir() + "/melvo.log";
}

struct StartupTest : GuiFixture {
    int ztryChanges = 0;
    // Creates the window with the sample data (then lets the test change files), counts the
    // moves of sbrZtry, then runs FormCreate as at start.
    void StartCounting(const std::function<void()>& prepare = {}) {
        Start(true, false);
        if (prepare) prepare();
        QObject::connect(form->sbr("sbrZtry"), &QScrollBar::valueChanged,
                         [this](int) { ++ztryChanges; });
        form->RunHandler(&TForm1::FormCreate, form.get());
    }
};

}  // namespace

TEST_F(StartupTest, WithoutSettingsFileUsesTheDefaults) {
    StartCounting();
    EXPECT_TRUE(seams.messages.empty());
    const std::string prog = folders.programFolder();
    EXPECT_EQ(melvo::test::TempFolders::Read(LogPath(folders)),
              "melvo.ini not found\r\n"
              "sourceF  =source200608.txt\r\n"
              "observerF=observer200608.txt\r\n"
              "ReadSOC now reading " +
                  prog + "/source200608.txt AND " + prog + "/observer200608.txt\r\n");

    EXPECT_EQ(form->sbr("sbrZtry")->value(), 16);
    EXPECT_EQ(ztryChanges, 1);  // the move from the design position 18 ran the change handler
    EXPECT_EQ(form->Text("lblZtry"), "80");
    EXPECT_EQ(form->Text("edZtry"), "80");
    // The move ended as a user's move of the chooser does: its done-line, and the search
    // reset at 80 km.
    EXPECT_EQ(form->StatusText(), "search height 80 km");
    EXPECT_EQ(form->Text("edXtry"), "0");
    EXPECT_EQ(form->session.SearchHeightKm(), 80);
    EXPECT_EQ(form->Text("edYYYYMM"), "200907");
    EXPECT_EQ(form->Text("edSourceF"), prog + "/source200608.txt");
    EXPECT_EQ(form->Text("edObserverF"), prog + "/observer200608.txt");

    EXPECT_EQ(form->session.Files().combinationFile, prog + "/SRcomb.txt");
    EXPECT_EQ(form->state.paths.gbufferPath[1], prog + "/gbuffer1.png");
    EXPECT_EQ(form->state.paths.gbufferPath[5], prog + "/gbuffer5.png");
    EXPECT_EQ(form->session.Files().zansMapFile, prog + "/ZZ_ZansMap.tbl");
    EXPECT_EQ(form->session.Files().xyMapFile, prog + "/ZZ_xyMap.tbl");
    for (int k = 1; k <= 5; ++k)
        for (int j = 1; j <= 5; ++j)
            EXPECT_EQ(form->Map().gbufferButtonColours[k][j],
                      j == k ? QColor(255, 0, 0) : QColor(0, 0, 0));

    EXPECT_EQ(form->session.Stations().nSource, 3);
    EXPECT_EQ(form->session.Stations().nObserver, 10);
    EXPECT_EQ(form->pages("PageControl1")->currentIndex(), 1);
    EXPECT_EQ(form->pages("PageControl2")->currentIndex(), 0);
    EXPECT_EQ(form->pages("PageControl3")->currentIndex(), 0);
    auto* g = form->grid("StringGrid1");
    EXPECT_EQ(g->horizontalHeader()->defaultSectionSize(), 99);
    EXPECT_EQ(g->verticalHeader()->defaultSectionSize(), 33);
    EXPECT_FALSE(form->session.Wavefront().combReady);
    EXPECT_FALSE(form->session.Wavefront().lsqReady);
    EXPECT_EQ(form->session.Wavefront().velSource, 1);
}

TEST_F(StartupTest, SettingsFileCases) {
    struct Case {
        const char* name;
        const char* ini;
        int position;
        int changes;
        const char* lblZtry;  // nullptr: not checked
        const char* edZtry;
        const char* yyyymm;
        const char* year;
        const char* month;
        const char* day;
    };
    const Case cases[] = {
        {"three lines", "source200608.txt\nobserver200608.txt\n87.5\n", 18, 0, "88", "    87.5",
         "200907", "2009", "07", "28"},
        {"date 20060801", "source200608.txt\nobserver200608.txt\n90\n20060801\n", 18, 0, "90",
         "    90.0", "200608", "2006", "08", "01"},
        {"empty fourth line", "source200608.txt\nobserver200608.txt\n90\n\n", 18, 0, "90",
         "    90.0", "200907", "2009", "07", "28"},
        {"date too short", "source200608.txt\nobserver200608.txt\n90\n2006080\n", 18, 0, "90",
         "    90.0", "200907", "2009", "07", "28"},
        {"date not a number", "source200608.txt\nobserver200608.txt\n90\n2006ab01\n", 18, 0, "90",
         "    90.0", "200907", "2009", "07", "28"},
        {"height clamped to 40", "source200608.txt\nobserver200608.txt\n250\n", 40, 1, "250", "200",
         "200907", "2009", "07", "28"},
        {"height not a number", "source200608.txt\nobserver200608.txt\nhigh\n20060801\n", 16, 1,
         "80", "80", "200907", "2009", "07", "28"},
        {"height too large to round", "source200608.txt\nobserver200608.txt\n1e300\n", 18, 0,
         nullptr, nullptr, "200907", "2009", "07", "28"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case in its own folders, with its own window.
        melvo::test::TempFolders f;
        f.CopyAllData();
        f.Write(f.workingDir() + "/melvo.ini", c.ini);
        melvo::test::ScriptedSeams caseSeams;
        TForm1 w(melvo::AppContext{f.programFolder(), f.workingDir(), &caseSeams, ""});
        int changes = 0;
        QObject::connect(w.sbr("sbrZtry"), &QScrollBar::valueChanged,
                         [&changes](int) { ++changes; });
        w.RunHandler(&TForm1::FormCreate, &w);
        EXPECT_TRUE(caseSeams.messages.empty());
        EXPECT_EQ(w.sbr("sbrZtry")->value(), c.position);
        EXPECT_EQ(changes, c.changes);
        if (c.lblZtry) {
            EXPECT_EQ(w.Text("lblZtry"), c.lblZtry);
            EXPECT_EQ(w.Text("edZtry"), c.edZtry);  // 5 x position when the position moved
        }
        EXPECT_EQ(w.Text("edYYYYMM"), c.yyyymm);
        EXPECT_EQ(w.Text("edYear"), c.year);
        EXPECT_EQ(w.Text("edMonth"), c.month);
        EXPECT_EQ(w.Text("edDay"), c.day);
        EXPECT_EQ(w.session.Stations().nSource, 3);
    }
}

TEST_F(StartupTest, NamesFromTheSettingsFileAreLoggedAsRead) {
    folders.Write(folders.workingDir() + "/melvo.ini",
                  "Source200907.txt\r\nObserver200907.txt\r\n80\r\n");
    StartCounting();
    const std::string prog = folders.programFolder();
    EXPECT_EQ(melvo::test::TempFolders::Read(LogPath(folders)),
              "melvo.ini found\r\n"
              "sourceF  =Source200907.txt\r\n"
              "observerF=Observer200907.txt\r\n"
              "ReadSOC now reading " +
                  prog + "/Source200907.txt AND " + prog + "/Observer200907.txt\r\n");
    EXPECT_EQ(form->session.Stations().nSource, 2);
    EXPECT_EQ(form->session.Stations().nObserver, 8);
}

TEST_F(StartupTest, UnwritableRunLogDoesNotStopTheStart) {
    std::filesystem::create_directory(LogPath(folders));  // a folder where the log should be
    StartCounting();
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(form->session.Stations().nSource, 3);
    const auto lines = MemoLines("Memo1");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "source");
    EXPECT_EQ(lines.back(),
              "run log " + LogPath(folders) + " could not be created: going on without it");
    EXPECT_EQ(form->pages("PageControl1")->currentIndex(), 1);
}

TEST_F(StartupTest, BadStationFileEndsTheStartEarly) {
    StartCounting([this] {
        folders.Write(folders.programFolder() + "/source200608.txt",
                      "lon lat name\n136.18 x FUKUI\n");
    });
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].find("Invalid numeric input"), std::string::npos);
    EXPECT_EQ(form->session.Stations().nSource, 0);
    EXPECT_EQ(form->session.Stations().nObserver, 0);
    EXPECT_EQ(MemoLines("Memo1"), std::vector<std::string>{"Memo1"});  // design text stays
    EXPECT_EQ(form->pages("PageControl1")->currentIndex(), 0);         // later steps skipped
    const std::string log = melvo::test::TempFolders::Read(LogPath(folders));
    EXPECT_NE(log.find("ReadSOC now reading"), std::string::npos);
}

TEST_F(GuiFixture, GoFittingAndClearLog) {
    Start();
    auto* pc = form->pages("PageControl1");
    pc->setCurrentIndex(2);
    Click("btnGoFitting");
    EXPECT_EQ(pc->currentIndex(), 3);
    EXPECT_EQ(pc->currentWidget()->objectName(), "TabSheet4");

    const std::string logBefore =
        melvo::test::TempFolders::Read(folders.workingDir() + "/melvo.log");
    form->memo("MemoLOG")->Add("a line");
    Click("btnClearLog");
    EXPECT_EQ(form->memo("MemoLOG")->Count(), 0);
    EXPECT_EQ(form->memo("MemoLOG")->toPlainText(), "");
    EXPECT_EQ(melvo::test::TempFolders::Read(folders.workingDir() + "/melvo.log"), logBefore);
    EXPECT_TRUE(seams.messages.empty());
}
