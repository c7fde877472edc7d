/*
 * Turns the fitting page's checked combinations into a selection, and runs two session steps that
 * refresh the fields only on success.
 */
#include <algorithm>
#include <vector>

#include "window/app/tform1.h"
#include "window/app/windowsink.h"

UryuseiNew::CombSelection TForm1::CombSelectionFromList() const {
    UryuseiNew::CombSelection sel;
    const melvo::TCheckListBox* list = fitPage.combinations;
    // Item 0 is left out: a list of 11 items gives 10 combinations, and item k fills checked[k].
    sel.Resize(list->Count() - 1);
    for (int k = 1; k <= sel.n; ++k) sel.checked[k] = list->Checked(k);
    return sel;
}

void TForm1::btnCalThetaClick(QObject* /*Sender*/) {
    melvo::WindowSink sink(*this);
    if (session.CalTheta(sink)) FieldsFromSession();
}

void TForm1::btnClear6Click(QObject* /*Sender*/) {
    fitPage.modelReport->Clear();
}

void TForm1::BtnCalTechoClick(QObject* /*Sender*/) {
    melvo::WindowSink sink(*this);
    if (session.CalTecho(sink)) FieldsFromSession();
}
