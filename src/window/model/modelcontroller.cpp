// The trail model's handlers: each reads the fields into the session, runs the model's step
// and shows the fields it changed.
#include "window/model/modelcontroller.h"

void ModelController::btnCalThetaClick(QObject* /*Sender*/) {
    melvo::WindowSink sink(flow);
    if (session.CalTheta(sink)) flow.FieldsFromSession();
}

void ModelController::btnClear6Click(QObject* /*Sender*/) {
    fitPage.modelReport->Clear();
}

void ModelController::BtnCalTechoClick(QObject* /*Sender*/) {
    melvo::WindowSink sink(flow);
    if (session.CalTecho(sink)) flow.FieldsFromSession();
}
