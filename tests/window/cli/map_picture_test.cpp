#include <QImage>

#include "cli/runfit.h"
#include "common/parse.h"
#include "common/paths.h"
#include "plot/maptable.h"
#include "support/guitest.h"

using melvo::test::GuiFixture;
namespace ct = melvo::clitest;

namespace {

class MapPicture : public GuiFixture {
  protected:
    /// melvo-fit's map picture of three batches at 95 km, with further options.
    QImage CommandPicture(const std::vector<std::string>& more = {}) {
        const std::string png = melvo::PathJoin(folders.programFolder(), "fit.png");
        std::vector<std::string> args = {
            "fit",      "--sources", "source200608.txt", "--observers", "observer200608.txt",
            "--height", "95",        "--batches",        "3",           "--map-png",
            png};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back("echo_20060801_2108_23.tbl");
        const ct::RunResult r = ct::RunMelvoFit(args, folders.programFolder());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("QStandardPaths"), std::string::npos) << r.err;
        return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    }

    /// The pixel of a km point on the start-up map.
    QPoint Pixel(double xKm, double yKm) {
        melvo::MapGeoref g;
        melvo::SetMapGeoref(melvo::MapTableEntry(0), form->session.Stations().sourceList[1], g);
        Ulonlat::Tgeopos p;
        p.x = xKm;
        p.y = yKm;
        QPoint px;
        g.XY2Pixel(p, px.rx(), px.ry());
        return px;
    }
};

}  // namespace

TEST_F(MapPicture, TheCommandDrawsTheWindowsMapOfTheFitPixelForPixel) {
    // The window: load the table, three batches at 95 km, reload the map, "draw hiseki".
    Start(true);
    seams.Answer("OpenDialog2",
                 melvo::PathJoin(folders.programFolder(), "echo_20060801_2108_23.tbl"));
    Click("btnLoad");
    form->sbr("sbrZtry")->setValue(95 / 5);
    for (int b = 0; b < 3; ++b) Click("btn3scans");
    Click("btnLoadImage");
    Click("btnDrawHiseki");
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    const QImage window = form->Image1()->Picture().convertToFormat(QImage::Format_RGB32);

    const QImage command = CommandPicture();
    ASSERT_FALSE(command.isNull());
    ASSERT_EQ(command.size(), window.size());
    int differ = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            differ += window.pixel(x, y) != command.pixel(x, y);
    EXPECT_EQ(differ, 0);

    // A few pixels where they must be: every station in its kind's colour, the mirror point's
    // black dot, the text block's ink at its left.
    const QRgb blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
    const auto& st = form->session.Stations();
    for (int k = 1; k <= st.nSource; ++k) {
        const QPoint p = Pixel(st.sourceList[k].x, st.sourceList[k].y);
        EXPECT_EQ(command.pixel(p), blue) << st.sourceList[k].name;
    }
    // A receiver's disc may lie under the FP trace (most of it stays red) or under the pair
    // table's box, which clears its area to white first.
    int shown = 0;
    for (int k = 1; k <= st.nObserver; ++k) {
        const QPoint p = Pixel(st.observerList[k].x, st.observerList[k].y);
        int reds = 0, box = 0;  // box: the table's white ground or its black text
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QRgb c = command.pixel(p + QPoint(dx, dy));
                reds += c == red;
                box += c == qRgb(255, 255, 255) || c == black;
            }
        EXPECT_TRUE(reds >= 12 || box >= 15) << st.observerList[k].name;
        shown += reds >= 12;
    }
    EXPECT_GE(shown, 5);
    const QPoint m =
        Pixel(melvo::StrToFloat(form->Text("edXdraw")), melvo::StrToFloat(form->Text("edYdraw")));
    EXPECT_EQ(command.pixel(m), black);
    int ink = 0;
    for (int y = 20; y < 200; ++y)
        for (int x = 10; x < 200; ++x) ink += command.pixel(x, y) == black;
    EXPECT_GT(ink, 500);  // ten lines of text
}

TEST_F(MapPicture, AContourScanAddsItsContoursToThePicture) {
    Start(true);
    // The sample's residual map gives black and green levels around the minimum south of the
    // trail, where neither the FP trace (further north) nor the map picture draws that green.
    const auto count = [](const QImage& img, QRgb c) {
        int n = 0;
        for (int y = 320; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == c;
        return n;
    };
    const QImage plain = CommandPicture();
    const QImage contoured = CommandPicture({"--contour-first"});
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(contoured.isNull());
    EXPECT_GT(count(contoured, qRgb(0, 128, 0)), count(plain, qRgb(0, 128, 0)) + 300);
}
