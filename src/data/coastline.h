#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// The vector map shipped with the program (maps/coast_10m.bin, made by
/// scripts/make_coast.py from Natural Earth): the world's land as rings and the land borders
/// between countries as lines, in degrees. The file format is described in the script.
namespace melvo {

/// File name of the vector map beside the program.
inline constexpr const char* kCoastFileName = "coast_10m.bin";

struct LonLatDeg {
    /// degrees east, -180..180 mostly; continuous along a line, so a line that crosses the
    /// 180th meridian runs on beyond it (180.1 rather than -179.9)
    double lon = 0.0;
    double lat = 0.0;  ///< degrees north
};

/// A ring or line of the map and the box that holds it (degrees).
struct GeoLine {
    std::vector<LonLatDeg> points;
    double west = 0.0, east = 0.0, south = 0.0, north = 0.0;
};

struct CoastData {
    /// Closed rings (last point = first) whose even-odd inside is land: outer coasts, the
    /// holes of lakes and inland seas, the islands in them; Antarctica's ring is closed
    /// along the South Pole.
    std::vector<GeoLine> land;
    /// Open lines: the land borders between countries.
    std::vector<GeoLine> borders;
};

/// Decodes the bytes of a vector map file. Raises EInOutError naming `name` and what is
/// wrong (not such a file, another version, cut short, a count beyond the bytes, a point off
/// the world) and gives nothing partial.
CoastData ParseCoastData(std::string_view bytes, const std::string& name);

/// Reads and decodes the vector map file at path (EInOutError when missing or unreadable).
CoastData ReadCoastFile(const std::string& path);

/// The vector map at path, decoded once and shared by every caller on any thread while the
/// file stays as it was (same path, size and modification time; one file is kept). nullptr
/// when it cannot be read; problem then holds the one-line reason.
std::shared_ptr<const CoastData> SharedCoastData(const std::string& path, std::string& problem);

}  // namespace melvo
