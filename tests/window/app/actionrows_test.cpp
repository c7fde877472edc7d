// The action rows beside the connection table: every control wired to a handler has exactly
// one row of guard and done-line, and no row names a control that is not wired. A button
// added to a page and wired without its row (its refusals and done-line would silently fall
// back to "<caption>: done"), or a row left behind by a removed button, fails here.
#include <QAbstractButton>
#include <QTabWidget>
#include <algorithm>
#include <set>

#include "support/guitest.h"

using melvo::test::GuiFixture;

namespace {

std::string NameOf(const QObject* o) {
    return o ? o->objectName().toStdString() : std::string("(null)");
}

}  // namespace

TEST_F(GuiFixture, EveryConnectedActionHasExactlyOneRow) {
    Start(false, false);
    const auto& wired = form->ConnectedControls();
    const auto& rows = form->ActionRows();
    ASSERT_FALSE(wired.empty());
    const std::set<const QObject*> wiredSet(wired.begin(), wired.end());
    EXPECT_EQ(wiredSet.size(), wired.size()) << "a control is wired twice";
    for (const QObject* c : wired) {
        const auto n = std::count_if(rows.begin(), rows.end(),
                                     [c](const ActionRow& r) { return r.control == c; });
        EXPECT_EQ(n, 1) << NameOf(c) << " is wired with " << n << " rows";
        if (n == 1) {
            EXPECT_EQ(form->RowOf(c)->control, c);
        }
    }
    for (const ActionRow& r : rows) {
        ASSERT_NE(r.control, nullptr) << "a row of a control the pages did not build";
        EXPECT_TRUE(wiredSet.count(r.control))
            << NameOf(r.control) << " has a row but is not wired";
    }
    EXPECT_EQ(form->RowOf(nullptr), nullptr);
    EXPECT_EQ(form->RowOf(form.get()), nullptr);
}

// Every push button on the pages reaches a handler through the connection table, so that
// the check above sees it (a page button wired past the table would have no row either). The
// export panel and the plot window put their own opening buttons on the map page and wire
// them themselves: they open a window and run no action of the main window.
TEST_F(GuiFixture, EveryPageButtonIsInTheConnectionTable) {
    Start(false, false);
    const auto& wired = form->ConnectedControls();
    const std::set<const QObject*> wiredSet(wired.begin(), wired.end());
    const std::set<std::string> ownWindows{"btnExport", "btnSaveMap", "btnPlots"};
    std::vector<std::string> unwired;
    std::set<std::string> opened;
    for (const QAbstractButton* b : form->pages("PageControl1")->findChildren<QPushButton*>()) {
        if (wiredSet.count(b)) continue;
        if (ownWindows.count(NameOf(b)))
            opened.insert(NameOf(b));
        else
            unwired.push_back(NameOf(b));
    }
    EXPECT_EQ(unwired, std::vector<std::string>{});
    EXPECT_EQ(opened, ownWindows);
}
