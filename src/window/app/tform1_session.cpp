// The window's side of its session: each control the user may change tells the session when
// it changes, here and nowhere else, so every step reads what the window shows without a copy
// of the form. Handlers that set a control themselves go through the same signals; the fields
// are shown again after a step (FieldsFromSession).
#include <QAbstractItemModel>

#include "window/app/tform1.h"
#include "window/fitting/fittextsio.h"

namespace {

/// The check marks of a check list, item k at k.
std::vector<bool> ChecksOf(const melvo::TCheckListBox* list) {
    std::vector<bool> checks(static_cast<std::size_t>(list->Count()), false);
    for (int k = 0; k < list->Count(); ++k) checks[static_cast<std::size_t>(k)] = list->Checked(k);
    return checks;
}

/// Tells the session about list's check marks: one mark as it changes (mark), and after items
/// were appended each new one (mark); any other change of the items (a removal, a clear, an
/// insertion before the end) gives every mark again (all). count is the number of items the
/// session holds marks for, so an append is told item by item: a bulk fill costs one call per
/// item, not one per item and mark.
void FollowChecks(QObject* f, melvo::TCheckListBox* list, std::function<int()> count,
                  std::function<void(int item, bool on)> mark, std::function<void()> all) {
    QObject::connect(list, &QListWidget::itemChanged, f, [list, mark](QListWidgetItem* it) {
        const int k = list->row(it);
        if (k >= 0) mark(k, it->checkState() == Qt::Checked);
    });
    QAbstractItemModel* model = list->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, f,
                     [list, count, mark, all](const QModelIndex&, int first, int last) {
                         if (first != count() || last != list->Count() - 1) return all();
                         for (int k = first; k <= last; ++k) mark(k, list->Checked(k));
                     });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, f, [all] { all(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, f, [all] { all(); });
    all();
}

}  // namespace

void TForm1::ConnectSession() {
    // The connections live as long as sessionFeed_: the window's destructor ends them before
    // the session goes, while the controls (cleared as they go) still signal.
    QObject* const feed = sessionFeed_ = new QObject(this);
    using melvo::FitSwitches;
    using melvo::FitTexts;
    // The fields: every edit as it changes (typed, or written by a handler or a long run).
    // The two result labels are only ever written by the window (ShowFields).
    session.SetFields(melvo::ReadFitTexts(fitPage));
    const auto& controls = fitPage.fieldControls;
    for (std::size_t k = 0; k < std::size(melvo::kFitTextFields); ++k)
        if (auto* e = qobject_cast<QLineEdit*>(controls[k]))
            connect(e, &QLineEdit::textChanged, feed,
                    [this, field = melvo::kFitTextFields[k].text](const QString& t) {
                        session.EditField(field, t.toStdString());
                    });
    // The result labels have no signal: the window's own writes tell the session in
    // ShowFields, a write by the label's name (SetText) here.
    WatchLabelWrites([this](QLabel* label) {
        const auto& shown = fitPage.fieldControls;
        for (std::size_t k = 0; k < std::size(melvo::kFitTextFields); ++k)
            if (shown[k] == label)
                session.EditField(melvo::kFitTextFields[k].text, label->text().toStdString());
    });

    // The scans' switches (the threads as the environment sets them, once).
    session.SetSwitches(melvo::ReadFitSwitches(fitPage));
    for (const auto& [box, which] :
         {std::pair{fitPage.silentScan, &FitSwitches::silentScan},
          std::pair{fitPage.successiveScan, &FitSwitches::successiveScan},
          std::pair{fitPage.fixPhi, &FitSwitches::fixPhi},
          std::pair{fitPage.silentMode, &FitSwitches::silentMode},
          std::pair{fitPage.sxrMode, &FitSwitches::sxrMode}})
        connect(box, &QCheckBox::toggled, feed,
                [this, which = which](bool on) { session.SetSwitch(which, on); });

    // The search height the chooser stands at (its own handler resets the search there; a
    // move the user declines puts the chooser back, and ConfirmBefore tells the session).
    const auto holdHeight = [this] {
        session.HoldSearchHeight(fitPage.height->value() * melvo::kZtryKmPerStep);
    };
    connect(fitPage.height, &QScrollBar::valueChanged, feed, holdHeight);
    holdHeight();

    // The check marks: the combinations (item k = combination k after the header), the
    // observers (item j - 1 = observer j), the listed wavefront solutions.
    FollowChecks(
        feed, fitPage.combinations, [this] { return session.Selection().n + 1; },
        [this](int k, bool on) {
            if (k >= 1) session.SetCombinationChecked(k, on);
        },
        [this] { session.SetSelection(CombSelectionFromList()); });
    FollowChecks(
        feed, echoPage.observers,
        [this] { return static_cast<int>(session.ObserverChecks().size()); },
        [this](int k, bool on) { session.SetObserverChecked(k + 1, on); },
        [this] { session.SetObserverChecks(ChecksOf(echoPage.observers)); });
    FollowChecks(
        feed, mapPage.solutions,
        [this] { return static_cast<int>(session.SolutionChecks().size()); },
        [this](int k, bool on) { session.SetSolutionChecked(k, on); },
        [this] { session.SetSolutionChecks(ChecksOf(mapPage.solutions)); });

    // The echo grids, cell by cell (column = source, row = observer; a load fills them so).
    session.SetEchoCells(echoPage.Cells(session.Stations()));
    for (const auto& [grid, kind] : {std::pair{echoPage.times, &melvo::EchoCells::time},
                                     std::pair{echoPage.ranges, &melvo::EchoCells::range},
                                     std::pair{echoPage.labels, &melvo::EchoCells::label}})
        connect(grid, &QTableWidget::cellChanged, feed,
                [this, grid = grid, kind = kind](int row, int col) {
                    session.SetEchoCell(kind, col, row, grid->Cell(col, row).toStdString());
                });
}

void TForm1::ShowFields(const melvo::FitTexts& texts) {
    melvo::WriteFitTexts(fitPage, texts);
    // The edits told the session as they changed; the result labels have no signal.
    const auto& controls = fitPage.fieldControls;
    for (std::size_t k = 0; k < std::size(melvo::kFitTextFields); ++k)
        if (!qobject_cast<QLineEdit*>(controls[k])) {
            const auto field = melvo::kFitTextFields[k].text;
            session.EditField(field, texts.*field);
        }
}

UryuseiNew::CombSelection TForm1::CombSelectionFromList() const {
    UryuseiNew::CombSelection sel;
    const melvo::TCheckListBox* list = fitPage.combinations;
    sel.Resize(list->Count() - 1);
    for (int k = 1; k <= sel.n; ++k) sel.checked[k] = list->Checked(k);
    return sel;
}

void TForm1::FieldsFromSession() {
    melvo::WriteFitTexts(fitPage, session.Fields());
}
