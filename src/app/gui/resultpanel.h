#pragma once
#include <QPlainTextEdit>
#include <QWidget>
#include <string>
#include <vector>

/// One place for the current fit: a small window beside the main one that shows the table,
/// the trail with its residual, the radiant and the auto fit's spreads and flags whole, in
/// lines that are never cut. The main window refreshes it after every action.
class ResultPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ResultPanel(QWidget* parent = nullptr);
    void SetLines(const std::vector<std::string>& lines);
    std::vector<std::string> Lines() const;

  private:
    QPlainTextEdit* text_;
};
