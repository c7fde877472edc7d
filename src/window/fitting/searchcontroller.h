#pragma once
#include <QObject>

#include "session/session.h"
#include "window/fitting/fittingpage.h"
#include "window/widgets/pageflow.h"
#include "window/widgets/windowstate.h"

/// The search's handlers on the fitting page: the scans ("scan XY", "2. contour",
/// "1. N scans", "1D scan", run as long work), the resets, the search height and the
/// scans' switches.
class SearchController {
  public:
    SearchController(melvo::session::Session& sessionIn, melvo::WindowState& stateIn,
                     melvo::PageFlow& flowIn, FittingPage& pageIn)
        : session(sessionIn), state(stateIn), flow(flowIn), fitPage(pageIn) {}

    void btnScanXYClick(QObject* Sender);
    void btnResetXYClick(QObject* Sender);
    void btnResetDxyzpClick(QObject* Sender);
    void btnClear8Click(QObject* Sender);
    void cbxSuccessiveScanClick(QObject* Sender);
    void sbrZtryChange(QObject* Sender);
    void bntTestRangeClick(QObject* Sender);
    void btn1DscanClick(QObject* Sender);
    void rg1DscanClick(QObject* Sender);
    void btn3scansClick(QObject* Sender);

    /// Shows the search after the session moved its height (sbrZtryChange, the start-up):
    /// the fields, and height as the chooser's caption.
    void ShowSearchHeight(const std::string& height);

  private:
    melvo::session::Session& session;
    melvo::WindowState& state;
    melvo::PageFlow& flow;
    FittingPage& fitPage;
};
