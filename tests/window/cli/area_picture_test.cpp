// melvo-fit's map picture of a network abroad: the map of its own area, the same pixel for
// pixel as the window's after the same fit, with the stations at their pixels.
#include <QImage>
#include <cmath>
#include <numbers>

#include "cli/networkfiles.h"
#include "cli/runfit.h"
#include "common/paths.h"
#include "draw/areamap.h"
#include "support/foreignnetworks.h"
#include "support/guitest.h"

using melvo::test::GuiFixture;
namespace ct = melvo::clitest;
namespace mt = melvo::test;

namespace {

class AreaPicture : public GuiFixture {
  protected:
    /// The network's station lists in place of the sample's and its simulated event table.
    std::string WriteNetwork(const mt::SimEvent& ev) {
        folders.CopyAllData();
        const std::string prog = folders.programFolder();
        folders.Write(melvo::PathJoin(prog, "source200608.txt"), ct::StationListText(ev.sources));
        folders.Write(melvo::PathJoin(prog, "observer200608.txt"),
                      ct::StationListText(ev.observers));
        const std::string table = melvo::PathJoin(prog, ev.name + ".tbl");
        folders.Write(table, ct::EchoTableText(mt::Simulate(ev), "2026 08 12 23 01 02"));
        return table;
    }
    QImage CommandPicture(const std::string& table) {
        const std::string png = melvo::PathJoin(folders.programFolder(), "fit.png");
        const ct::RunResult r = ct::RunMelvoFit(
            {"fit", "--sources", "source200608.txt", "--observers", "observer200608.txt",
             "--height", "95", "--batches", "3", "--map-png", png, table},
            folders.programFolder());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
    }
};

}  // namespace

TEST_F(AreaPicture, TheCommandDrawsTheWindowsMapOfANetworkAbroad) {
    for (const mt::SimEvent& ev : {mt::BelgianNetworkEvent(), mt::RioDeLaPlataNetworkEvent()}) {
        const std::string table = WriteNetwork(ev);
        Start(false);
        seams.Answer("OpenDialog2", table);
        Click("btnLoad");
        form->sbr("sbrZtry")->setValue(95 / 5);
        for (int b = 0; b < 3; ++b) Click("btn3scans");
        Click("btnLoadImage");
        Click("btnDrawHiseki");
        ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
        ASSERT_EQ(form->session.Stations().sourceList[1].name, ev.sources[0].name);
        const QImage window = form->Image1()->Picture().convertToFormat(QImage::Format_RGB32);

        const QImage command = CommandPicture(table);
        ASSERT_EQ(command.size(), window.size()) << ev.name;
        int differ = 0, land = 0;
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x) {
                differ += window.pixel(x, y) != command.pixel(x, y);
                land += command.pixel(x, y) == melvo::kAreaLand.rgb();
            }
        EXPECT_EQ(differ, 0) << ev.name;
        EXPECT_GT(land, 20000) << ev.name;

        // The stations' discs at the pixels of their lon/lat (the km frame's formula from
        // the map's centre and scale); a disc may lie under the text blocks, which clear their
        // area to white first, or under the FP trace (green). The mirror point's black dot lies at
        // the fitted trail's.
        const melvo::MapGeoref& g = form->state.georef;
        const double rad = std::numbers::pi / 180.0, lat0 = ev.sources[0].lat;
        int shown = 0, hidden = 0;
        const auto expectDisc = [&](const mt::Place& p, QRgb colour) {
            const double dx = std::cos(lat0 * rad) * (p.lon - g.mapRefB.lon) * rad * 6378.0;
            const double dy = (p.lat - g.mapRefB.lat) * rad * 6378.0;
            const QPoint px(static_cast<int>(std::lround(g.mapRefB.x + dx / g.kmPerPixelX)),
                            static_cast<int>(std::lround(g.mapRefB.y + dy / g.kmPerPixelY)));
            int disc = 0, box = 0;
            for (int j = -2; j <= 2; ++j)
                for (int i = -2; i <= 2; ++i) {
                    const QRgb c = command.pixel(px + QPoint(i, j));
                    disc += c == colour;
                    box += c == qRgb(255, 255, 255) || c == qRgb(0, 0, 0) || c == qRgb(0, 128, 0);
                }
            EXPECT_TRUE(disc >= 12 || box >= 15) << ev.name << " " << p.name;
            (disc >= 12 ? shown : hidden) += 1;
        };
        for (const mt::Place& p : ev.sources) expectDisc(p, qRgb(0, 0, 255));
        for (const mt::Place& p : ev.observers) expectDisc(p, qRgb(255, 0, 0));
        EXPECT_GE(shown, 4) << ev.name;
        EXPECT_GT(shown, hidden) << ev.name;
        Ulonlat::Tgeopos m;
        m.x = std::stod(form->Text("edXdraw"));
        m.y = std::stod(form->Text("edYdraw"));
        QPoint mp;
        g.XY2Pixel(m, mp.rx(), mp.ry());
        EXPECT_TRUE(QRect(0, 0, 600, 600).contains(mp)) << ev.name;
        EXPECT_EQ(command.pixel(mp), qRgb(0, 0, 0)) << ev.name;
        form.reset();
    }
}
