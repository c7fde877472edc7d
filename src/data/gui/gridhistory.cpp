#include "data/gui/gridhistory.h"

#include "common/gui/controls.h"

namespace melvo {

namespace {

constexpr std::size_t kMaxSteps = 100;

std::vector<QString> Cells(const TStringGrid* g, int n) {
    std::vector<QString> out;
    out.reserve(static_cast<std::size_t>((n + 1) * (n + 1)));
    for (int c = 0; c <= n; ++c)
        for (int r = 0; r <= n; ++r) out.push_back(g->Cell(c, r));
    return out;
}

void SetCells(TStringGrid* g, int n, const std::vector<QString>& cells) {
    std::size_t k = 0;
    for (int c = 0; c <= n; ++c)
        for (int r = 0; r <= n; ++r, ++k)
            if (g->Cell(c, r) != cells[k]) g->SetCell(c, r, cells[k]);
}

}  // namespace

GridHistory::GridHistory(TStringGrid* times, TStringGrid* ranges, TStringGrid* labels,
                         int maxStations, std::vector<QLineEdit*> edits,
                         std::function<QString()> title,
                         std::function<void(const QString&)> setTitle, QObject* parent)
    : QObject(parent),
      times_(times),
      ranges_(ranges),
      labels_(labels),
      n_(maxStations),
      edits_(std::move(edits)),
      title_(std::move(title)),
      setTitle_(std::move(setTitle)) {
    times_->setItemDelegate(new GridEditDelegate(*this, times_));
}

GridHistory::Snapshot GridHistory::Take() const {
    Snapshot s{Cells(times_, n_), Cells(ranges_, n_), Cells(labels_, n_), {}, title_()};
    for (const QLineEdit* e : edits_) s.edits.push_back(e->text());
    return s;
}

void GridHistory::Restore(const Snapshot& s) {
    SetCells(times_, n_, s.times);
    SetCells(ranges_, n_, s.ranges);
    SetCells(labels_, n_, s.labels);
    for (std::size_t k = 0; k < edits_.size() && k < s.edits.size(); ++k)
        if (edits_[k]->text() != s.edits[k]) edits_[k]->setText(s.edits[k]);
    setTitle_(s.title);
}

void GridHistory::Push(Step s) {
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
    if (s.after == s.before) return;
    Push(std::move(s));
}

void GridHistory::RecordCellEdit(int col, int row, const QString& oldText, const QString& newText) {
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
    const QString before = index.data(Qt::EditRole).toString();
    QStyledItemDelegate::setModelData(editor, model, index);
    h_.RecordCellEdit(index.column(), index.row(), before, index.data(Qt::EditRole).toString());
}

}  // namespace melvo
