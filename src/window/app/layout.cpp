// The main window's pages in their order. Each page places its own controls (its Build) at
// fixed positions as on the designed form; every control carries its name as object name.
#include "window/app/tform1.h"
#include "window/widgets/layoutbuilder.h"

void TForm1::BuildLayout() {
    melvo::LayoutBuilder b{*this};
    auto* pc1 = pageControl = b.tabs(this, "PageControl1", 0, 0, 986, 719);

    // ---------------------------------------------------------------- TabSheet1: stations
    stationsPage.Build(b, b.tab(pc1, "TabSheet1", "TabSheet1"));

    // ---------------------------------------------------------------- TabSheet2: echo table
    echoPage.Build(b, b.tab(pc1, "TabSheet2", "TabSheet2"));

    // ---------------------------------------------------------------- TabSheet3: map
    mapPage.Build(b, b.tab(pc1, "TabSheet3", "TabSheet3"));

    // ---------------------------------------------------------------- TabSheet4: fitting
    fitPage.Build(b, b.tab(pc1, "TabSheet4", "TabSheet4"));
    orbitPage.Build(b, b.tab(fitPage.panes, "tsOrbit", "orbit"));

    // ---------------------------------------------------------------- TabSheet6: log
    logPage.Build(b, b.tab(pc1, "TabSheet6", "TabSheet6"));

    // The scan and model fields, some of them on the map page.
    fitPage.BindFields(*this);
}
