// The KMZ and the icons of the KML, read back by Python's zipfile and zlib (readers of their
// own, not this program's writer).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/errors.h"
#include "common/textfile.h"
#include "export/kml.h"
#include "export/kmzfiles.h"
#include "export/samplescene.h"

using namespace melvo::exporter;
namespace fs = std::filesystem;

namespace {

class TempFolder {
  public:
    TempFolder() {
        path_ = fs::temp_directory_path() / ("melvo_export_kmz_" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// Runs a Python script on the arguments; its standard output, with the exit status.
std::pair<int, std::string> Python(const std::string& script, const std::string& args,
                                   const TempFolder& dir) {
    { std::ofstream(dir / "check.py") << script; }
    const std::string cmd =
        "python3 " + dir / "check.py" + " " + args + " > " + dir / "out.txt" + " 2>&1";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir / "out.txt")};
}

/// Checks every chunk's CRC and inflates the image data of the PNG files given; prints
/// "name width height colour_type pixels_opaque" for each.
const char* kPngCheck = R"(
import struct, sys, zlib
for path in sys.argv[1:]:
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    at, idat, ihdr = 8, b'', None
    while at < len(data):
        n, = struct.unpack('>I', data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        crc, = struct.unpack('>I', data[at + 8 + n:at + 12 + n])
        assert zlib.crc32(kind + body) == crc, (path, kind)
        if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', body)
        if kind == b'IDAT': idat += body
        at += 12 + n
    w, h, depth, colour = ihdr[:4]
    raw = zlib.decompress(idat)
    assert len(raw) == h * (1 + 4 * w), path
    opaque = sum(1 for y in range(h) for x in range(w) if raw[y * (1 + 4 * w) + 1 + 4 * x + 3] == 255)
    print(path.split('/')[-1], w, h, colour, opaque)
)";

Scene SampleScene() {
    const auto ev = exporttest::MakeSampleEvent();
    return BuildFlatScene(ev.stations, ev.combs, ev.sel, false, exporttest::SampleFit());
}

/// The icon hrefs of the document's styles, by style id.
std::map<std::string, std::string> IconHrefs(const std::string& kml) {
    tinyxml2::XMLDocument doc;
    EXPECT_EQ(doc.Parse(kml.c_str()), tinyxml2::XML_SUCCESS);
    std::map<std::string, std::string> hrefs;
    const tinyxml2::XMLElement* d = doc.RootElement()->FirstChildElement("Document");
    for (const auto* s = d->FirstChildElement("Style"); s; s = s->NextSiblingElement("Style")) {
        const auto* icon = s->FirstChildElement("IconStyle");
        if (!icon) continue;
        const auto* href = icon->FirstChildElement("Icon")
                               ? icon->FirstChildElement("Icon")->FirstChildElement("href")
                               : nullptr;
        hrefs[s->Attribute("id")] = href && href->GetText() ? href->GetText() : "";
    }
    return hrefs;
}

}  // namespace

TEST(KmzFiles, Crc32OfTheCheckString) {
    EXPECT_EQ(Crc32("123456789"), 0xcbf43926u);
    EXPECT_EQ(Crc32(""), 0u);
}

// Every point style names an icon; the KML's icons lie beside it, the KMZ holds doc.kml
// (the same bytes as the KML file) and the icons, and both read back as ZIP and PNG.
TEST(Kmz, IconsBesideTheKmlAndInsideTheKmz) {
    const Scene scene = SampleScene();
    const TempFolder dir;
    WriteKml(dir / "event.kml", scene);
    WriteKmz(dir / "event.kmz", scene);
    const std::string kml = ReadBytes(dir / "event.kml");
    const std::map<std::string, std::string> hrefs = IconHrefs(kml);
    EXPECT_EQ(hrefs,
              (std::map<std::string, std::string>{{"source", "./files/melvo-source.png"},
                                                  {"observer", "./files/melvo-observer.png"},
                                                  {"trailEnd", "./files/melvo-trail-end.png"},
                                                  {"specular", "./files/melvo-specular.png"}}));
    std::string pngs;
    for (const auto& [id, href] : hrefs) {
        EXPECT_TRUE(fs::is_regular_file(dir.path() / href)) << href;
        pngs += " " + dir / href;
    }

    const auto [status, out] =
        Python(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = z.namelist()
assert names[0] == 'doc.kml', names
assert open(sys.argv[2], 'rb').read() == z.read('doc.kml')
for i in z.infolist():
    assert i.compress_type == zipfile.ZIP_STORED
    if i.is_dir():
        assert i.external_attr >> 16 == 0o40755, oct(i.external_attr)
    else:
        assert i.external_attr >> 16 == 0o100644, oct(i.external_attr)
    if i.filename != 'doc.kml' and not i.is_dir():
        assert open(sys.argv[3] + '/' + i.filename, 'rb').read() == z.read(i.filename)
print(' '.join(names))
)",
               dir / "event.kmz" + " " + dir / "event.kml" + " " + dir.path().string(), dir);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(
        out,
        "doc.kml files/ files/melvo-source.png files/melvo-observer.png files/melvo-trail-end.png "
        "files/melvo-specular.png\n");

    // 32 x 32 RGBA icons, each shape of its size (the styles scale none: Marble would shrink
    // them), largest for the transmitters.
    const auto [pngStatus, shapes] = Python(kPngCheck, pngs, dir);
    ASSERT_EQ(pngStatus, 0) << shapes;
    std::istringstream lines(shapes);
    std::map<std::string, int> opaque;
    std::string name;
    int w = 0, h = 0, colour = 0, n = 0;
    while (lines >> name >> w >> h >> colour >> n) {
        EXPECT_EQ(w, 32) << name;
        EXPECT_EQ(h, 32) << name;
        EXPECT_EQ(colour, 6) << name;
        opaque[name] = n;
    }
    ASSERT_EQ(opaque.size(), 4u) << shapes;
    // A disc of radius 11 covers about pi 11^2 = 380 pixels, one of 7 about 154.
    EXPECT_NEAR(opaque["melvo-observer.png"], 380, 30);
    EXPECT_NEAR(opaque["melvo-specular.png"], 154, 20);
    EXPECT_GT(opaque["melvo-source.png"], opaque["melvo-observer.png"]);
    // A diamond of half-diagonal 9: 2 * 9^2 = 162.
    EXPECT_NEAR(opaque["melvo-trail-end.png"], 162, 25);

    // The same scene gives the same bytes.
    EXPECT_EQ(KmzBytes(scene), ReadBytes(dir / "event.kmz"));
}

TEST(Kmz, AFailedWriteIsAnErrorAndLeavesNoFile) {
    const Scene scene = SampleScene();
    const TempFolder dir;
    try {
        WriteKmz(dir / "missing/event.kmz", scene);
        FAIL() << "no error";
    } catch (const melvo::EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("event.kmz"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}
