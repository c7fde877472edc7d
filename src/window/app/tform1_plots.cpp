// The window's side of the plots: results reach them through Plots(), which drops the plots
// of an earlier table, station set or height first.
#include "window/app/tform1.h"
#include "window/export/plotwindow.h"

melvo::PlotWindow& TForm1::Plots() {
    if (plotsGeneration != state.fitInputsGeneration) {
        plotWindow->Clear();
        plotsGeneration = state.fitInputsGeneration;
    }
    return *plotWindow;
}
