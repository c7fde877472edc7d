/*
 * Button handlers that run the trail model on the window's field texts: each copies the texts out,
 * lets the model change the copy, and writes it back only on success. The elevation that the theta
 * handler writes becomes input to the echo-time handler through the field itself, rounded to three
 * decimals.
 */
#include <algorithm>
#include <vector>

#include "app/gui/tform1.h"
#include "model/caltecho.h"
#include "model/caltheta.h"
#include "search/gui/fittextsio.h"

UryuseiNew::CombSelection TForm1::CombSelectionFromList() const {
    UryuseiNew::CombSelection sel;
    const melvo::TCheckListBox* list = fitPage.combinations;
    // The header item is not counted: 4 items give n = 3, and an empty list gives -1, which Resize
    // turns into 0.
    sel.Resize(list->Count() - 1);
    for (int k = 1; k <= sel.n; ++k) sel.checked[k] = list->Checked(k);
    return sel;
}

// The trail model's fields (edMx .. edNsr, lblTechoKekka) are the model part of the fit
// fields: read and written with them, through the fitting page.
UryuseiNew::ModelTexts TForm1::ReadModelTexts() const {
    return melvo::ReadFitTexts(fitPage);
}

void TForm1::WriteModelTexts(const UryuseiNew::ModelTexts& texts) {
    melvo::FitTexts all = melvo::ReadFitTexts(fitPage);
    // Assigns only the model part of the freshly read texts, so the other fit fields are written
    // back as they were.
    static_cast<UryuseiNew::ModelTexts&>(all) = texts;
    melvo::WriteFitTexts(fitPage, all);
}

void TForm1::btnCalThetaClick(QObject* /*Sender*/) {
    UryuseiNew::ModelTexts t = ReadModelTexts();
    std::vector<std::string> report;
    const bool silent = fitPage.silentMode->isChecked();
    if (!UryuseiNew::RunCalTheta(t, session.Combinations(), silent, &report)) return;
    WriteModelTexts(t);
    for (const auto& line : report) fitPage.modelReport->Add(line);
}

void TForm1::btnClear6Click(QObject* /*Sender*/) {
    fitPage.modelReport->Clear();
}

void TForm1::BtnCalTechoClick(QObject* /*Sender*/) {
    UryuseiNew::ModelTexts t = ReadModelTexts();
    std::vector<std::string> report;
    const bool silent = fitPage.silentMode->isChecked();
    // In silent mode the report stays empty, so the loop below adds nothing.
    if (!UryuseiNew::RunCalTecho(t, session.Stations(), session.Combinations(),
                                 CombSelectionFromList(), fitPage.sxrMode->isChecked(), silent,
                                 session.Model(), windowTitle().toStdString(), &report))
        return;
    WriteModelTexts(t);
    melvo::TMemo* m = fitPage.modelReport;
    m->BeginUpdate();
    for (const auto& line : report) m->Add(line);
    m->EndUpdate();
}
