#pragma once
#include <QObject>
#include <functional>
#include <memory>

#include "session/session.h"
#include "window/fitting/autofitorbits.h"
#include "window/fitting/fittingpage.h"
#include "window/widgets/pageflow.h"
#include "window/widgets/windowstate.h"

struct AutoFitJob;

/// "auto fit": the automatic fit (the maximum-likelihood Earth fit) from a cold start on a
/// worker thread, with its progress on the bar and its result in the fields and the summary.
class AutoFitController {
  public:
    AutoFitController(melvo::session::Session& session, melvo::WindowState& state,
                      melvo::PageFlow& flow, FittingPage& fitPage, AutoFitOrbits& orbits);
    ~AutoFitController();

    /// Starts the fit; a second click while it runs is the stop request.
    void btnAutoFitClick(QObject* Sender);

    /// A fit is running (or its result waits to be shown).
    bool Running() const { return autoFitJob != nullptr; }
    /// Waits for the running automatic fit to end and shows its result (tests; the window
    /// itself is told by the progress poll).
    void AutoFitWaitForWorker();
    /// Stops the running automatic fit and waits for its worker, showing nothing.
    void AutoFitWaitForStop();
    /// Called on the auto fit's worker when the fit has ended and the orbit spreads begin (a
    /// test holds the worker there).
    std::function<void()> autoFitOrbitHook;

  private:
    /// The poll timer's tick while raw runs: the bar, the busy orbit stage, the delivery.
    void Poll(AutoFitJob* raw);
    void AutoFitDeliver();
    /// A stop while the orbit spreads are worked out: the window goes on at once.
    void AutoFitAbandon();

    melvo::session::Session& session;
    melvo::WindowState& state;
    melvo::PageFlow& flow;
    FittingPage& fitPage;
    AutoFitOrbits& orbits;
    /// The running automatic fit (worker thread, progress poll), or null.
    std::shared_ptr<AutoFitJob> autoFitJob;
};
