// Version tags, record lines and link-code characters of the network format.
#include "model/network/network_format.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kez {

int NetworkVersionOfTag(std::string_view tag) {
    // Each accepted tag must match in full, so "Vux 1.0" and "Vux 1.03" never stand for each
    // other; no tag gives version 2.
    static constexpr std::array<std::pair<std::string_view, int>, 8> kTags = {{{"Vux 1.0", 1},
                                                                              {"Vux 1.03", 3},
                                                                              {"Vux 1.04", 4},
                                                                              {"Vux 1.05", 5},
                                                                              {"Vux 1.06", 6},
                                                                              {"Vux 1.07", 7},
                                                                              {"Vux 1.08", 8},
                                                                              {"Vux 1.09", 9}}};
    for (const auto& [text, version] : kTags) {
        if (tag == text) return version;
    }
    // An unlisted tag gives 0, which SetNetworkVersionFlags turns into all flags cleared.
    return 0;
}

void SetNetworkVersionFlags(NetworkState& net, int version) {
    net.NetworkVersion = version;
    // Only 1.03 to 1.05 count as the old format. Version 1 sets none of the five flags.
    net.NetworkOldFormat = version >= 3 && version <= 5;
    net.NetworkAtLeast106 = version >= 6;
    net.NetworkAtLeast107 = version >= 7;
    // 1.08 and 1.09 get their own flags rather than an "at least" flag. Later code tests either of
    // them where shape points and records carry longitude and latitude.
    net.NetworkIs108 = version == 8;
    net.NetworkIs109 = version == 9;
}

bool MarkerSearch::IsMarker(std::string_view text, std::int64_t line) {
    // An exact match ends the search at once, even after a near miss was recorded earlier.
    if (text == marker_) return true;
    // A near miss is the marker followed only by blanks or TABs, for example "END OF APPLICATION
    // ". Only the first such line is kept, because nearLine_ stays fixed once it is set.
    if (nearLine_ == 0 && text.size() > marker_.size() && text.starts_with(marker_) &&
        text.find_first_not_of(" \t", marker_.size()) == std::string_view::npos) {
        nearLine_ = line;
    }
    return false;
}

std::string MarkerSearch::Miss(std::string_view otherwise) const {
    // MissLine and this message agree: both name the near miss when there was one.
    if (!NearMiss()) return std::string(otherwise);
    return "\"" + std::string(marker_) + "\" has blanks or TABs after it";
}

bool SkipToEndOfApplication(NetworkCursor& f, MarkerSearch& search) {
    while (!f.Eof()) {
        // The line number is taken before ReadLine moves the cursor, so it names the line being
        // tested.
        const std::int64_t line = f.Line();
        if (search.IsMarker(f.ReadLine().substr(0, 34), line)) return true;
    }
    return false;
}

namespace {

RecordFlag ReadFlag(NetworkCursor& f, const NetworkState& net) {
    // From 1.06 the flag is an integer: 1 is True and any other value is False, so Other never
    // arises there.
    if (net.NetworkAtLeast106) return f.ReadInt() == 1 ? RecordFlag::True : RecordFlag::False;
    // Older files hold the flag as five characters, the blank-padded " TRUE" or "FALSE". Anything
    // else is Other.
    const std::string_view text = f.ReadText(5);
    if (text == " TRUE") return RecordFlag::True;
    if (text == "FALSE") return RecordFlag::False;
    return RecordFlag::Other;
}

}  // namespace

void ReadNodeRecordLine(NetworkCursor& f, const NetworkState& net, NodeRecordLine& r) {
    // Resetting first means a FALSE or Other record leaves every number field 0 for the caller.
    r = NodeRecordLine{};
    r.flag = ReadFlag(f, net);
    if (r.flag != RecordFlag::True) return;
    r.X = f.ReadInt();
    r.Y = f.ReadInt();
    (void)f.ReadInt();
    // The fourth integer of the line was read and discarded just above, so this is the fifth
    // field.
    r.number = f.ReadInt();
    r.type = f.ReadInt();
    r.valueCount = f.ReadInt();
    if (net.NetworkIs108 || net.NetworkIs109) {
        r.longitude = f.ReadInt();
        r.latitude = f.ReadInt();
    }
}

void ReadLinkRecordLine(NetworkCursor& f, const NetworkState& net, LinkRecordLine& r) {
    // As with node records, a record that is not TRUE keeps the zeroed fields.
    r = LinkRecordLine{};
    r.flag = ReadFlag(f, net);
    if (r.flag != RecordFlag::True) return;
    r.AX = f.ReadInt();
    r.AY = f.ReadInt();
    r.BX = f.ReadInt();
    r.BY = f.ReadInt();
    r.type = f.ReadInt();
    r.ANode = f.ReadInt();
    r.BNode = f.ReadInt();
    r.valueCount = f.ReadInt();
    // Before 1.06 there is no shape-point count, so shapeCount stays 0.
    if (net.NetworkAtLeast106) r.shapeCount = f.ReadInt();
}

namespace {

// The first of `fields` (named) that the blank-separated tokens of `line` do not hold
// as 32-bit integers.
std::string FieldsProblem(std::string_view line, std::initializer_list<std::string_view> fields,
                          std::string_view whose) {
    // pos carries over between fields, so each field takes the next blank- or TAB-separated token.
    // Tokens after the last listed field are not checked.
    std::size_t pos = 0;
    for (const std::string_view field : fields) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        const std::size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
        const std::string_view token = line.substr(start, pos - start);
        // Example: the line "3 4" checked for X, Y and the fourth number gives "record line ends
        // before the fourth number".
        if (token.empty()) return std::string(whose) + " ends before the " + std::string(field);
        int value = 0;
        if (!ParseNetworkInt(token, value)) return std::string(field) + " not a 32-bit integer";
    }
    return {};
}

// The line after an old-format flag (" TRUE"): its fields; "" for any other flag.
bool AfterOldFlag(std::string_view& line, int version) {
    // From 1.06 the flag is an integer token and is checked as the field named "flag".
    if (version >= 6) return true;
    // For the old format, a FALSE record or an unknown flag leaves the line unchecked, and the
    // caller gets "".
    if (line.substr(0, 5) != " TRUE") return false;
    line.remove_prefix(5);
    return true;
}

}  // namespace

std::string NodeRecordLineProblem(std::string_view line, int version) {
    constexpr std::string_view kRecord = "record line";
    if (!AfterOldFlag(line, version)) return {};
    // Only 1.08 and 1.09 add longitude and latitude to a node record line.
    const bool positions = version == 8 || version == 9;
    if (version >= 6) {
        if (positions) {
            return FieldsProblem(line, {"flag", "X", "Y", "fourth number", "node number", "node type", "value count",
                                        "longitude", "latitude"},
                                 kRecord);
        }
        return FieldsProblem(line, {"flag", "X", "Y", "fourth number", "node number", "node type", "value count"},
                             kRecord);
    }
    return FieldsProblem(line, {"X", "Y", "fourth number", "node number", "node type", "value count"}, kRecord);
}

std::string LinkRecordLineProblem(std::string_view line, int version) {
    constexpr std::string_view kRecord = "record line";
    if (!AfterOldFlag(line, version)) return {};
    if (version >= 6) {
        return FieldsProblem(line, {"flag", "A-end X", "A-end Y", "B-end X", "B-end Y", "link type", "A node",
                                    "B node", "value count", "shape-point count"},
                             kRecord);
    }
    return FieldsProblem(line, {"A-end X", "A-end Y", "B-end X", "B-end Y", "link type", "A node", "B node",
                                "value count"},
                         kRecord);
}

std::string ShapePointLineProblem(std::string_view line, int version) {
    constexpr std::string_view kShape = "shape-point line";
    // Shape-point lines have no flag, so the line is checked as it stands in every version.
    if (version == 8 || version == 9) {
        return FieldsProblem(line, {"shape x", "shape y", "shape longitude", "shape latitude"},
                             kShape);
    }
    return FieldsProblem(line, {"shape x", "shape y"}, kShape);
}

int ZoneTripsValue(const NetworkState& net, const NodeRecordLine& r) {
    if (!IsZoneRecord(r)) return 0;
    // Example: with an extended link class, a type 6 zone gives k = 9, so the trips are value 10.
    // Without extended classes k = 6, giving value 7.
    const int k = net.LinkClassExtended ? (r.type == 2 ? 8 : 9) : (net.ZoneClassExtended ? 8 : 6);
    // The record needs more than k values. A positive width at k + 1 also gives 0, so that value
    // is never written over.
    if (r.valueCount <= k || net.ZoneAttributeWidths[static_cast<std::size_t>(k + 1)] > 0) return 0;
    return k + 1;
}

int LoadedLinkValueCount(const NetworkState& net, int type) {
    const LinkValueFlags f = LinkValueFlagsOf(net);
    // Past the highest value the readers take, as their LinkValueReach say.
    switch (type) {
        case 1:
            // Always up to 6 (the free-flow time); extended 7-12 (added time, length,
            // equivalent, share, greens); with capacity changes 13-17 (the change,
            // count and weight); wide 18, 19 (the actuated greens).
            if (f.wide) return 20;
            if (f.capacityChanges) return 18;
            // Example: type 1 with only the extended flag set reads values up to 12, so 13 is
            // returned.
            return f.extended ? 13 : 7;
        case 2:
        case 4:
            // Always up to 8 (the free-flow time); extended 9-20; with capacity
            // changes 21-27 (the changes, counts and weight); wide 28-31.
            if (f.wide) return 33;
            if (f.capacityChanges) return 29;
            return f.extended ? 22 : 10;
        case 3:
            // Always 2-4 (speed, times); extended 5 (length); with capacity changes
            // 6, 7 (the added times).
            if (f.capacityChanges) return 9;
            // Type 3 has no wide case, so a wide network with capacity changes still gets 9.
            return f.extended ? 7 : 6;
        case 5: return 2;  // 1 the code
        case 6:
        case 7: return 3;  // 1 the code (type 7 extended: its length)
        // Every other type carries no volumes, so 0 means no lengthening.
        default: return 0;
    }
}

bool IsSignCharacter(char c) {
    switch (c) {
        case '1':
        case '2':
        case '3':
        case 'O':
        case 'R':
        case 'Y':
        case 'o':
        case 'y':
            return true;
        default:
            return false;
    }
}

bool IsGeometryCode(char c) {
    // The sign characters are all in this list, so IsControlLetter accepts signs through this
    // test. The '\0' test keeps the null character from ever counting as a code.
    constexpr std::string_view kCodes = "123DEFGHJKNORSVWYZoy";
    return c != '\0' && kCodes.find(c) != std::string_view::npos;
}

bool IsProgressionCode(char c) { return c >= '1' && c <= '6'; }

bool IsControlLetter(char c) { return c == 'M' || c == 'm' || IsGeometryCode(c); }

FunctionalClasses FunctionalClassOfLetter(char c) {
    // Case matters: 'M' and 'm' give different classes, and 'c' is the only lower-case letter
    // besides 'm'. Unlisted letters give Other.
    switch (c) {
        case 'F': return FunctionalClasses::Freeway;
        case 'E': return FunctionalClasses::Expressway;
        case 'M': return FunctionalClasses::Major;
        case 'm': return FunctionalClasses::Minor;
        case 'c': return FunctionalClasses::Collector;
        case 'A': return FunctionalClasses::UserA;
        case 'B': return FunctionalClasses::UserB;
        case 'C': return FunctionalClasses::UserC;
        case 'D': return FunctionalClasses::UserD;
        case 'P': return FunctionalClasses::UserP;
        case 'Q': return FunctionalClasses::UserQ;
        case 'R': return FunctionalClasses::UserR;
        default: return FunctionalClasses::Other;
    }
}

std::string_view NumericLinkCode(long long a) {
    static constexpr std::array<std::string_view, 10> kCodes = {"0S3OS3U", "013O13U", "023O23U", "0R3OR3U",
                                                                "0E3OE3U", "0W3OW3U", "0D3OD3U", "0Z3OZ3U",
                                                                "0M3OM3U", "0m3Om3U"};
    // Negative codes and codes of 100 or more fall back to the first entry, as do codes 0 to 9.
    if (a < 0) return kCodes[0];
    // Example: a = 37 gives tens = 3 and the fourth entry. The unit digit never matters.
    const long long tens = a / 10;
    if (tens < 0 || tens > 9) return kCodes[0];
    return kCodes[static_cast<std::size_t>(tens)];
}

}  // namespace kez
