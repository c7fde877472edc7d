/*
 * Drives the known-meteor window through its named controls and checks what comes out: the texts
 * of the fields, the lines added to the log, the recorded messages and the state of the celestial
 * unit. The fixture starts the main window first and the known-meteor window second, and notes the
 * length of the log in between, so that a test can tell the lines of the second window from those
 * of the first. The tests go from the untouched design state through reading the shower list to
 * stepping, checking and showing the window. The final test runs the same window against a small
 * host of its own, without a main window.
 */
#include <QAbstractButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <cmath>

#include "common/parse.h"
#include "support/guitest.h"

using melvo::test::GuiFixture;

namespace {

// A test that needs another MeteorList.txt can't use StartBoth, since the list has to be replaced
// between the two starts. Such tests call Start, write the file, set logBefore and call
// StartSetter themselves, in that order.
struct SetterFixture : GuiFixture {
    /// The main window with data, then the known-meteor window created; remembers how many
    /// lines MemoLOG held before the known-meteor window wrote to it.
    void StartBoth(bool runSetterCreate = true) {
        Start(true);
        // Counted between the two starts: earlier there is no main window to ask, later the lines
        // of creation would already be included.
        logBefore = form->memo("MemoLOG")->Count();
        StartSetter(runSetterCreate);
    }
    // Holds only while the log has not been shortened since logBefore was set. After a clear,
    // begin() + logBefore would point past the end.
    std::vector<std::string> NewLogLines() const {
        const auto& all = form->memo("MemoLOG")->Lines();
        return {all.begin() + logBefore, all.end()};
    }
    // Needs at least one line in the log, since back() of an empty vector is undefined.
    std::string LastLog() const { return form->memo("MemoLOG")->Lines().back(); }
    std::string T(const char* name) const { return setter->Text(name); }
    void Set(const char* name, const std::string& text) const { setter->SetText(name, text); }
    // Writes the six texts just as given, without padding or checking, so that a test can enter
    // "1" for a day or "05.5" for a second.
    void SetTime(const char* y, const char* mo, const char* d, const char* h, const char* mi,
                 const char* s) const {
        Set("edYEAR", y);
        Set("edMONTH", mo);
        Set("edDAY", d);
        Set("edHOUR", h);
        Set("edMINUTE", mi);
        Set("edSECOND", s);
    }
    /// Applies the Leonids through the selector (entry 9 of the sample list).
    void ApplyLeonids() {
        // The click toggles the box, which starts unchecked. It unlocks btnSetStar for the last
        // step, and a second call of this helper in one test would lock it again.
        ClickSetter("cbxChangeMeteor");
        setter->sbr("sbrChangeMeteor")->setValue(9);
        // A failed ASSERT leaves only this helper. The calling test goes on, with the shower not
        // applied.
        ASSERT_EQ(T("edMeteorName"), "しし群");
        ClickSetter("btnSetStar");
    }
    std::string ProgramFile(const char* name) const { return folders.programFolder() + "/" + name; }

    int logBefore = 0;
};

}  // namespace

// The creation handler is held back here, so the controls still show their design texts. That is
// why some fields contain their own names, as edHoikaku does, and why the selector's range is not
// yet that of a list.
TEST_F(SetterFixture, WindowHasItsPagesControlsAndDesignTexts) {
    StartBoth(false);
    EXPECT_EQ(setter->objectName(), "FormRyuseiSetter");
    EXPECT_EQ(setter->windowTitle(), "FormRyuseiSetter");
    EXPECT_EQ(setter->size(), QSize(347, 558));
    EXPECT_FALSE(setter->isVisible());
    auto* pc = setter->pages("PageControl1");
    ASSERT_EQ(pc->count(), 2);
    EXPECT_EQ(pc->widget(0), setter->w("TabSheet1"));
    EXPECT_EQ(pc->widget(1), setter->w("TabSheet2"));

    struct Ctl {
        const char* name;
        const char* text;
        bool enabled;
    };
    // The disabled rows are the fields and buttons guarded by cbxChangeMeteor and cbxChangeObs,
    // both of which start unchecked. CheckBoxesUnlockTheShowerAndThePlace covers the unlocking.
    const Ctl controls[] = {
        {"btnGetHoshaten", "放射点を求める", true},
        {"edYEAR", "2005", true},
        {"edMONTH", "11", true},
        {"edDAY", "1", true},
        {"edHOUR", "00", true},
        {"edMINUTE", "00", true},
        {"edSECOND", "00", true},
        {"btnFWD", ">", true},
        {"btnBack", "<", true},
        {"edDt", "60", true},
        {"cbxFukkakuJoken", "伏角正のみ", true},
        {"edHoikaku", "edHoikaku", true},
        {"edFukkaku", "edFukkaku", true},
        {"edVelocity", "edVelocity", true},
        {"btnShowMeteor", "パラメタ確認", true},
        {"btnSetStar", "流星パラメタを変更する", false},
        {"edMeteorName", "しし群", false},
        {"edRA", "10.1333", false},
        {"edDEC", "22.0", false},
        {"edVelocityTry", "71", false},
        {"cbxChangeMeteor", "流星変更許可", true},
        {"edObsLon", "139.7687", false},
        {"edObsLat", "35.7121", false},
        {"cbxChangeObs", "観測点変更許可", true},
        {"btnChangeObs", "観測点を変更する", false},
        {"edYear2", "2005", true},
        {"edMonth2", "11", true},
        {"edDay2", "1", true},
        {"edHour2", "00", true},
        {"edMinute2", "00", true},
        {"edSecond2", "00", true},
        {"edObsLon2", "139.7687", true},
        {"edObsLat2", "35.7121", true},
        {"edRA2", "10.1333", true},
        {"edDEC2", "22.0", true},
        {"btnRADEC2HoiFukkaku", "↓", true},
        {"btnHoiFukkaku2RADEC", "↑", true},
        {"edHoikaku2", "edHoikaku", true},
        {"edFukkaku2", "edFukkaku", true},
        {"edRA3", "10.1333", true},
        {"edDEC3", "22.0", true},
    };
    // The loop uses EXPECT with the control's name as message, so one run reports every control
    // that differs, not just the first.
    for (const auto& c : controls) {
        EXPECT_EQ(setter->Text(c.name), c.text) << c.name;
        EXPECT_EQ(setter->w(c.name)->isEnabled(), c.enabled) << c.name;
    }
    EXPECT_TRUE(setter->cbx("cbxFukkakuJoken")->isChecked());
    EXPECT_FALSE(setter->cbx("cbxChangeMeteor")->isChecked());
    EXPECT_TRUE(setter->memo("Memo1")->isReadOnly());
    EXPECT_EQ(setter->memo("Memo1")->Lines(), std::vector<std::string>{"Memo1"});
    EXPECT_EQ(setter->memo("MemoCheck")->Lines(), std::vector<std::string>{"MemoCheck"});
    // The maximum of 5 is a design value only. Creation replaces it by the number of showers in
    // use, 11 for the sample list or 7 for the built-in ones.
    auto* s = setter->sbr("sbrChangeMeteor");
    EXPECT_EQ(s->minimum(), 1);
    EXPECT_EQ(s->maximum(), 5);
    EXPECT_EQ(s->value(), 1);
}

// The page's typed controls are the ones the window names, each on its tab or in the
// nearest-showers window: the handlers use the pointers, tests and reports the names.
TEST_F(SetterFixture, PageHoldsTheNamedControlsOfEachTab) {
    StartBoth(false);
    const KnownMeteorPage& p = setter->page;
    const QWidget* tab1 = setter->w("TabSheet1");
    const QWidget* tab2 = setter->w("TabSheet2");
    const QWidget* showers = setter->w("FormShowers");
    struct Ctl {
        const QWidget* control;
        const char* name;
        // The widget that must contain the control, or null where containment is not checked.
        const QWidget* on;
    };
    const Ctl controls[] = {
        {p.pages, "PageControl1", setter.get()},
        {p.getRadiant, "btnGetHoshaten", tab1},
        {p.date[0], "edYEAR", tab1},
        {p.date[1], "edMONTH", tab1},
        {p.date[2], "edDAY", tab1},
        {p.date[3], "edHOUR", tab1},
        {p.date[4], "edMINUTE", tab1},
        {p.date[5], "edSECOND", tab1},
        {p.back, "btnBack", tab1},
        {p.forward, "btnFWD", tab1},
        {p.step, "edDt", tab1},
        {p.positiveDipOnly, "cbxFukkakuJoken", tab1},
        {p.azimuth, "edHoikaku", tab1},
        {p.dip, "edFukkaku", tab1},
        {p.velocity, "edVelocity", tab1},
        {p.parameters, "Memo1", tab1},
        {p.showMeteor, "btnShowMeteor", tab1},
        {p.setStar, "btnSetStar", tab1},
        {p.chooser, "sbrChangeMeteor", tab1},
        {p.meteorName, "edMeteorName", tab1},
        {p.ra, "edRA", tab1},
        {p.dec, "edDEC", tab1},
        {p.velocityTry, "edVelocityTry", tab1},
        {p.allowMeteorChange, "cbxChangeMeteor", tab1},
        {p.obsLon, "edObsLon", tab1},
        {p.obsLat, "edObsLat", tab1},
        {p.allowObsChange, "cbxChangeObs", tab1},
        {p.changeObs, "btnChangeObs", tab1},
        {p.checkDate[0], "edYear2", tab2},
        {p.checkDate[1], "edMonth2", tab2},
        {p.checkDate[2], "edDay2", tab2},
        {p.checkDate[3], "edHour2", tab2},
        {p.checkDate[4], "edMinute2", tab2},
        {p.checkDate[5], "edSecond2", tab2},
        {p.checkLon, "edObsLon2", tab2},
        {p.checkLat, "edObsLat2", tab2},
        {p.checkRa, "edRA2", tab2},
        {p.checkDec, "edDEC2", tab2},
        {p.toDirection, "btnRADEC2HoiFukkaku", tab2},
        {p.toRadiant, "btnHoiFukkaku2RADEC", tab2},
        {p.checkAzimuth, "edHoikaku2", tab2},
        {p.checkDip, "edFukkaku2", tab2},
        {p.checkLog, "MemoCheck", tab2},
        {p.resultRa, "edRA3", tab2},
        {p.resultDec, "edDEC3", tab2},
        {p.nearestShowers, "btnNearestShowers", p.pages},
        {p.showersWindow, "FormShowers", nullptr},  // a window of its own, below
        {p.loadShowers, "btnLoadShowers", showers},
        {p.useFittedRadiant, "btnUseFittedRadiant", showers},
        {p.showerTable, "lblShowerTable", showers},
        {p.showers, "MemoShowers", showers},
    };
    for (const Ctl& c : controls) {
        // Checked before the identity below, which two null pointers would satisfy, and before the
        // pointer is handed to isAncestorOf.
        ASSERT_NE(c.control, nullptr) << c.name;
        EXPECT_EQ(c.control, setter->w(c.name)) << c.name;
        if (c.on) {
            EXPECT_TRUE(c.on->isAncestorOf(c.control)) << c.name;
        }
    }
    // The showers window has the setter as parent but is a top-level window. Qt's isAncestorOf
    // stops at window borders, so its place is checked through parentWidget and isWindow and its
    // table row has a null container.
    EXPECT_EQ(p.showersWindow->parentWidget(), setter.get());
    EXPECT_TRUE(p.showersWindow->isWindow());
}

// With the list of 11 showers in place, creation applies the first entry. The test follows that
// entry to each place it must reach: the log, the fields of both tabs, Memo1 and the celestial
// state.
TEST_F(SetterFixture, CreationReadsTheSampleListAndLogsThreeLines) {
    StartBoth();
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_EQ(setter->pos(), QPoint(50, 50));
    const std::string path = ProgramFile("MeteorList.txt");
    // The order is part of the check: the result of reading the file, then the shower applied,
    // then the column names for the direction lines that later clicks add.
    const std::vector<std::string> expected = {
        path + " opened  11",
        "しぶんぎ群 放射点:  赤経 15.33330 赤緯 49.00000 ",
        "yyyy_ryuseigun mn_ryuseigun md_ryuseigun hh_ryuseigun mm_ryuseigun ss_ryuseigun "
        "JST_ryuseigun hoikaku_ryuseigun fukkaku_ryuseigun vel_ryuseigun",
    };
    EXPECT_EQ(NewLogLines(), expected);
    EXPECT_EQ(setter->sbr("sbrChangeMeteor")->maximum(), 11);
    EXPECT_EQ(T("edMeteorName"), "しぶんぎ群");
    EXPECT_EQ(T("edRA"), " 15.33330");
    EXPECT_EQ(T("edVelocity"), " 41.00000");
    // Memo1 shows the place with five decimals, 139.76870, while edObsLon2 below keeps the shorter
    // text 139.7687. Both stand for the same longitude.
    EXPECT_EQ(setter->memo("Memo1")->Lines()[2], "観測点:  東経139.76870 北緯 35.71210");
    EXPECT_EQ(T("edRA2"), " 15.33330");
    EXPECT_EQ(T("edDEC2"), " 49.00000");
    EXPECT_EQ(T("edObsLon2"), "139.7687");
    EXPECT_EQ(setter->pages("PageControl1")->currentIndex(), 0);
    EXPECT_EQ(celestial->celestialState.name, "しぶんぎ群");
}

TEST_F(SetterFixture, ListProblemsAtCreation) {
    // No list: the built-in showers.
    Start(false);
    logBefore = form->memo("MemoLOG")->Count();
    StartSetter();
    // at(0) throws when nothing was logged, so an empty log fails the test instead of reading out
    // of range.
    EXPECT_EQ(NewLogLines().at(0), "ERR? " + ProgramFile("MeteorList.txt") + " not opened");
    EXPECT_EQ(setter->sbr("sbrChangeMeteor")->maximum(), 7);
    EXPECT_EQ(T("edMeteorName"), "みずがめδ南群");
}

TEST_F(SetterFixture, EmptyListFallsBackToTheBuiltInShowers) {
    Start(true);
    // Written after Start and before StartSetter, because creation is what reads the file. It has
    // a line before START and no record between START and STOP, so the reading succeeds with a
    // count of 0.
    folders.Write(ProgramFile("MeteorList.txt"), "list\r\nSTART\r\nSTOP\r\n");
    logBefore = form->memo("MemoLOG")->Count();
    StartSetter();
    EXPECT_TRUE(seams.messages.empty());
    const auto lines = NewLogLines();
    // Four lines instead of the usual three: the notice about the fallback comes between the line
    // for the opened file and the line for the applied shower.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], ProgramFile("MeteorList.txt") + " opened  0");
    EXPECT_EQ(lines[1],
              ProgramFile("MeteorList.txt") + " has no meteors: the 7 built-in showers are used");
    EXPECT_EQ(setter->sbr("sbrChangeMeteor")->maximum(), 7);
    EXPECT_EQ(T("edMeteorName"), "みずがめδ南群");
    // A direction is asked for once, to show that the fallback leaves a shower that can be
    // calculated with and not just a filled selector.
    ClickSetter("btnGetHoshaten");
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(SetterFixture, UnreadableRecordEndsCreationWithOneMessage) {
    Start(true);
    // A record is a name line followed by a line with right ascension, declination and velocity.
    // The word "ten" stands where the first number belongs, so the failure comes in the middle of
    // a record.
    folders.Write(ProgramFile("MeteorList.txt"), "START\nしし群\nten 22 71\n");
    logBefore = form->memo("MemoLOG")->Count();
    StartSetter();
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_NE(seams.messages[0].find("Invalid numeric input"), std::string::npos);
    // The failure ends creation before its first log line, and the celestial unit keeps its 7
    // built-in showers, whose list counts from 1.
    EXPECT_TRUE(NewLogLines().empty());
    EXPECT_EQ(celestial->nMeteor, 7);
    EXPECT_EQ(celestial->meteorList[1].name, "みずがめδ南群");
}

// The file holds Shift-JIS bytes while the expected names are ordinary string literals, so the
// comparison succeeds only if the reading converts the names. The second entry is selected as
// well, to show that the record after the first is also converted.
TEST_F(SetterFixture, ShiftJisListShowsItsJapaneseNames) {
    Start(true);
    // "しし群" and "ふたご群" in Shift-JIS.
    folders.Write(ProgramFile("MeteorList.txt"),
                  "START\r\n\x82\xB5\x82\xB5\x8C\x51\r\n10.1333 22 71\r\n"
                  "\x82\xD3\x82\xBD\x82\xB2\x8C\x51\r\n7.5333 32 35\r\nSTOP\r\n");
    logBefore = form->memo("MemoLOG")->Count();
    StartSetter();
    EXPECT_EQ(T("edMeteorName"), "しし群");
    setter->sbr("sbrChangeMeteor")->setValue(2);
    EXPECT_EQ(T("edMeteorName"), "ふたご群");
    EXPECT_EQ(NewLogLines().at(1).rfind("しし群 ", 0), 0u);
}

TEST_F(SetterFixture, LeonidsDirectionAndLogLine) {
    StartBoth();
    ApplyLeonids();
    SetTime("2005", "11", "18", "05", "00", "00");
    // Counted after ApplyLeonids, because btnSetStar writes log lines of its own.
    const int before = form->memo("MemoLOG")->Count();
    ClickSetter("btnGetHoshaten");
    EXPECT_EQ(T("edHoikaku"), " 138.4028");
    EXPECT_EQ(T("edFukkaku"), "  70.8522");
    ASSERT_EQ(form->memo("MemoLOG")->Count(), before + 1);
    // The number after the time is the day with its fraction: 18 + 5/24 = 18.2083333. The two
    // angles are those of the fields checked above, and the last number is the velocity of the
    // selected shower.
    EXPECT_EQ(LastLog(), "2005 11 18 05 00 00      18.2083333  138.4028   70.8522  71.00000");
}

TEST_F(SetterFixture, StepsWalkTheCalendar) {
    StartBoth();
    ApplyLeonids();
    struct Case {
        const char* name;
        const char *y, *mo, *d, *h, *mi, *dt;
        const char* button;
        const char* logStart;  // date and time of the logged line
    };
    // The step is in minutes. For "more than a day", 1500 minutes are 25 hours, so 31 December
    // 23:30 becomes 2 January 00:30 of the next year. The February cases use 2008, a leap year,
    // from both sides of the 29th.
    const Case cases[] = {
        {"into December", "2005", "11", "30", "23", "30", "60", "btnFWD", "2005 12 01 00 30 00"},
        {"back over New Year", "2005", "01", "01", "00", "10", "60", "btnBack",
         "2004 12 31 23 10 00"},
        {"onto 29 February 2008", "2008", "02", "28", "23", "00", "60", "btnFWD",
         "2008 02 29 00 00 00"},
        {"off 29 February", "2008", "02", "29", "23", "30", "60", "btnFWD", "2008 03 01 00 30 00"},
        {"back onto 29 February", "2008", "03", "01", "00", "00", "60", "btnBack",
         "2008 02 29 23 00 00"},
        {"31 October stays in October", "2005", "10", "31", "12", "00", "60", "btnFWD",
         "2005 10 31 13 00 00"},
        {"a step of 0 pads the fields", "2005", "11", "1", "0", "0", "0", "btnFWD",
         "2005 11 01 00 00 00"},
        {"more than a day", "2005", "12", "31", "23", "30", "1500", "btnFWD",
         "2006 01 02 00 30 00"},
    };
    for (const auto& c : cases) {
        // Each case sets all its inputs again, since the step before has overwritten the date
        // fields.
        SetTime(c.y, c.mo, c.d, c.h, c.mi, "00");
        Set("edDt", c.dt);
        const int before = form->memo("MemoLOG")->Count();
        ClickSetter(c.button);
        // A step does more than move the date: it also calculates the direction for the new time
        // and logs it, one line per click.
        ASSERT_EQ(form->memo("MemoLOG")->Count(), before + 1) << c.name;
        // 19 characters cover the date and time: four for the year and three for each of the five
        // parts after it, blank included.
        EXPECT_EQ(LastLog().substr(0, 19), c.logStart) << c.name;
        const std::string fields = T("edYEAR") + " " + T("edMONTH") + " " + T("edDAY") + " " +
                                   T("edHOUR") + " " + T("edMINUTE") + " " + T("edSECOND");
        EXPECT_EQ(fields, c.logStart) << c.name;
    }
    EXPECT_TRUE(seams.messages.empty());

    // Forward then back returns to the start and the radiant's direction.
    SetTime("2005", "11", "18", "04", "00", "00");
    // The last case left a step of 1500. With 60, going forward from 04:00 reaches 05:00, the time
    // whose direction LeonidsDirectionAndLogLine pins.
    Set("edDt", "60");
    ClickSetter("btnFWD");
    EXPECT_EQ(T("edHoikaku"), " 138.4028");
    ClickSetter("btnBack");
    ClickSetter("btnFWD");
    EXPECT_EQ(T("edFukkaku"), "  70.8522");
}

TEST_F(SetterFixture, ImpossibleDatesAreRefusedWithOneMessage) {
    StartBoth();
    // 2005 is not a leap year, so 29 February is refused like 30 February. The other cases are a
    // month above 12, a month of 0 and a 31st in a month of 30 days.
    for (const char* md : {"02 29", "02 30", "13 01", "00 10", "04 31"}) {
        // Each text is two digits, a blank and two digits: the first constructor takes characters
        // 0 and 1, the second starts at character 3.
        const std::string m(md, 2), d(md + 3, 2);
        seams.messages.clear();
        SetTime("2005", m.c_str(), d.c_str(), "10", "00", "00");
        const int before = form->memo("MemoLOG")->Count();
        ClickSetter("btnFWD");
        ClickSetter("btnGetHoshaten");
        // Two clicks, one message each: the step and the plain calculation both refuse the date.
        EXPECT_EQ(seams.messages.size(), 2u) << md;
        // The EXPECT above does not stop the test, so the index below needs its own guard against
        // an empty list.
        if (!seams.messages.empty()) {
            EXPECT_EQ(seams.messages[0].find("2005-" + m + "-" + d + " is not a date"), 0u) << md;
        }
        EXPECT_EQ(form->memo("MemoLOG")->Count(), before) << md;
        // The refusal has to come before any field is written, so the user finds the entered date
        // unchanged.
        EXPECT_EQ(T("edMONTH"), m);
        EXPECT_EQ(T("edDAY"), d);
        EXPECT_EQ(T("edHOUR"), "10");
    }
}

TEST_F(SetterFixture, NumbersThatAreNotNumbersStopSilently) {
    StartBoth();
    const int before = form->memo("MemoLOG")->Count();
    // A decimal second: the step still moves the date, then nothing is logged.
    SetTime("2005", "11", "18", "05", "00", "05.5");
    // The step needs the second only when it goes on to calculate, so the hour moves from 05 to 06
    // although "05.5" is then turned down.
    ClickSetter("btnFWD");
    EXPECT_EQ(T("edHOUR"), "06");
    EXPECT_EQ(form->memo("MemoLOG")->Count(), before);
    // A whole second copied from the main window is a number.
    Set("edSECOND", "05");
    ClickSetter("btnGetHoshaten");
    EXPECT_EQ(form->memo("MemoLOG")->Count(), before + 1);
    EXPECT_EQ(LastLog().substr(0, 19), "2005 11 18 06 00 05");

    ClickSetter("cbxChangeMeteor");
    Set("edRA", "ten");
    ClickSetter("btnSetStar");
    // The step must be a whole number of minutes. Unlike the decimal second above, this stops the
    // handler before the date moves, so the hour stays 06.
    Set("edDt", "1.5");
    ClickSetter("btnFWD");
    // The one added line is that of btnGetHoshaten above. The two stopped clicks add none and
    // raise no message either.
    EXPECT_EQ(form->memo("MemoLOG")->Count(), before + 1);
    EXPECT_EQ(T("edHOUR"), "06");
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(SetterFixture, CheckBoxesUnlockTheShowerAndThePlace) {
    StartBoth();
    ClickSetter("cbxChangeMeteor");
    for (const char* n : {"edMeteorName", "edRA", "edDEC", "edVelocityTry", "btnSetStar"})
        EXPECT_TRUE(setter->w(n)->isEnabled()) << n;
    // The second click must lock the same five controls again, which shows that the state follows
    // the box and is not just switched on once.
    ClickSetter("cbxChangeMeteor");
    for (const char* n : {"edMeteorName", "edRA", "edDEC", "edVelocityTry", "btnSetStar"})
        EXPECT_FALSE(setter->w(n)->isEnabled()) << n;

    ClickSetter("cbxChangeObs");
    for (const char* n : {"edObsLon", "edObsLat", "btnChangeObs"})
        EXPECT_TRUE(setter->w(n)->isEnabled()) << n;
    // Blanks around the number are accepted: " 135.0 " is read as 135.
    Set("edObsLon", " 135.0 ");
    Set("edObsLat", "34.5");
    ClickSetter("btnChangeObs");
    EXPECT_EQ(setter->memo("Memo1")->Lines()[2], "観測点:  東経135.00000 北緯 34.50000");
    EXPECT_DOUBLE_EQ(celestial->celestialState.latitude, 34.5);
    EXPECT_DOUBLE_EQ(celestial->celestialState.longitude, 135.0);
}

TEST_F(SetterFixture, CheckPageConvertsBothWays) {
    StartBoth();
    // The handlers of this page read the page's own date and place. Minute, second and place are
    // not set here and keep the values they have after creation.
    setter->pages("PageControl1")->setCurrentIndex(1);
    Set("edYear2", "2005");
    Set("edMonth2", "11");
    Set("edDay2", "18");
    Set("edHour2", "05");
    Set("edRA2", "10.1333");
    Set("edDEC2", "22.0");
    ClickSetter("btnRADEC2HoiFukkaku");
    // Same time and radiant as in LeonidsDirectionAndLogLine, so the same direction, here written
    // one character wider.
    EXPECT_EQ(T("edHoikaku2"), "  138.4028");
    EXPECT_EQ(T("edFukkaku2"), "   70.8522");
    // The way back takes the two angles just written as its input and puts the radiant into edRA3
    // and edDEC3, so the entered values remain for comparison.
    ClickSetter("btnHoiFukkaku2RADEC");
    EXPECT_EQ(T("edRA3"), "  10.1333");
    EXPECT_EQ(T("edDEC3"), "  22.0000");
    const QString line = QString::fromStdString(setter->memo("MemoCheck")->Lines().back());
    // The pattern fixes the angles and the radiant. Of the number at the end it fixes just the
    // form, six decimals and an exponent of three digits, not the value.
    EXPECT_TRUE(QRegularExpression(R"(^ \(  138\.4028,   70\.8522\) -> \( 10\.1333  22\.0000\) +)"
                                   R"(\d\.\d{6}E[-+]\d{3}$)")
                    .match(line)
                    .hasMatch())
        << line.toStdString();

    // Radiants the narrowing search used to miss: next to 3 h and 21 h, near a pole.
    struct Case {
        const char *ra, *dec;
    };
    for (const Case c : {Case{"3.5", "40.0"}, Case{"20.5", "-30.0"}, Case{"23.99", "75.0"},
                         Case{"0.01", "-80.0"}}) {
        Set("edRA2", c.ra);
        Set("edDEC2", c.dec);
        ClickSetter("btnRADEC2HoiFukkaku");
        ClickSetter("btnHoiFukkaku2RADEC");
        double ra = 0, dec = 0, ra0 = 0, dec0 = 0;
        // The results are padded with blanks, so they are compared as numbers and not as texts.
        ASSERT_TRUE(melvo::TryStrToFloat(T("edRA3"), ra));
        ASSERT_TRUE(melvo::TryStrToFloat(T("edDEC3"), dec));
        ASSERT_TRUE(melvo::TryStrToFloat(c.ra, ra0));
        ASSERT_TRUE(melvo::TryStrToFloat(c.dec, dec0));
        double dra = ra - ra0;
        // Right ascension runs from 0 to 24 hours and wraps. If 23.99 came back for an expected
        // 0.01, the difference of 23.98 would be reduced to -0.02, the real distance.
        if (dra > 12) dra -= 24;
        if (dra < -12) dra += 24;
        // The fields show four decimals, and the angles used as input are themselves rounded to
        // four. The limit is one and a half units of that last place.
        EXPECT_LE(std::fabs(dra), 1.5e-4) << c.ra << " " << c.dec;
        EXPECT_LE(std::fabs(dec - dec0), 1.5e-4) << c.ra << " " << c.dec;
    }
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(SetterFixture, MainWindowButtonsShowTheWindowWithTheObservationTime) {
    StartBoth();
    // Moved away from the first shower, so that the reset done by showing the window can be seen.
    setter->sbr("sbrChangeMeteor")->setValue(5);
    EXPECT_EQ(T("edMeteorName"), "やぎα群");
    const int before = form->memo("MemoLOG")->Count();
    Click("btnShowRyuseiSetter");
    EXPECT_TRUE(setter->isVisible());
    EXPECT_EQ(T("edYEAR"), "2008");
    EXPECT_EQ(T("edMONTH"), "07");
    EXPECT_EQ(T("edDAY"), "28");
    EXPECT_EQ(T("edHOUR"), "05");
    EXPECT_EQ(T("edMINUTE"), "45");
    EXPECT_EQ(T("edSECOND"), "05");
    // Showing puts the selector back to the first shower and applies it.
    EXPECT_EQ(setter->sbr("sbrChangeMeteor")->value(), 1);
    EXPECT_EQ(T("edMeteorName"), "しぶんぎ群");
    // Applying the first shower logs two lines, the shower and the column names, as the end of
    // creation does.
    EXPECT_EQ(form->memo("MemoLOG")->Count(), before + 2);
    ClickSetter("btnGetHoshaten");
    EXPECT_EQ(LastLog().substr(0, 19), "2008 07 28 05 45 05");

    // Closing only hides; the log page's button shows it again.
    setter->close();
    EXPECT_FALSE(setter->isVisible());
    // This edYear2 belongs to the main window. The check page of the known-meteor window has a
    // field of the same name, which is not touched here.
    form->SetText("edYear2", "2009");
    Click("Button1");
    EXPECT_TRUE(setter->isVisible());
    EXPECT_EQ(T("edYEAR"), "2009");
    EXPECT_TRUE(seams.messages.empty());

    Click("btnClearLog");
    EXPECT_TRUE(form->memo("MemoLOG")->Lines().empty());
}

TEST_F(SetterFixture, GunNameNamesTheColumns) {
    StartBoth();
    // Changed after creation has already logged its column names with the old name. The new one
    // has to be picked up when btnSetStar writes the line again.
    form->SetText("edGunName", "LEO");
    ClickSetter("btnShowMeteor");
    // btnSetStar is disabled until this box is checked.
    ClickSetter("cbxChangeMeteor");
    ClickSetter("btnSetStar");
    EXPECT_EQ(
        LastLog(),
        "yyyy_LEO mn_LEO md_LEO hh_LEO mm_LEO ss_LEO JST_LEO hoikaku_LEO fukkaku_LEO vel_LEO");
}

namespace {

/// A host of its own: the known-meteor window needs no main window, only these four.
struct RecordingHost : KnownMeteorHost {
    melvo::test::ScriptedSeams seams;
    std::string folder;
    std::string observer = "OBS";
    std::vector<std::string> log;
    // The interface asks for a changeable object from a const method, so the constness is cast
    // away. That is allowed as long as the host object itself is not declared const, as in the
    // test below.
    melvo::IUiSeams& Seams() const override { return const_cast<RecordingHost*>(this)->seams; }
    std::string ProgramFolder() const override { return folder; }
    void AddLogLine(const std::string& line) override { log.push_back(line); }
    std::string ObserverName() const override { return observer; }
};

}  // namespace

TEST(KnownMeteorHost, TheWindowWorksAgainstAnyHost) {
    melvo::test::TempFolders folders;
    folders.CopyFromBin("MeteorList.txt");
    RecordingHost host;
    host.folder = folders.programFolder();
    // The celestial unit and the host are declared before the window that is built on them, so
    // they are destroyed after it.
    UcelestialNew::CelestialUnit celestial;
    TFormRyuseiSetter setter(celestial, host);
    // Reading the list and writing the first log lines is the work of FormCreate, so it is run
    // before the log is looked at.
    setter.RunHandler(&TFormRyuseiSetter::FormCreate, &setter);
    ASSERT_FALSE(host.log.empty());
    EXPECT_EQ(host.log.front().rfind("ERR?", 0), std::string::npos) << host.log.front();

    // Year, month, day, hour, minute, second, in the order of the window's date fields.
    const std::string date[] = {"2009", "07", "28", "05", "45", "05"};
    setter.ShowForEvent(date);
    EXPECT_TRUE(setter.isVisible());
    EXPECT_EQ(setter.Text("edYEAR"), "2009");
    EXPECT_EQ(setter.Text("edSECOND"), "05");

    setter.ctl<QAbstractButton>("btnGetHoshaten")->click();
    EXPECT_EQ(host.log.back().substr(0, 19), "2009 07 28 05 45 05");
    setter.ctl<QAbstractButton>("cbxChangeMeteor")->click();
    setter.ctl<QAbstractButton>("btnSetStar")->click();
    // 18 characters reach as far as "md": enough to show that the name comes from this host's
    // ObserverName.
    EXPECT_EQ(host.log.back().substr(0, 18), "yyyy_OBS mn_OBS md");

    // A host's folder without the list: the reading's failure goes to the host's log, and
    // the built-in showers stay.
    RecordingHost bare;
    bare.folder = folders.workingDir();
    // A fresh celestial unit, so that its showers can't be those read by the first window.
    UcelestialNew::CelestialUnit other;
    TFormRyuseiSetter second(other, bare);
    second.RunHandler(&TFormRyuseiSetter::FormCreate, &second);
    ASSERT_FALSE(bare.log.empty());
    EXPECT_EQ(bare.log[0].rfind("ERR? ", 0), 0u) << bare.log[0];
    EXPECT_GE(other.nMeteor, 1);
    EXPECT_TRUE(bare.seams.messages.empty());
}
