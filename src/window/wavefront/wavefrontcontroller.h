#pragma once
#include <QObject>
#include <string>
#include <vector>

#include "session/session.h"
#include "window/data/echotablepage.h"
#include "window/map/mappage.h"
#include "window/widgets/pageflow.h"
#include "window/widgets/windowstate.h"

/// The plane-wavefront handlers: the combinations and LSQ fit of the echo-table page, the
/// sources' solutions listed on the map page, and their arrows, wavefronts and animation
/// drawn on the map.
class WavefrontController {
  public:
    WavefrontController(melvo::session::Session& sessionIn, melvo::WindowState& stateIn,
                        melvo::PageFlow& flowIn, EchoTablePage& echoPageIn,
                        MapPageControls& mapPageIn)
        : session(sessionIn),
          state(stateIn),
          flow(flowIn),
          echoPage(echoPageIn),
          mapPage(mapPageIn) {}

    void btnMakeCombinationClick(QObject* Sender);
    void btnLSQClick(QObject* Sender);
    void btnCalculateClick(QObject* Sender);
    void btnDeselectClick(QObject* Sender);
    void btnDrawVelClick(QObject* Sender);
    void btnDrawHamenClick(QObject* Sender);
    void btnAnimHamenClick(QObject* Sender);

    /// The sources the last "calculate" could not fit, by name.
    const std::vector<std::string>& UnfittedSources() const { return unfittedSources; }

  private:
    melvo::TImage* Image1() const { return mapPage.image; }

    melvo::session::Session& session;
    melvo::WindowState& state;
    melvo::PageFlow& flow;
    EchoTablePage& echoPage;
    MapPageControls& mapPage;
    std::vector<std::string> unfittedSources;
};
