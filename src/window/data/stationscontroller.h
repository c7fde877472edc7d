/*
 * Gathers the click handlers of one window page in a plain class, not a QObject, that owns no
 * widgets: it reaches the session, the window state, the page flow and the page's controls through
 * references handed to the constructor.
 */
#pragma once
#include <QObject>

#include "session/session.h"
#include "window/data/stationspage.h"
#include "window/widgets/pageflow.h"
#include "window/widgets/seams.h"
#include "window/widgets/windowstate.h"

/// The stations page's handlers (TabSheet1): reading the station files, the month's files,
/// and the coordinate converters.
class StationsController {
  public:
    StationsController(melvo::session::Session& sessionIn, melvo::WindowState& stateIn,
                       melvo::PageFlow& flowIn, StationsPage& pageIn)
        : session(sessionIn), state(stateIn), flow(flowIn), stationsPage(pageIn) {}

    void btnReadSOClick(QObject* Sender);
    void btnChangeSOClick(QObject* Sender);
    void btn2DegClick(QObject* Sender);
    void btn2DoFunByoClick(QObject* Sender);
    void btnLonLat2xyClick(QObject* Sender);

    // A member, so values stored in it last between openings.
    melvo::TFileDialog OpenDialog1{
        "OpenDialog1", false, "source.txt", "", "S/O files|*.txt|all files|*.*", "", false};

  private:
    // These four must outlive the controller.
    melvo::session::Session& session;
    melvo::WindowState& state;
    melvo::PageFlow& flow;
    StationsPage& stationsPage;
};
