#include "app/gui/tform1.h"
#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "data/echotable.h"
#include "data/gui/gridhistory.h"

namespace {

std::string CellText(const melvo::TStringGrid* g, int col, int row) {
    return g->Cell(col, row).toStdString();
}

/// The texts of the three echo grids for every pair the station tables hold.
melvo::EchoCells EchoGridCells(const TForm1& f) {
    melvo::EchoCells cells;
    const auto* times = f.grid("StringGrid1");
    const auto* ranges = f.grid("StringGrid4range");
    const auto* labels = f.grid("StringGrid2");
    for (int i = 1; i <= f.stations.sourceList.high(); ++i) {
        for (int j = 1; j <= f.stations.observerList.high(); ++j) {
            cells.time(i, j) = CellText(times, i, j);
            cells.range(i, j) = CellText(ranges, i, j);
            cells.label(i, j) = CellText(labels, i, j);
        }
    }
    return cells;
}

/// Puts what was read from a table file into the date edits, the grids and Memo2.
void ShowTableContents(TForm1& f, const melvo::TableFileContents& c) {
    if (c.headerRead) {
        f.SetText("edYear", melvo::Format("%d", c.date.year));
        f.SetText("edMonth", melvo::Format("%.2d", c.date.month));
        f.SetText("edDay", melvo::Format("%.2d", c.date.day));
        f.SetText("edHour", melvo::Format("%.2d", c.date.hour));
        f.SetText("edMinute", melvo::Format("%.2d", c.date.minute));
        f.SetText("edSecond", melvo::Format("%.2d", c.date.second));
        for (const char* n : {"edYear", "edMonth", "edDay", "edHour", "edMinute", "edSecond"})
            f.SetText(QString(n) + "2", f.Text(n));
        f.SetText("edHHMMSS",
                  melvo::MakeEventName(f.Text("edYear"), f.Text("edMonth"), f.Text("edDay"),
                                       f.Text("edHour"), f.Text("edMinute"), f.Text("edSecond")));
    }
    const bool showLabels = f.Checked("cbxLoadCheck");
    auto* times = f.grid("StringGrid1");
    auto* labels = f.grid("StringGrid2");
    for (const auto& e : c.times) {
        const QString label = QString::fromStdString(e.label);
        labels->SetCell(e.i, e.j, label);
        times->SetCell(e.i, e.j, showLabels ? label : QString::fromStdString(e.text));
    }
    auto* m2 = f.memo("Memo2");
    for (std::size_t n = 0; n < c.trailer.size(); ++n)
        m2->Add(melvo::Format("%d %s", static_cast<int>(n), c.trailer[n]));
    auto* ranges = f.grid("StringGrid4range");
    for (const auto& e : c.ranges) ranges->SetCell(e.i, e.j, QString::fromStdString(e.text));
}

}  // namespace

void TForm1::btnSaveTblClick(QObject* /*Sender*/) {
    melvo::EventDate d;
    if (!melvo::TryStrToInt(Text("edYear"), d.year) ||
        !melvo::TryStrToInt(Text("edMonth"), d.month) ||
        !melvo::TryStrToInt(Text("edDay"), d.day) || !melvo::TryStrToInt(Text("edHour"), d.hour) ||
        !melvo::TryStrToInt(Text("edMinute"), d.minute) ||
        !melvo::TryStrToInt(Text("edSecond"), d.second))
        return;

    SetText("edHHMMSS", melvo::MakeEventName(Text("edYear"), Text("edMonth"), Text("edDay"),
                                             Text("edHour"), Text("edMinute"), Text("edSecond")));
    SaveDialog2.fileName = Text("edHHMMSS") + ".tbl";
    if (!ExecuteTableDialog(SaveDialog2)) return;
    OpenDialog2.fileName = SaveDialog2.fileName;
    pictureFolder = melvo::ExtractFileDir(SaveDialog2.fileName);

    const auto* g = grid("StringGrid1");
    melvo::StationNames sourceNames(stations.sourceList.high());
    melvo::StationNames observerNames(stations.observerList.high());
    for (int k = 1; k <= sourceNames.high(); ++k) sourceNames[k] = CellText(g, k, 0);
    for (int k = 1; k <= observerNames.high(); ++k) observerNames[k] = CellText(g, 0, k);
    // The table is written whole or not at all, so a failed save keeps the user's old file.
    melvo::WriteTextFileAtomic(
        SaveDialog2.fileName,
        melvo::MakeTableFileLines(d, stations.nSource, stations.nObserver, sourceNames,
                                  observerNames, EchoGridCells(*this)));
    pictureNumber = 1;

    btnLoadClick(btn("btnSaveTbl"));
}

void TForm1::btnLoadClick(QObject* Sender) {
    if (Sender == w("btnLoad") && !ExecuteTableDialog(OpenDialog2)) return;
    const std::string path = OpenDialog2.fileName;
    melvo::TextFileReader in(path);
    // A table that cannot be read leaves the grid, the date and the title as they were.
    const melvo::GridHistory::Snapshot before = gridHistory->Take();

    setWindowTitle(QString::fromStdString("Form1: " + path));
    pictureNumber = 1;
    wavefront.combReady = false;
    wavefront.lsqReady = false;
    pictureFolder = melvo::ExtractFileDir(path);

    auto* times = grid("StringGrid1");
    auto* ranges = grid("StringGrid4range");
    for (int i = 1; i <= stations.nSource; ++i) {
        for (int j = 1; j <= stations.nObserver; ++j) {
            times->SetCell(i, j, QString());
            ranges->SetCell(i, j, QString());
        }
    }
    wavefront.nComb = 0;

    melvo::TableFileContents contents;
    try {
        melvo::ReadTableFile(in, stations.nSource, stations.nObserver, contents);
    } catch (...) {
        gridHistory->Restore(before);
        throw;
    }
    ShowTableContents(*this, contents);

    if (!Checked("cbxLoadCheck")) {
        auto* m4 = memo("Memo4");
        m4->Clear();
        const melvo::EchoCells cells = EchoGridCells(*this);
        for (const auto& line :
             melvo::MakeSRcombLines(stations.nSource, stations.nObserver, stations, cells))
            m4->Add(line);
        m4->SaveToFile(paths.srCombPath);
        // A time that is not one number cannot be read back as it was meant ("12 .5" would
        // come back as a time and a range), so no combination of such a table is used.
        int bi = 0;
        int bj = 0;
        if (melvo::FindBadEchoTime(stations.nSource, stations.nObserver, cells, bi, bj)) {
            combs.nSRcomb = 0;
            clb("CheckListBox5")->ClearItems();
            memo("Memo9")->Clear();
            throw melvo::EInOutError("Invalid echo time '" + melvo::Trim(cells.time(bi, bj)) +
                                     "' (source " + std::to_string(bi) + ", observer " +
                                     std::to_string(bj) + ")");
        }
    }

    btnReadFSRcombClick(Sender);
    cbx("cbxContourDataReady")->setChecked(false);
    if (Checked("cbxAutoDraw")) btnCalculateClick(Sender);
}

void TForm1::btnClearStringGrid1Click(QObject* /*Sender*/) {
    auto* g = grid("StringGrid1");
    for (int c = 1; c < g->ColCount(); ++c)
        for (int r = 1; r < g->RowCount(); ++r) g->SetCell(c, r, QString());
}

void TForm1::btnReadFSRcombClick(QObject* /*Sender*/) {
    if (!melvo::FileExists(paths.srCombPath)) return;

    auto* list = clb("CheckListBox5");
    auto* m4 = memo("Memo4");
    auto* m9 = memo("Memo9");
    list->ClearItems();
    m4->Clear();
    m9->Clear();
    m9->Add(melvo::ExtractFileName(windowTitle().toStdString()));

    combs.nSRcomb = 0;
    melvo::TextFileReader in(paths.srCombPath);
    UryuseiNew::SRcombListing listing;
    auto showFileOrder = [&] {
        m4->Add(UryuseiNew::OrgListingHeader(listing.header));
        list->Add(QString::fromStdString(UryuseiNew::SortedListingHeader(listing.header)));
        m4->BeginUpdate();
        for (const auto& l : listing.orgLines) m4->Add(l);
        m4->EndUpdate();
    };
    try {
        UryuseiNew::ReadSRcombFile(in, combs, listing);
    } catch (...) {
        showFileOrder();
        throw;
    }
    showFileOrder();

    m9->BeginUpdate();
    for (int k = 1; k <= combs.nSRcomb; ++k) {
        const std::string line = UryuseiNew::FormatSRcombSortedLine(k, combs.srComb[k]);
        m9->Add(line);
        list->Add(QString::fromStdString(line));
    }
    m9->EndUpdate();
    for (int k = 1; k < list->Count(); ++k) list->SetChecked(k, true);
    if (combs.nSRcomb > 0) rg("rgSource")->SetItemIndex(combs.srComb[1].src - 1);
}
