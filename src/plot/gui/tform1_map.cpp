#include "app/gui/tform1.h"

void TForm1::btnLoadImageClick(QObject* /*Sender*/) {}
void TForm1::rgImageChoiceClick(QObject* /*Sender*/) {}
void TForm1::btnShowXYClick(QObject* /*Sender*/) {}
void TForm1::btnShowSourceClick(QObject* /*Sender*/) {}
void TForm1::btnSaveG1Click(QObject* /*Sender*/) {}
void TForm1::btnShowG1Click(QObject* /*Sender*/) {}
void TForm1::btnGsaveClick(QObject* /*Sender*/) {}
void TForm1::btnGloadClick(QObject* /*Sender*/) {}
void TForm1::Image1MouseDown(QObject* /*Sender*/, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
