#include <utility>

#include "support/guitest.h"

using melvo::test::GuiFixture;

namespace {
struct LogPageWindow : GuiFixture {
    void SetUp() override { Start(false); }
};
}  // namespace

// The log page's typed controls are the named ones on TabSheet6, and the known-meteor
// window's host reads and writes exactly those.
TEST_F(LogPageWindow, HoldsTheNamedControlsAndServesTheKnownMeteorWindow) {
    const LogPage& p = form->logPage;
    const QWidget* tab = form->w("TabSheet6");
    const std::pair<const QWidget*, const char*> controls[] = {
        {p.log, "MemoLOG"},
        {p.showKnownMeteors, "Button1"},
        {p.observerName, "edGunName"},
        {p.clearLog, "btnClearLog"},
    };
    for (const auto& [control, name] : controls) {
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control, form->w(name)) << name;
        EXPECT_TRUE(tab->isAncestorOf(control)) << name;
    }
    form->SetText("edGunName", "PER");
    KnownMeteorHost& host = *form;
    EXPECT_EQ(host.ObserverName(), "PER");
    host.AddLogLine("one line");
    EXPECT_EQ(MemoLines("MemoLOG").back(), "one line");
    Click("btnClearLog");
    EXPECT_TRUE(MemoLines("MemoLOG").empty());
}
