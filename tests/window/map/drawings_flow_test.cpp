#include <cstdlib>

#include "common/parse.h"
#include "common/paths.h"
#include "support/guitest.h"

using namespace melvo::test;

namespace {
struct SampleFlow : GuiFixture {
    void SetUp() override { Start(); }
};
}  // namespace

// The user's road on the sample table: load, "1. N scans", "2. contour", "draw Contour".
TEST_F(SampleFlow, ContoursTrailAndFpAreDrawnOnTheMap) {
    seams.Answer("OpenDialog2",
                 melvo::PathJoin(folders.programFolder(), "echo_20060801_2108_23.tbl"));
    Click("btnLoad");
    Click("btn3scans");
    Click("btnMkTable");
    ASSERT_TRUE(form->Checked("cbxContourDataReady"));
    Click("btnDrawContour");
    ASSERT_TRUE(seams.messages.empty()) << seams.messages.front();
    if (const char* shot = std::getenv("MELVO_FLOW_SHOT")) form->grab().save(shot);

    double mx = 0, my = 0;
    ASSERT_TRUE(melvo::TryStrToFloat(form->Text("edXdraw"), mx));
    ASSERT_TRUE(melvo::TryStrToFloat(form->Text("edYdraw"), my));
    EXPECT_EQ(form->Text("lblZnsminmax").rfind("zns min,max-> ", 0), 0u);
    const auto fp = MemoLines("MemoFP");
    ASSERT_EQ(fp.size(), 10u);
    EXPECT_EQ(fp[0].rfind("FUKUI", 0), 0u) << "the reference pair's source is chosen";

    // Contour colours appear on the map, and the black trail dot sits on the pixel of the
    // mirror point that the scans wrote.
    Ulonlat::Tgeopos m;
    m.x = mx;
    m.y = my;
    int mc = 0, mr = 0;
    form->state.georef.XY2Pixel(m, mc, mr);
    const QImage img = form->Image1()->Picture();
    ASSERT_TRUE(img.rect().contains(mc, mr));
    EXPECT_EQ(img.pixelColor(mc, mr), QColor(Qt::black));
    int contourPixels = 0, fpDots = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            contourPixels +=
                p == QColor(0, 255, 255) || p == QColor(255, 255, 0) || p == QColor(0, 0, 255);
            fpDots += p == QColor(0, 128, 0);
        }
    EXPECT_GT(contourPixels, 100);
    EXPECT_GT(fpDots, 100);
}
