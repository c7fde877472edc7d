/*
 * Turns the bytes of a vector map into land rings and border lines with their boxes, and keeps the
 * last result for sharing. SharedCoastData stamps the file and, when the stamp is new, goes
 * through ReadCoastFile to ParseCoastData, which moves one Reader forward over mark, version,
 * transform, land, borders and end mark. The fields carry no tags, so the reads must keep that
 * order. A fault at any depth is thrown, and SharedCoastData turns it into a text for its caller.
 */
#include "data/coastline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>

#include "common/errors.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace melvo {

namespace {

constexpr std::string_view kMagic = "MELVOCST";
constexpr std::string_view kEndMark = "END!";
constexpr std::uint64_t kVersion = 1;
/// Points of one line at most: far beyond Natural Earth's longest coast (Antarctica, about
/// 30 000 points at 1:10 million), it keeps a damaged count from asking for gigabytes.
constexpr std::uint64_t kMaxPointsPerLine = 10'000'000;

static_assert(std::numeric_limits<double>::is_iec559, "the file stores IEEE doubles");

/// Reads the file's fields in order; every fault raises EInOutError naming the file.
class Reader {
  public:
    // Both the bytes and the name are only referred to, so they must outlive the Reader.
    Reader(std::string_view bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw EInOutError("Cannot read the vector map \"" + name_ + "\": " + what);
    }
    // Moves on only when the text matches. Near the end substr gives a shorter piece, which simply
    // does not match.
    bool Take(std::string_view expected) {
        if (bytes_.substr(pos_, expected.size()) != expected) return false;
        pos_ += expected.size();
        return true;
    }
    // Seven bits per byte, lowest group first, with the high bit set while more follow: AC 02
    // gives 0x2C + (2 << 7) = 300. A tenth byte that still asks for more is a fault.
    std::uint64_t Varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (pos_ >= bytes_.size()) Fail("the file is cut short");
            const auto b = static_cast<unsigned char>(bytes_[pos_++]);
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail("a number is longer than 64 bits");
    }
    // Undoes the folding of signs into the lowest bit: 0, 1, 2, 3 give 0, -1, 1, -2. Negating
    // before subtracting 1 reaches the smallest 64-bit value without overflow.
    std::int64_t Zigzag() {
        const std::uint64_t u = Varint();
        return (u & 1) ? -static_cast<std::int64_t>(u >> 1) - 1 : static_cast<std::int64_t>(u >> 1);
    }
    double Double() {
        if (bytes_.size() - pos_ < 8) Fail("the file is cut short");
        // Little-endian on disk, whatever the machine.
        std::uint64_t bits = 0;
        for (int k = 7; k >= 0; --k)
            bits = (bits << 8) |
                   static_cast<unsigned char>(bytes_[pos_ + static_cast<std::size_t>(k)]);
        pos_ += 8;
        double d = 0.0;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) Fail("a transform number is not finite");
        return d;
    }
    std::size_t Left() const { return bytes_.size() - pos_; }

  private:
    std::string_view bytes_;
    const std::string& name_;
    // Next unread byte. It never passes the end of bytes_, so the unsigned subtractions in Double
    // and Left cannot wrap.
    std::size_t pos_ = 0;
};

// Maps the file's integer grid to degrees: degrees = grid value * scale + offset, for each axis on
// its own.
struct Transform {
    double lonScale, lonOffset, latScale, latOffset;
};

std::vector<GeoLine> ReadLines(Reader& in, const Transform& t, const char* kind) {
    const std::uint64_t count = in.Varint();
    // Every line takes at least three bytes (its count and one point), so a count beyond
    // the bytes left is damage, found before anything is allocated.
    if (count > in.Left() / 3) in.Fail(std::string("more ") + kind + " than the file can hold");
    std::vector<GeoLine> lines(static_cast<std::size_t>(count));
    for (GeoLine& line : lines) {
        const std::uint64_t n = in.Varint();
        // A point takes at least two bytes, one per coordinate, which bounds n by the bytes left
        // before the resize allocates.
        if (n < 2 || n > kMaxPointsPerLine || n > in.Left() / 2)
            in.Fail(std::string("a line of the ") + kind + " has an impossible number of points");
        line.points.resize(static_cast<std::size_t>(n));
        // Points are stored as steps from the one before, starting at 0 for each line: x steps
        // 500, -20 give 500, 480. Sums stay in integers, so rounding does not build up along a
        // line.
        std::int64_t qx = 0, qy = 0;
        // An inside-out box, so that the first point sets all four sides.
        line.west = line.south = std::numeric_limits<double>::infinity();
        line.east = line.north = -std::numeric_limits<double>::infinity();
        for (LonLatDeg& p : line.points) {
            // A step that would run past 64 bits is damage, not a place.
            if (__builtin_add_overflow(qx, in.Zigzag(), &qx) ||
                __builtin_add_overflow(qy, in.Zigzag(), &qy))
                in.Fail(std::string("a point of the ") + kind + " lies off the world");
            p.lon = static_cast<double>(qx) * t.lonScale + t.lonOffset;
            p.lat = static_cast<double>(qy) * t.latScale + t.latOffset;
            // Longitudes run on past 180 degrees where a line crosses the date line; a small
            // rounding past the poles is the transform's; more is damage.
            if (!(std::abs(p.lon) <= 540.0 && std::abs(p.lat) <= 90.001))
                in.Fail(std::string("a point of the ") + kind + " lies off the world");
            line.west = std::min(line.west, p.lon);
            line.east = std::max(line.east, p.lon);
            line.south = std::min(line.south, p.lat);
            line.north = std::max(line.north, p.lat);
        }
    }
    return lines;
}

}  // namespace

CoastData ParseCoastData(std::string_view bytes, const std::string& name) {
    Reader in(bytes, name);
    if (!in.Take(kMagic)) in.Fail("not a melvo vector map");
    if (const std::uint64_t v = in.Varint(); v != kVersion)
        in.Fail("format version " + std::to_string(v) + ", this program reads version " +
                std::to_string(kVersion));
    Transform t{};
    t.lonScale = in.Double();
    t.lonOffset = in.Double();
    t.latScale = in.Double();
    t.latOffset = in.Double();
    CoastData data;
    data.land = ReadLines(in, t, "land");
    data.borders = ReadLines(in, t, "borders");
    // Bytes left over are as much a fault as missing ones: either means the counts were not those
    // of the data.
    if (!in.Take(kEndMark) || in.Left() != 0) in.Fail("the file does not end where its counts do");
    return data;
}

CoastData ReadCoastFile(const std::string& path) {
    if (!FileExists(path)) throw EInOutError("The vector map \"" + path + "\" is missing");
    return ParseCoastData(ReadWholeFile(path), path);
}

std::shared_ptr<const CoastData> SharedCoastData(const std::string& path, std::string& problem) {
    struct Stamp {
        std::string path;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
        bool operator==(const Stamp&) const = default;
    };
    // The stamp is taken before the file is read. If the file is replaced during the read, the
    // older stamp is kept and the next call reads again.
    Stamp now{path};
    std::error_code ec;
    now.size = std::filesystem::file_size(path, ec);
    if (!ec) now.time = std::filesystem::last_write_time(path, ec);
    // On an error both fields get fixed values, so repeated calls for a missing file compare
    // equal.
    if (ec) now.size = 0, now.time = {};

    static std::mutex mutex;
    static Stamp kept;
    static std::shared_ptr<const CoastData> keptData;
    static std::string keptProblem;
    static bool filled = false;
    // Held through the decoding too, so callers arriving together wait for one decode instead of
    // each doing their own.
    const std::lock_guard<std::mutex> lock(mutex);
    if (!filled || !(kept == now)) {
        // Drops only the reference kept here; callers that still hold the old map keep it alive.
        keptData.reset();
        keptProblem.clear();
        try {
            keptData = std::make_shared<const CoastData>(ReadCoastFile(path));
        } catch (const std::exception& e) {
            keptProblem = e.what();
        }
        // Set after a failure as well: the same reason is given again, without another read, until
        // path, size or time changes.
        kept = now;
        filled = true;
    }
    problem = keptProblem;
    return keptData;
}

}  // namespace melvo
