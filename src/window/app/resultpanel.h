#pragma once
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

/// One place for the current fit: a small window beside the main one that shows the table,
/// the trail with its residual, the radiant, the geocentric radiant, V_g, orbit and shower, and
/// the auto fit's spreads and flags whole, in
/// lines that are never cut. The main window refreshes it after every action.
class ResultPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ResultPanel(QWidget* parent = nullptr);
    void SetLines(const std::vector<std::string>& lines);
    std::vector<std::string> Lines() const;
    /// What its "export" button does (the map page's export of the current fit).
    void SetExportAction(std::function<void()> action);

  private:
    QPlainTextEdit* text_;
    std::function<void()> export_;
};
