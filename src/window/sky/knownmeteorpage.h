#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <array>

#include "window/widgets/controls.h"
#include "window/widgets/namedcontrols.h"

/// The known-meteor window's controls as typed pointers: TabSheet1 (the showers, the time
/// steps and the direction of motion), TabSheet2 (the check of single directions both
/// ways) and the nearest-showers window opened from the tab bar's corner. The controls keep
/// their object names; the handlers in src/window/sky/tformryuseisetter.cpp decide.
class KnownMeteorPage {
  public:
    /// Builds the controls on window; their names are registered with names.
    void Build(melvo::NamedControls& names, QWidget* window);

    QTabWidget* pages = nullptr;  ///< PageControl1: TabSheet1, TabSheet2

    // ------------------------------------------------------------ TabSheet1: showers
    QPushButton* getRadiant = nullptr;  ///< btnGetHoshaten
    /// edYEAR, edMONTH, edDAY, edHOUR, edMINUTE, edSECOND: the local time
    std::array<QLineEdit*, 6> date{};
    QPushButton* back = nullptr;             ///< btnBack: the time DT earlier
    QPushButton* forward = nullptr;          ///< btnFWD: the time DT later
    QLineEdit* step = nullptr;               ///< edDt: minutes
    QCheckBox* positiveDipOnly = nullptr;    ///< cbxFukkakuJoken
    QLineEdit* azimuth = nullptr;            ///< edHoikaku: degrees, east 0, north 90
    QLineEdit* dip = nullptr;                ///< edFukkaku: degrees, level 0, straight down 90
    QLineEdit* velocity = nullptr;           ///< edVelocity: km/s of the applied shower
    melvo::TMemo* parameters = nullptr;      ///< Memo1: the applied shower, radiant and place
    QPushButton* showMeteor = nullptr;       ///< btnShowMeteor
    QPushButton* setStar = nullptr;          ///< btnSetStar: applies the fields below
    QScrollBar* chooser = nullptr;           ///< sbrChangeMeteor: shower 1..nMeteor
    QLineEdit* meteorName = nullptr;         ///< edMeteorName
    QLineEdit* ra = nullptr;                 ///< edRA: hours
    QLineEdit* dec = nullptr;                ///< edDEC: degrees
    QLineEdit* velocityTry = nullptr;        ///< edVelocityTry: km/s
    QCheckBox* allowMeteorChange = nullptr;  ///< cbxChangeMeteor
    QLineEdit* obsLon = nullptr;             ///< edObsLon: degrees east
    QLineEdit* obsLat = nullptr;             ///< edObsLat: degrees north
    QCheckBox* allowObsChange = nullptr;     ///< cbxChangeObs
    QPushButton* changeObs = nullptr;        ///< btnChangeObs

    // ------------------------------------------------------------ TabSheet2: check
    /// edYear2, edMonth2, edDay2, edHour2, edMinute2, edSecond2
    std::array<QLineEdit*, 6> checkDate{};
    QLineEdit* checkLon = nullptr;       ///< edObsLon2
    QLineEdit* checkLat = nullptr;       ///< edObsLat2
    QLineEdit* checkRa = nullptr;        ///< edRA2: hours
    QLineEdit* checkDec = nullptr;       ///< edDEC2: degrees
    QPushButton* toDirection = nullptr;  ///< btnRADEC2HoiFukkaku
    QPushButton* toRadiant = nullptr;    ///< btnHoiFukkaku2RADEC
    QLineEdit* checkAzimuth = nullptr;   ///< edHoikaku2
    QLineEdit* checkDip = nullptr;       ///< edFukkaku2
    melvo::TMemo* checkLog = nullptr;    ///< MemoCheck
    QLineEdit* resultRa = nullptr;       ///< edRA3
    QLineEdit* resultDec = nullptr;      ///< edDEC3

    // ------------------------------------------------------------ nearest showers
    QPushButton* nearestShowers = nullptr;    ///< btnNearestShowers (the tab bar's corner)
    QWidget* showersWindow = nullptr;         ///< FormShowers
    QPushButton* loadShowers = nullptr;       ///< btnLoadShowers
    QPushButton* useFittedRadiant = nullptr;  ///< btnUseFittedRadiant
    QLabel* showerTable = nullptr;            ///< lblShowerTable: the table's title
    melvo::TMemo* showers = nullptr;          ///< MemoShowers

  private:
    struct Layout;
    // One group of controls each, in the order Build creates them (the order is the tab
    // order, and the widget dumps compare it).
    void BuildRadiant(Layout& b, QWidget* p);
    void BuildShowerChoice(Layout& b, QWidget* p);
    void BuildObserver(Layout& b, QWidget* p);
    void BuildCheck(Layout& b, QWidget* p);
    void BuildShowersWindow(Layout& b, QWidget* window);
};
