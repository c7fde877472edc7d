#pragma once
#include <QColor>
#include <QObject>
#include <array>

#include "common/rangearray.h"
#include "session/session.h"
#include "window/data/echotablepage.h"
#include "window/map/mappage.h"
#include "window/widgets/pageflow.h"
#include "window/widgets/seams.h"
#include "window/widgets/windowstate.h"

class QPushButton;

/// The map page's handlers (TabSheet3): the map picture and its georeference, the station
/// markers, the coordinate readout, the graph buffers g1..g5 and the picture files.
class MapController {
  public:
    MapController(melvo::session::Session& sessionIn, melvo::WindowState& stateIn,
                  melvo::PageFlow& flowIn, MapPageControls& mapPageIn, EchoTablePage& echoPageIn)
        : session(sessionIn),
          state(stateIn),
          flow(flowIn),
          mapPage(mapPageIn),
          echoPage(echoPageIn) {}

    void btnLoadImageClick(QObject* Sender);
    void rgImageChoiceClick(QObject* Sender);
    void btnShowXYClick(QObject* Sender);
    void btnShowSourceClick(QObject* Sender);
    void Image1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void btnSaveG1Click(QObject* Sender);
    void btnShowG1Click(QObject* Sender);
    void btnGsaveClick(QObject* Sender);
    void btnGloadClick(QObject* Sender);

    /// The caption colours of the five buffer buttons after buffer k was saved or shown
    /// (row k), set at start-up.
    melvo::RangeArray<melvo::RangeArray<QColor, 1, 5>, 1, 5> gbufferButtonColours;

    melvo::TFileDialog SaveDialog3{
        "SaveDialog3", true, "test.png", "", "png files|*.png|all files|*.*", "上書き保存", true};
    melvo::TFileDialog OpenDialog3{
        "OpenDialog3", false, "", "", "png files|*.png|all files|*.*", "", false};

  private:
    melvo::TImage* Image1() const { return mapPage.image; }
    /// Buffer number 1..5 of Sender among the five graph buffer buttons, 0 for none.
    static int GraphBufferNumber(QObject* Sender, const std::array<QPushButton*, 5>& buttons);
    /// Caption colours of the five buttons from row k of gbufferButtonColours.
    void SetBufferButtonColours(const std::array<QPushButton*, 5>& buttons, int k);

    melvo::session::Session& session;
    melvo::WindowState& state;
    melvo::PageFlow& flow;
    MapPageControls& mapPage;
    EchoTablePage& echoPage;
};
