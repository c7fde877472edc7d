// Graph buffers g1..g5 and the "gsave"/"gload" picture files.
#include <QPalette>
#include <filesystem>

#include "common/format.h"
#include "common/paths.h"
#include "support/guitest.h"

using melvo::test::GuiFixture;

namespace {

// Fixture for the five graph buffers and the picture files. Its helpers put a known state in
// place, paint a recognisable line and read the result back from the canvas and the button
// captions, so the tests can compare whole pictures with == and caption rows with a five-letter
// string.
class Buffers : public GuiFixture {
  protected:
    /// A window with the global map loaded and the buffer paths and button colours set as at
    /// start-up.
    void StartWithMap() {
        Start(true, false);
        for (int k = 1; k <= 5; ++k) {
            // The paths point into the test's own program folder, so a buffer file exists only
            // once the test has saved or written it.
            form->state.paths.gbufferPath[k] =
                melvo::PathJoin(folders.programFolder(), melvo::Format("gbuffer%d.png", k));
            // Row k holds the captions of all five buttons while buffer k is the current one: only
            // entry j == k is red. For k = 3 this reads "bbrbb" in the letters of Captions.
            for (int j = 1; j <= 5; ++j)
                form->Map().gbufferButtonColours[k][j] =
                    j == k ? QColor(255, 0, 0) : QColor(0, 0, 0);
        }
        form->RunHandler(form->Map(), &MapController::btnLoadImageClick, form->mapPage.loadImage);
        // An ASSERT in a helper leaves only the helper; the calling test runs on, with the failure
        // recorded.
        ASSERT_TRUE(seams.messages.empty());
    }
    QColor Caption(const QString& name) const {
        return form->btn(name)->palette().color(QPalette::ButtonText);
    }
    /// Caption colours of prefix1..prefix5 as "r" (red) or "b" (black) letters, "?" else.
    std::string Captions(const char* prefix) const {
        std::string s;
        for (int k = 1; k <= 5; ++k) {
            const QColor c = Caption(QString("%1%2").arg(prefix).arg(k));
            // The colours must match exactly; a palette default that is not pure black shows as
            // '?', so an unmarked row need not read "bbbbb".
            s += c == QColor(255, 0, 0) ? 'r' : c == QColor(0, 0, 0) ? 'b' : '?';
        }
        return s;
    }
    // Leaves the pen at (500, 400), from where a following LineTo continues.
    void Draw() {
        auto& cv = form->Image1()->Canvas();
        cv.SetPenColor(Qt::green);
        cv.MoveTo(10, 10);
        cv.LineTo(500, 400);
    }
    QImage Picture() const { return form->Image1()->Picture(); }
    std::string Dir() const { return folders.programFolder(); }
};

}  // namespace

TEST_F(Buffers, SaveAndShowABufferRestoresThePicture) {
    StartWithMap();
    Draw();
    const QImage saved = Picture();
    Click("btnSaveG3");
    EXPECT_TRUE(std::filesystem::exists(form->state.paths.gbufferPath[3]));
    EXPECT_EQ(Captions("btnSaveG"), "bbrbb");
    // Taken after the save, to prove below that saving marks the save row only and that the red
    // mark in the show row comes from showing.
    const std::string showBefore = Captions("btnShowG");

    Click("btnClear");
    Draw();
    // Draw alone would repeat the strokes made before the save, so one more line, from (500, 400)
    // to the lower left, keeps the canvas different from the saved picture.
    form->Image1()->Canvas().LineTo(0, 599);
    ASSERT_NE(Picture(), saved);
    Click("btnShowG3");
    EXPECT_EQ(Picture(), saved);
    EXPECT_EQ(Captions("btnShowG"), "bbrbb");
    EXPECT_NE(showBefore, "bbrbb");

    // A buffer that was never saved shows nothing and leaves the colours.
    Click("btnShowG5");
    EXPECT_EQ(Picture(), saved);
    EXPECT_EQ(Captions("btnShowG"), "bbrbb");

    // Another buffer takes the red mark; the georeference stays that of the map load.
    const double scale = form->state.georef.kmPerPixelX;
    Click("btnSaveG1");
    Click("btnShowG1");
    EXPECT_EQ(Captions("btnSaveG"), "rbbbb");
    EXPECT_EQ(Captions("btnShowG"), "rbbbb");
    EXPECT_EQ(form->state.georef.kmPerPixelX, scale);
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(Buffers, BufferThatCannotBeWrittenOrReadGivesOneMessage) {
    StartWithMap();
    // Only buffer 2 gets a folder that does not exist; the other paths stay usable, so the failed
    // save and the failed load are tested separately. The message count runs on over both, 1 and
    // then 2.
    form->state.paths.gbufferPath[2] = Dir() + "/no/such/folder/gbuffer2.png";
    Click("btnSaveG2");
    EXPECT_EQ(seams.messages.size(), 1u);
    folders.Write(form->state.paths.gbufferPath[4], "broken\n");
    const QImage before = Picture();
    Click("btnShowG4");
    EXPECT_EQ(seams.messages.size(), 2u);
    // A file that is no picture must leave the canvas as it was.
    EXPECT_EQ(Picture(), before);
}

// The steps build on each other: each proposal is made from the folder and number the step before
// left behind. The number advances only when the chosen file name equals the proposed one, while
// the folder follows whatever file was chosen. A cancel changes neither.
TEST_F(Buffers, GsaveProposesRunningNames) {
    StartWithMap();
    const std::string other = Dir() + "/pictures";
    std::filesystem::create_directories(other);
    form->state.pictureFolder = Dir();
    // The text of this edit is the first part of each proposed name, so the literals below depend
    // on it.
    ASSERT_EQ(form->Text("edHHMMSS"), "2006test");
    struct Step {
        const char* name;
        std::string answer;    ///< the file chosen; empty = cancel
        std::string proposal;  ///< the dialog's file name when shown
        int numberAfter;
        std::string folderAfter;
    };
    const std::string d = Dir();
    // "mine.png" moves the folder but keeps number 3, so the next proposal is 2006test_003.png in
    // the new folder. "2006TEST_003.png" keeps 3 as well, because the names are compared with
    // regard to case.
    const Step steps[] = {
        {"first proposal, kept", d + "/2006test_001.png", d + "/2006test_001.png", 2, d},
        {"next number", d + "/2006test_002.png", d + "/2006test_002.png", 3, d},
        {"other name", other + "/mine.png", d + "/2006test_003.png", 3, other},
        {"proposal in the new folder, other case", other + "/2006TEST_003.png",
         other + "/2006test_003.png", 3, other},
        {"cancelled", "", other + "/2006test_003.png", 3, other},
        {"kept in the new folder", other + "/2006test_003.png", other + "/2006test_003.png", 4,
         other},
    };
    for (const auto& s : steps) {
        seams.Answer("SaveDialog3", s.answer);
        Click("btnGsave");
        // Guards the back() calls below, which need at least one dialog shown.
        ASSERT_FALSE(seams.shown.empty());
        EXPECT_EQ(seams.shown.back().fileName, s.proposal) << s.name;
        EXPECT_EQ(form->state.pictureNumber, s.numberAfter) << s.name;
        EXPECT_EQ(form->state.pictureFolder, s.folderAfter) << s.name;
        if (!s.answer.empty()) {
            QImage written;
            EXPECT_TRUE(written.load(QString::fromStdString(s.answer), "PNG")) << s.name;
            // Both sides must have the same pixel format for a fair comparison, since a PNG may
            // load in another one.
            EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), Picture()) << s.name;
        }
    }
    EXPECT_EQ(seams.shown.back().title, "上書き保存");
    EXPECT_TRUE(seams.shown.back().overwritePrompt);
    EXPECT_TRUE(seams.messages.empty());
}

// The three digits are a minimum width, not a limit: after 999 is accepted the next name has 1000
// in full.
TEST_F(Buffers, GsaveNumbersBeyond999AndWithoutATableFolder) {
    StartWithMap();
    form->state.pictureNumber = 999;
    // No table was loaded or saved yet: the program's folder is proposed.
    ASSERT_TRUE(form->state.pictureFolder.empty());
    seams.Answer("SaveDialog3", Dir() + "/2006test_999.png");
    Click("btnGsave");
    EXPECT_EQ(seams.shown.back().fileName, melvo::PathJoin(Dir(), "2006test_999.png"));
    seams.Answer("SaveDialog3", "");
    Click("btnGsave");
    EXPECT_EQ(seams.shown.back().fileName, melvo::PathJoin(Dir(), "2006test_1000.png"));
    // The second dialog was cancelled, so the number stays at the one proposed.
    EXPECT_EQ(form->state.pictureNumber, 1000);
}

// The number and folder are taken over before the file is written, so they stay changed when the
// write fails. The chosen file lies in another folder than the proposal but has the same name,
// which is enough to move the number from 1 to 2.
TEST_F(Buffers, GsaveToAnUnwritableFileUpdatesNumberAndFolderFirst) {
    StartWithMap();
    form->state.pictureFolder = Dir();
    const std::string missing = Dir() + "/gone";
    seams.Answer("SaveDialog3", missing + "/2006test_001.png");
    Click("btnGsave");
    EXPECT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(form->state.pictureNumber, 2);
    EXPECT_EQ(form->state.pictureFolder, missing);
}

TEST_F(Buffers, GloadReplacesThePictureOnlyWhenAFileIsChosen) {
    StartWithMap();
    Draw();
    const QImage drawn = Picture();
    // Written directly from the canvas rather than through the dialog, so this test does not
    // depend on btnGsave.
    form->Image1()->SaveToFile(Dir() + "/drawn.png");
    Click("btnClear");
    const QImage plain = Picture();

    // An empty answer stands for a cancelled dialog.
    seams.Answer("OpenDialog3", "");
    Click("btnGload");
    EXPECT_EQ(Picture(), plain);

    seams.Answer("OpenDialog3", Dir() + "/drawn.png");
    Click("btnGload");
    EXPECT_EQ(Picture(), drawn);
    EXPECT_EQ(seams.shown.back().filter, "png files|*.png|all files|*.*");

    folders.Write(Dir() + "/bad.png", "no picture");
    seams.Answer("OpenDialog3", Dir() + "/bad.png");
    Click("btnGload");
    EXPECT_EQ(seams.messages.size(), 1u);
    // The broken file gives its message and the picture loaded just before stays.
    EXPECT_EQ(Picture(), drawn);
}
