/*
 * Implements four Qt widgets that keep simple indexed data behind their display. The memo holds
 * its own vector of lines: program writes go to the vector first and then to the widget, while
 * typing goes the other way, and a flag keeps the two directions apart. Between BeginUpdate and
 * EndUpdate new lines queue up and reach the widget in one append. The radio group keeps button
 * order, button id and item index equal. The grid splits its texts between table items in view and
 * a map for cells outside it, and moves them across when its size changes.
 */
#include "window/widgets/controls.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "common/textfile.h"

namespace melvo {

// ---------------------------------------------------------------- TMemo

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    // textChanged also fires for the program's own writes. Those set syncing_ first; otherwise
    // each append would rebuild lines_ from the widget, and one added line holding a line break
    // would become two.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!syncing_) SyncFromWidget();
    });
}

void TMemo::SyncFromWidget() {
    // The user typed into the pane: the widget's text becomes the lines.
    const QString t = toPlainText();
    lines_.clear();
    // Splitting an empty string yields one empty piece, so without this return an emptied pane
    // would count one line instead of none. Text ending in a line break does keep its last empty
    // line: "a\n" gives "a" and "".
    if (t.isEmpty()) return;
    for (const QString& l : t.split('\n')) lines_.push_back(l.toStdString());
}

void TMemo::Add(const std::string& line) {
    lines_.push_back(line);
    // During an update the line is already in lines_, so Count, Line and SaveToFile see it before
    // the pane shows it.
    if (updateDepth_ > 0) {
        pending_.push_back(line);
        return;
    }
    syncing_ = true;
    appendPlainText(QString::fromStdString(line));
    syncing_ = false;
    ShowLineStarts();
}

void TMemo::ShowLineStarts() {
    // Appending leaves the cursor at the end of the new line, which scrolls the pane to the
    // right; the columns are read from the left, so the cursor goes to the line's start.
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::StartOfBlock);
    setTextCursor(c);
}

void TMemo::Clear() {
    lines_.clear();
    // Lines queued before the clear must go too, or the next EndUpdate would show lines that
    // lines_ no longer holds.
    pending_.clear();
    syncing_ = true;
    clear();
    syncing_ = false;
}

// The parameter is a copy, so a memo's own Lines() can be passed although Clear empties lines_
// first. Inside an outer BeginUpdate the new lines stay queued until that outer update ends.
void TMemo::SetLines(std::vector<std::string> lines) {
    Clear();
    BeginUpdate();
    for (auto& l : lines) Add(l);
    EndUpdate();
}

void TMemo::BeginUpdate() {
    ++updateDepth_;
}

void TMemo::EndUpdate() {
    // Only the outermost EndUpdate flushes: after two BeginUpdate calls the first EndUpdate just
    // lowers the depth to 1. An EndUpdate without a BeginUpdate leaves the depth at 0.
    if (updateDepth_ > 0 && --updateDepth_ == 0 && !pending_.empty()) {
        QString block;
        for (std::size_t k = 0; k < pending_.size(); ++k) {
            if (k) block += '\n';
            block += QString::fromStdString(pending_[k]);
        }
        pending_.clear();
        syncing_ = true;
        appendPlainText(block);
        syncing_ = false;
        ShowLineStarts();
    }
}

void TMemo::SaveToFile(const std::string& path) const {
    WriteTextFileAtomic(path, lines_);
}

// ---------------------------------------------------------------- TRadioGroup

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), columns_(columns < 1 ? 1 : columns) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    group_.setExclusive(true);
    for (const QString& it : items) AddItem(it);
    // idClicked comes from clicks and not from setChecked, so SetItemIndex changes the choice
    // without emitting clicked().
    connect(&group_, &QButtonGroup::idClicked, this, [this](int) { emit clicked(); });
}

int TRadioGroup::ItemIndex() const {
    for (std::size_t k = 0; k < buttons_.size(); ++k)
        if (buttons_[k]->isChecked()) return static_cast<int>(k);
    return -1;
}

void TRadioGroup::SetItemIndex(int k) {
    if (k < 0 || k >= Count()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // all are cleared. Any index out of range, such as -1, ends here.
        group_.setExclusive(false);
        for (auto* b : buttons_) b->setChecked(false);
        group_.setExclusive(true);
        return;
    }
    buttons_[static_cast<std::size_t>(k)]->setChecked(true);
}

// Throws std::out_of_range for a bad index; a negative k turns into a huge unsigned value and
// throws as well.
QString TRadioGroup::Item(int k) const {
    return buttons_.at(static_cast<std::size_t>(k))->text();
}

void TRadioGroup::ClearItems() {
    for (auto* b : buttons_) {
        group_.removeButton(b);
        delete b;
    }
    buttons_.clear();
}

void TRadioGroup::AddItem(const QString& text) {
    auto* b = new QRadioButton(text, this);
    // The id is the index the button is about to get in buttons_, so this must come before the
    // push_back.
    group_.addButton(b, static_cast<int>(buttons_.size()));
    buttons_.push_back(b);
    Relayout();
}

// Places all the buttons anew, since one more item can move earlier ones. With 2 columns, 4 items
// make 2 rows and item 2 heads the second column; a fifth item makes 3 rows and item 2 moves to
// the foot of the first.
void TRadioGroup::Relayout() {
    auto* grid = static_cast<QGridLayout*>(layout());
    const int n = Count();
    // Rounds up: 5 items in 2 columns give (5 + 1) / 2 = 3 rows. The constructor keeps columns_ at
    // 1 or more, so the division is defined.
    const int rows = (n + columns_ - 1) / columns_;
    for (int k = 0; k < n; ++k) {
        grid->removeWidget(buttons_[static_cast<std::size_t>(k)]);
        // Items run down the first column, then the next.
        grid->addWidget(buttons_[static_cast<std::size_t>(k)], rows ? k % rows : 0,
                        rows ? k / rows : 0);
    }
}

// ---------------------------------------------------------------- TCheckListBox

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {}

void TCheckListBox::Add(const QString& text, bool checked) {
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// An index without an item reads as unchecked.
bool TCheckListBox::Checked(int k) const {
    const QListWidgetItem* it = item(k);
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int k, bool on) {
    if (QListWidgetItem* it = item(k)) it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QString TCheckListBox::ItemText(int k) const {
    const QListWidgetItem* it = item(k);
    return it ? it->text() : QString();
}

// ---------------------------------------------------------------- TStringGrid

TStringGrid::TStringGrid(int colCount, int rowCount, QWidget* parent)
    : QTableWidget(rowCount, colCount, parent), builtCols_(colCount), builtRows_(rowCount) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(120);
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < colCount; ++c) MakeItem(c, r);
}

// Gives the cell a fresh empty item. Those in row 0 or column 0 are enabled only, so the user can
// neither select nor edit them. The table takes ownership, and its setItem wants the row first,
// unlike this class.
void TStringGrid::MakeItem(int col, int row) {
    auto* it = new QTableWidgetItem();
    if (row == 0 || col == 0) {
        it->setFlags(Qt::ItemIsEnabled);
        it->setBackground(palette().button());
    }
    setItem(row, col, it);
}

void TStringGrid::ShowAtLeast(int minCols, int minRows) {
    // The built size is the floor for each direction separately: a grid built 5 x 10 asked for 8 x
    // 4 becomes 8 x 10.
    const int cols = std::max(minCols, builtCols_);
    const int rows = std::max(minRows, builtRows_);
    if (cols == columnCount() && rows == rowCount()) return;
    // Cells leaving the view keep their texts beyond it.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if ((r >= rows || c >= cols) && item(r, c) && !item(r, c)->text().isEmpty())
                beyond_[{c, r}] = item(r, c)->text();
    const int oldCols = columnCount(), oldRows = rowCount();
    setColumnCount(cols);
    setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Cells in view both before and after the resize keep their items and texts; just the
            // newly shown ones are made and filled.
            if (r < oldRows && c < oldCols) continue;
            MakeItem(c, r);
            const auto f = beyond_.find({c, r});
            if (f == beyond_.end()) continue;
            item(r, c)->setText(f->second);
            // A text lives in one place only. If it stayed here, a cell emptied while in view
            // would get its old text back later, because shrinking stores non-empty texts alone.
            beyond_.erase(f);
        }
    }
}

QString TStringGrid::Cell(int col, int row) const {
    if (col >= 0 && row >= 0 && col < columnCount() && row < rowCount()) {
        const QTableWidgetItem* it = item(row, col);
        return it ? it->text() : QString();
    }
    const auto f = beyond_.find({col, row});
    return f == beyond_.end() ? QString() : f->second;
}

void TStringGrid::SetCell(int col, int row, const QString& text) {
    if (col >= 0 && row >= 0 && col < columnCount() && row < rowCount()) {
        item(row, col)->setText(text);
        return;
    }
    // An unstored cell reads as empty, so writing an empty text to it returns here without a
    // signal.
    if (text == Cell(col, row)) return;
    if (text.isEmpty())
        beyond_.erase({col, row});
    else
        beyond_[{col, row}] = text;
    // A cell kept beyond the view changed as a shown one does.
    emit cellChanged(row, col);
}

void TStringGrid::SetDefaultColWidth(int w) {
    horizontalHeader()->setDefaultSectionSize(w);
}
void TStringGrid::SetDefaultRowHeight(int h) {
    verticalHeader()->setDefaultSectionSize(h);
}

}  // namespace melvo
