#include "app/gui/tform1.h"

void TForm1::btnReadSOClick(QObject* /*Sender*/) {}
void TForm1::btnChangeSOClick(QObject* /*Sender*/) {}
void TForm1::btn2DegClick(QObject* /*Sender*/) {}
void TForm1::btn2DoFunByoClick(QObject* /*Sender*/) {}
void TForm1::btnLonLat2xyClick(QObject* /*Sender*/) {}
