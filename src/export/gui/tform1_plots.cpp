// The window's side of the plots: results reach them through Plots(), which drops the plots
// of an earlier table, station set or height first.
#include "app/gui/tform1.h"
#include "export/gui/plotwindow.h"

melvo::PlotWindow& TForm1::Plots() {
    if (plotsGeneration != fitInputsGeneration) {
        plotWindow->Clear();
        plotsGeneration = fitInputsGeneration;
    }
    return *plotWindow;
}
