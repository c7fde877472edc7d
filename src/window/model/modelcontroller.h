#pragma once
#include <QObject>

#include "session/session.h"
#include "window/fitting/fittingpage.h"
#include "window/widgets/pageflow.h"

/// The trail model's handlers on the fitting page: the elevation angles (CalTheta), the
/// model's echo times (CalTecho) and the report's "clear".
class ModelController {
  public:
    ModelController(melvo::session::Session& sessionIn, melvo::PageFlow& flowIn,
                    FittingPage& pageIn)
        : session(sessionIn), flow(flowIn), fitPage(pageIn) {}

    void btnCalThetaClick(QObject* Sender);
    void btnClear6Click(QObject* Sender);
    void BtnCalTechoClick(QObject* Sender);

  private:
    melvo::session::Session& session;
    melvo::PageFlow& flow;
    FittingPage& fitPage;
};
