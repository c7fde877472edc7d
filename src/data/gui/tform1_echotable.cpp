// The echo-table page's table handlers: each reads the page, does its work through the core,
// shows the result on the page, and announces to the window what other pages must follow.
#include "app/gui/tform1.h"
#include "common/errors.h"
#include "common/format.h"
#include "common/gui/edittext.h"
#include "common/parse.h"
#include "common/paths.h"
#include "data/echotable.h"
#include "data/gui/gridhistory.h"

void TForm1::btnSaveTblClick(QObject* /*Sender*/) {
    EchoTablePage& page = echoPage;
    const std::optional<melvo::EventDate> d = page.ReadDate();
    if (!d) return;

    melvo::Show(page.eventName, page.EventNameOfFields());
    SaveDialog2.fileName = melvo::TextOf(page.eventName) + ".tbl";
    if (!ExecuteTableDialog(SaveDialog2)) return;
    OpenDialog2.fileName = SaveDialog2.fileName;
    pictureFolder = melvo::ExtractFileDir(SaveDialog2.fileName);

    melvo::StationNames sourceNames, observerNames;
    page.HeaderNames(session.Stations(), sourceNames, observerNames);
    // The table is written whole or not at all, so a failed save keeps the user's old file.
    melvo::WriteTextFileAtomic(
        SaveDialog2.fileName,
        melvo::MakeTableFileLines(*d, session.Stations().nSource, session.Stations().nObserver,
                                  sourceNames, observerNames, page.Cells(session.Stations())));
    pictureNumber = 1;

    btnLoadClick(page.save);
}

void TForm1::btnLoadClick(QObject* Sender) {
    EchoTablePage& page = echoPage;
    if (Sender == page.load && !ExecuteTableDialog(OpenDialog2)) return;
    const std::string path = OpenDialog2.fileName;
    melvo::TextFileReader in(path);
    // A table that cannot be read leaves the grid, the date and the title as they were.
    const melvo::GridHistory::Snapshot before = gridHistory->Take();

    setWindowTitle(QString::fromStdString("Form1: " + path));
    pictureNumber = 1;
    session.Wavefront().combReady = false;
    session.Wavefront().lsqReady = false;
    pictureFolder = melvo::ExtractFileDir(path);

    page.ClearPairs(session.Stations().nSource, session.Stations().nObserver);
    session.Wavefront().nComb = 0;

    melvo::TableFileContents contents;
    try {
        melvo::ReadTableFile(in, session.Stations().nSource, session.Stations().nObserver,
                             contents);
    } catch (...) {
        gridHistory->Restore(before);
        throw;
    }
    if (contents.headerRead) {
        page.ShowDate(contents.date);
        EventDateShown();
    }
    page.ShowPairs(contents);

    if (!page.showLabels->isChecked()) {
        auto* m4 = fitPage.combinationFile;
        m4->Clear();
        const melvo::EchoCells cells = page.Cells(session.Stations());
        for (const auto& line :
             melvo::MakeSRcombLines(session.Stations().nSource, session.Stations().nObserver,
                                    session.Stations(), cells))
            m4->Add(line);
        m4->SaveToFile(paths.srCombPath);
        // A time that is not one number cannot be read back as it was meant ("12 .5" would
        // come back as a time and a range), so no combination of such a table is used.
        int bi = 0;
        int bj = 0;
        if (melvo::FindBadEchoTime(session.Stations().nSource, session.Stations().nObserver, cells,
                                   bi, bj)) {
            TableCombinationsDropped();
            throw melvo::EInOutError("Invalid echo time '" + melvo::Trim(cells.time(bi, bj)) +
                                     "' (source " + std::to_string(bi) + ", observer " +
                                     std::to_string(bj) + ")");
        }
    }

    AfterTableLoad(Sender);
}

void TForm1::btnClearStringGrid1Click(QObject* /*Sender*/) {
    echoPage.ClearTimes();
}

void TForm1::btnReadFSRcombClick(QObject* /*Sender*/) {
    if (!melvo::FileExists(paths.srCombPath)) return;

    auto* list = fitPage.combinations;
    auto* m4 = fitPage.combinationFile;
    auto* m9 = fitPage.summary;
    list->ClearItems();
    m4->Clear();
    m9->Clear();
    m9->Add(melvo::ExtractFileName(windowTitle().toStdString()));

    session.Combinations().nSRcomb = 0;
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
        UryuseiNew::ReadSRcombFile(in, session.Combinations(), listing);
    } catch (...) {
        showFileOrder();
        throw;
    }
    showFileOrder();

    m9->BeginUpdate();
    for (int k = 1; k <= session.Combinations().nSRcomb; ++k) {
        const std::string line =
            UryuseiNew::FormatSRcombSortedLine(k, session.Combinations().srComb[k]);
        m9->Add(line);
        list->Add(QString::fromStdString(line));
    }
    m9->EndUpdate();
    for (int k = 1; k < list->Count(); ++k) list->SetChecked(k, true);
    if (session.Combinations().nSRcomb > 0)
        mapPage.referenceSource->SetItemIndex(session.Combinations().srComb[1].src - 1);
}
