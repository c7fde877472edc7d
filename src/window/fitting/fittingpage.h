#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <vector>

#include "window/widgets/controls.h"
#include "window/widgets/layoutbuilder.h"
#include "window/widgets/namedcontrols.h"

/// The fitting page (TabSheet4) as typed pointers: the combinations, the run buttons and
/// their settings, the search height, the scans' switches and report panes. The controls
/// keep their object names (tests and users' reports address them by name); the scan and
/// model fields are read and written as one FitTexts record (src/window/fitting/fittextsio.h)
/// through fieldControls.
class FittingPage {
  public:
    /// Builds the page's controls on tab (PageControl2 with the scan XY, CalKido and summary
    /// panes; the orbit pane is added to panes after it); b registers their names with the
    /// window.
    void Build(melvo::LayoutBuilder& b, QWidget* tab);
    /// Takes fieldControls from the window's names, once every page is built (the trail
    /// fields sit on the map page).
    void BindFields(const melvo::NamedControls& f);

    // ------------------------------------------------------------ combinations
    QPushButton* reloadCombinations = nullptr;     ///< btnReadFSRcomb
    melvo::TMemo* combinationFile = nullptr;       ///< Memo4: the combination file in file order
    melvo::TCheckListBox* combinations = nullptr;  ///< CheckListBox5: item k = combination k

    // ------------------------------------------------------------ runs
    QLineEdit* wavefrontPhi = nullptr;   ///< edPhiLSEQ: the plane-wavefront azimuth
    QPushButton* batch = nullptr;        ///< btn3scans ("1. N scans")
    QPushButton* contour = nullptr;      ///< btnMkTable ("2. contour")
    QLineEdit* batchScans = nullptr;     ///< edNscans
    QCheckBox* silentScan = nullptr;     ///< cbxSilent
    QPushButton* autoFit = nullptr;      ///< btnAutoFit
    QLineEdit* autoFitSigma = nullptr;   ///< edAutoFitSigma, s
    QLineEdit* autoFitDraws = nullptr;   ///< edAutoFitDraws
    QCheckBox* autoFitFixedZ = nullptr;  ///< cbxAutoFitFixedZ
    QCheckBox* autoFitFlat = nullptr;    ///< cbxAutoFitFlat
    QProgressBar* progress = nullptr;    ///< ProgressBar1
    QScrollBar* height = nullptr;        ///< sbrZtry: 5 km steps
    QLabel* heightCaption = nullptr;     ///< lblZtry
    QTabWidget* panes = nullptr;         ///< PageControl2: scan XY, CalKido, summary, orbit

    /// cbxKeepOutliers: every echo stays in the auto fit's answer.
    QCheckBox* autoFitKeepOutliers = nullptr;

    // ------------------------------------------------------------ scan XY
    QLineEdit* centreX = nullptr;              ///< edXtry, km
    QLineEdit* centreY = nullptr;              ///< edYtry, km
    QLineEdit* centreZ = nullptr;              ///< edZtry, km
    QLineEdit* centrePhi = nullptr;            ///< edPhiTry, degrees
    QLineEdit* stepXY = nullptr;               ///< edDxy
    QLineEdit* stepZ = nullptr;                ///< edDz
    QLineEdit* stepPhi = nullptr;              ///< edDphi
    QLineEdit* halfCountXY = nullptr;          ///< edNXY
    QLineEdit* halfCountZ = nullptr;           ///< edNz
    QLineEdit* halfCountPhi = nullptr;         ///< edNphi
    QLineEdit* listThreshold = nullptr;        ///< edZansaShow ("show if zansa<")
    QLineEdit* bestResidual = nullptr;         ///< edZansaMinPrevious
    QCheckBox* successiveScan = nullptr;       ///< cbxSuccessiveScan
    QLabel* narrowFactorCaption = nullptr;     ///< lblShiborikomiFCTR
    QLineEdit* narrowFactor = nullptr;         ///< edShiborikomiFCTR
    QCheckBox* fixPhi = nullptr;               ///< cbxFixPhi
    QLineEdit* contourCentreX = nullptr;       ///< edXcenter: the contour scan, km
    QLineEdit* contourCentreY = nullptr;       ///< edYcenter
    QLineEdit* contourStepXY = nullptr;        ///< edDXYdraw
    QLineEdit* contourHalfCountXY = nullptr;   ///< edNxyDraw
    QLineEdit* contourHalfCountPhi = nullptr;  ///< edNphiDraw
    QLineEdit* contourStepPhi = nullptr;       ///< edDphiDraw
    QLineEdit* startStepXY = nullptr;          ///< edDXYmax: the x, y step a reset starts from
    QPushButton* scanXY = nullptr;             ///< btnScanXY
    QPushButton* resetXY = nullptr;            ///< btnResetXY
    QPushButton* resetSteps = nullptr;         ///< btnResetDxyzp
    QPushButton* clearScanLists = nullptr;     ///< btnClear8
    QPushButton* testRange = nullptr;          ///< bntTestRange (hidden)
    QPushButton* testRange2 = nullptr;         ///< btnTestRange2 (hidden)
    melvo::TMemo* scanPoints = nullptr;        ///< Memo7
    melvo::TMemo* scanBest = nullptr;          ///< Memo8

    // ------------------------------------------------------------ trail model, 1D scan
    QLineEdit* mirrorX = nullptr;             ///< edMx: the mirror point, km
    QLineEdit* mirrorY = nullptr;             ///< edMy
    QLineEdit* mirrorZ = nullptr;             ///< edMz
    QLineEdit* trailPhi = nullptr;            ///< edPhi, degrees
    QLineEdit* trailTheta = nullptr;          ///< edTheta, degrees
    QLineEdit* referencePair = nullptr;       ///< edNsr: the combination of "cal theta"
    QPushButton* calTheta = nullptr;          ///< btnCalTheta
    QPushButton* calTecho = nullptr;          ///< BtnCalTecho
    QPushButton* clearModelReport = nullptr;  ///< btnClear6
    QLabel* techoResult = nullptr;            ///< lblTechoKekka
    QCheckBox* silentMode = nullptr;          ///< cbxSilentMode
    QCheckBox* sxrMode = nullptr;             ///< cbxSxRmode
    melvo::TRadioGroup* scan1D = nullptr;     ///< rg1Dscan: x, y, z, phi
    QLineEdit* scan1DMin = nullptr;           ///< ed1DscanMin
    QLineEdit* scan1DMax = nullptr;           ///< ed1DscanMax
    QLineEdit* scan1DSteps = nullptr;         ///< edN1dscan
    QPushButton* run1D = nullptr;             ///< btn1Dscan
    melvo::TMemo* modelReport = nullptr;      ///< Memo6

    // ------------------------------------------------------------ fields
    /// The control of each FitTexts field, in the order of kFitTextFields
    /// (src/window/fitting/fittextfields.h): edits, and the two result labels. Some sit on the map
    /// page (the trail fields edXdraw .. edVelDraw, lblZansaINFO).
    std::vector<QWidget*> fieldControls;

    // ------------------------------------------------------------ summary
    melvo::TMemo* summary = nullptr;  ///< Memo9: table name, sorted combinations, runs

  private:
    // One group of controls each, in the order Build creates them (the order is the tab
    // order, and the widget dumps compare it).
    void BuildCombinations(melvo::LayoutBuilder& b, QWidget* p);
    void BuildRuns(melvo::LayoutBuilder& b, QWidget* p);
    void BuildHeightChooser(melvo::LayoutBuilder& b, QWidget* p);
    void BuildPanes(melvo::LayoutBuilder& b, QWidget* p);
    void BuildScanGrid(melvo::LayoutBuilder& b, QWidget* t);
    void BuildContourGrid(melvo::LayoutBuilder& b, QWidget* t);
    void BuildScanButtons(melvo::LayoutBuilder& b, QWidget* t);
    void BuildModel(melvo::LayoutBuilder& b, QWidget* t);
    void Build1DScan(melvo::LayoutBuilder& b, QWidget* t);
};
