#include <QAbstractButton>
#include <QTabWidget>

#include "support/guitest.h"

using melvo::test::GuiFixture;

TEST_F(GuiFixture, MainWindowHasItsPagesAndDesignTexts) {
    Start(false, false);
    EXPECT_EQ(form->windowTitle(), "Form1");
    // The pages keep the designed 986 x 719; the status bar sits below them.
    auto* pc = form->pages("PageControl1");
    EXPECT_EQ(pc->geometry(), QRect(0, 0, 986, 719));
    auto* status = form->findChild<QWidget*>("StatusBar1");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->geometry().top(), 719);
    EXPECT_EQ(form->size(), QSize(986, 719 + status->height()));
    ASSERT_EQ(pc->count(), 5);
    const char* captions[] = {"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet4", "TabSheet6"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(pc->tabText(k), captions[k]);
    EXPECT_EQ(form->Text("edMx"), "100");
    EXPECT_EQ(form->Text("btnShowRyuseiSetter"), "既知流星パラメタ");
}
