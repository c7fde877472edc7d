#include "app/gui/tform1.h"

void TForm1::btnCalThetaClick(QObject* /*Sender*/) {}
void TForm1::btnClear6Click(QObject* /*Sender*/) {}
void TForm1::BtnCalTechoClick(QObject* /*Sender*/) {}
