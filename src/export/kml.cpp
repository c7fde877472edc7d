#include "export/kml.h"

#include <filesystem>
#include <vector>

#include "common/filesave.h"
#include "common/format.h"
#include "common/textencoding.h"
#include "common/textfile.h"
#include "export/kmzfiles.h"
#include "export/summary.h"

namespace melvo::exporter {

namespace {

/// Text as XML character data: the markup characters escaped, and what XML 1.0 cannot hold
/// at all (bytes that are not UTF-8, control characters) written as visible "\xNN".
std::string Xml(const std::string& s) {
    std::string r;
    for (const char c : DisplayUtf8(s)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            static constexpr const char* kDigits = "0123456789abcdef";
            r += std::string("\\x") + kDigits[u >> 4] + kDigits[u & 15];
            continue;
        }
        switch (c) {
            case '&':
                r += "&amp;";
                break;
            case '<':
                r += "&lt;";
                break;
            case '>':
                r += "&gt;";
                break;
            case '"':
                r += "&quot;";
                break;
            default:
                r += c;
        }
    }
    return r;
}

/// A balloon text: each line as HTML, kept as typed (fixed columns), escaped for XML.
std::string Balloon(const std::vector<std::string>& lines) {
    std::string html = "<pre>";
    for (const std::string& l : lines) html += Xml(l) + "\n";
    return Xml(html + "</pre>");
}

std::string Coord(const GeoPoint& p) {
    return Format("%.7f,%.7f,%.1f", p.lonDeg, p.latDeg, p.heightM);
}

class KmlOut {
  public:
    void Line(int depth, const std::string& s) {
        lines_.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + s);
    }
    void Element(int depth, const std::string& tag, const std::string& text) {
        Line(depth, "<" + tag + ">" + text + "</" + tag + ">");
    }
    void Style(const std::string& id, const std::vector<std::string>& body) {
        Line(2, "<Style id=\"" + id + "\">");
        for (const std::string& b : body) Line(3, b);
        Line(2, "</Style>");
    }
    void PointPlacemark(int depth, const std::string& name, const std::string& style,
                        const std::string& description, const GeoPoint& p, bool onGround) {
        Line(depth, "<Placemark>");
        Element(depth + 1, "name", Xml(name));
        if (!description.empty()) Element(depth + 1, "description", description);
        Element(depth + 1, "styleUrl", "#" + style);
        Line(depth + 1, "<Point>");
        Element(depth + 2, "altitudeMode", onGround ? "clampToGround" : "absolute");
        Element(depth + 2, "coordinates", Coord(p));
        Line(depth + 1, "</Point>");
        Line(depth, "</Placemark>");
    }
    void LinePlacemark(int depth, const std::string& name, const std::string& style,
                       const std::string& description, const std::vector<GeoPoint>& points,
                       bool onGround) {
        Line(depth, "<Placemark>");
        Element(depth + 1, "name", Xml(name));
        if (!description.empty()) Element(depth + 1, "description", description);
        Element(depth + 1, "styleUrl", "#" + style);
        Line(depth + 1, "<LineString>");
        if (onGround) Element(depth + 2, "tessellate", "1");
        Element(depth + 2, "altitudeMode", onGround ? "clampToGround" : "absolute");
        Element(depth + 2, "coordinates", Coords(points));
        Line(depth + 1, "</LineString>");
        Line(depth, "</Placemark>");
    }
    void BeginFolder(const std::string& name) {
        Line(2, "<Folder>");
        Element(3, "name", Xml(name));
    }
    void EndFolder() { Line(2, "</Folder>"); }
    static std::string Coords(const std::vector<GeoPoint>& points) {
        std::string s;
        for (const GeoPoint& p : points) s += (s.empty() ? "" : " ") + Coord(p);
        return s;
    }
    std::vector<std::string> lines_;
};

/// A point style's icon: the picture (kmzfiles.h), tinted by colour. The reference starts
/// with "./": Marble resolves "files/x.png" elsewhere and then draws no placemark, while every
/// viewer reads "./files/x.png" against the document (or inside the KMZ). No <scale>: Marble
/// shrinks a scaled icon to a few pixels, so the icons' sizes are drawn into the pictures.
std::string IconStyle(const char* colour, const char* icon) {
    return std::string("<IconStyle><color>") + colour + "</color><Icon><href>./" + icon +
           "</href></Icon></IconStyle>";
}

std::string LineStyle(const char* colour, int width) {
    return std::string("<LineStyle><color>") + colour + "</color><width>" + std::to_string(width) +
           "</width></LineStyle>";
}

std::string TrailDescription(const SceneTrail& t) {
    return Balloon({Format("azimuth %.3f deg (from north), dip %.3f deg, speed %.2f km/s",
                           t.azimuthDeg, t.thetaDeg, t.velKms),
                    Format("mirror point lon %.7f lat %.7f height %.1f m", t.mirror.lonDeg,
                           t.mirror.latDeg, t.mirror.heightM)});
}

void AddStyles(KmlOut& k) {
    k.Style("source", {IconStyle(kKmlSourceColour, kKmlSourceIcon),
                       "<LabelStyle><color>ff0000ff</color></LabelStyle>"});
    k.Style("observer", {IconStyle(kKmlObserverColour, kKmlObserverIcon),
                         "<LabelStyle><color>ffff0000</color></LabelStyle>"});
    k.Style("trail", {LineStyle(kKmlTrailColour, 4)});
    k.Style("trailEnd", {IconStyle(kKmlTrailColour, kKmlTrailEndIcon)});
    k.Style("specular", {IconStyle(kKmlSpecularColour, kKmlSpecularIcon)});
    k.Style("echoPath", {LineStyle("80ffffff", 1)});
    k.Style("groundTrack", {LineStyle("ff808080", 2)});
    k.Style("ellipse",
            {LineStyle("ff00ffff", 2), "<PolyStyle><color>4000ffff</color></PolyStyle>"});
    k.Style("alternative", {LineStyle("ff0080ff", 3)});
}

void AddStationsFolder(KmlOut& k, const Scene& scene) {
    k.BeginFolder("Stations");
    for (const SceneStation& s : scene.stations) {
        const bool source = s.kind == StationKind::Source;
        k.PointPlacemark(3, s.name, source ? "source" : "observer",
                         Xml(source ? "transmitter" : "receiver"), {s.lonDeg, s.latDeg, 0.0}, true);
    }
    k.EndFolder();
}

/// The trail, its ends and its mirror point; the trail's balloon is the summary.
void AddTrailFolder(KmlOut& k, const Scene& scene, const std::string& summary) {
    k.BeginFolder("Trail");
    k.LinePlacemark(3, "trail", "trail", summary, {scene.trail.begin, scene.trail.end}, false);
    k.PointPlacemark(3, "begin", "trailEnd", TrailDescription(scene.trail), scene.trail.begin,
                     false);
    k.PointPlacemark(3, "end", "trailEnd", TrailDescription(scene.trail), scene.trail.end, false);
    k.PointPlacemark(3, "mirror point", "specular", TrailDescription(scene.trail),
                     scene.trail.mirror, false);
    k.EndFolder();
}

/// The specular points, the echo paths through them and the ground track.
void AddEchoFolders(KmlOut& k, const Scene& scene) {
    k.BeginFolder("Specular points");
    for (const SpecularPoint& p : scene.speculars)
        k.PointPlacemark(3, p.label, "specular",
                         Balloon({Format("echo time %.3f s, model %.3f s, height %.1f m",
                                         p.echoTimeSec, p.modelTimeSec, p.point.heightM)}),
                         p.point, false);
    k.EndFolder();

    k.BeginFolder("Echo paths");
    for (const PairPath& p : scene.pairPaths)
        k.LinePlacemark(3, p.label, "echoPath", "", {p.transmitter, p.specular, p.receiver}, false);
    k.EndFolder();

    k.BeginFolder("Ground track");
    k.LinePlacemark(3, "ground track", "groundTrack", "", {scene.groundBegin, scene.groundEnd},
                    true);
    k.EndFolder();
}

/// The mirror point's one-sigma ellipse as a polygon, when the scene has one.
void AddUncertaintyFolder(KmlOut& k, const Scene& scene) {
    if (scene.ellipse.empty()) return;
    k.BeginFolder("Uncertainty");
    k.Line(3, "<Placemark>");
    k.Element(4, "name", "mirror point, one sigma");
    k.Element(4, "styleUrl", "#ellipse");
    k.Line(4, "<Polygon>");
    k.Element(5, "altitudeMode", "absolute");
    k.Line(5, "<outerBoundaryIs><LinearRing>");
    k.Element(6, "coordinates", KmlOut::Coords(scene.ellipse));
    k.Line(5, "</LinearRing></outerBoundaryIs>");
    k.Line(4, "</Polygon>");
    k.Line(3, "</Placemark>");
    k.EndFolder();
}

void AddAlternativesFolder(KmlOut& k, const Scene& scene) {
    if (scene.alternatives.empty()) return;
    k.BeginFolder("Alternatives");
    for (const AlternativeTrail& a : scene.alternatives)
        k.LinePlacemark(3, a.label + " (alternative)", "alternative",
                        Balloon({"alternative trail" + (a.note.empty() ? "" : ": " + a.note)}),
                        {a.trail.begin, a.trail.end}, false);
    k.EndFolder();
}

}  // namespace

std::string KmlText(const Scene& scene) {
    KmlOut k;
    k.Line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    k.Line(0, std::string("<kml xmlns=\"") + kKmlNamespace + "\">");
    k.Line(1, "<Document>");
    const std::string title =
        "melvo: " +
        (scene.summary.eventName.empty() ? std::string("fit") : scene.summary.eventName);
    k.Element(2, "name", Xml(title));
    const std::string summary = Balloon(SummaryLines(scene));
    k.Element(2, "description", summary);
    AddStyles(k);
    AddStationsFolder(k, scene);
    AddTrailFolder(k, scene, summary);
    AddEchoFolders(k, scene);
    AddUncertaintyFolder(k, scene);
    AddAlternativesFolder(k, scene);
    k.Line(1, "</Document>");
    k.Line(0, "</kml>");
    std::string text;
    for (const std::string& l : k.lines_) text += l + "\n";
    return text;
}

namespace {

/// KmlText with CR LF line ends, as the program writes its text files.
std::string KmlFileText(const Scene& scene) {
    const std::string text = KmlText(scene);
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

void WriteKml(const std::string& path, const Scene& scene) {
    std::vector<FileContents> files{{path, KmlFileText(scene)}};
    // The icons beside it, in a folder made only where the KML's own folder exists: a KML
    // that cannot be written leaves nothing behind.
    const std::filesystem::path folder =
        std::filesystem::absolute(std::filesystem::path(path)).parent_path();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        for (const ArchiveEntry& icon : KmlIcons()) {
            const std::filesystem::path p = folder / icon.name;
            std::filesystem::create_directories(p.parent_path(), ec);
            files.push_back({p.string(), icon.bytes});
        }
    }
    WriteFilesAtomic(files);
}

std::string KmzBytes(const Scene& scene) {
    std::vector<ArchiveEntry> entries{{"doc.kml", KmlFileText(scene)}};
    for (const ArchiveEntry& icon : KmlIcons()) entries.push_back(icon);
    return ZipStored(entries);
}

void WriteKmz(const std::string& path, const Scene& scene) {
    WriteFileAtomic(path, KmzBytes(scene));
}

}  // namespace melvo::exporter
