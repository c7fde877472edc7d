#include "app/gui/tform1.h"

void TForm1::btnMakeCombinationClick(QObject* /*Sender*/) {}
void TForm1::btnLSQClick(QObject* /*Sender*/) {}
void TForm1::btnCalculateClick(QObject* /*Sender*/) {}
void TForm1::btnDeselectClick(QObject* /*Sender*/) {}
void TForm1::btnDrawVelClick(QObject* /*Sender*/) {}
void TForm1::btnDrawHamenClick(QObject* /*Sender*/) {}
void TForm1::btnAnimHamenClick(QObject* /*Sender*/) {}
