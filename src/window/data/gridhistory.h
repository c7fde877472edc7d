#pragma once
#include <QLineEdit>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace melvo {

class TStringGrid;

/// Undo and redo for the echo grids: a user's cell edit in the time grid, and whole-table
/// changes ("clear", "load") recorded as snapshots of the time, range and label grids and
/// the window title. An action recorded after an undo drops the redo steps.
class GridHistory : public QObject {
    Q_OBJECT
  public:
    /// The three echo grids, the extent of the network they hold (the last source column and
    /// observer row, asked at each snapshot: a network may grow), the edits a load fills
    /// (the date) and the title's getter and setter.
    GridHistory(TStringGrid* times, TStringGrid* ranges, TStringGrid* labels,
                std::function<std::pair<int, int>()> extent, std::vector<QLineEdit*> edits,
                std::function<QString()> title, std::function<void(const QString&)> setTitle,
                QObject* parent = nullptr);

    /// Everything an undo of a table change puts back: cells 0..cols by 0..rows.
    struct Snapshot {
        int cols = 0, rows = 0;
        std::vector<QString> times, ranges, labels, edits;
        QString title;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const;
    void Restore(const Snapshot& s);

    /// Records a whole-table change, as "before" and "after" snapshots, under a name the
    /// status line shows ("clear", "load"). Nothing is recorded when nothing changed.
    void RecordChange(const std::string& what, const Snapshot& before);

    /// Keeps a snapshot before an action that may change the table; Commit records the
    /// change under a name, Drop forgets it.
    void Begin() {
        pending_ = Take();
        hasPending_ = true;
    }
    void Commit(const std::string& what) {
        if (hasPending_) RecordChange(what, pending_);
        hasPending_ = false;
    }
    void Drop() { hasPending_ = false; }

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    /// Undoes the last step; its name ("" when there was none).
    std::string Undo();
    std::string Redo();

  private:
    friend class GridEditDelegate;
    struct Step {
        std::string what;
        // A cell edit: one time cell; a table change: the snapshots.
        int col = -1, row = -1;
        QString oldText, newText;
        Snapshot before, after;
    };
    void Push(Step s);
    void RecordCellEdit(int col, int row, const QString& oldText, const QString& newText);

    TStringGrid* times_;
    TStringGrid* ranges_;
    TStringGrid* labels_;
    std::function<std::pair<int, int>()> extent_;
    std::vector<QLineEdit*> edits_;
    std::function<QString()> title_;
    std::function<void(const QString&)> setTitle_;
    std::vector<Step> steps_;
    std::size_t done_ = 0;
    Snapshot pending_;
    bool hasPending_ = false;
};

/// The time grid's editor delegate: it knows the text a cell had when its editor opened,
/// so each committed edit becomes one undo step.
class GridEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    GridEditDelegate(GridHistory& history, QObject* parent)
        : QStyledItemDelegate(parent), h_(history) {}
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

  private:
    GridHistory& h_;
};

}  // namespace melvo
