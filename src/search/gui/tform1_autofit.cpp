#include "app/gui/tform1.h"

void TForm1::btnAutoFitClick(QObject* /*Sender*/) {}
