// The stations page's handlers: each reads the page, does its work through the session (or a
// converter of the core), shows the result on the page, and announces to the window what
// other pages must follow.
#include "window/data/stationscontroller.h"

#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "data/stations.h"
#include "data/ulonlat.h"
#include "window/widgets/edittext.h"

void StationsController::btnReadSOClick(QObject* /*Sender*/) {
    using namespace melvo;
    StationsPage& page = stationsPage;
    // The tables (inUse false everywhere, counts 0) are rebuilt by ReadStationFiles.
    flow.StationsCleared();
    state.paths.sourceFileName = TextOf(page.sourceFile);
    state.paths.observerFileName = TextOf(page.observerFile);
    state.runLog.WriteLine(Format("ReadSOC now reading %s AND %s", state.paths.sourceFileName,
                                  state.paths.observerFileName));

    melvo::WindowSink sink(flow);
    const Ulonlat::StationsReading r =
        session.ReadStations(state.paths.sourceFileName, state.paths.observerFileName, sink);

    flow.StationsRead();
    // A file that is not there reads as no stations of its kind: the status line says which
    // (the listing stays as it has always been).
    std::string missing;
    for (const auto& [found, file] : {std::pair{r.sources.found, state.paths.sourceFileName},
                                      std::pair{r.observers.found, state.paths.observerFileName}})
        if (!found) missing += (missing.empty() ? "" : " and ") + file;
    if (!missing.empty())
        flow.SetStatus(Format("read S/O: %s not found: %d sources, %d observers", missing,
                              session.Stations().nSource, session.Stations().nObserver));
}

void StationsController::btnChangeSOClick(QObject* Sender) {
    using namespace melvo;
    StationsPage& page = stationsPage;
    const std::string month = TextOf(page.month);
    std::string folder = ExtractFileDir(TextOf(page.sourceFile));
    OpenDialog1.initialDir = folder;
    Ulonlat::MonthStationFiles files = Ulonlat::FindMonthStationFiles(folder, month);
    std::string s = files.source;
    std::string o = files.observer;
    if (!(FileExists(s) && FileExists(o))) {
        TMemo* m = page.listing;
        // What is missing comes first; the dialog then asks for the folder that holds them.
        std::string missing;
        for (const std::string& f : {s, o})
            if (!FileExists(f)) missing += (missing.empty() ? "" : " and ") + ExtractFileName(f);
        const std::string why = "no station files of " + Trim(month) + " in " +
                                (folder.empty() ? std::string(".") : folder) + " (" + missing +
                                " missing)";
        m->Add(why + ": choose a file in the folder that holds them");
        flow.SetStatus("change S/O: " + why);
        OpenDialog1.title = "Station files of " + Trim(month) + ": choose a file in their folder";
        const bool chosen = flow.Seams().ExecuteDialog(OpenDialog1);
        OpenDialog1.title.clear();
        if (!chosen) {
            m->Add("no change in S/O files");
            flow.SetStatus("change S/O: " + why + "; the stations are kept");
            return;
        }
        // Only the folder of the chosen file counts: the month names the files.
        folder = ExtractFileDir(OpenDialog1.fileName);
        files = Ulonlat::FindMonthStationFiles(folder, month);
        s = files.source;
        o = files.observer;
        if (!(FileExists(s) && FileExists(o))) {
            m->Add("S/O files not found!");
            flow.SetStatus("change S/O: no station files of " + Trim(month) + " in " + folder +
                           " either; the stations are kept");
            return;
        }
    }
    Show(page.sourceFile, s);
    Show(page.observerFile, o);
    btnReadSOClick(Sender);
}

void StationsController::btn2DegClick(QObject* /*Sender*/) {
    StationsPage& page = stationsPage;
    for (const auto& [dms, deg] :
         {std::pair{page.lonDms, page.lonDeg}, std::pair{page.latDms, page.latDeg}}) {
        const std::string text = melvo::TextOf(dms);
        if (Ulonlat::IsDoFunByo(text)) melvo::Show(deg, Ulonlat::DoFunByo2Deg(text));
    }
}

void StationsController::btn2DoFunByoClick(QObject* /*Sender*/) {
    StationsPage& page = stationsPage;
    // A text that is not a number raises the conversion error; a longitude converted before
    // a failing latitude stays converted.
    for (const auto& [dms, deg] :
         {std::pair{page.lonDms, page.lonDeg}, std::pair{page.latDms, page.latDeg}}) {
        const std::string text = melvo::TextOf(deg);
        if (!Ulonlat::IsDoFunByo(text)) melvo::Show(dms, Ulonlat::Deg2DoFunByo(text));
    }
}

void StationsController::btnLonLat2xyClick(QObject* Sender) {
    using namespace melvo;
    StationsPage& page = stationsPage;
    double a = 0, b = 0;
    if (Sender == page.lonLatToKm) {
        if (!TryStrToFloat(TextOf(page.lonDeg), a) || !TryStrToFloat(TextOf(page.latDeg), b))
            return;
        const Ulonlat::Tgeopos p = session.KmOfLonLat(a, b);
        Show(page.xKm, Format("%12.7f", p.x));
        Show(page.yKm, Format("%12.7f", p.y));
    } else {
        if (!TryStrToFloat(TextOf(page.xKm), a) || !TryStrToFloat(TextOf(page.yKm), b)) return;
        const Ulonlat::Tgeopos p = session.LonLatOfKm(a, b);
        Show(page.lonDeg, Format("%12.7f", p.lon));
        Show(page.latDeg, Format("%12.7f", p.lat));
    }
}
