// The window on the edges of what its files may hold: stations at a pole, an echo a day late.
// After loading, "calculate", "1. N scans" and "auto fit", no field, memo, label or message the
// user sees shows a NAN or INF.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>

#include "common/paths.h"
#include "support/guitest.h"
#include "support/nantext.h"

namespace {

using melvo::test::HoldsNanOrInf;

using melvo::test::GuiFixture;

// Changes only the first match. A failed ASSERT ends this helper alone: the file stays as it was
// and the calling test goes on, already marked as failed. The unnamed stream closes at the end of
// its statement, so the next reader finds the whole text.
void Replace(const std::string& path, const std::string& from, const std::string& to) {
    std::string t = melvo::test::TempFolders::Read(path);
    const auto at = t.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    t.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary) << t;
}

class WindowExtremes : public GuiFixture {
  protected:
    std::string InProgram(const char* name) const {
        return melvo::PathJoin(folders.programFolder(), name);
    }
    /// Every text the user can read in the window, with its control's name.
    std::vector<std::pair<std::string, std::string>> VisibleTexts() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto* e : form->findChildren<QLineEdit*>())
            out.emplace_back(e->objectName().toStdString(), e->text().toStdString());
        for (const auto* m : form->findChildren<QPlainTextEdit*>())
            out.emplace_back(m->objectName().toStdString(), m->toPlainText().toStdString());
        for (const auto* l : form->findChildren<QLabel*>())
            out.emplace_back(l->objectName().toStdString(), l->text().toStdString());
        for (const std::string& m : seams.messages) out.emplace_back("message", m);
        return out;
    }
};

}  // namespace

TEST_F(WindowExtremes, NoFieldMemoOrMessageShowsNanOrInf) {
    // Tries the detector first: it has to catch a signed "-nan", yet let "V_inf inertial" pass, a
    // wording in which "inf" is part of a name.
    ASSERT_TRUE(HoldsNanOrInf("-nan") && !HoldsNanOrInf("V_inf inertial"));
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    // Each edit is kept as a function, so InProgram works out its path when the case runs, not
    // when this list is built.
    const std::vector<Case> cases = {
        {"observer at the north pole",
         [&] { Replace(InProgram("observer200608.txt"), "35.4437", "90"); }},
        {"source counted east to 360",
         [&] { Replace(InProgram("source200608.txt"), "140.0990", "360"); }},
        {"echo time a day late",
         [&] { Replace(InProgram("echo_20060801_2108_23.tbl"), "23.971", "86400"); }},
        {"echo time a day early",
         [&] { Replace(InProgram("echo_20060801_2108_23.tbl"), "23.971", "-86400"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();
        seams.messages.clear();
        Start(true, false);
        // The edit sits between Start and FormCreate so that start-up meets the altered station
        // file. The echo table is read later, at "load".
        c.spoil();
        form->RunHandler(&TForm1::FormCreate, form.get());
        seams.Answer("OpenDialog2", InProgram("echo_20060801_2108_23.tbl"));
        Click("btnLoad");
        form->SetText("edNscans", "3");
        Click("btn3scans");
        form->SetText("edAutoFitDraws", "20");
        Click("btnAutoFit");
        // The fit reports when its worker is done. Reading Memo9 before this wait could miss the
        // report.
        form->AutoFit().AutoFitWaitForWorker();
        const auto memo9 = MemoLines("Memo9");
        // Without a line that begins with "auto fit" the checks below could pass just because no
        // fit had written anything.
        EXPECT_TRUE(std::any_of(memo9.begin(), memo9.end(), [](const std::string& l) {
            return l.rfind("auto fit", 0) == 0;
        })) << "the fit reported";
        for (const std::string& l : form->ResultLines()) EXPECT_FALSE(HoldsNanOrInf(l)) << l;
        for (const auto& [name, text] : VisibleTexts())
            EXPECT_FALSE(HoldsNanOrInf(text)) << name << ": " << text;
    }
}
