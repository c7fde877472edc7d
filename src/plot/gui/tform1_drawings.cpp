#include "app/gui/tform1.h"

void TForm1::btnDrawContourClick(QObject* /*Sender*/) {}
void TForm1::btnDrawHisekiClick(QObject* /*Sender*/) {}
void TForm1::btnDrawFPClick(QObject* /*Sender*/) {}
void TForm1::btnFWDClick(QObject* /*Sender*/) {}
