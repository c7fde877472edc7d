#pragma once
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "sky/ucelestialnew.h"
#include "window/sky/knownmeteorhost.h"
#include "window/sky/knownmeteorpage.h"
#include "window/widgets/controls.h"
#include "window/widgets/namedcontrols.h"
#include "window/widgets/seams.h"

class QShowEvent;

/// The known-meteor window: applies a shower's radiant, a place and a local time to the
/// celestial unit, gives the direction in which the shower's meteors move, steps the time
/// with one log line per step in the host's log, and converts single directions
/// both ways on its second page. Created hidden after the main window; closing only hides it.
class TFormRyuseiSetter : public QWidget, public melvo::NamedControls {
    Q_OBJECT
  public:
    /// celestial: the application's celestial unit; host: the window that opens this one
    /// (its log, observer name, program folder and seams). Both outlive the window.
    TFormRyuseiSetter(UcelestialNew::CelestialUnit& celestial, KnownMeteorHost& host,
                      QWidget* parent = nullptr);

    /// Shows the window (not modal) with the event's local date and time, as six texts
    /// year, month, day, hour, minute, second.
    void ShowForEvent(const std::string (&dateTexts)[6]);

    // Controls by name (ed, memo, Text, SetText, ...): see NamedControls; the handlers use
    // the typed pointers of page.
    KnownMeteorPage page;

    /// Runs a handler as the event loop does: an error that escapes it becomes one message
    /// through the host's seams, and the program goes on.
    void RunHandler(void (TFormRyuseiSetter::*handler)(QObject*), QObject* sender);

    // ------------------------------------------------------------ handlers
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void sbrChangeMeteorChange(QObject* Sender);
    void cbxChangeMeteorClick(QObject* Sender);
    void btnSetStarClick(QObject* Sender);
    void btnShowMeteorClick(QObject* Sender);
    void cbxChangeObsClick(QObject* Sender);
    void btnChangeObsClick(QObject* Sender);
    void btnGetHoshatenClick(QObject* Sender);
    void btnFWDClick(QObject* Sender);
    void btnRADEC2HoiFukkakuClick(QObject* Sender);
    void btnHoiFukkaku2RADECClick(QObject* Sender);
    /// The main window's fitted meteor (geocentric radiant, V_g) against the nearest showers
    /// of the shower table in use, in the window FormShowers (opened from the tab bar's
    /// corner button, beside the two pages).
    void btnNearestShowersClick(QObject* Sender);
    /// Loads a shower table or IAU MDC list of all showers for the comparisons.
    void btnLoadShowersClick(QObject* Sender);
    /// The fitted meteor's radiant and speed as the meteor parameters (applied as
    /// "流星パラメタを変更する" applies typed ones).
    void btnUseFittedRadiantClick(QObject* Sender);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildLayout();
    void ConnectHandlers();
    /// The record of TabSheet2's place, date and time with the offset jstHours; false when a
    /// text is not a number.
    bool ReadCheckRecord(UcelestialNew::TCelestial& cel) const;

    UcelestialNew::CelestialUnit& celestial_;
    KnownMeteorHost& host_;
};
