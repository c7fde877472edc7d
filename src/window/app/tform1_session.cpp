// The window's side of its session: what the user may have changed in the controls is read
// into the session before an operation, and the fields are shown again after it.
#include "window/app/tform1.h"
#include "window/fitting/fittextsio.h"

void TForm1::SessionFromControls() {
    session.Fields() = melvo::ReadFitTexts(fitPage);
    session.Switches() = melvo::ReadFitSwitches(fitPage);
    session.Selection() = CombSelectionFromList();
    session.HoldSearchHeight(fitPage.height->value() * melvo::kZtryKmPerStep);
    std::vector<bool>& observers = session.ObserverChecks();
    observers.assign(static_cast<std::size_t>(echoPage.observers->Count()), false);
    for (int j = 0; j < echoPage.observers->Count(); ++j)
        observers[static_cast<std::size_t>(j)] = echoPage.observers->Checked(j);
    std::vector<bool>& solutions = session.SolutionChecks();
    solutions.assign(static_cast<std::size_t>(mapPage.solutions->Count()), false);
    for (int k = 0; k < mapPage.solutions->Count(); ++k)
        solutions[static_cast<std::size_t>(k)] = mapPage.solutions->Checked(k);
    session.Table().cells = echoPage.Cells(session.Stations());
}

UryuseiNew::CombSelection TForm1::CombSelectionFromList() const {
    UryuseiNew::CombSelection sel;
    const melvo::TCheckListBox* list = fitPage.combinations;
    sel.Resize(list->Count() - 1);
    for (int k = 1; k <= sel.n; ++k) sel.checked[k] = list->Checked(k);
    return sel;
}

void TForm1::FieldsFromSession() {
    melvo::WriteFitTexts(fitPage, session.Fields());
}

melvo::FitTexts TForm1::FieldTexts() const {
    return melvo::ReadFitTexts(fitPage);
}
