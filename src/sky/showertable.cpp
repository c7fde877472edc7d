#include "sky/showertable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "common/errors.h"
#include "common/format.h"
#include "common/parse.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "sky/meteororbit.h"

namespace melvo {

namespace {

enum class Col {
    IauNo,
    AdNo,
    Code,
    Name,
    Status,
    SolLon,
    Ra,
    Dec,
    DRa,
    DDec,
    Vg,
    A,
    Q,
    E,
    Peri,
    Node,
    Inc,
    SolLonBegin,
    SolLonEnd,
    DVg,
    Radius,
    VgSpread,
    Reference
};

// Splits at each bar, trims, and takes off one pair of double quotes. Empty fields are kept, so
// that positions go on matching the header: "a||b" gives three fields, and a closing bar gives an
// empty last one.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = line.find('|', start);
        std::string f = Trim(std::string_view(line).substr(
            start, bar == std::string::npos ? std::string::npos : bar - start));
        if (f.size() >= 2 && f.front() == '"' && f.back() == '"')
            f = Trim(f.substr(1, f.size() - 2));
        out.push_back(f);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}

// Changes ASCII letters alone, so the result does not depend on the locale and other bytes pass
// through unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

/// The column a header name stands for; false for a column the comparison does not use.
bool ColumnOf(const std::string& header, Col& col) {
    // Every name below begins with a letter: a number is no header, without a look-up.
    const char first = header.empty() ? '\0' : header[0];
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
    std::string h = Lower(header);
    const std::size_t underscore = h.find('_');
    if (underscore != std::string::npos) h = h.substr(0, underscore);
    static const std::map<std::string, Col> names = {{"iauno", Col::IauNo},
                                                     {"adno", Col::AdNo},
                                                     {"code", Col::Code},
                                                     {"name", Col::Name},
                                                     {"shower name", Col::Name},
                                                     {"s", Col::Status},
                                                     {"lasun", Col::SolLon},
                                                     {"ra", Col::Ra},
                                                     {"dec", Col::Dec},
                                                     {"de", Col::Dec},
                                                     {"dra", Col::DRa},
                                                     {"ddec", Col::DDec},
                                                     {"dde", Col::DDec},
                                                     {"vg", Col::Vg},
                                                     {"a", Col::A},
                                                     {"q", Col::Q},
                                                     {"e", Col::E},
                                                     {"peri", Col::Peri},
                                                     {"node", Col::Node},
                                                     {"inc", Col::Inc},
                                                     {"lasunmax", Col::SolLon},
                                                     {"lasunbegin", Col::SolLonBegin},
                                                     {"lasunbeg", Col::SolLonBegin},
                                                     {"lasunend", Col::SolLonEnd},
                                                     {"dvg", Col::DVg},
                                                     {"radius", Col::Radius},
                                                     {"vgspread", Col::VgSpread},
                                                     {"reference", Col::Reference},
                                                     {"ref", Col::Reference}};
    const auto it = names.find(h);
    if (it == names.end()) return false;
    col = it->second;
    return true;
}

using Layout = std::map<Col, std::size_t>;

// Maps each known column to its field position. Unknown headings get no entry but still count,
// which keeps the later positions right. When two headings mean the same column, such as "De" and
// "Dec", the first one wins.
Layout LayoutOf(const std::vector<std::string>& headers) {
    Layout layout;
    for (std::size_t k = 0; k < headers.size(); ++k) {
        Col c{};
        if (ColumnOf(headers[k], c) && layout.find(c) == layout.end()) layout[c] = k;
    }
    return layout;
}

// Both the code and the solar longitude heading are asked for, because a single field of a data
// row could match a short name such as "a", "e" or "s" by chance.
bool IsHeader(const std::vector<std::string>& fields) {
    bool code = false, sol = false;
    for (const std::string& f : fields) {
        Col c{};
        if (!ColumnOf(f, c)) continue;
        code = code || c == Col::Code;
        sol = sol || c == Col::SolLon;
    }
    return code && sol;
}

// Built from heading names rather than numbers, so LP and activity hold positions 0 and 5 although
// no column stands for them, and Code lands at 3.
Layout MdcLayout() {
    return LayoutOf({"LP", "IAUNo", "AdNo", "Code", "shower name", "activity", "s", "LaSun", "Ra",
                     "De", "dRa", "dDe", "Vg", "a", "q", "e", "peri", "node", "inc"});
}

// Gives the default when the layout lacks the column, when the row is too short to reach it, and
// when the text is not a number.
double Number(const std::vector<std::string>& fields, const Layout& layout, Col c,
              double missing = kNoValue) {
    const auto it = layout.find(c);
    if (it == layout.end() || it->second >= fields.size()) return missing;
    // The MDC list writes uncertain values in parentheses: "(26.8)".
    std::string f = fields[it->second];
    if (f.size() >= 2 && f.front() == '(' && f.back() == ')') f = f.substr(1, f.size() - 2);
    double v = 0.0;
    return TryStrToFloat(f, v) ? v : missing;
}

/// The numbers of one row, each column read once: Number's value without its default.
class RowNumbers {
  public:
    // Holds references, so the fields and the layout must outlive this object and stay unchanged
    // while it is in use, or cached and fresh values would disagree.
    RowNumbers(const std::vector<std::string>& fields, const Layout& layout)
        : fields_(fields), layout_(layout) {}
    double operator()(Col c, double missing = kNoValue) const {
        const auto k = static_cast<std::size_t>(c);
        if (!read_[k]) {
            // The cache stores NaN for a missing value and never the caller's default. The range
            // check can thus see a missing drift as NaN, while the later read of the same column
            // gets 0.
            value_[k] = Number(fields_, layout_, c);
            read_[k] = true;
        }
        return std::isnan(value_[k]) ? missing : value_[k];
    }

  private:
    static constexpr std::size_t kColumns = static_cast<std::size_t>(Col::Reference) + 1;
    const std::vector<std::string>& fields_;
    const Layout& layout_;
    mutable std::array<double, kColumns> value_{};
    mutable std::array<bool, kColumns> read_{};
};

/// The values a column may hold, far beyond any shower list's but keeping every sum, product
/// and conversion of the comparison finite (and the numbers of a column in the wrong unit out).
struct ColumnRange {
    Col col;
    const char* what;
    double lo, hi;
    const char* unit;
};
constexpr ColumnRange kColumnRanges[] = {
    {Col::IauNo, "IAUNo", 0, 99999, ""},
    {Col::AdNo, "AdNo", -99999, 99999, ""},
    {Col::Status, "status", -99, 99, ""},
    {Col::SolLon, "LaSun", -360, 720, " deg"},
    {Col::Ra, "RA", -360, 720, " deg"},
    {Col::Dec, "Dec", -90, 90, " deg"},
    {Col::DRa, "dRA", -90, 90, " deg per deg"},
    {Col::DDec, "dDec", -90, 90, " deg per deg"},
    {Col::Vg, "Vg", 0, 1000, " km/s"},
    {Col::A, "a", -1e6, 1e6, " au"},
    {Col::Q, "q", 0, 1e6, " au"},
    {Col::Peri, "peri", -360, 720, " deg"},
    {Col::Node, "node", -360, 720, " deg"},
    {Col::Inc, "inc", 0, 180, " deg"},
    {Col::SolLonBegin, "LaSunBegin", -360, 720, " deg"},
    {Col::SolLonEnd, "LaSunEnd", -360, 720, " deg"},
    {Col::DVg, "dVg", -10, 10, " km/s per deg"},
    {Col::Radius, "Radius", 0, 90, " deg"},
    {Col::VgSpread, "VgSpread", 0, 100, " km/s"},
};

/// The first value of a row outside its column's range, as a message; "" when none is.
std::string OutOfRange(const RowNumbers& number, const std::string& title, int line) {
    for (const ColumnRange& r : kColumnRanges) {
        const double v = number(r.col);
        // A missing value passes; whether the row can do without it is settled in
        // ParseShowerTable. An infinite one fails the range and is reported.
        if (std::isnan(v) || (v >= r.lo && v <= r.hi)) continue;
        return Format("%s, line %d: %s %s outside %s..%s%s", title, line, r.what, ValueText(v),
                      ValueText(r.lo), ValueText(r.hi), r.unit);
    }
    return "";
}

// A missing column or a short row gives an empty string, which for the code makes ParseShowerTable
// skip the row.
std::string Text(const std::vector<std::string>& fields, const Layout& layout, Col c) {
    const auto it = layout.find(c);
    return it == layout.end() || it->second >= fields.size() ? std::string() : fields[it->second];
}

/// The line of text starting at pos (without its end: CR LF, LF or a lone CR); pos moves
/// past the end.
std::string NextLine(const std::string& text, std::size_t& pos) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::string line = text.substr(pos, end - pos);
    pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    return line;
}

/// The fields of a comment line's body: "# Columns: IAUNo|Code|..." or ": LP|IAUNo|...":
/// the text before the first field name is the comment mark and any label.
std::vector<std::string> CommentFields(const std::string& trimmed) {
    std::string body = trimmed.substr(1);
    const std::size_t colon = body.find(':');
    if (colon != std::string::npos && colon < body.find('|')) body = body.substr(colon + 1);
    return SplitFields(body);
}

/// The eccentricity as the row gives it, or from a and q: one of 10 or more is a slip of the
/// list (one row has 761 for 0.761 beside a and q that give 0.775), and a tiny a beside q
/// gives no orbit.
double EccentricityOf(double e, double aAu, double qAu) {
    if (!(e >= 0.0 && e < 10.0)) e = kNoValue;
    if (std::isnan(e) && std::isfinite(aAu) && std::isfinite(qAu) && aAu != 0.0)
        e = 1.0 - qAu / aAu;
    if (!(e >= 0.0 && e < 10.0)) e = kNoValue;
    return e;
}

/// The shower of one row of numbers and texts.
Shower ShowerOfRow(const std::vector<std::string>& fields, const Layout& layout,
                   const RowNumbers& number) {
    Shower s;
    s.code = Text(fields, layout, Col::Code);
    s.name = Text(fields, layout, Col::Name);
    s.iauNo = static_cast<int>(number(Col::IauNo, 0.0));
    s.solLonDeg = number(Col::SolLon);
    s.raDeg = number(Col::Ra);
    s.decDeg = number(Col::Dec);
    s.solLonBeginDeg = number(Col::SolLonBegin);
    s.solLonEndDeg = number(Col::SolLonEnd);
    s.dRaPerDegSolLon = number(Col::DRa, 0.0);
    s.dDecPerDegSolLon = number(Col::DDec, 0.0);
    s.vgKms = number(Col::Vg);
    s.dVgPerDegSolLon = number(Col::DVg, 0.0);
    s.radiusDeg = number(Col::Radius);
    s.vgSpreadKms = number(Col::VgSpread);
    s.reference = Text(fields, layout, Col::Reference);
    s.aAu = number(Col::A);
    s.qAu = number(Col::Q);
    s.e = EccentricityOf(number(Col::E), s.aAu, s.qAu);
    s.omegaDeg = number(Col::Peri);
    s.nodeDeg = number(Col::Node);
    s.iDeg = number(Col::Inc);
    return s;
}

/// A row the comparison cannot use: no code, solar longitude, radiant or positive V_g, or a
/// negative status.
bool UnusableRow(const Shower& s, double status) {
    return s.code.empty() || std::isnan(s.solLonDeg) || std::isnan(s.raDeg) ||
           std::isnan(s.decDeg) || std::isnan(s.vgKms) || !(s.vgKms > 0.0) || status < 0.0;
}

/// The showers of a table, one per IAU number and code: of several rows the one of the
/// lowest AdNo, in the place of the first.
class ShowersByLowestAdNo {
  public:
    explicit ShowersByLowestAdNo(std::vector<Shower>& showers) : showers_(showers) {}
    void Add(const Shower& s, double adNo) {
        const auto key = std::make_pair(s.iauNo, s.code);
        const auto seen = lowest_.find(key);
        if (seen == lowest_.end()) {
            lowest_[key] = {adNo, showers_.size()};
            showers_.push_back(s);
        } else if (adNo < seen->second.first) {
            seen->second.first = adNo;
            showers_[seen->second.second] = s;
        }
    }

  private:
    std::vector<Shower>& showers_;
    std::map<std::pair<int, std::string>, std::pair<double, std::size_t>> lowest_;
};

/// Lists of mean radiants without orbits (the networks' tables) still give the D criteria:
/// the orbit of a meteoroid on the mean radiant at the maximum, worked out where the criteria
/// are (ElementsOfShower). A row with part of an orbit keeps it as given (no D criteria then).
void MarkOrbitsFromRadiant(std::vector<Shower>& showers) {
    for (Shower& s : showers)
        s.orbitFromRadiant = std::isnan(s.aAu) && std::isnan(s.qAu) && std::isnan(s.e) &&
                             std::isnan(s.iDeg) && std::isnan(s.omegaDeg) && std::isnan(s.nodeDeg);
}

}  // namespace

bool ParseShowerTable(const std::string& text, const std::string& title, ShowerTable& table,
                      std::string& message) {
    ShowerTable out;
    out.title = title;
    Layout layout;
    bool haveLayout = false;
    ShowersByLowestAdNo showers(out.showers);
    std::size_t pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        const std::string line = NextLine(text, pos);
        ++lineNumber;
        const std::string trimmed = Trim(line);
        if (trimmed.empty()) continue;
        const char first = trimmed[0];
        const bool comment = first == '#' || first == ':' || first == '+';
        if (line.find('|') == std::string::npos) continue;
        const std::vector<std::string> fields =
            comment ? CommentFields(trimmed) : SplitFields(line);
        if (IsHeader(fields)) {
            layout = LayoutOf(fields);
            haveLayout = true;
            continue;
        }
        if (comment) continue;
        if (!haveLayout) {
            layout = MdcLayout();
            haveLayout = true;
        }
        const RowNumbers number(fields, layout);
        if (std::string why = OutOfRange(number, title, lineNumber); !why.empty()) {
            message = why;
            return false;
        }
        const Shower s = ShowerOfRow(fields, layout, number);
        if (UnusableRow(s, number(Col::Status, 0.0))) {
            ++out.skippedRows;
            continue;
        }
        showers.Add(s, number(Col::AdNo, 0.0));
    }
    if (out.showers.empty()) {
        message = title + ": no shower rows (code, solar longitude, radiant and V_g)";
        return false;
    }
    MarkOrbitsFromRadiant(out.showers);
    message = Format("%s: %d showers", title, static_cast<int>(out.showers.size()));
    table = std::move(out);
    return true;
}

bool ReadShowerTable(const std::string& path, ShowerTable& table, std::string& message) {
    std::string text;
    try {
        text = ReadTextFile(path);
    } catch (const EInOutError& e) {
        message = FileExists(path) ? e.what() : path + " not opened";
        return false;
    }
    std::string title = path;
    const std::size_t slash = title.find_last_of("/\\");
    if (slash != std::string::npos) title = title.substr(slash + 1);
    return ParseShowerTable(text, title, table, message);
}

}  // namespace melvo
