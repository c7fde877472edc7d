/*
 * Builds the echo-table page's controls and moves texts between them and plain data, with no
 * decision about what the texts mean. In the time and range grids, row 0 and column 0 hold station
 * names and the echo of source i at observer j sits in cell (i, j), so loops over pairs start at
 * 1. Build must run first, because the other methods use the control pointers it sets. For a new
 * network ClearStations goes before ShowStations, which appends to the observer list; ShowPairs
 * likewise overwrites only the cells a file gave.
 */
#include "window/data/echotablepage.h"

#include "common/format.h"
#include "common/parse.h"
#include "wavefront/wavefrontdefaults.h"
#include "window/widgets/edittext.h"

namespace wf = melvo::wavefront;

using melvo::TStringGrid;

void EchoTablePage::Build(melvo::LayoutBuilder& b, QWidget* p) {
    tab = p;
    b.label(p, "Label4", "year      month  day     hour  min   sec", 10, 4, 330);
    // This order, year to second, is the index order of date[]; DateTexts, ReadDate and ShowDate
    // pick the fields by position.
    const char* names[] = {"edYear", "edMonth", "edDay", "edHour", "edMinute", "edSecond"};
    const char* texts[] = {"2009", "07", "28", "05", "45", "05"};
    for (int k = 0; k < 6; ++k) date[k] = b.edit(p, names[k], texts[k], 10 + k * 52, 22, 48);
    eventName = b.edit(p, "edHHMMSS", "2006test", 330, 22, 200, true);
    load = b.button(p, "btnLoad", "load", 10, 50, 80);
    b.tip(load, "Load an echo table (.tbl)");
    save = b.button(p, "btnSaveTbl", "save", 95, 50, 80);
    b.tip(save, "Save the echo table and reload it");
    showLabels = b.check(p, "cbxLoadCheck", "check", false, 185, 52);
    b.tip(showLabels, "Show the pair labels of the file instead of the times");
    clear = b.button(p, "btnClearStringGrid1", "clear", 260, 50, 80);
    b.tip(clear, "Empty all echo times");

    times = b.place(new TStringGrid(5, 11, p), "StringGrid1", 10, 80, 529, 433);
    b.tip(times, "Echo times in seconds: one column per source, one row per observer");
    // The range and label grids share one place and stay hidden: they hold the file's other texts
    // per pair, which Cells reads back.
    ranges = b.place(new TStringGrid(5, 11, p), "StringGrid4range", 10, 520, 529, 150);
    ranges->setVisible(false);
    labels = b.place(new TStringGrid(4, 6, p), "StringGrid2", 10, 520, 400, 150);
    labels->setVisible(false);

    b.label(p, "", "observers", 550, 4);
    observers = b.checklist(p, "CheckListBox1", 550, 22, 150, 200);
    QFrame* p7 = b.panel(p, "Panel7", 710, 22, 120, 100);
    QStringList sourceItems;
    // Numbering from 1 puts source1 at item 0, which is why ChosenSource adds 1 to the item index.
    for (int k = 1; k <= wf::kSourceChooserItems; ++k) sourceItems << QString("source%1").arg(k);
    chooseSource = b.radio(p7, "rgChooseSource", "source", sourceItems, 1, 0, 4, 2, 110, 94);
    makeCombination = b.button(p, "btnMakeCombination", "make combination", 710, 130, 120);
    b.tip(makeCombination, "Direction and speed of every three-observer set");
    lsq = b.button(p, "btnLSQ", "LSQ fit", 710, 160, 120);
    b.tip(lsq, "Least-squares wavefront over the checked observers");
    calculate = b.button(p, "btnCalculate", "calculate", 840, 22, 120);
    b.tip(calculate, "Fit every enabled source, list and draw the solutions");
    autoDraw = b.check(p, "cbxAutoDraw", "auto draw", wf::kAutoDrawAtStart, 840, 52);
    const char* enableNames[] = {"cbxSRCE1on", "cbxSRCE2on", "cbxSRCE3on"};
    const char* enableTexts[] = {"srce1", "srce2", "srce3"};
    // The two arrays above have three entries each, so kSourcesWithEnableBox must not exceed 3
    // unless they grow with it.
    for (int k = 0; k < wf::kSourcesWithEnableBox; ++k)
        sourceEnabled[k] = b.check(p, enableNames[k], enableTexts[k], wf::kSourceEnabledAtStart[k],
                                   840, 80 + 22 * k);
    combinationLog = b.memo(p, "Memo2", 550, 230, 420, 250);
    lsqLog = b.memo(p, "Memo3", 550, 488, 420, 190);
}

std::array<std::string, 6> EchoTablePage::DateTexts() const {
    std::array<std::string, 6> out;
    for (int k = 0; k < 6; ++k) out[k] = melvo::TextOf(date[k]);
    return out;
}

// One text that is not an integer rejects the whole date, so a half-filled d never leaves the
// method. Success means six integers, not a valid calendar date.
std::optional<melvo::EventDate> EchoTablePage::ReadDate() const {
    const std::array<std::string, 6> t = DateTexts();
    melvo::EventDate d;
    if (!melvo::TryStrToInt(t[0], d.year) || !melvo::TryStrToInt(t[1], d.month) ||
        !melvo::TryStrToInt(t[2], d.day) || !melvo::TryStrToInt(t[3], d.hour) ||
        !melvo::TryStrToInt(t[4], d.minute) || !melvo::TryStrToInt(t[5], d.second))
        return std::nullopt;
    return d;
}

// Works on the raw texts, so a name is made even where ReadDate would give none.
std::string EchoTablePage::EventNameOfFields() const {
    const std::array<std::string, 6> t = DateTexts();
    return melvo::MakeEventName(t[0], t[1], t[2], t[3], t[4], t[5]);
}

melvo::EchoCells EchoTablePage::Cells(const Ulonlat::Stations& st) const {
    melvo::EchoCells cells;
    // The bounds are the lists' high(), not nSource and nObserver as in ClearPairs.
    for (int i = 1; i <= st.sourceList.high(); ++i) {
        for (int j = 1; j <= st.observerList.high(); ++j) {
            cells.time(i, j) = times->Cell(i, j).toStdString();
            cells.range(i, j) = ranges->Cell(i, j).toStdString();
            cells.label(i, j) = labels->Cell(i, j).toStdString();
        }
    }
    return cells;
}

// The names come from the grid's headers, not from st, which only gives the sizes; the result is
// what the page shows.
void EchoTablePage::HeaderNames(const Ulonlat::Stations& st, melvo::StationNames& sources,
                                melvo::StationNames& observerNames) const {
    sources = melvo::StationNames(st.sourceList.high());
    observerNames = melvo::StationNames(st.observerList.high());
    for (int k = 1; k <= sources.high(); ++k) sources[k] = times->Cell(k, 0).toStdString();
    for (int k = 1; k <= observerNames.high(); ++k)
        observerNames[k] = times->Cell(0, k).toStdString();
}

// Unchecked observers are returned too, with their mark, so entry j-1 is observer j. The source
// must be 1 or more, since column 0 holds the observer names.
std::vector<wf::ObserverEcho> EchoTablePage::ObserverEchoes(const Ulonlat::Stations& st,
                                                            int source) const {
    std::vector<wf::ObserverEcho> out;
    for (int j = 1; j <= st.nObserver; ++j) {
        const Ulonlat::Tgeopos& o = st.observerList[j];
        out.push_back(
            {o.name, o.x, o.y, observers->Checked(j - 1), times->Cell(source, j).toStdString()});
    }
    return out;
}

void EchoTablePage::ReadSourcesEnabled(bool (&on)[wf::kSourcesWithEnableBox]) const {
    for (int k = 0; k < wf::kSourcesWithEnableBox; ++k) on[k] = sourceEnabled[k]->isChecked();
}

// For example 5:45:05 on 28 July 2009 fills the fields with 2009, 07, 28, 05, 45, 05.
void EchoTablePage::ShowDate(const melvo::EventDate& d) {
    melvo::Show(date[0], melvo::Format("%d", d.year));
    melvo::Show(date[1], melvo::Format("%.2d", d.month));
    melvo::Show(date[2], melvo::Format("%.2d", d.day));
    melvo::Show(date[3], melvo::Format("%.2d", d.hour));
    melvo::Show(date[4], melvo::Format("%.2d", d.minute));
    melvo::Show(date[5], melvo::Format("%.2d", d.second));
    // Must come last: EventNameOfFields reads back the fields just written.
    melvo::Show(eventName, EventNameOfFields());
}

// Headers and the label grid are left as they are.
void EchoTablePage::ClearPairs(int nSource, int nObserver) {
    for (int i = 1; i <= nSource; ++i) {
        for (int j = 1; j <= nObserver; ++j) {
            times->SetCell(i, j, QString());
            ranges->SetCell(i, j, QString());
        }
    }
}

// Goes by the grid's own size instead of station counts, so it also empties cells outside the
// current network; ranges and labels stay.
void EchoTablePage::ClearTimes() {
    for (int c = 1; c < times->ColCount(); ++c)
        for (int r = 1; r < times->RowCount(); ++r) times->SetCell(c, r, QString());
}

// The label grid is filled in both modes. With showLabels checked the time cells hold labels, and
// that is what Cells and ObserverEchoes then read from them.
void EchoTablePage::ShowPairs(const melvo::TableFileContents& c) {
    const bool asLabels = showLabels->isChecked();
    for (const auto& e : c.times) {
        const QString label = QString::fromStdString(e.label);
        labels->SetCell(e.i, e.j, label);
        times->SetCell(e.i, e.j, asLabels ? label : QString::fromStdString(e.text));
    }
    // The lines are added below what the log already holds.
    for (std::size_t n = 0; n < c.trailer.size(); ++n)
        combinationLog->Add(melvo::Format("%d %s", static_cast<int>(n), c.trailer[n]));
    for (const auto& e : c.ranges) ranges->SetCell(e.i, e.j, QString::fromStdString(e.text));
}

// Only names go; the echo cells inside the grids are kept and need ClearPairs or ClearTimes.
void EchoTablePage::ClearStations() {
    observers->ClearItems();
    for (TStringGrid* g : {times, ranges}) {
        for (int r = 0; r < g->RowCount(); ++r) g->SetCell(0, r, "");
        for (int c = 0; c < g->ColCount(); ++c) g->SetCell(c, 0, "");
    }
}

// The extra 1 is the header column or row, and 0 stands for a direction that fits. With room for
// ten, 12 sources and 8 observers ask for 13 columns and 0 rows.
void EchoTablePage::ShowStations(const Ulonlat::Stations& st) {
    // Up to ten stations of each kind the grid keeps its layout; a longer list makes it
    // scroll to every station, so each echo of a large network can be typed and seen.
    times->ShowAtLeast(st.nSource > Ulonlat::kStationRoom ? st.nSource + 1 : 0,
                       st.nObserver > Ulonlat::kStationRoom ? st.nObserver + 1 : 0);
    // Added in station order to an empty list, so that item j-1 is observer j; leftover items
    // would shift the marks ObserverEchoes reads.
    for (int k = 1; k <= st.nObserver; ++k)
        observers->Add(QString::fromStdString(st.observerList[k].name), true);
    times->SetCell(0, 0, "time of echo (km)");
    ranges->SetCell(0, 0, "range (km)");
    for (int k = 1; k <= st.nSource; ++k) {
        const QString name = QString::fromStdString(st.sourceList[k].name);
        times->SetCell(k, 0, name);
        ranges->SetCell(k, 0, name);
    }
    for (int k = 1; k <= st.nObserver; ++k) {
        const QString name = QString::fromStdString(st.observerList[k].name);
        times->SetCell(0, k, name);
        ranges->SetCell(0, k, name);
    }
}
