// The map picture of melvo-fit: the window's drawings on its map, without a window. Built
// as the plugin melvo-fit loads for --map-png (cli/mapplugin.h); everything it uses of the
// core it finds in the program.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "cli/mapplugin.h"
#include "common/angles.h"
#include "common/errors.h"
#include "common/format.h"
#include "common/numberlocale.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "data/coastline.h"
#include "draw/areamap.h"
#include "draw/mapdrawing.h"
#include "plot/areamap.h"
#include "plot/contour.h"
#include "plot/maptable.h"
#include "plot/trailgeometry.h"
#include "sky/trailradiant.h"

namespace melvo::cli {

namespace {

// The window as it starts: the "global" map, both station kinds shown, the contour levels
// of "draw contour", and the FP drawn with the trail.
constexpr int kMapChoiceAtStart = 0;
constexpr double kContourLevel1 = -5.0, kContourLevel2 = 0.0, kContourInterval = 0.1;
constexpr double kFpTimeAtResetMs = 0.0;

/// Qt's notes about a missing runtime folder say nothing to a user of the command; anything
/// else goes to standard error as Qt writes it.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith("QStandardPaths:")) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

/// A painting application on Qt's offscreen platform, made once when none exists.
void EnsureGuiApplication() {
    if (QGuiApplication::instance()) return;
    qInstallMessageHandler(QuietHandler);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "melvo-fit";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
    KeepPointDecimals();
}

/// The map picture as the window loads it: format from the content, alpha laid on white.
QImage LoadMap(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    const QImage img = reader.read();
    if (img.isNull())
        throw EPictureError("Cannot load picture \"" + path +
                            "\": " + reader.errorString().toStdString());
    if (!img.hasAlphaChannel()) return img.convertToFormat(QImage::Format_RGB32);
    QImage flat(img.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, img);
    return flat;
}

/// "draw hiseki" with "with FP": the trail with its text block and pair table, then the FP of
/// the reference pair's source at the reset time; nothing when a drawn field is no number.
void DrawTrailAndFp(TCanvas& canvas, const MapGeoref& georef, session::Session& s) {
    const FitTexts& f = s.Fields();
    const EventDate& d = s.Table().date;
    const Ulonlat::Stations& st = s.Stations();
    const std::optional<FlatTrail> drawn = session::DrawnTrailOf(f);
    if (!drawn) return;
    const double mx = drawn->xKm, my = drawn->yKm, mz = drawn->zKm, phi = drawn->phiDeg,
                 theta = drawn->thetaDeg, vel = drawn->velKms;
    // The date edits as the load writes them.
    const std::string year = Format("%d", d.year), month = Format("%.2d", d.month),
                      day = Format("%.2d", d.day), hour = Format("%.2d", d.hour),
                      minute = Format("%.2d", d.minute), second = Format("%.2d", d.second);
    const double drawPhi = FoldDegrees(phi, Fold::OnceClosed);
    const double drawVel = DrawingSpeed(vel);
    const TrailRadiant radiant = RadiantOfTrail(mx, my, drawPhi, theta, st.sourceList[1], d.year,
                                                d.month, d.day, d.hour, d.minute, d.second);
    const TrailBlockTexts texts{MakeEventName(year, month, day, hour, minute, second),
                                year,
                                month,
                                day,
                                hour,
                                minute,
                                second,
                                f.drawnX,
                                f.drawnY,
                                f.drawnZ,
                                f.drawnTheta,
                                f.drawnVel,
                                f.bestResidualInfo};
    const UryuseiNew::SRcombTables& combs = s.Combinations();
    const UryuseiNew::CombSelection& sel = s.Selection();
    const UryuseiNew::ModelTables& model = s.Model();
    std::vector<std::string> pairLines;
    for (int k = 1; k <= std::min({sel.Items(), combs.srComb.high(), model.elMn.high()}); ++k) {
        if (!sel.checked[k]) continue;
        const UryuseiNew::TSRcomb& c = combs.srComb[k];
        pairLines.push_back(
            PairTableLine(c.techo, model.elMn[k], model.elMn[1], drawVel, c.rngCal, c.ID));
    }
    DrawTrail(canvas, georef, TrailTextBlock(texts, drawPhi, radiant), pairLines, mx, my, drawPhi,
              drawVel);

    // The source chooser stands on the reference pair's source after a load.
    const int k = combs.nSRcomb > 0 ? combs.srComb[1].src - 1 : 0;
    if (!st.SourceInUse(k + 1)) return;
    std::vector<std::string> items;
    for (int j = 1; j <= std::min(st.nSource, st.sourceList.high()); ++j)
        items.push_back(st.sourceList[j].name);
    UryuseiNew::TVector M;
    M.x = mx;
    M.y = my;
    M.z = mz;
    const Ulonlat::Tgeopos& source = st.sourceList[k + 1];
    const FpGeometry g = MakeFpGeometry(M, phi, theta, vel, kFpTimeAtResetMs, source.x, source.y);
    DrawFpTrace(canvas, georef, g, k, items);
}

void PrepareMapPictures() {
    EnsureGuiApplication();
}

void WriteFitMapPng(const std::string& path, session::Session& s, const ScanStore* contourMap,
                    const std::string& programFolder) {
    EnsureGuiApplication();
    const Ulonlat::Stations& st = s.Stations();
    const MapTableRow& map = MapTableEntry(kMapChoiceAtStart);
    MapGeoref georef;
    QImage picture;
    if (PictureShowsStations(map, st)) {
        SetMapGeoref(map, st.sourceList[1], georef);
        picture = LoadMap(PathJoin(programFolder, map.pictureFile));
    } else {
        // As the window: the map of the network's own area.
        const AreaFrame frame = FitAreaFrame(st);
        georef = frame.georef;
        picture =
            DrawAreaMap(frame, st.sourceList[1], PathJoin(programFolder, kCoastFileName)).picture;
    }
    TCanvas canvas(picture, QGuiApplication::font());
    const MapBounds bounds{kMapPicturePixels, kMapPicturePixels};
    DrawStationMarkers(canvas, georef, bounds, st.sourceList, st.nSource, true);
    DrawStationMarkers(canvas, georef, bounds, st.observerList, st.nObserver, false);
    if (contourMap) {
        auto scan = std::make_unique<ScanStore>(*contourMap);
        const ContourLevels levels =
            MakeContourLevels(kContourLevel1, kContourLevel2, kContourInterval);
        const ContourExtremes ex = ScanExtremes(*scan);
        FillMinimumMap(*scan);
        DrawContourLines(canvas, georef, *scan, levels, ex.vmin);
    }
    DrawTrailAndFp(canvas, georef, s);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw EPictureError("Cannot encode picture \"" + path + "\"");
    WriteFileAtomic(path,
                    std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

MapFailure WriteCall(const std::string& path, session::Session& s, const ScanStore* contourMap,
                     const std::string& programFolder, std::string& message) {
    try {
        WriteFitMapPng(path, s, contourMap, programFolder);
        return MapFailure::None;
    } catch (const EPictureError& e) {
        message = e.what();
        return MapFailure::Picture;
    } catch (const EInOutError& e) {
        message = e.what();
        return MapFailure::InOut;
    } catch (const std::exception& e) {
        message = e.what();
        return MapFailure::Other;
    }
}

}  // namespace

}  // namespace melvo::cli

extern "C" __attribute__((visibility("default"))) const melvo::cli::MapPluginCalls*
melvo_fit_map_plugin() {
    using namespace melvo::cli;
    static const MapPluginCalls calls{kMapPluginVersion, sizeof(melvo::session::Session),
                                      PrepareMapPictures, WriteCall};
    return &calls;
}
