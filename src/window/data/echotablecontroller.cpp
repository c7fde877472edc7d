// The echo-table page's table handlers: each calls its operation on the session (which has
// followed the page's cells as they changed), shows the result on the page, and announces to
// the window what other pages must follow.
#include "window/data/echotablecontroller.h"

#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "data/echotable.h"
#include "window/data/gridhistory.h"
#include "window/widgets/edittext.h"

EchoTableController::EchoTableController(melvo::session::Session& sessionIn,
                                         melvo::WindowState& stateIn, melvo::PageFlow& flowIn,
                                         EchoTablePage& echoPageIn, FittingPage& fitPageIn,
                                         MapControls mapIn)
    : session(sessionIn),
      state(stateIn),
      flow(flowIn),
      echoPage(echoPageIn),
      fitPage(fitPageIn),
      mapPage(mapIn) {
    SetupUndo();
}

void EchoTableController::btnSaveTblClick(QObject* /*Sender*/) {
    EchoTablePage& page = echoPage;
    const std::optional<melvo::EventDate> d = page.ReadDate();
    if (!d) return;

    melvo::Show(page.eventName, page.EventNameOfFields());
    SaveDialog2.fileName = melvo::TextOf(page.eventName) + ".tbl";
    if (!ExecuteTableDialog(SaveDialog2)) return;
    OpenDialog2.fileName = SaveDialog2.fileName;
    state.pictureFolder = melvo::ExtractFileDir(SaveDialog2.fileName);

    melvo::StationNames sourceNames, observerNames;
    page.HeaderNames(session.Stations(), sourceNames, observerNames);
    // The table is written whole or not at all, so a failed save keeps the user's old file.
    session.SaveTable(SaveDialog2.fileName, *d, sourceNames, observerNames);
    state.pictureNumber = 1;

    btnLoadClick(page.save);
}

void EchoTableController::btnLoadClick(QObject* Sender) {
    EchoTablePage& page = echoPage;
    if (Sender == page.load && !ExecuteTableDialog(OpenDialog2)) return;
    const std::string path = OpenDialog2.fileName;
    // A table that cannot be opened changes nothing.
    { melvo::TextFileReader probe(path); }
    // A table that cannot be read leaves the grid, the date, the title and the session's
    // table as they were (the session alone would keep what it read before the bad number).
    const melvo::GridHistory::Snapshot before = gridHistory->Take();
    const melvo::session::EchoTable tableBefore = session.Table();

    state.pictureNumber = 1;
    state.pictureFolder = melvo::ExtractFileDir(path);
    const Ulonlat::Stations& st = session.Stations();
    page.ClearPairs(st.nSource, st.nObserver);

    try {
        session.LoadTable(path);
    } catch (...) {
        session.RestoreTable(tableBefore);
        gridHistory->Restore(before);
        throw;
    }
    flow.SetWindowTitle(QString::fromStdString(session.Title()));
    const melvo::TableFileContents& contents = session.Table().contents;
    if (contents.headerRead) {
        page.ShowDate(contents.date);
        flow.EventDateShown();
    }
    page.ShowPairs(contents);

    if (!page.showLabels->isChecked()) {
        auto* m4 = fitPage.combinationFile;
        m4->Clear();
        for (const auto& line : session.CombinationFileLines()) m4->Add(line);
        session.WriteCombinationFile();
        // A time that is not one number cannot be read back as it was meant ("12 .5" would
        // come back as a time and a range), so no combination of such a table is used.
        if (const auto bad = session.FindBadEchoTime()) {
            flow.TableCombinationsDropped();
            throw melvo::EInOutError("Invalid echo time '" + bad->text + "' (source " +
                                     std::to_string(bad->source) + ", observer " +
                                     std::to_string(bad->observer) + ")");
        }
    }

    flow.AfterTableLoad(Sender);
}

void EchoTableController::btnClearStringGrid1Click(QObject* /*Sender*/) {
    echoPage.ClearTimes();
    state.timesCleared = true;
}

void EchoTableController::btnReadFSRcombClick(QObject* /*Sender*/) {
    if (!melvo::FileExists(session.Files().combinationFile)) return;

    auto* list = fitPage.combinations;
    list->ClearItems();
    const auto listHeader = [&](const UryuseiNew::SRcombListing& listing) {
        list->Add(QString::fromStdString(UryuseiNew::SortedListingHeader(listing.header)));
    };
    melvo::WindowSink sink(flow);
    melvo::session::CombinationsResult r;
    try {
        r = session.ReadCombinationFile(sink);
    } catch (...) {
        if (const UryuseiNew::SRcombListing* read = session.LastFileOrder()) listHeader(*read);
        throw;
    }
    // The marks as read: the list's items tell the session their own as they are added.
    const UryuseiNew::CombSelection read = session.Selection();
    listHeader(r.fileOrder);
    for (const std::string& line : r.sortedLines) list->Add(QString::fromStdString(line));
    for (int k = 1; k < list->Count(); ++k) list->SetChecked(k, read.checked[k]);
    const UryuseiNew::SRcombTables& combs = session.Combinations();
    if (combs.nSRcomb > 0) mapPage.referenceSource->SetItemIndex(combs.srComb[1].src - 1);
}
