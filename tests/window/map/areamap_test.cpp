// The map page for networks outside the two map pictures: the map of their own area from
// the vector map, its coasts where the world has them and the stations at their pixels; the
// words where no map covers them; the pictures as before where they show the stations.
#include "draw/areamap.h"

#include <QImage>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "cli/networkfiles.h"
#include "common/paths.h"
#include "data/coastline.h"
#include "data/stations.h"
#include "plot/areamap.h"
#include "plot/maptable.h"
#include "support/foreignnetworks.h"
#include "support/guitest.h"

using melvo::test::GuiFixture;
namespace mt = melvo::test;

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

/// Counts the pixels of one colour in a rectangle.
int Count(const QImage& img, QRgb c, QRect r = QRect(0, 0, 600, 600)) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += (img.pixel(x, y) | 0xff000000u) == c;
    return n;
}

class AreaMapPage : public GuiFixture {
  protected:
    /// The window started on the network's station lists (in place of the sample's).
    void StartWith(const mt::SimEvent& ev) {
        folders.CopyAllData();
        const std::string prog = folders.programFolder();
        folders.Write(melvo::PathJoin(prog, "source200608.txt"),
                      melvo::clitest::StationListText(ev.sources));
        folders.Write(melvo::PathJoin(prog, "observer200608.txt"),
                      melvo::clitest::StationListText(ev.observers));
        Start(false, false);
        Ulonlat::Stations st;
        Ulonlat::ReadStationFiles(st, melvo::PathJoin(prog, "source200608.txt"),
                                  melvo::PathJoin(prog, "observer200608.txt"));
        form->session.UseStations(st);
    }
    void Load(int itemIndex) {
        form->rg("rgImageChoice")->SetItemIndex(itemIndex);
        form->RunHandler(form->Map(), &MapController::btnLoadImageClick, form->mapPage.loadImage);
    }
    QImage Picture() const {
        return form->Image1()->Picture().convertToFormat(QImage::Format_RGB32);
    }
    /// The pixel of a lon/lat, from the map's centre (reference point B) and scale by the km
    /// frame's formula written out: x = cos(lat0) (lon - lon0) R, y = (lat - lat0) R.
    QPoint PixelOf(double lon, double lat) const {
        const melvo::MapGeoref& g = form->state.georef;
        const double rad = std::numbers::pi / 180.0, R = 6378.0;
        const double lat0 = form->session.Stations().sourceList[1].lat;
        const double dx = std::cos(lat0 * rad) * (lon - g.mapRefB.lon) * rad * R;
        const double dy = (lat - g.mapRefB.lat) * rad * R;
        return {static_cast<int>(std::lround(g.mapRefB.x + dx / g.kmPerPixelX)),
                static_cast<int>(std::lround(g.mapRefB.y + dy / g.kmPerPixelY))};
    }
    /// Every station's disc at its pixel, in its kind's colour.
    void ExpectStationsAtTheirPixels(const QImage& img, const mt::SimEvent& ev) {
        for (const mt::Place& p : ev.sources)
            EXPECT_EQ(img.pixel(PixelOf(p.lon, p.lat)) | 0xff000000u, kBlue)
                << ev.name << " " << p.name;
        for (const mt::Place& p : ev.observers)
            EXPECT_EQ(img.pixel(PixelOf(p.lon, p.lat)) | 0xff000000u, kRed)
                << ev.name << " " << p.name;
    }
    /// Land and sea where the world has them (most of a 5 x 5 pixel patch: graticule lines
    /// and labels may cross it), and a coast between the first land and the first sea place.
    void ExpectGround(const QImage& img, const std::vector<mt::KnownGround>& ground,
                      const char* name) {
        const mt::KnownGround *land = nullptr, *sea = nullptr;
        for (const mt::KnownGround& g : ground) {
            const QPoint p = PixelOf(g.lon, g.lat);
            ASSERT_TRUE(QRect(2, 2, 596, 596).contains(p)) << name << " " << g.name;
            const QRgb want = (g.land ? melvo::kAreaLand : melvo::kAreaSea).rgb();
            EXPECT_GE(Count(img, want, QRect(p - QPoint(2, 2), QSize(5, 5))), 18)
                << name << " " << g.name;
            (g.land ? land : sea) = (g.land ? land : sea) ? (g.land ? land : sea) : &g;
        }
        ASSERT_TRUE(land && sea) << name;
        const QPoint a = PixelOf(land->lon, land->lat), b = PixelOf(sea->lon, sea->lat);
        bool coast = false;
        const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
        for (int k = 0; k <= steps && !coast; ++k) {
            const QPoint q(a.x() + (b.x() - a.x()) * k / steps,
                           a.y() + (b.y() - a.y()) * k / steps);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    coast = coast || (img.pixel(q + QPoint(dx, dy)) | 0xff000000u) ==
                                         melvo::kAreaCoast.rgb();
        }
        EXPECT_TRUE(coast) << name << ": no coast between " << land->name << " and " << sea->name;
    }
};

}  // namespace

TEST_F(AreaMapPage, ANetworkAbroadGetsItsOwnCoastsWithItsStationsOnThem) {
    struct Case {
        mt::SimEvent ev;
        std::vector<mt::KnownGround> ground;
        double kmPerPixel;
    };
    const Case cases[] = {{mt::BelgianNetworkEvent(), mt::BelgianGround(), 0.5},
                          {mt::RioDeLaPlataNetworkEvent(), mt::RioDeLaPlataGround(), 1.5}};
    for (const Case& c : cases) {
        seams.messages.clear();
        StartWith(c.ev);
        for (int choice : {0, 1}) {
            Load(choice);
            EXPECT_TRUE(seams.messages.empty()) << c.ev.name;
            EXPECT_TRUE(form->state.mapReady);
            EXPECT_DOUBLE_EQ(form->state.georef.kmPerPixelX, c.kmPerPixel) << c.ev.name;
            EXPECT_DOUBLE_EQ(form->state.georef.kmPerPixelY, -c.kmPerPixel) << c.ev.name;
            const QImage img = Picture();
            ASSERT_EQ(img.size(), QSize(600, 600));
            ExpectStationsAtTheirPixels(img, c.ev);
            ExpectGround(img, c.ground, c.ev.name.c_str());
            // Borders between the countries (Belgium, France, the Netherlands, Germany,
            // Luxembourg; Argentina, Uruguay), the graticule and its labels along the
            // bottom and right edges, and no words over the map.
            EXPECT_GT(Count(img, melvo::kAreaBorder.rgb()), 100) << c.ev.name;
            EXPECT_GT(Count(img, melvo::kAreaGraticule.rgb()), 1500) << c.ev.name;
            EXPECT_GT(Count(img, melvo::kAreaLabel.rgb(), QRect(0, 585, 600, 15)), 60) << c.ev.name;
            EXPECT_GT(Count(img, melvo::kAreaLabel.rgb(), QRect(560, 0, 40, 580)), 60) << c.ev.name;
            EXPECT_EQ(Count(img, melvo::kAreaNotice.rgb()), 0) << c.ev.name;
        }
        // A click reads the km and lon/lat of the new map: the first source's pixel gives
        // its place.
        const QPoint s = PixelOf(c.ev.sources[0].lon, c.ev.sources[0].lat);
        Ulonlat::Tgeopos p;
        form->state.georef.Pixel2XY(s.x(), s.y(), p, form->session.Stations().sourceList[1]);
        EXPECT_NEAR(p.lon, c.ev.sources[0].lon, 0.02) << c.ev.name;
        EXPECT_NEAR(p.lat, c.ev.sources[0].lat, 0.02) << c.ev.name;
    }
}

TEST_F(AreaMapPage, WhereNoMapCoversTheStationsThePictureSaysSo) {
    struct Case {
        const char* name;
        mt::SimEvent ev;
        const char* coastFile;  ///< what lies at the vector map's place: "" none, "?" damage
    };
    const Case cases[] = {{"open sea", mt::MidAtlanticNetworkEvent(), nullptr},
                          {"missing", mt::BelgianNetworkEvent(), ""},
                          {"damaged", mt::BelgianNetworkEvent(), "MELVOCST but no more"}};
    for (const Case& c : cases) {
        seams.messages.clear();
        StartWith(c.ev);
        const std::string coast = melvo::PathJoin(folders.programFolder(), melvo::kCoastFileName);
        if (c.coastFile && !*c.coastFile) std::filesystem::remove(coast);
        if (c.coastFile && *c.coastFile) folders.Write(coast, c.coastFile);
        Load(0);
        EXPECT_TRUE(seams.messages.empty()) << c.name;
        const QImage img = Picture();
        // No land drawn, nor the picture of central Japan: the words low in the picture, the
        // graticule, and the stations at their pixels.
        EXPECT_EQ(Count(img, melvo::kAreaLand.rgb()), 0) << c.name;
        EXPECT_GT(Count(img, melvo::kAreaNotice.rgb(), QRect(50, 450, 500, 120)), 300) << c.name;
        EXPECT_GT(Count(img, melvo::kAreaGraticule.rgb()), 1500) << c.name;
        ExpectStationsAtTheirPixels(img, c.ev);
    }
}

TEST_F(AreaMapPage, TheSampleNetworkKeepsBothPicturesPixelForPixel) {
    Start(true, false);
    Ulonlat::Stations st;
    Ulonlat::ReadStationFiles(st, melvo::PathJoin(folders.programFolder(), "source200608.txt"),
                              melvo::PathJoin(folders.programFolder(), "observer200608.txt"));
    form->session.UseStations(st);
    form->cbx("cbxShowSource")->setChecked(false);
    form->cbx("cbxShowObs")->setChecked(false);
    for (int choice : {0, 1}) {
        Load(choice);
        const melvo::MapTableRow& m = melvo::MapTableEntry(choice);
        QImage plain;
        ASSERT_TRUE(plain.load(
            QString::fromStdString(melvo::PathJoin(folders.programFolder(), m.pictureFile)),
            "PNG"));
        EXPECT_EQ(Picture(), plain.convertToFormat(QImage::Format_RGB32)) << m.choice;
        EXPECT_EQ(form->state.georef.mapRefA.lon, m.lonA) << m.choice;
    }
}

namespace {

/// The station tables of places (one source, the rest observers) as ReadStationFiles makes
/// them: km from the first source.
Ulonlat::Stations StationsOf(const std::vector<mt::Place>& places) {
    Ulonlat::Stations st;
    int k = 0;
    for (const mt::Place& p : places) {
        Ulonlat::Tgeopos g{p.name, p.lon, p.lat, 0, 0, 0, true};
        Ulonlat::LonLat2xy(g, Ulonlat::Tgeopos{"", places[0].lon, places[0].lat, 0, 0, 0, true});
        auto& list = k == 0 ? st.sourceList : st.observerList;
        const int at = k == 0 ? 1 : k;
        list.EnsureHigh(at);
        list[at] = g;
        ++k;
    }
    st.nSource = 1;
    st.nObserver = k - 1;
    return st;
}

melvo::AreaMapPicture DrawFor(const Ulonlat::Stations& st) {
    return melvo::DrawAreaMap(melvo::FitAreaFrame(st), st.sourceList[1],
                              std::string(MELVO_BIN_DIR) + "/" + melvo::kCoastFileName);
}

}  // namespace

TEST(AreaMapDrawing, LongitudesCountedPast180GiveTheSameMap) {
    // The Belgian network with its longitudes counted eastward past 360 degrees (as station
    // files may give them): the frame lies a turn away from the data, the map is the same.
    std::vector<mt::Place> places;
    const mt::SimEvent ev = mt::BelgianNetworkEvent();
    places.push_back(ev.sources[0]);
    places.insert(places.end(), ev.observers.begin(), ev.observers.end());
    std::vector<mt::Place> turned = places;
    for (mt::Place& p : turned) p.lon += 360.0;
    const melvo::AreaMapPicture a = DrawFor(StationsOf(places));
    const melvo::AreaMapPicture b = DrawFor(StationsOf(turned));
    EXPECT_EQ(a.content, melvo::AreaMapContent::Land);
    EXPECT_EQ(b.content, melvo::AreaMapContent::Land);
    int differ = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x) differ += a.picture.pixel(x, y) != b.picture.pixel(x, y);
    EXPECT_LT(differ, 100);  // a coast pixel here and there where a rounding tips over
    EXPECT_GT(Count(b.picture, melvo::kAreaLand.rgb()), 200000);
}

TEST(AreaMapDrawing, LandAcrossTheDateLineIsDrawnOnBothSides) {
    // The km frame counts longitude on from the first source, so a network across the 180th
    // meridian writes its eastern stations past 180 (180.05 E, not 179.95 W). Fiji: the
    // meridian crosses Taveuni and runs just east of Vanua Levu. Chukotka: Natural Earth cuts
    // the land along it from 65.1 N to 69 N.
    struct Case {
        const char* name;
        std::vector<mt::Place> places;
        double latS, latN;  ///< a band of land on both sides of 180 degrees
    };
    const Case cases[] = {
        {"Fiji",
         {{"SUVA", 178.44, -18.14}, {"LABASA", 179.39, -16.43}, {"TAVEUNI", 180.05, -16.85}},
         -16.9,
         -16.75},
        {"Chukotka",
         {{"ANADYR", 177.51, 64.73}, {"EGVEKINOT", 180.88, 66.32}, {"BILIBINO", 166.44, 68.05}},
         65.5,
         68.5},
    };
    for (const Case& c : cases) {
        const Ulonlat::Stations st = StationsOf(c.places);
        const melvo::AreaFrame f = melvo::FitAreaFrame(st);
        const melvo::AreaMapPicture m = DrawFor(st);
        ASSERT_EQ(m.content, melvo::AreaMapContent::Land) << c.name;
        double col = 0, rowN = 0, rowS = 0;
        melvo::AreaPixel(f, st.sourceList[1], 180.0, c.latN, col, rowN);
        melvo::AreaPixel(f, st.sourceList[1], 180.0, c.latS, col, rowS);
        const int x = static_cast<int>(std::lround(col));
        const int top = static_cast<int>(std::lround(rowN)),
                  bottom = static_cast<int>(std::lround(rowS));
        ASSERT_GT(x, 20) << c.name;
        ASSERT_LT(x, 580) << c.name;
        ASSERT_GT(bottom, top) << c.name;
        // Land within 5 km west and east of the meridian, over the band.
        const int near = std::max(2, static_cast<int>(5.0 / f.kmPerPixel));
        const QRect west(x - near, top, near - 1, bottom - top + 1);
        const QRect east(x + 2, top, near - 1, bottom - top + 1);
        EXPECT_GT(Count(m.picture, melvo::kAreaLand.rgb(), west), 2 * (bottom - top) / 3) << c.name;
        EXPECT_GT(Count(m.picture, melvo::kAreaLand.rgb(), east), 2 * (bottom - top) / 3) << c.name;
    }
}
