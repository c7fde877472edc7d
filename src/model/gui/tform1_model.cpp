#include <algorithm>
#include <vector>

#include "app/gui/tform1.h"
#include "model/caltecho.h"
#include "model/caltheta.h"

namespace {

struct ModelField {
    const char* name;
    std::string UryuseiNew::ModelTexts::*text;
};

constexpr ModelField kModelFields[] = {
    {"edMx", &UryuseiNew::ModelTexts::trailX},
    {"edMy", &UryuseiNew::ModelTexts::trailY},
    {"edMz", &UryuseiNew::ModelTexts::trailZ},
    {"edPhi", &UryuseiNew::ModelTexts::trailPhi},
    {"edTheta", &UryuseiNew::ModelTexts::trailTheta},
    {"edNsr", &UryuseiNew::ModelTexts::referencePair},
    {"lblTechoKekka", &UryuseiNew::ModelTexts::techoResult},
};

}  // namespace

UryuseiNew::CombSelection TForm1::CombSelectionFromList() const {
    UryuseiNew::CombSelection sel;
    const melvo::TCheckListBox* list = fitPage.combinations;
    sel.Resize(list->Count() - 1);
    for (int k = 1; k <= sel.n; ++k) sel.checked[k] = list->Checked(k);
    return sel;
}

UryuseiNew::ModelTexts TForm1::ReadModelTexts() const {
    UryuseiNew::ModelTexts t;
    for (const auto& f : kModelFields) t.*f.text = Text(f.name);
    return t;
}

void TForm1::WriteModelTexts(const UryuseiNew::ModelTexts& texts) {
    for (const auto& f : kModelFields)
        if (Text(f.name) != texts.*f.text) SetText(f.name, texts.*f.text);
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
