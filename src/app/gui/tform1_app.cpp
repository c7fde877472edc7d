#include "app/gui/tform1.h"

void TForm1::FormCreate(QObject* /*Sender*/) {}
void TForm1::btnGoFittingClick(QObject* /*Sender*/) {}
void TForm1::btnClearLogClick(QObject* /*Sender*/) {}
