// The map page: map load and georeference, station markers, the coordinate readout.
#include <QApplication>
#include <QMouseEvent>
#include <filesystem>

#include "common/format.h"
#include "common/paths.h"
#include "data/stations.h"
#include "plot/maptable.h"
#include "support/guitest.h"

using melvo::test::GuiFixture;
using Ulonlat::Tgeopos;

namespace {

// qRgb sets alpha to 255, so these values compare equal to what Pixel returns only because Pixel
// forces its alpha to 255 too.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// The tests build on a fixed order: StartWithSampleStations or Start first, then Load, and only
// then MarkerTexts or MarkerAt, because turning a pixel into km needs the georeference that a load
// sets.
class MapPage : public GuiFixture {
  protected:
    /// A window with the sample stations read and the map not yet loaded.
    void StartWithSampleStations() {
        Start(true, false);
        Ulonlat::Stations st;
        Ulonlat::ReadStationFiles(st, melvo::PathJoin(folders.programFolder(), "source200608.txt"),
                                  melvo::PathJoin(folders.programFolder(), "observer200608.txt"));
        form->session.UseStations(st);
    }
    /// A single source at lon/lat as the km origin, no observers.
    void SetOrigin(double lon, double lat) {
        // Works on a copy of the session's stations and hands it back through UseStations. The
        // lists count from 1, so the single source goes in sourceList[1], the entry that the km
        // conversions take as origin.
        Ulonlat::Stations s = form->session.Stations();
        s.sourceList[1] = Tgeopos{"ORIGIN", lon, lat, 0, 0, 0, true};
        s.nSource = 1;
        s.nObserver = 0;
        form->session.UseStations(s);
    }
    void Load(int itemIndex) {
        form->rg("rgImageChoice")->SetItemIndex(itemIndex);
        form->RunHandler(form->Map(), &MapController::btnLoadImageClick, form->mapPage.loadImage);
    }
    // The OR makes the pixel opaque whatever alpha the picture stores, so that it can be compared
    // with a qRgb colour directly.
    QRgb Pixel(int x, int y) const { return form->Image1()->Picture().pixel(x, y) | 0xff000000u; }
    /// The marker texts of a pixel's km position, so that a marker lands on that pixel.
    void MarkerTexts(int column, int row, const char* size) {
        Tgeopos p;
        // Uses the georeference in force and source 1 as origin, so the same pixel gives other km
        // texts after another map or origin is chosen.
        form->state.georef.Pixel2XY(column, row, p, form->session.Stations().sourceList[1]);
        // Six decimals keep the rounding far below a pixel. With one decimal the error could reach
        // 0.05 km, about 0.14 pixel at the 0.345 km per pixel of map 1.
        form->SetText("edXkm", melvo::Format("%.6f", p.x));
        form->SetText("edYkm", melvo::Format("%.6f", p.y));
        form->SetText("edSize", size);
    }
    void MarkerAt(int column, int row, const char* size) {
        MarkerTexts(column, row, size);
        form->RunHandler(form->Map(), &MapController::btnShowXYClick, form->mapPage.showXY);
    }
    QImage Picture() const { return form->Image1()->Picture(); }
};

/// A mouse press on the image at pixel (x, y), as the user's click delivers it.
void PressOn(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at) {
    // The button is given twice, as the one that caused the event and as the set of buttons held
    // down. sendEvent returns after the widget has handled the press, so the labels can be read at
    // once.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                  button, shift);
    QApplication::sendEvent(w, &e);
}

/// Columns of row y that differ between two pictures.
std::vector<int> ChangedColumns(const QImage& before, const QImage& after, int y) {
    std::vector<int> cols;
    // Scans from left to right, so the result ascends and its front and back are the edges of the
    // change. Both pictures must have the same width and contain row y.
    for (int x = 0; x < before.width(); ++x)
        if (before.pixel(x, y) != after.pixel(x, y)) cols.push_back(x);
    return cols;
}

}  // namespace

TEST_F(MapPage, LoadShowsTheChosenMapWithItsStations) {
    StartWithSampleStations();
    Load(0);
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_TRUE(form->state.mapReady);
    EXPECT_EQ(form->Image1()->PictureWidth(), 600);
    // Each station's disc covers the pixel that its lon/lat gives on the linear map.
    const auto& m = melvo::MapTableEntry(0);
    // Interpolates linearly between the reference points: lonB gives columnB, lonA gives columnA,
    // and rows follow from latitude alone. Adding 0.5 before the cast rounds a non-negative value
    // to the nearest pixel, as 74.6 becomes 75.1 and then 75.
    const auto expectedPixel = [&](const Tgeopos& s) {
        const double col =
            m.columnB + (s.lon - m.lonB) * (m.columnA - m.columnB) / (m.lonA - m.lonB);
        const double row = m.rowB + (s.lat - m.latB) * (m.rowA - m.rowB) / (m.latA - m.latB);
        return QPoint(static_cast<int>(col + 0.5), static_cast<int>(row + 0.5));
    };
    const auto& st = form->session.Stations();
    ASSERT_EQ(st.nSource, 3);
    ASSERT_EQ(st.nObserver, 10);
    for (int k = 1; k <= st.nSource; ++k) {
        const QPoint p = expectedPixel(st.sourceList[k]);
        EXPECT_EQ(Pixel(p.x(), p.y()), kBlue) << st.sourceList[k].name;
    }
    for (int k = 1; k <= st.nObserver; ++k) {
        const QPoint p = expectedPixel(st.observerList[k]);
        EXPECT_EQ(Pixel(p.x(), p.y()), kRed) << st.observerList[k].name;
    }
    // The holders keep the last observer's marker.
    EXPECT_EQ(form->Text("edSize"), "6");
    EXPECT_EQ(form->rg("rgColor")->ItemIndex(), 0);
    // The fields show one decimal in a width of 8, so the expected text must be formatted the same
    // way, leading blanks included.
    EXPECT_EQ(form->Text("edXkm"), melvo::Format("%8.1f", st.observerList[10].x));
    EXPECT_EQ(form->Text("edYkm"), melvo::Format("%8.1f", st.observerList[10].y));

    // Reloading clears the drawings; unchecked boxes draw no stations.
    form->cbx("cbxShowSource")->setChecked(false);
    form->cbx("cbxShowObs")->setChecked(false);
    Click("btnClear");
    QImage plain;
    ASSERT_TRUE(
        plain.load(QString::fromStdString(folders.programFolder() + "/" + m.pictureFile), "PNG"));
    // QImage equality also depends on the pixel format, hence the conversion of the file's picture
    // before the comparison.
    EXPECT_EQ(Picture(), plain.convertToFormat(QImage::Format_RGB32));
}

TEST_F(MapPage, ChoosingAMapLoadsItAndLocalThenGlobalRestoresTheScale) {
    StartWithSampleStations();
    Load(0);
    // A copy, not a reference: the loads below change form->state.georef, and the first values
    // must survive for the comparison.
    const melvo::MapGeoref global = form->state.georef;
    form->rg("rgImageChoice")->SetItemIndex(1);
    form->RunHandler(form->Map(), &MapController::rgImageChoiceClick, form->mapPage.mapChoice);
    EXPECT_NEAR(form->state.georef.kmPerPixelX, 0.345, 0.005);
    EXPECT_EQ(form->state.georef.mapRefA.lon, 139.0);
    form->rg("rgImageChoice")->SetItemIndex(0);
    form->RunHandler(form->Map(), &MapController::rgImageChoiceClick, form->mapPage.mapChoice);
    // Exact equality is intended: loading the same map again must repeat the same calculation from
    // the same inputs, with nothing of the local map's scale left in it.
    EXPECT_EQ(form->state.georef.kmPerPixelX, global.kmPerPixelX);
    EXPECT_EQ(form->state.georef.kmPerPixelY, global.kmPerPixelY);
    EXPECT_EQ(form->state.georef.mapRefBkm.x, global.mapRefBkm.x);
    EXPECT_EQ(form->state.georef.mapRefBkm.y, global.mapRefBkm.y);
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(MapPage, MissingOrUnreadablePictureEndsTheLoadWithOneMessage) {
    struct Case {
        const char* name;
        bool remove;
    };
    for (const Case c : {Case{"missing", true}, Case{"unreadable", false}}) {
        // Each round counts its own messages, so those of the round before have to go first.
        seams.messages.clear();
        StartWithSampleStations();
        Load(0);
        // Taken with the station markers of map 0 already drawn, so equality after the failed load
        // also shows that no second set was added.
        const QImage before = Picture();
        const std::string local = folders.programFolder() + "/Kanto4kenMap.png";
        if (c.remove)
            std::filesystem::remove(local);
        else
            folders.Write(local, "GIF89a but not really\n");
        Load(1);
        ASSERT_EQ(seams.messages.size(), 1u) << c.name;
        EXPECT_NE(seams.messages[0].find("Kanto4kenMap.png"), std::string::npos) << c.name;
        // The new choice's georeference is in force, the old picture stays, no markers.
        EXPECT_TRUE(form->state.mapReady);
        EXPECT_EQ(form->state.georef.mapRefA.lon, 139.0) << c.name;
        EXPECT_EQ(form->state.georef.mapRefB.y, 167.0) << c.name;
        EXPECT_EQ(Picture(), before) << c.name;
        // The program goes on: the global map still loads.
        Load(0);
        // Still one message: the good load adds none to that of the failed one.
        EXPECT_EQ(seams.messages.size(), 1u) << c.name;
    }
}

TEST_F(MapPage, MarkerHalfSizes) {
    struct Case {
        const char* size;
        int half;
    };
    // The half size is the integer half of the size, but at least 1: 7 gives 3, 10 gives 5, while
    // 1, 0 and -8 give 1. Blanks around the number are accepted.
    const Case cases[] = {{"1", 1}, {"0", 1}, {"-8", 1}, {"7", 3}, {"10", 5}, {" 6 ", 3}};
    StartWithSampleStations();
    form->cbx("cbxShowSource")->setChecked(false);
    form->cbx("cbxShowObs")->setChecked(false);
    for (const auto& c : cases) {
        Load(0);
        const QImage before = Picture();
        MarkerAt(300, 300, c.size);
        // Row 300 runs through the marker's centre. The marker covers 2 * half columns, one fewer
        // to the right than to the left: size 10 changes columns 295 to 304, size 1 changes 299
        // and 300.
        const std::vector<int> cols = ChangedColumns(before, Picture(), 300);
        // Must stop the test here, since front and back of an empty vector are undefined.
        ASSERT_FALSE(cols.empty()) << c.size;
        EXPECT_EQ(cols.front(), 300 - c.half) << c.size;
        EXPECT_EQ(cols.back(), 300 + c.half - 1) << c.size;
        EXPECT_EQ(Pixel(300, 300), kRed) << c.size;
    }
}

TEST_F(MapPage, MarkerDrawnOnlyWhollyInsideTheImage) {
    StartWithSampleStations();
    form->cbx("cbxShowSource")->setChecked(false);
    form->cbx("cbxShowObs")->setChecked(false);
    struct Case {
        int column, row;
        bool drawn;
    };
    // Size 6 has half size 3 and covers centre - 3 to centre + 2. On the 600 pixel wide image,
    // column 3 covers 0 to 5 and 597 covers 594 to 599, both inside; 2 would begin at -1 and 598
    // would end at 600. Rows follow the same limits.
    const Case cases[] = {{3, 300, true},     {597, 300, true},  {2, 300, false}, {598, 300, false},
                          {300, 3, true},     {300, 597, true},  {300, 2, false}, {300, 598, false},
                          {-100, 300, false}, {300, 5000, false}};
    for (const auto& c : cases) {
        Load(0);
        const QImage before = Picture();
        MarkerAt(c.column, c.row, "6");
        EXPECT_EQ(Picture() != before, c.drawn) << c.column << "," << c.row;
        // The pixel is read only for drawn markers, because other centres, such as column -100,
        // lie outside the picture.
        if (c.drawn) {
            EXPECT_EQ(Pixel(c.column, c.row), kRed) << c.column << "," << c.row;
        }
    }
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(MapPage, MarkerColoursAndBadTexts) {
    StartWithSampleStations();
    form->cbx("cbxShowSource")->setChecked(false);
    form->cbx("cbxShowObs")->setChecked(false);
    Load(0);
    // In the order of the rgColor items, so that index k selects colours[k]. Green is 128, not
    // 255.
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 255), qRgb(0, 0, 0),
                            qRgb(255, 255, 255)};
    for (int k = 0; k < 5; ++k) {
        form->rg("rgColor")->SetItemIndex(k);
        // Centres 20 apart leave the markers of size 10 separate, columns 95 to 104 and then 115
        // to 124, so no marker paints over another's centre.
        MarkerAt(100 + 20 * k, 200, "10");
        EXPECT_EQ(Pixel(100 + 20 * k, 200), colours[k]) << k;
    }
    // The last marker was white, so black here shows that drawing a marker doesn't leave its
    // colour in the pen and brush.
    EXPECT_EQ(form->Image1()->Canvas().PenColor(), QColor(Qt::black));
    EXPECT_EQ(form->Image1()->Canvas().BrushColor(), QColor(Qt::black));

    for (const char* field : {"edXkm", "edYkm", "edSize"}) {
        Load(0);
        const QImage before = Picture();
        // All three texts are valid before one is spoilt, so each round shows that this one field
        // alone stops the drawing. The comma makes "1,5" no number.
        MarkerTexts(300, 300, "10");
        form->SetText(field, "1,5");
        form->RunHandler(form->Map(), &MapController::btnShowXYClick, form->mapPage.showXY);
        EXPECT_EQ(Picture(), before) << field;
    }
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(MapPage, EmptyStationListStillSetsTheHolders) {
    StartWithSampleStations();
    Load(0);
    Ulonlat::Stations none = form->session.Stations();
    none.nSource = 0;
    none.nObserver = 0;
    form->session.UseStations(none);
    form->cbx("cbxShowSource")->setChecked(false);
    form->cbx("cbxShowObs")->setChecked(false);
    Load(0);
    const QImage before = Picture();
    // Set to something other than 6, so that the check below can only pass if the click writes the
    // field.
    form->SetText("edSize", "10");
    Click("btnShowSource");
    EXPECT_EQ(form->Text("edSize"), "6");
    // Index 2 is blue, the sources' colour. It also makes the next check meaningful, as the
    // observers' click must bring the index back to 0, red.
    EXPECT_EQ(form->rg("rgColor")->ItemIndex(), 2);
    Click("btnShowObs");
    EXPECT_EQ(form->rg("rgColor")->ItemIndex(), 0);
    EXPECT_EQ(Picture(), before);
}

TEST_F(MapPage, NothingHappensBeforeTheFirstLoad) {
    StartWithSampleStations();
    ASSERT_FALSE(form->state.mapReady);
    const QImage before = Picture();
    PressOn(form->Image1(), Qt::LeftButton, {}, QPoint(75, 516));
    Click("btnShowXY");
    Click("btnShowSource");
    Click("btnShowObs");
    // The labels still hold their initial texts, which are their own names; a handled press would
    // have replaced them.
    EXPECT_EQ(form->Text("lblXpos"), "lblXpos");
    EXPECT_EQ(form->Text("lblYpos"), "lblYpos");
    // A station button that did run would have put 6 here, even with an empty list.
    EXPECT_EQ(form->Text("edSize"), "10");
    EXPECT_EQ(form->rg("rgColor")->ItemIndex(), 0);
    EXPECT_EQ(Picture(), before);
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(MapPage, ClickReportsPixelKmAndLonLat) {
    Start(true, false);
    SetOrigin(139.7687, 35.7121);  // an origin near 35.7 N
    Load(0);
    // A right press with Shift is reported like the plain left presses below.
    PressOn(form->Image1(), Qt::RightButton, Qt::ShiftModifier, QPoint(75, 516));
    // The expected km come from converting 135 E, 34 N with the same origin, a path that doesn't
    // use the pixel georeference.
    Tgeopos a{"", 135.0, 34.0, 0, 0, 0, false};
    Ulonlat::LonLat2xy(a, form->session.Stations().sourceList[1]);
    EXPECT_EQ(form->Text("lblXpos"), melvo::Format("X 075(->075) %8.2f (%12.7f %s)", a.x, 135.0,
                                                   Ulonlat::Deg2DoFunByo("135.00000")));
    EXPECT_EQ(form->Text("lblYpos"), melvo::Format("Y 516(->516) %8.2f (%12.7f %s)", a.y, 34.0,
                                                   Ulonlat::Deg2DoFunByo(" 34.00000")));
    // Written out by hand so that the padding is checked apart from Format: in a width of 12,
    // 135.0000000 gets one leading blank and 34.0000000 gets two.
    EXPECT_NE(form->Text("lblXpos").find(" 135.0000000 "), std::string::npos);
    EXPECT_NE(form->Text("lblYpos").find("  34.0000000 "), std::string::npos);

    // Reference point B gives B's km exactly and the same pixel back.
    PressOn(form->Image1(), Qt::LeftButton, {}, QPoint(529, 49));
    const Tgeopos& b = form->state.georef.mapRefBkm;
    // The first 21 characters are 13 for "X 529(->529) " and 8 for the km value; the lon/lat part
    // is left out.
    EXPECT_EQ(form->Text("lblXpos").substr(0, 21), melvo::Format("X 529(->529) %8.2f", b.x));
    EXPECT_EQ(form->Text("lblYpos").substr(0, 21), melvo::Format("Y 049(->049) %8.2f", b.y));

    // Pixel numbers take at least three digits.
    PressOn(form->Image1(), Qt::LeftButton, {}, QPoint(7, 8));
    EXPECT_EQ(form->Text("lblXpos").substr(0, 13), "X 007(->007) ");
    EXPECT_EQ(form->Text("lblYpos").substr(0, 13), "Y 008(->008) ");
}
