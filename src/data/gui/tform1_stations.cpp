/*
 * Handlers of the station controls: choosing and reading the source and observer files, and
 * converting coordinates between notations and frames. btnChangeSOClick only finds a pair of files
 * and puts their names in the edit fields; btnReadSOClick then reads those fields, fills the
 * shared station tables and rebuilds the lists and grid headings that depend on them. The
 * kilometre conversion uses the first source of the same tables as its origin.
 */
#include "app/gui/tform1.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "data/stations.h"
#include "data/ulonlat.h"

void TForm1::btnReadSOClick(QObject* /*Sender*/) {
    using namespace melvo;
    TCheckListBox* observersBox = clb("CheckListBox1");
    TStringGrid* times = grid("StringGrid1");
    TStringGrid* ranges = grid("StringGrid4range");

    // The tables (inUse false everywhere, counts 0) are rebuilt by ReadStationFiles.
    observersBox->ClearItems();
    // Headings are blanked over the whole grid first, because a shorter station list would
    // otherwise leave names of the former one behind its end.
    for (TStringGrid* g : {times, ranges}) {
        for (int r = 0; r < g->RowCount(); ++r) g->SetCell(0, r, "");
        for (int c = 0; c < g->ColCount(); ++c) g->SetCell(c, 0, "");
    }
    paths.sourceFileName = Text("edSourceF");
    paths.observerFileName = Text("edObserverF");
    runLog.WriteLine(
        Format("ReadSOC now reading %s AND %s", paths.sourceFileName, paths.observerFileName));

    // The tables are filled in place; the returned reading serves only for the notices about
    // dropped stations below.
    const Ulonlat::StationsReading reading =
        Ulonlat::ReadStationFiles(stations, paths.sourceFileName, paths.observerFileName);
    // Up to ten stations of each kind the grid keeps its layout; a longer list makes it
    // scroll to every station, so each echo of a large network can be typed and seen.
    times->ShowAtLeast(stations.nSource > Ulonlat::kStationRoom ? stations.nSource + 1 : 0,
                       stations.nObserver > Ulonlat::kStationRoom ? stations.nObserver + 1 : 0);

    for (int k = 1; k <= stations.nObserver; ++k)
        observersBox->Add(QString::fromStdString(stations.observerList[k].name), true);

    TMemo* m = memo("Memo1");
    m->BeginUpdate();
    // The listing goes in first and the notices are added after it. An empty notice means there is
    // nothing to tell for that file.
    m->SetLines(Ulonlat::StationListing(stations));
    for (const std::string& notice :
         {Ulonlat::StationsDroppedNotice("source", paths.sourceFileName, reading.sources),
          Ulonlat::StationsDroppedNotice("observer", paths.observerFileName, reading.observers)})
        if (!notice.empty()) m->Add(notice);
    m->EndUpdate();

    // The corner cells were blanked with the headings, so their captions are written again here.
    times->SetCell(0, 0, "time of echo (km)");
    ranges->SetCell(0, 0, "range (km)");
    // Sources run along the columns and observers down the rows, with row 0 and column 0 for
    // names: the pair of source 2 and observer 3 is the cell at column 2, row 3.
    for (int k = 1; k <= stations.nSource; ++k) {
        const QString name = QString::fromStdString(stations.sourceList[k].name);
        times->SetCell(k, 0, name);
        ranges->SetCell(k, 0, name);
    }
    for (int k = 1; k <= stations.nObserver; ++k) {
        const QString name = QString::fromStdString(stations.observerList[k].name);
        times->SetCell(0, k, name);
        ranges->SetCell(0, k, name);
    }

    TRadioGroup* sources = rg("rgSource");
    sources->ClearItems();
    for (int k = 1; k <= stations.nSource; ++k)
        sources->AddItem(QString::fromStdString(stations.sourceList[k].name));
    // The radio items count from 0 and the stations from 1, so this selects source 1.
    sources->SetItemIndex(0);
}

// Looks for the month's files in the folder of the present source file, and asks for another
// folder only when either file is missing there. The edit fields are written once both files are
// known to exist, so a cancelled dialog or a failed search keeps the former names and tables.
void TForm1::btnChangeSOClick(QObject* Sender) {
    using namespace melvo;
    const std::string month = Text("edYYYYMM");
    std::string folder = ExtractFileDir(Text("edSourceF"));
    OpenDialog1.initialDir = folder;
    Ulonlat::MonthStationFiles files = Ulonlat::FindMonthStationFiles(folder, month);
    std::string s = files.source;
    std::string o = files.observer;
    if (!(FileExists(s) && FileExists(o))) {
        TMemo* m = memo("Memo1");
        if (!Seams().ExecuteDialog(OpenDialog1)) {
            m->Add("no change in S/O files");
            return;
        }
        // Only the folder of the chosen file counts: the month names the files.
        folder = ExtractFileDir(OpenDialog1.fileName);
        files = Ulonlat::FindMonthStationFiles(folder, month);
        s = files.source;
        o = files.observer;
        if (!(FileExists(s) && FileExists(o))) {
            m->Add("S/O files not found!");
            return;
        }
    }
    SetText("edSourceF", s);
    SetText("edObserverF", o);
    // Takes the names from the edit fields, so both must be set before this call.
    btnReadSOClick(Sender);
}

void TForm1::btn2DegClick(QObject* /*Sender*/) {
    for (const auto& [dms, deg] :
         {std::pair{"edLonDoFunByo", "edLonDeg"}, std::pair{"edLatDoFunByo", "edLatDeg"}}) {
        const std::string text = Text(dms);
        // Each coordinate is tested on its own: a text not in this notation leaves its degree
        // field as it was, while the other may still be converted.
        if (Ulonlat::IsDoFunByo(text)) SetText(deg, Ulonlat::DoFunByo2Deg(text));
    }
}

void TForm1::btn2DoFunByoClick(QObject* /*Sender*/) {
    // A text that is not a number raises the conversion error; a longitude converted before
    // a failing latitude stays converted.
    for (const auto& [dms, deg] :
         {std::pair{"edLonDoFunByo", "edLonDeg"}, std::pair{"edLatDoFunByo", "edLatDeg"}}) {
        const std::string text = Text(deg);
        // The test is reversed here: a degree field that already holds the other notation is
        // skipped, not converted twice.
        if (!Ulonlat::IsDoFunByo(text)) SetText(dms, Ulonlat::Deg2DoFunByo(text));
    }
}

// Serves both directions: the button named here turns degrees into kilometres, any other sender
// the reverse. Positions are relative to source 1, so the same x and y mean another place once a
// different source file is read.
void TForm1::btnLonLat2xyClick(QObject* Sender) {
    using namespace melvo;
    Ulonlat::Tgeopos p;
    if (Sender == w("btnLonLat2xy")) {
        // Both numbers must parse before anything is written, so a bad entry leaves both result
        // fields untouched, without a message.
        if (!TryStrToFloat(Text("edLonDeg"), p.lon) || !TryStrToFloat(Text("edLatDeg"), p.lat))
            return;
        Ulonlat::LonLat2xy(p, stations.sourceList[1]);
        SetText("edXconv", Format("%12.7f", p.x));
        SetText("edYconv", Format("%12.7f", p.y));
    } else {
        if (!TryStrToFloat(Text("edXconv"), p.x) || !TryStrToFloat(Text("edYconv"), p.y)) return;
        Ulonlat::XY2LonLat(p, stations.sourceList[1]);
        SetText("edLonDeg", Format("%12.7f", p.lon));
        SetText("edLatDeg", Format("%12.7f", p.lat));
    }
}
