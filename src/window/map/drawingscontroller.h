#pragma once
#include <QObject>

#include "session/session.h"
#include "window/data/echotablepage.h"
#include "window/fitting/fittingpage.h"
#include "window/map/mappage.h"
#include "window/widgets/pageflow.h"
#include "window/widgets/windowstate.h"

/// The drawings of the solution on the map page: the residual contour, the trail with its
/// text block and pair table, and the footprint (FP) with its steps.
class DrawingsController {
  public:
    DrawingsController(melvo::session::Session& sessionIn, melvo::WindowState& stateIn,
                       melvo::PageFlow& flowIn, MapPageControls& mapPageIn, FittingPage& fitPageIn,
                       EchoTablePage& echoPageIn)
        : session(sessionIn),
          state(stateIn),
          flow(flowIn),
          mapPage(mapPageIn),
          fitPage(fitPageIn),
          echoPage(echoPageIn) {}

    void btnDrawContourClick(QObject* Sender);
    void btnDrawHisekiClick(QObject* Sender);
    void btnDrawFPClick(QObject* Sender);
    void btnFWDClick(QObject* Sender);

  private:
    melvo::TImage* Image1() const { return mapPage.image; }

    melvo::session::Session& session;
    melvo::WindowState& state;
    melvo::PageFlow& flow;
    MapPageControls& mapPage;
    FittingPage& fitPage;
    EchoTablePage& echoPage;
};
