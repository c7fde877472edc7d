// The status bar: one line with the outcome of the last action, and the steps around every
// handler (questions before, undo and the search flag after) that the action rows'
// roles (tform1_actions.cpp) select.
#include <QAbstractButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include "common/format.h"
#include "common/parse.h"
#include "common/usersettings.h"
#include "search/heightchooser.h"
#include "window/app/tform1.h"
#include "window/data/echotablecontroller.h"
#include "window/data/gridhistory.h"
#include "window/widgets/edittext.h"
#include "window/widgets/showntext.h"

namespace {

constexpr int kStatusHeightPx = 22;
constexpr int kMinWindowWidthPx = 320;
constexpr int kMinWindowHeightPx = 200;

}  // namespace

std::vector<std::string> TForm1::TrailTexts() const {
    // With the best residual: a fit that finds the same trail again (the same table loaded
    // anew) still writes a residual that a reset had set back.
    // The session holds every field as the window shows it (each edit is passed on).
    const melvo::FitTexts& f = session.Fields();
    return {f.bestResidual, f.drawnX,     f.drawnY,   f.drawnZ,
            f.drawnPhi,     f.drawnTheta, f.drawnVel, f.bestResidualInfo};
}

void TForm1::MarkTrailStale(const std::string& why) {
    state.trailStaleWhy = why;
    const QString tip =
        why.empty() ? QString() : QString::fromStdString("Not the shown data's trail: " + why);
    std::vector<QWidget*> fields(mapPage.trail.begin(), mapPage.trail.end());
    fields.push_back(mapPage.trailResidual);
    for (QWidget* f : fields) {
        f->setStyleSheet(why.empty() ? QString() : QString("color: gray"));
        f->setToolTip(tip);
    }
}

void TForm1::SetupStatusBar() {
    // The pages keep their designed size and place inside a scroll area, the status bar
    // (with result and stop) below it always in view: on a screen smaller than the design
    // the pages scroll, on a larger one the window may grow without moving a control.
    const QSize pages = pageControl->size();
    setMinimumSize(kMinWindowWidthPx, kMinWindowHeightPx);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("PagesScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    pageControl->setFixedSize(pages);
    scroll->setWidget(pageControl);
    statusBar1 = new QStatusBar(this);
    statusBar1->setObjectName("StatusBar1");
    statusBar1->setSizeGripEnabled(false);
    statusBar1->setFixedHeight(kStatusHeightPx);
    statusBar1->setToolTip("The outcome of the last action");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll, 1);
    column->addWidget(statusBar1);
    resize(pages.width(), pages.height() + kStatusHeightPx);
    // In place before the window is first shown (the layout keeps them so afterwards).
    scroll->setGeometry(0, 0, pages.width(), pages.height());
    statusBar1->setGeometry(0, pages.height(), pages.width(), kStatusHeightPx);
}

void TForm1::FitToScreen() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    // The frame the window system adds is known once shown; before, none is assumed.
    const QRect avail = screen->availableGeometry();
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    const QSize room = avail.size() - frame;
    QSize want(pageControl->width(), pageControl->height() + kStatusHeightPx);
    // A scroll bar one way takes room the other way: it is added, so that only the way
    // the screen is too small scrolls.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (want.height() > room.height()) want.rwidth() += bar;
    if (want.width() > room.width()) want.rheight() += bar;
    resize(want.boundedTo(room).expandedTo(minimumSize()));
    if (isVisible() && !avail.contains(frameGeometry())) move(avail.topLeft());
}

void TForm1::SetStatus(const std::string& line) {
    statusSet_ = true;
    if (statusBar1) statusBar1->showMessage(QString::fromStdString(melvo::ShownText(line)));
}

std::string TForm1::StatusText() const {
    return statusBar1 ? statusBar1->currentMessage().toStdString() : std::string();
}

std::string TForm1::ActionCaption(QObject* sender) const {
    if (auto* b = qobject_cast<QAbstractButton*>(sender)) {
        const std::string c = b->text().toStdString();
        if (!c.empty()) return c;
    }
    if (sender == fitPage.height) return "search height";
    if (auto* g = qobject_cast<melvo::TRadioGroup*>(sender)) {
        const std::string c = g->title().toStdString();
        if (!c.empty()) return c;
    }
    return sender ? sender->objectName().toStdString() : std::string("action");
}

bool TForm1::TableLoaded() const {
    return session.Combinations().nSRcomb > 0;
}

int TForm1::EchoTimeCount() const {
    const melvo::TStringGrid* g = echoPage.times;
    int n = 0;
    for (int i = 1; i <= session.Stations().nSource; ++i)
        for (int j = 1; j <= session.Stations().nObserver; ++j)
            if (!melvo::Trim(g->Cell(i, j).toStdString()).empty()) ++n;
    return n;
}

bool TForm1::ConfirmDiscard(const std::string& question) {
    if (!state.userSettings.GetBool(melvo::userkeys::kConfirmDiscard, true)) return true;
    const melvo::ConfirmAnswer a = Seams().Confirm(question);
    if (a.yes && a.neverAskAgain)
        state.userSettings.SetBool(melvo::userkeys::kConfirmDiscard, false);
    return a.yes;
}

bool TForm1::ConfirmBefore(QObject* sender) {
    if (!sender) return true;
    using namespace actionrole;
    const unsigned roles = RolesOf(sender);
    if (roles & kTableClear) {
        const int n = EchoTimeCount();
        if (n > 0 &&
            !ConfirmDiscard(melvo::Format("Empty all %d echo times of the table? (Ctrl+Z on the "
                                          "table page brings them back)",
                                          n))) {
            SetStatus("clear: the echo table is kept");
            return false;
        }
    } else if (roles & kHeightChange) {
        QScrollBar* s = fitPage.height;
        if (state.searchSinceReset && s->value() != lastZtryPosition &&
            !ConfirmDiscard(melvo::Format(
                "Change the search height to %d km? The search found so far (x, y, the steps "
                "and ZansaMin Previous) is reset.",
                s->value() * melvo::kZtryKmPerStep))) {
            {
                const QSignalBlocker quiet(s);
                s->setValue(lastZtryPosition);
            }
            session.HoldSearchHeight(lastZtryPosition * melvo::kZtryKmPerStep);
            SetStatus("search height: kept at " +
                      melvo::Trim(fitPage.heightCaption->text().toStdString()) +
                      " km and the search with it");
            return false;
        }
    }
    if (roles & (kStationsRead | kHeightChange)) ++state.fitInputsGeneration;
    if (roles & (kTableLoad | kTableClear)) echoTable_->History()->Begin();
    trailBefore_ = TrailTexts();
    return true;
}

void TForm1::AfterAction(QObject* sender, bool ok) {
    if (!sender) return;
    using namespace actionrole;
    const unsigned roles = RolesOf(sender);
    // Plots of an earlier table, station set or height are not left on show.
    if (plotWindow) Plots();
    if (roles & (kTableLoad | kTableClear))
        echoTable_->History()->Commit((roles & kTableClear) ? "clear" : "load");
    if (ok && EchoTimeCount() > 0 && (roles & kMakesCombinations))
        state.timesCleared = false;  // the combinations are those of the grid again
    if (!ok) return;
    if (roles & kTableLoad) {
        if (state.trailWritten && state.trailStaleWhy.empty())
            MarkTrailStale("from the previous table");
    } else if (roles & kStationsRead) {
        if (state.trailWritten && state.trailStaleWhy.empty())
            MarkTrailStale("from before the stations were read");
    } else if ((roles & kSearchStep) && TrailTexts() != trailBefore_) {
        // A fit wrote a trail for the data shown.
        state.trailWritten = true;
        MarkTrailStale("");
    }
    if (roles & kSearchStep) state.searchSinceReset = true;
    if ((roles & kResetsSearch) || ((roles & kTableLoad) && echoPage.autoDraw->isChecked()))
        state.searchSinceReset = false;
    if (roles & kHeightChange) lastZtryPosition = fitPage.height->value();
    if (roles & kMapChoice) {
        const int map = mapPage.mapChoice->ItemIndex();
        if (map == 0 || map == 1)
            state.userSettings.Set(melvo::userkeys::kMapChoice, std::to_string(map));
    }
}
