#pragma once
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data/echotable.h"
#include "data/stations.h"
#include "wavefront/planewave.h"
#include "window/widgets/controls.h"
#include "window/widgets/layoutbuilder.h"

/// The echo-table page (TabSheet2): the event's date and name, the echo grids, the observers'
/// check marks and the plane-wavefront controls, as typed pointers. The controls keep their
/// object names, so tests and users' reports still address them by name. The page shows and
/// reads; it decides nothing (the handlers in src/window/data/echotablecontroller.cpp and
/// src/window/wavefront/wavefrontcontroller.cpp do, and tell other pages through PageFlow).
class EchoTablePage {
  public:
    /// Builds the page's controls on tab; b registers their names with the window.
    void Build(melvo::LayoutBuilder& b, QWidget* tab);

    QWidget* tab = nullptr;  ///< TabSheet2, the page itself

    // ------------------------------------------------------------ the table
    std::array<QLineEdit*, 6> date{};      ///< edYear, edMonth, edDay, edHour, edMinute, edSecond
    QLineEdit* eventName = nullptr;        ///< edHHMMSS (read-only)
    QPushButton* load = nullptr;           ///< btnLoad
    QPushButton* save = nullptr;           ///< btnSaveTbl
    QCheckBox* showLabels = nullptr;       ///< cbxLoadCheck: pair labels instead of times
    QPushButton* clear = nullptr;          ///< btnClearStringGrid1
    melvo::TStringGrid* times = nullptr;   ///< StringGrid1: column = source, row = observer
    melvo::TStringGrid* ranges = nullptr;  ///< StringGrid4range (hidden)
    melvo::TStringGrid* labels = nullptr;  ///< StringGrid2 (hidden)

    // ------------------------------------------------------------ plane wavefront
    melvo::TCheckListBox* observers = nullptr;   ///< CheckListBox1: item j-1 = observer j
    melvo::TRadioGroup* chooseSource = nullptr;  ///< rgChooseSource: item s-1 = source s
    QPushButton* makeCombination = nullptr;      ///< btnMakeCombination
    QPushButton* lsq = nullptr;                  ///< btnLSQ
    QPushButton* calculate = nullptr;            ///< btnCalculate
    QCheckBox* autoDraw = nullptr;               ///< cbxAutoDraw
    /// cbxSRCE1on .. cbxSRCE3on
    std::array<QCheckBox*, melvo::wavefront::kSourcesWithEnableBox> sourceEnabled{};
    melvo::TMemo* combinationLog = nullptr;  ///< Memo2: combinations, the table's trailer
    melvo::TMemo* lsqLog = nullptr;          ///< Memo3: least-squares fits

    // ------------------------------------------------------------ reading
    /// The six date texts, year first.
    std::array<std::string, 6> DateTexts() const;
    /// The date fields as integers; none when one of them is not an integer.
    std::optional<melvo::EventDate> ReadDate() const;
    /// The event name of the date fields as typed (MakeEventName).
    std::string EventNameOfFields() const;
    /// The texts of the three grids for every pair the station tables hold.
    melvo::EchoCells Cells(const Ulonlat::Stations& st) const;
    /// The source names of the grid's header row and the observer names of its header column,
    /// one for every station the tables hold (index 1..high()).
    void HeaderNames(const Ulonlat::Stations& st, melvo::StationNames& sources,
                     melvo::StationNames& observerNames) const;
    /// The chosen source, 1-based (0 when none is chosen).
    int ChosenSource() const { return chooseSource->ItemIndex() + 1; }
    /// Observers 1..nObserver with their check marks and the time cells of source s.
    std::vector<melvo::wavefront::ObserverEcho> ObserverEchoes(const Ulonlat::Stations& st,
                                                               int source) const;
    /// The check marks of the sources' enable boxes (srce1..srce3).
    void ReadSourcesEnabled(bool (&on)[melvo::wavefront::kSourcesWithEnableBox]) const;

    // ------------------------------------------------------------ showing
    /// The date fields ("%d" year, "%.2d" the rest) and the event name made from them.
    void ShowDate(const melvo::EventDate& d);
    /// Empties the time and range cells of the pairs 1..nSource x 1..nObserver.
    void ClearPairs(int nSource, int nObserver);
    /// Empties every time cell the grid shows.
    void ClearTimes();
    /// No stations: the observer list and the grids' header row and column emptied.
    void ClearStations();
    /// The stations of st: the observer list (all checked), the grids' headers, and a grid
    /// that scrolls to every station of a network larger than its own ten by ten.
    void ShowStations(const Ulonlat::Stations& st);
    /// What a table file gave: labels, times (the labels when showLabels is checked),
    /// ranges; the trailer lines numbered from 0 in Memo2.
    void ShowPairs(const melvo::TableFileContents& c);
};
