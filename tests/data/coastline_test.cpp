// The shipped vector map: its decoder, its faults, and the file itself against places whose
// land or sea is known.
#include "data/coastline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/errors.h"

namespace {

/// The file format written independently of the program (scripts/make_coast.py's layout).
struct Writer {
    std::string bytes = "MELVOCST";
    void Varint(std::uint64_t v) {
        do {
            unsigned char b = v & 0x7f;
            v >>= 7;
            if (v) b |= 0x80;
            bytes.push_back(static_cast<char>(b));
        } while (v);
    }
    void Signed(std::int64_t d) {
        Varint(d >= 0 ? 2 * static_cast<std::uint64_t>(d) : 2 * static_cast<std::uint64_t>(-d) - 1);
    }
    void Double(double d) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof d);
        for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<char>((bits >> (8 * k)) & 0xff));
    }
    /// Lines of grid points (qx, qy), delta-coded.
    void Lines(const std::vector<std::vector<std::pair<int, int>>>& lines) {
        Varint(lines.size());
        for (const auto& line : lines) {
            Varint(line.size());
            int px = 0, py = 0;
            for (const auto& [x, y] : line) {
                Signed(x - px);
                Signed(y - py);
                px = x;
                py = y;
            }
        }
    }
};

/// A file of one land ring (a square of 1 degree at 10 E 50 N, on a 0.01 degree grid from
/// 180 W, 90 S) and one border line.
std::string SmallFile() {
    Writer w;
    w.Varint(1);
    w.Double(0.01);
    w.Double(-180.0);
    w.Double(0.01);
    w.Double(-90.0);
    w.Lines({{{19000, 14000}, {19100, 14000}, {19100, 14100}, {19000, 14100}, {19000, 14000}}});
    w.Lines({{{19050, 14000}, {19050, 14100}}});
    w.bytes += "END!";
    return w.bytes;
}

/// Even-odd inside test over all land rings (ray casting towards the east).
bool OnLand(const melvo::CoastData& data, double lon, double lat) {
    bool inside = false;
    for (const melvo::GeoLine& ring : data.land) {
        if (lat < ring.south || lat > ring.north || lon < ring.west || lon > ring.east) continue;
        const auto& p = ring.points;
        for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
            if ((p[i].lat > lat) != (p[j].lat > lat) &&
                lon < (p[j].lon - p[i].lon) * (lat - p[i].lat) / (p[j].lat - p[i].lat) + p[i].lon)
                inside = !inside;
        }
    }
    return inside;
}

std::string ShippedPath() {
    return std::string(MELVO_BIN_DIR) + "/" + melvo::kCoastFileName;
}

}  // namespace

TEST(CoastData, DecodesRingsAndLinesInDegreesWithTheirBoxes) {
    const melvo::CoastData d = melvo::ParseCoastData(SmallFile(), "small");
    ASSERT_EQ(d.land.size(), 1u);
    ASSERT_EQ(d.borders.size(), 1u);
    const melvo::GeoLine& ring = d.land[0];
    ASSERT_EQ(ring.points.size(), 5u);
    EXPECT_NEAR(ring.points[2].lon, 11.0, 1e-9);
    EXPECT_NEAR(ring.points[2].lat, 51.0, 1e-9);
    EXPECT_NEAR(ring.west, 10.0, 1e-9);
    EXPECT_NEAR(ring.east, 11.0, 1e-9);
    EXPECT_NEAR(ring.south, 50.0, 1e-9);
    EXPECT_NEAR(ring.north, 51.0, 1e-9);
    EXPECT_NEAR(d.borders[0].points[1].lon, 10.5, 1e-9);
    EXPECT_NEAR(d.borders[0].points[1].lat, 51.0, 1e-9);
}

TEST(CoastData, DamagedFilesRaiseOneMessageNamingTheFile) {
    const std::string good = SmallFile();
    std::string badVersion = good;
    badVersion[8] = 2;
    std::string hugeCount = good.substr(0, 8 + 1 + 32);
    Writer w;
    w.bytes.clear();
    w.Varint(1u << 30);  // a million rings in the few bytes left
    hugeCount += w.bytes + std::string(20, '\0');
    Writer off;
    off.Varint(1);
    off.Double(0.01);
    off.Double(-180.0);
    off.Double(0.01);
    off.Double(-90.0);
    off.Lines({{{0, 0}, {80000, 0}}});  // 620 E
    off.Lines({});
    off.bytes += "END!";
    // Steps that add up past 64 bits (found by the fuzzer).
    Writer far;
    far.Varint(1);
    for (double d : {1e-17, -180.0, 0.01, -90.0}) far.Double(d);  // 2^62 steps: 46 degrees
    far.Varint(1);
    far.Varint(3);
    for (int k = 0; k < 3; ++k) {
        far.Varint(k == 0 ? 0 : 1ull << 63);  // x: +2^62 twice
        far.Varint(0);
    }
    far.Lines({});
    far.bytes += "END!";
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"png", "\x89PNG\r\n\x1a\n rest", "not a melvo vector map"},
        {"version", badVersion, "format version 2"},
        {"cut", good.substr(0, good.size() - 9), "cut short"},
        {"no end", good.substr(0, good.size() - 4), "does not end"},
        {"trailing", good + "x", "does not end"},
        {"count", hugeCount, "more land than the file can hold"},
        {"off world", off.bytes, "off the world"},
        {"past 64 bits", far.bytes, "off the world"},
        {"empty", "", "not a melvo vector map"},
    };
    for (const Case& c : cases) {
        try {
            melvo::ParseCoastData(c.bytes, "where/map.bin");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const melvo::EInOutError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("where/map.bin"), std::string::npos) << c.name << ": " << m;
            EXPECT_NE(m.find(c.says), std::string::npos) << c.name << ": " << m;
        }
    }
}

TEST(CoastData, TheShippedMapHasLandWhereTheWorldHasIt) {
    const melvo::CoastData d = melvo::ReadCoastFile(ShippedPath());
    EXPECT_GT(d.land.size(), 1000u);
    EXPECT_GT(d.borders.size(), 100u);
    struct Place {
        const char* name;
        double lon, lat;
        bool land;
    };
    const Place places[] = {
        {"Paris", 2.35, 48.86, true},
        {"Namur", 4.87, 50.47, true},
        {"Madrid", -3.70, 40.42, true},
        {"Cordoba AR", -64.18, -31.42, true},
        {"Pampas", -60.0, -36.5, true},
        {"Tokyo", 139.69, 35.69, true},
        {"Nairobi", 36.82, -1.29, true},
        {"Chukotka", -177.0, 67.5, true},
        {"North Sea", 2.6, 51.45, false},
        {"Biscay", -5.0, 45.5, false},
        {"South Atlantic", -55.0, -37.0, false},
        {"mid-Atlantic", -35.0, 30.0, false},
        {"Pacific", -150.0, 0.0, false},
        {"Wrangel Island", -179.9, 71.3, true},
        {"Siberia by the date line", 179.0, 67.5, true},
        {"Antarctica", 0.0, -80.0, true},
        {"South Pole", 45.0, -89.5, true},
        {"Caspian", 51.0, 42.0, false},
    };
    for (const Place& p : places) EXPECT_EQ(OnLand(d, p.lon, p.lat), p.land) << p.name;
}

TEST(CoastData, SharedDataIsReadOnceAndFollowsTheFile) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("melvo_coast_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "map.bin").string();
    std::string problem;
    EXPECT_EQ(melvo::SharedCoastData(path, problem), nullptr);
    EXPECT_NE(problem.find("is missing"), std::string::npos) << problem;

    std::ofstream(path, std::ios::binary) << SmallFile();
    const auto first = melvo::SharedCoastData(path, problem);
    ASSERT_NE(first, nullptr) << problem;
    EXPECT_EQ(problem, "");
    EXPECT_EQ(melvo::SharedCoastData(path, problem), first);  // the same decoded data

    std::ofstream(path, std::ios::binary) << "MELVOCST";
    EXPECT_EQ(melvo::SharedCoastData(path, problem), nullptr);
    EXPECT_NE(problem.find("cut short"), std::string::npos) << problem;
    EXPECT_EQ(first->land.size(), 1u);  // a holder keeps its data
    std::filesystem::remove_all(dir);
}
