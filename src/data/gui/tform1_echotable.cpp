#include "app/gui/tform1.h"

void TForm1::btnSaveTblClick(QObject* /*Sender*/) {}
void TForm1::btnLoadClick(QObject* /*Sender*/) {}
void TForm1::btnClearStringGrid1Click(QObject* /*Sender*/) {}
void TForm1::btnReadFSRcombClick(QObject* /*Sender*/) {}
