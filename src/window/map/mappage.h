#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <string>

#include "window/widgets/controls.h"
#include "window/widgets/layoutbuilder.h"
#include "window/widgets/timage.h"

/// The map page (TabSheet3) as typed pointers: the picture, the map choice and markers, the
/// event's date (a copy of the echo page's), the solution list and wavefront drawings, the
/// contour, trail and footprint controls. The controls keep their object names; the trail
/// fields (edXdraw .. edVelDraw) go through src/window/fitting/fittextsio.h with the other fields.
class MapPageControls {
  public:
    /// Builds the page's controls on tab; b registers their names with the window.
    void Build(melvo::LayoutBuilder& b, QWidget* tab);

    QWidget* tab = nullptr;  ///< TabSheet3, the page itself

    /// edYear2, edMonth2, edDay2, edHour2, edMinute2, edSecond2
    std::array<QLineEdit*, 6> date{};
    /// The six date texts, year first.
    std::array<std::string, 6> DateTexts() const;

    melvo::TImage* image = nullptr;              ///< Image1: the map picture, 600 x 600 px
    QLabel* xPos = nullptr;                      ///< lblXpos: km and lon/lat of the last click
    QLabel* yPos = nullptr;                      ///< lblYpos
    melvo::TRadioGroup* mapChoice = nullptr;     ///< rgImageChoice: global, local
    QPushButton* loadImage = nullptr;            ///< btnLoadImage
    QPushButton* reloadImage = nullptr;          ///< btnClear: the chosen map again
    QCheckBox* showSources = nullptr;            ///< cbxShowSource: markers after a map load
    QCheckBox* showObservers = nullptr;          ///< cbxShowObs
    QPushButton* showSource = nullptr;           ///< btnShowSource
    QPushButton* showObserver = nullptr;         ///< btnShowObs
    QPushButton* showXY = nullptr;               ///< btnShowXY: a marker at edXkm, edYkm
    QLineEdit* markerX = nullptr;                ///< edXkm: km east
    QLineEdit* markerY = nullptr;                ///< edYkm: km north
    QLineEdit* markerSize = nullptr;             ///< edSize: px
    melvo::TRadioGroup* markerColour = nullptr;  ///< rgColor
    QPushButton* goFitting = nullptr;            ///< btnGoFitting
    QPushButton* showKnownMeteors = nullptr;     ///< btnShowRyuseiSetter
    QPushButton* savePicture = nullptr;          ///< btnGsave
    QPushButton* loadPicture = nullptr;          ///< btnGload
    QTabWidget* drawingPages = nullptr;          ///< PageControl3: wavefront, contour, trail tabs
    melvo::TCheckListBox* solutions =
        nullptr;                        ///< CheckListBox2: item 0 = the LSQ fit, k = combination k
    QPushButton* deselect = nullptr;    ///< btnDeselect
    QPushButton* selectAll = nullptr;   ///< btnSelectAll
    QPushButton* drawArrows = nullptr;  ///< btnDrawVel
    QPushButton* drawWavefronts = nullptr;       ///< btnDrawHamen
    QPushButton* drawWavefrontAtTime = nullptr;  ///< btnDrawHamenAtTime
    QLineEdit* animationStart = nullptr;         ///< edTime1: s
    QLineEdit* animationEnd = nullptr;           ///< edTime2: s
    QLineEdit* animationStep = nullptr;          ///< edDT: s
    QPushButton* animate = nullptr;              ///< btnAnimHamen
    QCheckBox* arrowsAfterAnimation = nullptr;   ///< cbxAutoVel
    QLineEdit* wavefrontTime = nullptr;          ///< edTime: s
    QCheckBox* contourReady = nullptr;           ///< cbxContourDataReady
    QPushButton* drawContour = nullptr;          ///< btnDrawContour
    QLineEdit* level1 = nullptr;                 ///< edLevel1
    QLineEdit* level2 = nullptr;                 ///< edLevel2
    QLineEdit* levelStep = nullptr;              ///< edKankak
    QLabel* residualRange = nullptr;             ///< lblZnsminmax
    QCheckBox* autoErase = nullptr;              ///< cbxAutoErase
    QCheckBox* withTrail = nullptr;              ///< cbxWithHiseki
    QCheckBox* withArrows = nullptr;             ///< cbxWithVLSQ
    QCheckBox* withFootprint = nullptr;          ///< cbxWithFP
    QPushButton* drawTrail = nullptr;            ///< btnDrawHiseki
    /// The drawn trail: edXdraw, edYdraw, edZdraw (km), edPHIdraw, edTHdraw (degrees),
    /// edVelDraw (km/s)
    std::array<QLineEdit*, 6> trail{};
    QLabel* trailResidual = nullptr;                ///< lblZansaINFO
    QLineEdit* fpTime = nullptr;                    ///< edTimeForFP: s
    QLineEdit* fpStep = nullptr;                    ///< edDtimeForFP: s
    QPushButton* drawFootprint = nullptr;           ///< btnDrawFP
    QPushButton* forward = nullptr;                 ///< btnFWD: the footprint one step later
    QPushButton* backward = nullptr;                ///< btnBKWD: one step earlier
    QPushButton* resetFootprint = nullptr;          ///< btnResetTFP
    melvo::TRadioGroup* referenceSource = nullptr;  ///< rgSource: the sources by name
    melvo::TMemo* footprintLog = nullptr;           ///< MemoFP
    /// btnSaveG1 .. btnSaveG5 and btnShowG1 .. btnShowG5: graph buffer k at index k - 1
    std::array<QPushButton*, 5> saveBuffer{}, showBuffer{};

  private:
    // One group of controls each, in the order Build creates them (the order is the tab
    // order, and the widget dumps compare it).
    void BuildMap(melvo::LayoutBuilder& b, QWidget* p);
    void BuildMapPanel(melvo::LayoutBuilder& b, QWidget* p);
    void BuildMarkerPanel(melvo::LayoutBuilder& b, QWidget* p);
    void BuildPageButtons(melvo::LayoutBuilder& b, QWidget* p);
    void BuildWavefrontDrawings(melvo::LayoutBuilder& b, QWidget* g);
    void BuildContourDrawing(melvo::LayoutBuilder& b, QWidget* g);
    void BuildTrailDrawing(melvo::LayoutBuilder& b, QWidget* g);
    void BuildFootprint(melvo::LayoutBuilder& b, QWidget* g);
    void BuildPictureBuffers(melvo::LayoutBuilder& b, QWidget* g);
};
