#pragma once
#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "session/session.h"
#include "sky/fittedorbit.h"
#include "sky/showertable.h"
#include "window/fitting/autofitorbits.h"
#include "window/map/mappage.h"
#include "window/sky/orbitpage.h"
#include "window/widgets/pageflow.h"
#include "window/widgets/windowstate.h"

class QProgressBar;
class TFormRyuseiSetter;

/// The orbit pane (tsOrbit) and the known-meteor window's side of the main window: the
/// geocentric radiant, V_g, orbit and shower membership of the drawn solution, the shower
/// table they are compared with, and the orbit kept while its inputs stay.
class OrbitController : public AutoFitOrbits {
  public:
    OrbitController(melvo::session::Session& sessionIn, melvo::WindowState& stateIn,
                    melvo::PageFlow& flowIn, OrbitPage& orbitPageIn, MapPageControls& mapPageIn,
                    QProgressBar* progressIn)
        : session(sessionIn),
          state(stateIn),
          flow(flowIn),
          orbitPage(orbitPageIn),
          mapPage(mapPageIn),
          progress(progressIn) {}

    /// "orbit": the orbit of the drawn solution in MemoOrbit (on a worker when the spreads
    /// of a fit's draws are to be worked out).
    void btnOrbitClick(QObject* Sender);
    /// Shows the known-meteor window for the map page's date.
    void btnShowRyuseiSetterClick(QObject* Sender);
    void SetRyuseiSetter(TFormRyuseiSetter* f) { FormRyuseiSetter = f; }

    /// The orbit of the drawn solution into MemoOrbit on the window's thread (FittedMeteor).
    void ShowOrbitNow();
    /// The orbit page's settings (edOrbitTz, edOrbitDut1, edSolWindow, edDispersion) as read
    /// from the user's settings at start-up.
    void RestoreOrbitSettings();
    /// The drawn solution (edXdraw .. edVelDraw) at the observation time (edYear2 ..
    /// edSecond2, edOrbitTz hours ahead of UTC, UT1 - UTC edOrbitDut1) reduced and compared
    /// with Showers() (edSolWindow, edDispersion), with the last auto fit's spreads while it
    /// is that fit's best; none with why when a field is not a number in its range. Good
    /// settings are remembered in the user's settings.
    std::optional<melvo::FittedOrbit> FittedMeteor(std::string& why);
    /// The place FittedMeteor reduces the drawn trail at: the last Earth fit's own mirror point
    /// while the fields show its best, else the km frame's point under M.
    std::optional<melvo::MeteorSite> FittedSite();
    /// The shower table of the orbit reports: the one loaded last, else the shipped
    /// showers_networks.psv beside the program (null when it cannot be read).
    const melvo::ShowerTable* Showers();
    /// Reads a shower table or IAU MDC list to be used from now on; false with a message.
    bool LoadShowers(const std::string& path, std::string& message);

    // AutoFitOrbits
    std::optional<Start> OrbitAtStart() override;
    void KeepFitOrbit(const melvo::FittedOrbit& orbit, const Start& start) override;

    /// The orbit FittedMeteor gave last and the texts and fit it was computed from.
    std::optional<melvo::FittedOrbit> keptOrbit;
    std::vector<std::string> keptOrbitKey;

    /// The orbit FittedMeteor gave last while it belongs to the fields as they are now.
    std::optional<melvo::FittedOrbit> KeptOrbit();

  private:
    /// The orbit page's settings into the user's settings, for the next start.
    void RememberOrbitSettings();

    melvo::session::Session& session;
    melvo::WindowState& state;
    melvo::PageFlow& flow;
    OrbitPage& orbitPage;
    MapPageControls& mapPage;
    QProgressBar* progress;
    std::optional<melvo::ShowerTable> showerTable;
    TFormRyuseiSetter* FormRyuseiSetter = nullptr;
};
