/*
 * Makes the placemark icons and the archive around them byte by byte. KmlIcons draws its shapes
 * through Icon, which tests pixel centres and hands the pixels to PngRgba; that wraps them in PNG
 * chunks around a ZlibStored stream. ZipStored lays out the archive and shares Crc32 with the PNG
 * code. Byte order is the main trap: ZIP fields and deflate block lengths are little-endian, PNG
 * fields and the zlib checksum big-endian.
 */
#include "export/kmzfiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace melvo::exporter {

namespace {

// Low byte first; bits above the lowest 16 are dropped, so a larger value is cut without notice.
void Put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}

// 0x04034b50 comes out as 50 4b 03 04, the "PK" mark at the start of a ZIP entry.
void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

// High byte first: a width of 32 becomes 00 00 00 20.
void Put32BigEndian(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
}

// The length counts the data alone, while the CRC covers type and data together. The type must
// have four characters, as exactly four are read.
void PngChunk(std::string& png, const char* type, const std::string& data) {
    Put32BigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    Put32BigEndian(png, Crc32(typed));
}

/// The zlib stream of bytes in stored deflate blocks.
std::string ZlibStored(const std::string& bytes) {
    // The zlib header names deflate with a 32 KiB window. Its two bytes must form a multiple of
    // 31: 0x7801 = 30721 = 31 * 991.
    std::string z = "\x78\x01";
    std::size_t at = 0;
    // A stored block's length field has 16 bits, hence at most 65535 bytes each: 70000 bytes make
    // blocks of 65535 and 4465. The test at the end lets empty input still give the one final
    // block that deflate requires.
    do {
        const std::size_t n = std::min<std::size_t>(65535, bytes.size() - at);
        const bool last = at + n == bytes.size();
        // Bit 0 marks the last block and the two type bits stay 0 for stored; the rest pads to a
        // whole byte.
        z += static_cast<char>(last ? 1 : 0);
        Put16(z, static_cast<std::uint32_t>(n));
        // The length is repeated with its bits inverted, which a decoder checks.
        Put16(z, static_cast<std::uint32_t>(~n & 0xffff));
        z.append(bytes, at, n);
        at += n;
    } while (at < bytes.size());
    // Adler-32 over the uncompressed bytes, reduced at every step so that neither sum can
    // overflow. The single byte 97 gives a = 98 and b = 98, so 0x00620062.
    std::uint32_t a = 1, b = 0;
    for (const char c : bytes) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    Put32BigEndian(z, (b << 16) | a);
    return z;
}

struct Rgb {
    std::uint8_t r, g, b;
};

/// A 32 x 32 icon: inside(x, y) of a pixel centre gives the shape, filled with fill and
/// outlined one pixel wide in dark grey; the rest transparent.
std::string Icon(const std::function<bool(double, double)>& inside, Rgb fill) {
    constexpr int n = 32;
    // All zero means transparent, so pixels outside the shape need no writing.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(n * n * 4), 0);
    // Pixels beyond the picture count as outside, so a shape that reaches the border is outlined
    // there too.
    const auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < n && y < n && inside(x + 0.5, y + 0.5);
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (!in(x, y)) continue;
            // The outline lies within the shape: a pixel belongs to it when one of its four direct
            // neighbours is outside. For the disc of radius 7, pixel 22 in row 15 is inside
            // (distance about 6.5) and pixel 23 is not (about 7.5), so pixel 22 is dark.
            const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            const Rgb c = edge ? Rgb{40, 40, 40} : fill;
            std::uint8_t* p = &rgba[static_cast<std::size_t>((y * n + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    return PngRgba(n, n, rgba);
}

// The point (16, 16) is the corner shared by the four middle pixels, which keeps the disc
// symmetric.
bool Disc(double x, double y, double radius) {
    return std::hypot(x - 16.0, y - 16.0) <= radius;
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
    // Entry k is the CRC remainder of the byte k, bits reflected. The table is built on the first
    // call and kept.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t k = 0; k < 256; ++k) {
            std::uint32_t c = k;
            for (int j = 0; j < 8; ++j) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[k] = c;
        }
        return t;
    }();
    // Starting from all ones makes leading zero bytes count; with the final inversion empty input
    // gives 0 and "123456789" gives 0xcbf43926.
    std::uint32_t c = 0xffffffffu;
    for (const char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

std::string PngRgba(int width, int height, const std::vector<std::uint8_t>& rgba) {
    // The signs are tested first, so a negative size never reaches the unsigned product.
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::invalid_argument("PngRgba: the pixels do not fill the picture");
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32BigEndian(header, static_cast<std::uint32_t>(width));
    Put32BigEndian(header, static_cast<std::uint32_t>(height));
    // The length 5 is needed because the literal holds zero bytes, at the first of which the
    // string would otherwise end.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, plain
    PngChunk(png, "IHDR", header);
    // Each row is preceded by its filter byte, so a 32 x 32 icon gives 32 * (1 + 128) = 4128
    // bytes.
    std::string raw;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // filter: none
        raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<std::size_t>(y) * row,
                   row);
    }
    PngChunk(png, "IDAT", ZlibStored(raw));
    PngChunk(png, "IEND", "");
    return png;
}

std::string ZipStored(const std::vector<ArchiveEntry>& entries) {
    // Years count from 1980 above bit 9, the month starts at bit 5 and the day at bit 0, giving
    // 33.
    constexpr std::uint32_t kDosDate = (0u << 9) | (1u << 5) | 1u;  // 1980-01-01
    constexpr std::uint32_t kMadeByUnix = (3u << 8) | 20u;          // Unix, ZIP 2.0
    // Unix modes in the high half: rw-r--r-- files, rwxr-xr-x folders (with the MS-DOS
    // folder bit).
    constexpr std::uint32_t kFileAttributes = 0100644u << 16;
    constexpr std::uint32_t kFolderAttributes = (040755u << 16) | 0x10u;
    // Each folder gets an entry of its own before its first file: readers such as Qt's (and
    // so Marble) make only the folders the archive names when they unpack it.
    std::vector<ArchiveEntry> all;
    std::vector<std::string> folders;
    for (const ArchiveEntry& e : entries) {
        // Walks the slashes from left to right, so parents precede children: "a/b/c.png" yields
        // "a/", "a/b/" and then the file.
        for (std::size_t slash = e.name.find('/'); slash != std::string::npos;
             slash = e.name.find('/', slash + 1)) {
            const std::string folder = e.name.substr(0, slash + 1);
            if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
            folders.push_back(folder);
            all.push_back({folder, ""});
        }
        all.push_back(e);
    }
    // Both parts grow in the same loop; the central directory is appended once all entries are in
    // place.
    std::string zip, central;
    for (const ArchiveEntry& e : all) {
        const bool folder = !e.name.empty() && e.name.back() == '/';
        // Taken before the local header is added, since the directory must point at that header's
        // first byte.
        const auto offset = static_cast<std::uint32_t>(zip.size());
        const std::uint32_t crc = Crc32(e.bytes);
        const auto size = static_cast<std::uint32_t>(e.bytes.size());
        const auto nameSize = static_cast<std::uint32_t>(e.name.size());
        // Local header: signature, version 1.0, flags, method stored, time, date, CRC,
        // sizes, name length, no extra field.
        Put32(zip, 0x04034b50u);
        for (const std::uint32_t v : {10u, 0u, 0u, 0u, kDosDate}) Put16(zip, v);
        // The size stands twice, as compressed and uncompressed size, which are equal for stored
        // data.
        for (const std::uint32_t v : {crc, size, size}) Put32(zip, v);
        Put16(zip, nameSize);
        Put16(zip, 0);
        zip += e.name;
        zip += e.bytes;
        // Central directory: the same fields, no extra field or comment, disk 0, the
        // attributes and the offset.
        Put32(central, 0x02014b50u);
        for (const std::uint32_t v : {kMadeByUnix, 10u, 0u, 0u, 0u, kDosDate}) Put16(central, v);
        for (const std::uint32_t v : {crc, size, size}) Put32(central, v);
        for (const std::uint32_t v : {nameSize, 0u, 0u, 0u, 0u}) Put16(central, v);
        Put32(central, folder ? kFolderAttributes : kFileAttributes);
        Put32(central, offset);
        central += e.name;
    }
    // Must be read before central is appended, or it would point past the directory.
    const auto centralOffset = static_cast<std::uint32_t>(zip.size());
    zip += central;
    Put32(zip, 0x06054b50u);
    const auto count = static_cast<std::uint32_t>(all.size());
    // The disk numbers, then the entry count for this disk and in total. The counts have 16 bits,
    // so 65535 entries is the limit. A KMZ has 6: doc.kml, "files/" and four icons.
    for (const std::uint32_t v : {0u, 0u, count, count}) Put16(zip, v);
    Put32(zip, static_cast<std::uint32_t>(central.size()));
    Put32(zip, centralOffset);
    Put16(zip, 0);
    return zip;
}

const std::vector<ArchiveEntry>& KmlIcons() {
    // Drawn on the first call and kept, so the returned reference stays valid while the program
    // runs.
    static const std::vector<ArchiveEntry> icons = {
        {kKmlSourceIcon, Icon(
                             [](double x, double y) {
                                 // y grows downwards, so the triangle points up. At the top row's
                                 // centre, 3.5, the half width is 0.775, a tip of two pixels; at
                                 // 29.5 it is 15.075, a base of 30 pixels.
                                 return y >= 3 && y <= 30 &&
                                        std::fabs(x - 16) <= (y - 3) * 0.55 + 0.5;
                             },
                             {230, 30, 30})},
        {kKmlObserverIcon, Icon([](double x, double y) { return Disc(x, y, 11); }, {40, 80, 240})},
        {kKmlTrailEndIcon,
         Icon([](double x, double y) { return std::fabs(x - 16) + std::fabs(y - 16) <= 9; },
              {250, 220, 40})},
        {kKmlSpecularIcon, Icon([](double x, double y) { return Disc(x, y, 7); }, {40, 200, 60})},
    };
    return icons;
}

}  // namespace melvo::exporter
