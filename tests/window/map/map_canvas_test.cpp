// The drawing canvas over the map picture and picture files: pixels land exactly where the
// drawing says, and pictures are read by their content.
#include <QImage>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "common/errors.h"
#include "draw/canvas.h"
#include "draw/maptext.h"
#include "plot/maptable.h"
#include "support/filesizelimit.h"
#include "support/guitest.h"
#include "window/widgets/timage.h"

using melvo::TImage;
using melvo::test::TempFolders;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

/// The bounding box of the pixels that differ from white, and whether any differ from
/// both white and the allowed colours.
struct Painted {
    // The box starts inside out, so the first painted pixel sets all four sides through min and
    // max. On a picture that stayed white, count is 0 and the sides keep these extreme values.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN, count = 0;
    bool foreign = false;
};

Painted Scan(const QImage& img, std::initializer_list<QRgb> allowed) {
    Painted p;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y) | 0xff000000u;
            if (c == kWhite) continue;
            ++p.count;
            p.left = std::min(p.left, x);
            p.right = std::max(p.right, x);
            p.top = std::min(p.top, y);
            p.bottom = std::max(p.bottom, y);
            // One pixel of another colour is enough and the flag is never cleared, so a single
            // blended pixel left by smoothing shows up wherever it lies.
            if (std::find(allowed.begin(), allowed.end(), c) == allowed.end()) p.foreign = true;
        }
    return p;
}

std::string MapPath(const char* name) {
    return std::string(MELVO_SOURCE_DIR) + "/maps/" + name;
}

}  // namespace

// The right and bottom edges given to Ellipse are not painted: x from 10 to 16 fills columns 10 to
// 15, six pixels. Swapped corners and a pen of width 4 must give the same box.
TEST(MapCanvas, EllipseCoversItsBoxWithoutRightAndBottomEdge) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2, penWidth;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {"marker of half 3", 10, 20, 16, 26, 1, 10, 20, 15, 25},
        {"corners given the other way round", 16, 26, 10, 20, 1, 10, 20, 15, 25},
        {"wide pen stays inside the box", 10, 20, 16, 26, 4, 10, 20, 15, 25},
        {"flat ellipse, its tips between pixel centres", 0, 5, 40, 9, 1, 1, 5, 38, 8},
        {"dot of the FP trace", 30, 30, 32, 32, 1, 30, 30, 31, 31},
    };
    for (const auto& c : cases) {
        TImage img(64, 64);
        auto& cv = img.Canvas();
        // Pen and brush share one colour, so outline and inside count alike, and anything that is
        // neither red nor white must come from blending.
        cv.SetPenColor(Qt::red);
        cv.SetBrushColor(Qt::red);
        cv.SetBrushSolid(true);
        cv.SetPenWidth(c.penWidth);
        cv.Ellipse(c.x1, c.y1, c.x2, c.y2);
        const Painted p = Scan(img.Picture(), {kRed});
        EXPECT_EQ(p.left, c.left) << c.name;
        EXPECT_EQ(p.top, c.top) << c.name;
        EXPECT_EQ(p.right, c.right) << c.name;
        EXPECT_EQ(p.bottom, c.bottom) << c.name;
        EXPECT_FALSE(p.foreign) << c.name << ": a blended pixel";
        // Mirror symmetry about the box's centre.
        const QImage& pic = img.Picture();
        // Each pixel is compared with the one opposite through the centre. With columns 10 to 15
        // the sum is 25, so column 10 is paired with 15 and 12 with 13; a shape that bulges to one
        // side fails.
        for (int y = p.top; y <= p.bottom; ++y)
            for (int x = p.left; x <= p.right; ++x)
                EXPECT_EQ(pic.pixel(x, y), pic.pixel(p.left + p.right - x, p.top + p.bottom - y))
                    << c.name << " at " << x << "," << y;
    }
}

TEST(MapCanvas, EllipseOutlineWithPenAndInsideWithBrush) {
    TImage img(64, 64);
    auto& cv = img.Canvas();
    cv.SetPenColor(Qt::blue);
    cv.SetBrushColor(Qt::red);
    cv.SetBrushSolid(true);
    cv.SetPenWidth(1);
    // The box covers columns 10 to 29, so in the middle row the pen takes column 10 alone and the
    // brush starts at column 11.
    cv.Ellipse(10, 10, 30, 30);
    EXPECT_EQ(img.Picture().pixel(10, 20) | 0xff000000u, kBlue);  // edge
    EXPECT_EQ(img.Picture().pixel(20, 20) | 0xff000000u, kRed);   // inside
    EXPECT_EQ(img.Picture().pixel(11, 20) | 0xff000000u, kRed);   // one pixel in from the edge
    EXPECT_FALSE(Scan(img.Picture(), {kRed, kBlue}).foreign);

    cv.SetBrushSolid(false);
    cv.SetPenColor(Qt::red);
    cv.Ellipse(40, 40, 60, 60);
    EXPECT_EQ(img.Picture().pixel(50, 50) | 0xff000000u, kWhite);
    EXPECT_EQ(img.Picture().pixel(40, 50) | 0xff000000u, kRed);
}

TEST(MapCanvas, DrawingsOffThePictureAreClipped) {
    TImage img(64, 64);
    auto& cv = img.Canvas();
    cv.SetPenColor(Qt::red);
    cv.SetBrushColor(Qt::red);
    cv.Ellipse(-3, -3, 3, 3);  // a quarter lies on the picture
    // The box reaches from -3 to 2 once its right and bottom edges are left off, so only columns
    // and rows 0 to 2 are on the picture.
    const Painted p = Scan(img.Picture(), {kRed});
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.right, 2);
    EXPECT_EQ(p.bottom, 2);
    cv.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // a box beyond any picture: quick, no fault
    // The ends are further apart than an int can hold, so a width or slope worked out in plain int
    // would overflow.
    cv.MoveTo(INT_MIN, 10);
    cv.LineTo(INT_MAX, 10);
    EXPECT_EQ(img.Picture().pixel(63, 10) | 0xff000000u, kRed);
}

TEST(MapCanvas, LineCoversBothEndsWithOnlyThePenColour) {
    TImage img(64, 64);
    auto& cv = img.Canvas();
    cv.SetPenColor(Qt::red);
    cv.SetPenWidth(1);
    cv.MoveTo(5, 7);
    cv.LineTo(40, 19);
    EXPECT_EQ(cv.PenPos(), QPoint(40, 19));
    const Painted p = Scan(img.Picture(), {kRed});
    EXPECT_EQ(p.left, 5);
    EXPECT_EQ(p.top, 7);
    EXPECT_EQ(p.right, 40);
    EXPECT_EQ(p.bottom, 19);
    // The line is flatter than 45 degrees, 12 rows over 35 columns, and both ends are painted,
    // which makes 40 - 5 + 1 = 36 pixels.
    EXPECT_EQ(p.count, 36);  // one pixel per column
    EXPECT_FALSE(p.foreign);

    // A width of 5 spreads two rows to either side of row 50, so 48 and 52 are painted and 54 is
    // clear.
    cv.SetPenWidth(5);
    cv.SetPenColor(Qt::blue);
    cv.MoveTo(10, 50);
    cv.LineTo(50, 50);
    EXPECT_EQ(img.Picture().pixel(30, 48) | 0xff000000u, kBlue);
    EXPECT_EQ(img.Picture().pixel(30, 52) | 0xff000000u, kBlue);
    EXPECT_EQ(img.Picture().pixel(30, 54) | 0xff000000u, kWhite);
    EXPECT_FALSE(Scan(img.Picture(), {kRed, kBlue}).foreign);
}

TEST(MapCanvas, TextIsNotAntiAliasedAndHangsBelowItsPosition) {
    TImage img(200, 60);
    auto& cv = img.Canvas();
    cv.SetFontColor(Qt::blue);
    cv.TextOut(10, 20, "SRC OBS Time 0123");
    const Painted p = Scan(img.Picture(), {kBlue});
    EXPECT_GT(p.count, 20);
    EXPECT_FALSE(p.foreign) << "text with blended pixels";
    // The position is the upper left corner of the text, not its baseline, so no pixel may lie
    // above row 20 or left of column 10.
    EXPECT_GE(p.top, 20);
    EXPECT_GE(p.left, 10);
    EXPECT_EQ(cv.FontColor(), QColor(Qt::blue));
}

TEST(MapCanvas, TextIsMeasuredAndWrappedAtThePicturesOwnResolution) {
    // Map files carry their resolution (the shipped map 100 dpi); the text drawn on them is
    // as wide as that resolution makes it, whatever the screen's.
    const std::string line =
        "  -99.6  215.76 LSQ (TOKYO YOKOHAMA CHIBA MITO UTSUNOMIYA MAEBASHI KOFU NAGANO "
        "SHIZUOKA NAGOYA HAMAMATSU-UTSUNOMIYA TSUKUBA-MAEBASHI)";
    for (const int dpi : {72, 100, 144}) {
        SCOPED_TRACE(dpi);
        QImage pic(600, 120, QImage::Format_RGB32);
        pic.fill(Qt::white);
        // QImage keeps its resolution in dots per metre and an inch is 0.0254 m, so 100 dpi
        // becomes 3937; the added 0.5 rounds to the nearest whole number.
        pic.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
        pic.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
        melvo::TCanvas cv(pic, QFont("DejaVu Sans", 9));
        cv.SetFontColor(Qt::blue);
        cv.TextOut(0, 0, "FUKUI-UTSUNOMIYA 0.000");
        const Painted word = Scan(pic, {kBlue});
        // Drawn from column 0, the text's rightmost pixel plus one is its painted width. It is
        // compared loosely with the measured width, since letters carry some blank space at their
        // sides.
        EXPECT_NEAR(word.right + 1, cv.TextWidth("FUKUI-UTSUNOMIYA 0.000"), 2);
        EXPECT_NEAR(word.bottom + 1, cv.TextHeight(), 4);

        pic.fill(Qt::white);
        melvo::DrawMapText(cv, "legend", 10, {{20, line}, {35, "next"}});
        const Painted all = Scan(pic, {kBlue, kWhite});
        EXPECT_LT(all.right, 600 - 1) << "the line is wrapped inside the picture";
        // Unwrapped, the second entry would start at row 35 and end within one text height, so ink
        // further down shows that it was pushed on.
        EXPECT_GT(all.bottom, 35 + cv.TextHeight()) << "its rest and the next line moved down";
    }
}

TEST(MapPictures, BothMapsLoadByContentAt600By600) {
    for (const auto& m : melvo::kMapTable) {
        TImage img(10, 10);
        img.LoadFromFile(MapPath(m.pictureFile));
        EXPECT_EQ(img.PictureWidth(), melvo::kMapPicturePixels) << m.pictureFile;
        EXPECT_EQ(img.PictureHeight(), melvo::kMapPicturePixels) << m.pictureFile;
    }
}

TEST(MapPictures, CoastsAndGraticuleWhereTheTableSays) {
    // Land is a warm pale colour (red above blue), sea a cool one (blue above red); the
    // places lie off the graticule lines.
    struct Place {
        const char* name;
        int itemIndex;
        double lon, lat;
        bool land;
    };
    const Place places[] = {
        {"Nagano highlands", 0, 138.1, 36.2, true},
        {"Pacific south of Boso", 0, 140.5, 34.3, false},
        {"Sea of Japan off Noto", 0, 135.5, 38.0, false},
        {"Kii peninsula", 0, 135.8, 34.2, true},
        {"Chichibu mountains", 1, 139.1, 35.95, true},
        {"Tokyo Bay", 1, 139.8, 35.45, false},
        {"Sagami Bay", 1, 139.4, 35.15, false},
        {"Boso peninsula", 1, 140.1, 35.2, true},
    };
    for (const auto& pl : places) {
        const auto& m = melvo::MapTableEntry(pl.itemIndex);
        QImage pic;
        ASSERT_TRUE(pic.load(QString::fromStdString(MapPath(m.pictureFile)), "PNG"));
        // Column and row from the two reference points, the pixel's centre at an integer.
        const double col =
            m.columnB + (pl.lon - m.lonB) * (m.columnA - m.columnB) / (m.lonA - m.lonB);
        // Rows scale the same way as columns. By the lines listed further down, 135 E is column 75
        // and 141 E column 529 on the global map, about 75.7 columns a degree, which puts 138.1 E
        // near column 310.
        const double row = m.rowB + (pl.lat - m.latB) * (m.rowA - m.rowB) / (m.latA - m.latB);
        const QRgb c = pic.pixel(static_cast<int>(col + 0.5), static_cast<int>(row + 0.5));
        EXPECT_EQ(qRed(c) > qBlue(c), pl.land) << pl.name;
    }
    // The meridian and parallel through reference point A lie on A's column and row: the
    // line's pixel differs from both its neighbours, which are alike (open sea).
    struct Line {
        const char* name;
        int itemIndex;
        bool meridian;
        int at, along;
    };
    const Line lines[] = {
        {"135 E on global", 0, true, 75, 100},  {"34 N on global", 0, false, 516, 520},
        {"141 E on global", 0, true, 529, 300}, {"39 N on global", 0, false, 49, 300},
        {"140 E on local", 1, true, 353, 300},  {"35 N on local", 1, false, 490, 560},
    };
    for (const auto& l : lines) {
        QImage pic;
        ASSERT_TRUE(pic.load(
            QString::fromStdString(MapPath(melvo::MapTableEntry(l.itemIndex).pictureFile)), "PNG"));
        // Steps across the line, never along it: for 135 E the offsets -1, 0 and 1 read columns
        // 74, 75 and 76 of row 100.
        const auto at = [&](int offset) {
            return l.meridian ? pic.pixel(l.at + offset, l.along)
                              : pic.pixel(l.along, l.at + offset);
        };
        EXPECT_NE(at(0), at(-1)) << l.name;
        // Equal neighbours rule out a line two pixels wide, for example columns 75 and 76, which
        // the check above would let through.
        EXPECT_EQ(at(-1), at(1)) << l.name;
    }
}

TEST(PictureFiles, LoadByContentAndSaveWholeOrNotAtAll) {
    TempFolders f;
    const std::string dir = f.programFolder();
    TImage img(32, 32);
    img.Canvas().SetPenColor(Qt::red);
    img.Canvas().LineTo(31, 31);
    const QImage drawn = img.Picture();

    img.SaveToFile(dir + "/noext");  // no extension: written as PNG
    std::ifstream in(dir + "/noext", std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    // A PNG file begins with one byte that is no letter, followed by the letters PNG, so the
    // comparison skips the first byte.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_FALSE(std::filesystem::exists(dir + "/noext.tmp"));

    TImage other(8, 8);
    other.LoadFromFile(dir + "/noext");
    EXPECT_EQ(other.Picture(), drawn);

    // The name claims a picture and the content does not; the content decides, and the load must
    // throw.
    f.Write(dir + "/text.png", "not a picture\n");
    const QImage before = other.Picture();
    EXPECT_THROW(other.LoadFromFile(dir + "/text.png"), melvo::EPictureError);
    EXPECT_THROW(other.LoadFromFile(dir + "/missing.png"), melvo::EPictureError);
    EXPECT_EQ(other.Picture(), before);
    EXPECT_THROW(img.SaveToFile(dir + "/no/such/folder/x.png"), melvo::EPictureError);
}

// A save that cannot complete (the disk full before or during the write, the file
// write-protected) is an error, and the picture already there stays whole and loadable:
// "gload" after a failed "gsave" still gives the earlier picture.
TEST(PictureFiles, AFailedSaveIsAnErrorAndKeepsTheOldPicture) {
    struct Case {
        const char* name;
        rlim_t fileLimitBytes;  // RLIM_INFINITY: the disk has room
        bool writeProtected;
        const char* reason;
    };
    const Case cases[] = {
        {"disk full before the first byte", 0, false, "too large"},
        {"disk full part-way", 100, false, "too large"},
        {"write-protected file", RLIM_INFINITY, true, "write-protected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so neither the file nor its permissions carry over to the
        // next.
        TempFolders f;
        const std::string path = f.programFolder() + "/g1.png";
        TImage old(40, 30);
        old.Canvas().SetPenColor(Qt::blue);
        old.Canvas().LineTo(39, 29);
        old.SaveToFile(path);
        // Replaces all permissions by read for the owner, so the file can still be loaded below.
        if (c.writeProtected)
            std::filesystem::permissions(path, std::filesystem::perms::owner_read);

        TImage next(40, 30);
        // A red ellipse against the old blue line, so a save that got through cannot pass for the
        // old picture.
        next.Canvas().SetPenColor(Qt::red);
        next.Canvas().Ellipse(2, 2, 38, 28);
        {
            // Lives only to the end of this block, so the limit object is gone before the picture
            // is loaded and the folder listed.
            std::unique_ptr<melvo::test::FileSizeLimit> disk;
            if (c.fileLimitBytes != RLIM_INFINITY)
                disk = std::make_unique<melvo::test::FileSizeLimit>(c.fileLimitBytes);
            try {
                next.SaveToFile(path);
                ADD_FAILURE() << "the save reported success";
            } catch (const melvo::EPictureError& e) {
                EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            }
        }
        TImage loaded(8, 8);
        loaded.LoadFromFile(path);
        EXPECT_EQ(loaded.Picture(), old.Picture());
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(f.programFolder()))
            names.push_back(e.path().filename().string());
        // Exactly one entry is allowed: a partly written helper file left in the folder would show
        // up here.
        EXPECT_EQ(names, std::vector<std::string>{"g1.png"});
    }
}
