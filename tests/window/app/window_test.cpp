/*
 * Checks the main window's geometry against its designed page size of 986 x 719. One test reads
 * the layout as designed, one resizes the window to several sizes, and one lets it fit itself to
 * the screen it runs on. Where the window is smaller than the pages, they keep their size and a
 * scroll area moves them, while the status bar stays in view.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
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

TEST_F(GuiFixture, ASmallWindowScrollsItsPagesAndKeepsTheStatusBarInView) {
    Start(true);
    auto* pc = form->pages("PageControl1");
    auto* scroll = form->findChild<QScrollArea*>("PagesScroll");
    ASSERT_NE(scroll, nullptr);
    // Maps the widget's corner into the form's coordinates, so nesting does not matter; the whole
    // rectangle must lie inside, not just a part.
    const auto inView = [&](const QWidget* w) {
        const QRect r(w->mapTo(form.get(), QPoint(0, 0)), w->size());
        return QRect(QPoint(0, 0), form->size()).contains(r);
    };
    // 1024 x 570 is too low for the pages, 800 x 480 too small both ways, and 1280 x 800 larger
    // than them both ways.
    for (const QSize screen : {QSize(1024, 600 - 30), QSize(800, 480), QSize(1280, 800)}) {
        SCOPED_TRACE(screen.width());
        form->resize(screen);
        form->show();
        QApplication::processEvents();
        // Qt does not resize a widget below its minimum size, so too large a minimum would show up
        // here.
        EXPECT_LE(form->height(), screen.height());
        EXPECT_EQ(pc->size(), QSize(986, 719)) << "the pages keep their designed size";
        for (const char* name : {"StatusBar1", "btnResult", "btnStopWork"})
            EXPECT_TRUE(inView(form->findChild<QWidget*>(name))) << name << " is in view";
        // The map page's buttons below the map: scrolled to, they are in view.
        pc->setCurrentIndex(2);
        for (const char* name : {"btnExport", "btnSaveMap", "btnPlots"}) {
            QWidget* b = form->findChild<QWidget*>(name);
            ASSERT_NE(b, nullptr) << name;
            scroll->ensureWidgetVisible(b);
            // Measured after the scroll and against the viewport, since the button's place there
            // depends on the scroll position.
            const QRect r(b->mapTo(scroll->viewport(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(r)) << name;
        }
    }
}

TEST_F(GuiFixture, TheWindowFitsTheScreenItStartsOn) {
    Start(false, false);
    form->FitToScreen();
    form->show();
    QApplication::processEvents();
    const QSize room = form->screen()->availableGeometry().size();
    EXPECT_LE(form->width(), room.width());
    EXPECT_LE(form->height(), room.height());
    // Only the way the screen is too small scrolls (a scroll bar is about 20 pixels).
    const QWidget* viewport = form->findChild<QScrollArea*>("PagesScroll")->viewport();
    if (room.height() >= 719 + 22 + 20) {
        EXPECT_GE(viewport->height(), 719);
    }
    if (room.width() >= 986 + 20) {
        EXPECT_GE(viewport->width(), 986);
    }
    // Without this, a screen of 800 x 600 would skip both checks above (600 < 761, 800 < 1006) and
    // pass with neither made.
    EXPECT_TRUE(room.height() >= 719 + 22 + 20 || room.width() >= 986 + 20)
        << "the offscreen screen (" << room.width() << " x " << room.height()
        << ") is too small to show either";
}
