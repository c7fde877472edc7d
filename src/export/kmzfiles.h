#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The pieces of a KMZ: the placemark icons as PNG pictures and the ZIP archive that holds
/// them with the KML, both made here without a library.
namespace melvo::exporter {

/// A file of an archive: its name inside it ("files/melvo-source.png") and its bytes.
struct ArchiveEntry {
    std::string name;
    std::string bytes;
};

/// The icons the KML's point styles name, relative to the KML ("./files/melvo-....png";
/// their names here are those inside the KMZ and beside the KML):
/// transmitter (a red triangle), receiver (a blue disc), the trail's ends (a yellow diamond)
/// and the specular points (a small green disc), 32 x 32 RGBA with a dark outline, largest
/// first, so that viewers that do not tint icons by the style's colour still tell them apart.
inline constexpr const char* kKmlSourceIcon = "files/melvo-source.png";
inline constexpr const char* kKmlObserverIcon = "files/melvo-observer.png";
inline constexpr const char* kKmlTrailEndIcon = "files/melvo-trail-end.png";
inline constexpr const char* kKmlSpecularIcon = "files/melvo-specular.png";
const std::vector<ArchiveEntry>& KmlIcons();

/// CRC-32 (IEEE 802.3, as ZIP and PNG use it) of bytes.
std::uint32_t Crc32(std::string_view bytes);

/// A PNG picture of width x height RGBA pixels (4 bytes each, rows from the top), its image
/// data deflated in stored blocks.
std::string PngRgba(int width, int height, const std::vector<std::uint8_t>& rgba);

/// A ZIP archive of the entries in their order, each stored (not compressed) with its
/// CRC-32 and Unix permissions (rw-r--r--), each folder of their names as an entry of its own
/// before its first file, dated 1980-01-01 so that the same entries give the same bytes.
/// Entries and the archive stay below 4 GiB (no ZIP64).
std::string ZipStored(const std::vector<ArchiveEntry>& entries);

}  // namespace melvo::exporter
