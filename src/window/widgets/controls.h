#pragma once
#include <QButtonGroup>
#include <QGroupBox>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace melvo {

/// A memo pane: a list of lines shown in a read-mostly text box. The lines are the truth;
/// the widget mirrors them (with updates suspended between BeginUpdate and EndUpdate).
class TMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TMemo(QWidget* parent = nullptr);
    void Add(const std::string& line);
    void Clear();
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& Line(int k) const { return lines_.at(static_cast<std::size_t>(k)); }
    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(std::vector<std::string> lines);
    void BeginUpdate();
    void EndUpdate();
    /// Writes the lines, each ended by CR LF, replacing the file whole or not at all.
    void SaveToFile(const std::string& path) const;

  private:
    void SyncFromWidget();
    void ShowLineStarts();
    std::vector<std::string> lines_;
    std::vector<std::string> pending_;
    int updateDepth_ = 0;
    bool syncing_ = false;
};

/// A radio group: items in columns, ItemIndex -1 when none is chosen. clicked() is emitted
/// when the user picks an item.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns,
                QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int k);
    int Count() const { return static_cast<int>(buttons_.size()); }
    QString Item(int k) const;
    void ClearItems();
    void AddItem(const QString& text);

  signals:
    void clicked();

  private:
    void Relayout();
    QButtonGroup group_;
    std::vector<QRadioButton*> buttons_;
    int columns_;
};

/// A list of check boxes, item k by index from 0.
class TCheckListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TCheckListBox(QWidget* parent = nullptr);
    void Add(const QString& text, bool checked = false);
    void ClearItems() { clear(); }
    int Count() const { return count(); }
    bool Checked(int k) const;
    void SetChecked(int k, bool on);
    QString ItemText(int k) const;
};

/// A string grid addressed as (column, row), with one fixed column and row. Only
/// ColCount x RowCount cells are shown and editable; cells beyond are stored and used.
class TStringGrid : public QTableWidget {
    Q_OBJECT
  public:
    TStringGrid(int colCount, int rowCount, QWidget* parent = nullptr);
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    void SetDefaultColWidth(int w);
    void SetDefaultRowHeight(int h);
    /// Shows at least minCols x minRows cells, and never fewer than the grid was built
    /// with: the cells stored beyond come into view (the grid scrolls), and cells of a
    /// smaller size go back to being stored beyond, so no text is lost either way.
    void ShowAtLeast(int minCols, int minRows);

  private:
    void MakeItem(int col, int row);
    std::map<std::pair<int, int>, QString> beyond_;
    int builtCols_ = 0;
    int builtRows_ = 0;
};

}  // namespace melvo
