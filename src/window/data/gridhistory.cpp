/*
 * Keeps one list of steps and a cursor, done_: steps before it can be undone, steps from it on can
 * be redone. A step is either a single time cell with its old and new text, sent by the grid's
 * delegate, or a pair of whole-table snapshots from RecordChange. Undo and Redo move the cursor
 * and write one side of the step back.
 */
#include "window/data/gridhistory.h"

#include "window/widgets/controls.h"

namespace melvo {

namespace {

constexpr std::size_t kMaxSteps = 100;

// Both bounds are inclusive and take in the headers: an extent of 10 by 10 gives 121 texts.
// SetCells must walk in the same column-by-column order.
std::vector<QString> Cells(const TStringGrid* g, int cols, int rows) {
    std::vector<QString> out;
    out.reserve(static_cast<std::size_t>((cols + 1) * (rows + 1)));
    for (int c = 0; c <= cols; ++c)
        for (int r = 0; r <= rows; ++r) out.push_back(g->Cell(c, r));
    return out;
}

void SetCells(TStringGrid* g, int cols, int rows, const std::vector<QString>& cells) {
    std::size_t k = 0;
    for (int c = 0; c <= cols; ++c)
        for (int r = 0; r <= rows && k < cells.size(); ++r, ++k)
            if (g->Cell(c, r) != cells[k]) g->SetCell(c, r, cells[k]);
}

}  // namespace

GridHistory::GridHistory(TStringGrid* times, TStringGrid* ranges, TStringGrid* labels,
                         std::function<std::pair<int, int>()> extent, std::vector<QLineEdit*> edits,
                         std::function<QString()> title,
                         std::function<void(const QString&)> setTitle, QObject* parent)
    : QObject(parent),
      times_(times),
      ranges_(ranges),
      labels_(labels),
      extent_(std::move(extent)),
      edits_(std::move(edits)),
      title_(std::move(title)),
      setTitle_(std::move(setTitle)) {
    // The view does not own its delegate, so the grid is made its parent. The delegate refers to
    // this history, which must live as long as cells can be edited.
    times_->setItemDelegate(new GridEditDelegate(*this, times_));
}

GridHistory::Snapshot GridHistory::Take() const {
    const auto [cols, rows] = extent_();
    Snapshot s{cols,
               rows,
               Cells(times_, cols, rows),
               Cells(ranges_, cols, rows),
               Cells(labels_, cols, rows),
               {},
               title_()};
    for (const QLineEdit* e : edits_) s.edits.push_back(e->text());
    return s;
}

// Uses the extent stored in the snapshot, not today's, so the texts land in the cells they came
// from.
void GridHistory::Restore(const Snapshot& s) {
    SetCells(times_, s.cols, s.rows, s.times);
    SetCells(ranges_, s.cols, s.rows, s.ranges);
    SetCells(labels_, s.cols, s.rows, s.labels);
    for (std::size_t k = 0; k < edits_.size() && k < s.edits.size(); ++k)
        if (edits_[k]->text() != s.edits[k]) edits_[k]->setText(s.edits[k]);
    setTitle_(s.title);
}

void GridHistory::Push(Step s) {
    // Drops the undone steps: with 5 steps and done_ at 3, the new step becomes the fourth and
    // last.
    steps_.resize(done_);
    steps_.push_back(std::move(s));
    if (steps_.size() > kMaxSteps) steps_.erase(steps_.begin());
    done_ = steps_.size();
}

void GridHistory::RecordChange(const std::string& what, const Snapshot& before) {
    Step s;
    s.what = what;
    s.before = before;
    s.after = Take();
    // The extent is compared too, so a grown network counts as a change.
    if (s.after == s.before) return;
    Push(std::move(s));
}

void GridHistory::RecordCellEdit(int col, int row, const QString& oldText, const QString& newText) {
    // Closing an editor without a change must not cost the redo steps.
    if (oldText == newText) return;
    Step s;
    s.what = "cell edit";
    s.col = col;
    s.row = row;
    s.oldText = oldText;
    s.newText = newText;
    Push(std::move(s));
}

std::string GridHistory::Undo() {
    if (!CanUndo()) return "";
    const Step& s = steps_[--done_];
    // A column of -1, the default, marks a table change. SetCell does not pass through the
    // delegate, so undoing records no new step.
    if (s.col >= 0)
        times_->SetCell(s.col, s.row, s.oldText);
    else
        Restore(s.before);
    return s.what;
}

std::string GridHistory::Redo() {
    if (!CanRedo()) return "";
    const Step& s = steps_[done_++];
    if (s.col >= 0)
        times_->SetCell(s.col, s.row, s.newText);
    else
        Restore(s.after);
    return s.what;
}

void GridEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    // Read before the base call overwrites it; the new text is then taken from the model, as
    // stored.
    const QString before = index.data(Qt::EditRole).toString();
    QStyledItemDelegate::setModelData(editor, model, index);
    h_.RecordCellEdit(index.column(), index.row(), before, index.data(Qt::EditRole).toString());
}

}  // namespace melvo
