#include "app/gui/tform1.h"

void TForm1::btnScanXYClick(QObject* /*Sender*/) {}
void TForm1::btnResetXYClick(QObject* /*Sender*/) {}
void TForm1::btnResetDxyzpClick(QObject* /*Sender*/) {}
void TForm1::btnClear8Click(QObject* /*Sender*/) {}
void TForm1::cbxSuccessiveScanClick(QObject* /*Sender*/) {}
void TForm1::sbrZtryChange(QObject* /*Sender*/) {}
void TForm1::bntTestRangeClick(QObject* /*Sender*/) {}
void TForm1::btn1DscanClick(QObject* /*Sender*/) {}
void TForm1::rg1DscanClick(QObject* /*Sender*/) {}
void TForm1::btn3scansClick(QObject* /*Sender*/) {}
