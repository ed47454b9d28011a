// Link processing of the network reader and the link-section work-file lines.
#include "model/network/network_link_rules.h"

#include <cmath>

#include "model/context.h"
#include "model/network/network_files.h"
#include "model/network/network_format.h"
#include "model/parameter_checks.h"
#include "model/pass_count.h"
#include "model/text/text_format.h"

namespace kez {

namespace {

// Values that are not finite, or beyond ±9e15, give 0 instead of overflowing long long; other
// values go to RoundHalfEven.
long long RoundValue(double x) {
    if (!std::isfinite(x) || std::fabs(x) > 9.0e15) return 0;
    return RoundHalfEven(x);
}

// NodeType 1 marks an intersection; node must be a valid index into NetworkNodes.
bool IsIntersection(const NetworkState& net, int node) {
    return net.NetworkNodes[static_cast<std::size_t>(node)].NodeType == 1;
}

// Count codes: one-way links know D, E, d, e; two-way links also B and b; any other
// character counts as d.
char OneWayCountCode(char c) { return (c == 'D' || c == 'E' || c == 'd' || c == 'e') ? c : 'd'; }
char TwoWayCountCode(char c) {
    return (c == 'B' || c == 'D' || c == 'E' || c == 'b' || c == 'd' || c == 'e') ? c : 'd';
}

// A line of a link-section file.
void AddLine(std::string& file, std::string_view line) {
    // Every link-section line ends in CR LF.
    file.append(line);
    file.append("\r\n");
}

// The value that holds a link's speed.
constexpr int kSpeedValue = 2;
constexpr std::uint16_t kLinkIs = 7;  // "Link is"

// The values it takes of each link type are those kLinkProcessingValues holds.
class LinkProcessor {
public:
    // The code and value 1 are kept as read, before DecodeThroughCode or the code rebuilds change
    // v_, so the notes show the code as the file wrote it.
    LinkProcessor(const LinkContext& c, LinkRecord& link, int l, LinkValues v,
                  const std::vector<ShapePointRecord>& shapes, LinkLines& out, LinkFailure& failure)
        : c_(c), net_(c.net), link_(link), l_(l), v_(v), shapes_(shapes), files_(out), failure_(failure),
          writtenCode_(v.code), writtenNumber_(v.values[1]) {}

    bool Process(int type);

private:
    // Values are indexed from 1, as in the record; slot 0 is not used.
    double& V(int k) { return v_.values[static_cast<std::size_t>(k)]; }
    std::string& Code() { return v_.code; }
    // Code positions are 1-based, and positions up to 8 are read, which the code padded to 8
    // characters allows.
    char CodeChar(int k) { return Code()[static_cast<std::size_t>(k - 1)]; }
    std::string CodeOf(std::initializer_list<int> positions, char last = '\0');

    // Fills the failure with message, detail, suffix, link number and value, and returns false so
    // callers can return its result directly. The last two fields are filled only by the Scale
    // failure.
    bool Fail(std::uint16_t message, std::uint16_t detail, int number, std::string suffix = {}, int value = 0) {
        failure_ = {message, detail, std::move(suffix), number, value, {}, 0};
        return false;
    }
    // The code as the file writes it, for a note on it.
    void NoteWrittenCode() {
        // A numeric code is noted as value 1 in its shortest text, not as the rebuilt letter code.
        files_.writtenCode = c_.layout.LinkCodeIsText ? writtenCode_ : ShortestText(writtenNumber_);
    }
    // The code of the line just added to "Saturate.tmp" (geometry and progression
    // A to B, then B to A) as the intersections test it.
    void NoteSaturateCode() {
        const std::string& code = Code();
        // The code passes only when its first four characters alternate geometry and progression
        // codes; anything else is marked refused.
        if (code.size() >= 4 && IsGeometryCode(code[0]) && IsProgressionCode(code[1]) && IsGeometryCode(code[2]) &&
            IsProgressionCode(code[3])) {
            return;
        }
        files_.codeRefused = true;
        NoteWrittenCode();
    }
    // A control character (2, or 5 of a two-way link's extended code) that is no
    // control letter: the link has no ramp meter, sign or signal geometry by it.
    void NoteControlCharacters(bool bothWays) {
        if (!c_.layout.LinkCodeIsText) return;
        // Position 5 is examined only for a two-way link with the extended code.
        for (const int k : {2, 5}) {
            if (k == 5 && !bothWays) break;
            const char c = CodeChar(k);
            // Blanks, control bytes and known control letters are accepted; only the first
            // offending position is noted.
            if (static_cast<unsigned char>(c) <= ' ' || IsControlLetter(c)) continue;
            files_.unknownControl = c;
            files_.unknownControlPlace = k;
            NoteWrittenCode();
            return;
        }
    }
    void DecodeThroughCode();
    void DecodeFunctionalClass();
    bool CompleteLinkTime();

    bool OneWay();
    bool TwoWay(int type);
    bool Dummy(int type);
    bool StringLink(int type);
    bool DistrictLink();
    // A two-way link closed in both directions, without added time or length.
    void CloseAsTwoWay();

    std::string Prefix();
    void WriteOneWayLines(char cc);
    void WriteTwoWayLines(char cc);
    void WriteDummyLines(int type);

    const LinkContext& c_;
    const NetworkState& net_;
    LinkRecord& link_;
    int l_;
    LinkValues v_;
    const std::vector<ShapePointRecord>& shapes_;
    LinkLines& files_;
    LinkFailure& failure_;
    std::string writtenCode_;
    double writtenNumber_;
    double speed_ = 0;
    double length_ = 0;
};

// Example: positions {2, 3, 2, 3, 4} with last 'U' give six characters: code characters 2 and 3
// twice, then 4, then U.
std::string LinkProcessor::CodeOf(std::initializer_list<int> positions, char last) {
    std::string code;
    for (const int k : positions) code += CodeChar(k);
    if (last != '\0') code += last;
    return code;
}

void LinkProcessor::DecodeThroughCode() {
    if (c_.layout.LinkCodeIsText) {
        const char first = CodeChar(1);
        // For a text code, the first character gives the through code when it is a digit, and 0
        // otherwise.
        link_.ThroughCode = (first >= '0' && first <= '9') ? static_cast<std::uint8_t>(first - '0') : 0;
        return;
    }
    // For a numeric code, the last decimal digit is the through code (1234 gives 4), and a
    // negative value gives 0. The code text is then rebuilt from the number and padded to 8, so
    // later CodeChar calls read that text.
    const long long a = RoundValue(V(1));
    link_.ThroughCode = a >= 0 ? static_cast<std::uint8_t>(a % 10) : 0;
    Code() = PadRight(NumericLinkCode(a), 8);
}

void LinkProcessor::DecodeFunctionalClass() {
    // AllowClass is indexed by class + 1; the letter 'N' closes the link both ways in time slot 0.
    link_.FunctionalClass = FunctionalClassOfLetter(CodeChar(4));
    const auto index = static_cast<std::size_t>(link_.FunctionalClass) + 1;
    if (c_.ctx.params.AllowClass[index] == 'N') {
        link_.TimeAB[0] = kClosedTime;
        link_.TimeBA[0] = kClosedTime;
    }
}

bool LinkProcessor::CompleteLinkTime() {
    // A negative speed (value 2) fails and names value 2; a speed of 0 falls back to the system
    // speed, which must be positive.
    if (speed_ < 0) return Fail(262, 0, 0, {}, kSpeedValue);
    if (speed_ == 0) {
        speed_ = net_.SystemSpeed;
        if (speed_ <= 0) return Fail(263, 0, 0);
    }
    if (net_.Scale <= 0) {
        // "Scale not positive!": the header's line that gives it, and the link that needs it.
        failure_ = {264, kLinkIs, {}, l_, 0, "Scale " + ShortestText(net_.Scale) + "; ", net_.ScaleLine};
        return false;
    }
    // The !(driven > 0) test also catches NaN.
    const double driven = speed_ * c_.ctx.params.ActualSpeedMultiplier;
    // A speed multiplier that is not positive gives no usable speed either.
    if (!(driven > 0)) return Fail(262, 0, 0);
    // With no length given, this sums the straight segments from A, through shape points
    // 1..NShapes, to B, then divides by Scale. Example: A (0,0), one shape point (3,4) and B
    // (3,10) give 5 + 6 = 11; with Scale 2 the length is 5.5.
    if (length_ == 0) {
        const NodeRecord& a = net_.NetworkNodes[static_cast<std::size_t>(link_.ANode)];
        const NodeRecord& b = net_.NetworkNodes[static_cast<std::size_t>(link_.BNode)];
        double x = a.X;
        double y = a.Y;
        double sum = 0;
        auto step = [&](double nx, double ny) {
            sum += std::sqrt((nx - x) * (nx - x) + (ny - y) * (ny - y));
            x = nx;
            y = ny;
        };
        for (int k = 1; k <= link_.NShapes; ++k) {
            const ShapePointRecord& p = shapes_[static_cast<std::size_t>(k)];
            step(p.x, p.y);
        }
        step(b.X, b.Y);
        length_ = sum / net_.Scale;
    }
    // Time in minutes is length × 60 / speed, so length 5.5 at a driven speed of 33 gives 10. Only
    // slots that are still 0 are filled, and B to A copies A to B's time.
    const double t = length_ * 60 / driven;
    if (link_.TimeAB[0] == 0) link_.TimeAB[0] = t;
    if (link_.TimeBA[0] == 0) link_.TimeBA[0] = link_.TimeAB[0];
    return true;
}

// The link number and its A and B nodes begin every Saturate and Dummy line.
std::string LinkProcessor::Prefix() {
    std::string line;
    AppendInt(line, l_);
    line += ' ';
    AppendInt(line, link_.ANode);
    line += ' ';
    AppendInt(line, link_.BNode);
    return line;
}

bool LinkProcessor::OneWay() {
    NoteControlCharacters(false);
    DecodeThroughCode();
    speed_ = V(2);
    const double f = net_.LinkTimeFactor;
    link_.TimeAB[0] = V(3) * f;
    // A one-way link is always closed from B to A.
    link_.TimeBA[0] = kClosedTime;
    if (CodeChar(2) == 'M' || CodeChar(2) == 'm') files_.meteredRamps = true;
    link_.SignPresent = IsSignCharacter(CodeChar(2));
    // Without the extended class, code character 7 is forced to 'U' and values 10-12 are cleared.
    // The count code read next then becomes 'd'.
    if (!net_.LinkClassExtended) {
        Code()[6] = 'U';
        V(10) = V(11) = V(12) = 0;
    }
    DecodeFunctionalClass();
    const char cc = OneWayCountCode(CodeChar(7));
    // The rebuilt code is characters 2 and 3 for A to B, repeated for B to A, then characters 4
    // and 7, which is the shape NoteSaturateCode tests.
    Code() = CodeOf({2, 3, 2, 3, 4, 7});
    length_ = net_.LinkClassExtended ? V(8) : 0;
    // If either the time or the length is missing, CompleteLinkTime derives it; it fills only what
    // is 0.
    if (link_.TimeAB[0] == 0 || length_ == 0) {
        if (!CompleteLinkTime()) return false;
    }
    link_.LLength = length_;
    link_.ExtraTimeAB = net_.LinkClassExtended ? V(7) : 0;
    link_.ExtraTimeBA = 0;
    WriteOneWayLines(cc);
    return true;
}

bool LinkProcessor::TwoWay(int type) {
    speed_ = V(2);
    link_.TimeAB[0] = V(3);
    link_.TimeBA[0] = V(4);
    const bool extended = net_.LinkClassExtended;
    char cc = 'd';
    // A type 3 link's times are not scaled by the link time factor, and its code is neither
    // decoded nor noted.
    const double f = type == 3 ? 1.0 : net_.LinkTimeFactor;
    if (type != 3) {
        NoteControlCharacters(extended);
        DecodeThroughCode();
        link_.TimeAB[0] *= f;
        link_.TimeBA[0] *= f;
        if (!extended) {
            // Without the extended class, value 9 takes value 7 and values 15-20 are cleared.
            V(9) = V(7);
            for (int k = 15; k <= 20; ++k) V(k) = 0;
        }
        // Value 9 falls back to value 7 when only value 7 is positive.
        if (V(9) == 0 && V(7) > 0) V(9) = V(7);
        link_.SignPresent = IsSignCharacter(CodeChar(2)) || (extended && IsSignCharacter(CodeChar(5)));
        DecodeFunctionalClass();
        cc = TwoWayCountCode(CodeChar(8));
        // The extended code takes B to A's characters from positions 5 and 6; the plain code
        // repeats positions 2 and 3 and ends in U.
        Code() = extended ? CodeOf({2, 3, 5, 6, 4, 7}) : CodeOf({2, 3, 2, 3, 4}, 'U');
    } else {
        link_.SignPresent = false;
    }
    // If no B to A time was given and DecodeFunctionalClass did not close that direction, A to B's
    // raw value with the same factor is used.
    if (V(4) == 0 && link_.TimeBA[0] < kClosedTime) link_.TimeBA[0] = V(3) * f;
    // Length comes from value 5 for type 3 and value 10 otherwise, but only with the extended
    // class; otherwise it is 0 and is derived.
    length_ = extended ? (type == 3 ? V(5) : V(10)) : 0;
    if (link_.TimeAB[0] == 0 || link_.TimeBA[0] == 0 || length_ == 0) {
        if (!CompleteLinkTime()) return false;
    }
    link_.LLength = length_;
    if (type != 3 && extended) {
        link_.ExtraTimeAB = V(11);
        link_.ExtraTimeBA = V(12);
    } else if (type == 3 && net_.CapacityChangePresent) {
        link_.ExtraTimeAB = V(6);
        link_.ExtraTimeBA = V(7);
    } else {
        link_.ExtraTimeAB = 0;
        link_.ExtraTimeBA = 0;
    }
    if (link_.TimeAB[0] < 0 || link_.TimeBA[0] < 0) {
        // The time refused: A to B's, else B to A's (value 3 stands for both when value 4 is 0).
        const int value = link_.TimeAB[0] < 0 || V(4) == 0 ? 3 : 4;
        return Fail(277, kLinkIs, l_, " " + PadRight(v_.label, 30), value);
    }
    if (type != 3) WriteTwoWayLines(cc);
    // A type 3 link whose text code starts with Y still goes through the checks above, and then
    // has its time and length zeroed.
    if (type == 3 && c_.layout.LinkCodeIsText && (CodeChar(1) == 'Y' || CodeChar(1) == 'y')) {
        link_.TimeAB[0] = 0;
        link_.TimeBA[0] = 0;
        link_.LLength = 0;
    }
    return true;
}

bool LinkProcessor::Dummy(int type) {
    // Type 6 is stored as a two-way link; type 5 is stored as type 1 only after its lines are
    // written.
    if (type == 6) link_.LinkType = 2;
    DecodeThroughCode();
    link_.SignPresent = IsSignCharacter(CodeChar(2));
    link_.TimeAB[0] = 0;
    // Type 5 closes the B to A direction; type 6 leaves both directions at zero time.
    link_.TimeBA[0] = type == 5 ? kClosedTime : 0;
    link_.ExtraTimeAB = 0;
    link_.ExtraTimeBA = 0;
    DecodeFunctionalClass();
    Code() = CodeOf({2, 3, 2, 3, 4}, 'U');
    WriteDummyLines(type);
    link_.LLength = 0;
    if (type == 5) link_.LinkType = 1;
    return true;
}

// kClosedTime also serves as the length of a closed link.
void LinkProcessor::CloseAsTwoWay() {
    link_.LinkType = 2;
    link_.ThroughCode = 0;
    link_.TimeAB[0] = kClosedTime;
    link_.TimeBA[0] = kClosedTime;
    link_.ExtraTimeAB = 0;
    link_.ExtraTimeBA = 0;
    link_.LLength = kClosedTime;
}

bool LinkProcessor::StringLink(int type) {
    CloseAsTwoWay();
    const bool a = IsIntersection(net_, link_.ANode);
    const bool b = IsIntersection(net_, link_.BNode);
    // A string link must join two intersections or two non-intersections; mixed ends fail.
    if (a != b) return Fail(279, 7, l_);
    if (a && b) {
        std::string line;
        AppendInt(line, link_.ANode);
        line += ' ';
        AppendInt(line, link_.BNode);
        // Type 9 lines carry only the two nodes, without the link number.
        if (type != 9) {
            line += ' ';
            AppendInt(line, l_);
        }
        AddLine(files_.IntTag, line);
    }
    return true;
}

bool LinkProcessor::DistrictLink() {
    // This is counted before the link can fail; the link-records reader restores the count when a
    // link fails.
    files_.districtLinks += 1;
    CloseAsTwoWay();
    int centroid = 0;
    // The centroid is the first 1-based zone whose node is either end of the link; if none
    // matches, the link fails.
    for (int k = 1; k <= net_.CentroidCount; ++k) {
        const int node = net_.ZoneNodeIndex[static_cast<std::size_t>(k - 1)];
        if (node == link_.ANode || node == link_.BNode) {
            centroid = k;
            break;
        }
    }
    if (centroid == 0) return Fail(421, 7, l_);
    std::string line;
    AppendInt(line, centroid);
    // Values 1 to 6 follow the centroid number.
    for (int k = 1; k <= 6; ++k) {
        line += ' ';
        AppendReal(line, V(k));
    }
    AddLine(files_.DistSplt, line);
    return true;
}

void LinkProcessor::WriteOneWayLines(char cc) {
    LinkLines& files = files_;
    // Count lines are written only with capacity-change data and count code D or d.
    const bool counted = net_.CapacityChangePresent && (cc == 'D' || cc == 'd');
    std::string line;
    if (counted) {
        if (V(16) > 0) {
            AppendInt(line, l_);
            line += " 0 ";
            AppendReal(line, V(16));
            AddLine(files.GrdCountO1, line);
        }
        line.clear();
        AppendInt(line, l_);
        AppendReal(line, V(17));
        line += ' ';
        line += cc;
        AddLine(files.GrdWeight, line);
    }
    // First-pass time lines are written only for count code 'e' with a positive value 3.
    if (c_.firstPass && cc == 'e' && V(3) > 0) {
        line.clear();
        AppendInt(line, l_);
        line += " 0 ";
        AppendReal(line, V(3));
        AddLine(files.GrdTime1, line);
    }
    // Base volumes carry value 4 for A to B and 0 for B to A.
    if (V(4) > 0) {
        line.clear();
        AppendInt(line, l_);
        AppendReal(line, V(4));
        line += " 0";
        AddLine(files.BaseVols, line);
    }
    // Only the B node is tested here; a two-way link tests both ends.
    if (IsIntersection(net_, link_.BNode)) {
        const bool dynamic = c_.ctx.run.DynamicRun && net_.CapacityChangePresent;
        const bool wide = net_.LinkClassWide;
        line = Prefix();
        auto real = [&](std::string_view before, double x) {
            line += before;
            AppendReal(line, x);
        };
        real(" ", V(5));
        real(" ", V(2));
        real(" 0.0 ", link_.LLength);
        real(" ", V(10));
        real(" 0.0 ", V(11));
        real(" 0.0 ", V(12));
        line += " 0.0 ";
        // Values 13-15 appear rounded only in a dynamic run with capacity-change data; otherwise
        // they are zeros.
        AppendInt(line, dynamic ? RoundValue(V(13)) : 0);
        line += ' ';
        AppendInt(line, dynamic ? RoundValue(V(14)) : 0);
        real(" ", dynamic ? static_cast<double>(RoundValue(V(15))) : 0.0);
        // Values 18 and 19 appear only with the wide link class.
        real(" 0.0 ", wide ? V(18) : 0.0);
        real(" 0.0 ", wide ? V(19) : 0.0);
        line += " 0.0 ";
        line += Code();
        AddLine(files.Saturate, line);
        NoteSaturateCode();
    }
}

void LinkProcessor::WriteTwoWayLines(char cc) {
    LinkLines& files = files_;
    const char include = c_.ctx.params.LinksInclude;
    const bool ccp = net_.CapacityChangePresent;
    // Count codes B and b are counted too when LinksInclude is A or C.
    const bool counted =
        ccp && (cc == 'D' || cc == 'd' || ((cc == 'B' || cc == 'b') && (include == 'A' || include == 'C')));
    std::string line;
    auto directionLine = [&](std::string& file, const char* dir, double value, bool withCode) {
        line.clear();
        AppendInt(line, l_);
        line += dir;
        AppendReal(line, value);
        if (withCode) {
            line += ' ';
            line += cc;
        }
        AddLine(file, line);
    };
    if (counted) {
        if (V(25) > 0) directionLine(files.GrdCountO1, " 0 ", V(25), false);
        if (V(26) > 0) directionLine(files.GrdCountO1, " 1 ", V(26), false);
        line.clear();
        AppendInt(line, l_);
        AppendReal(line, V(27));
        line += ' ';
        line += cc;
        AddLine(files.GrdWeight, line);
    }
    // Count codes b and e mark the links that get time and bidirectional lines.
    const bool timed = cc == 'b' || cc == 'e';
    if (c_.firstPass && ccp && timed) {
        if (V(25) > 0) directionLine(files.Bidirect, " 0 ", V(25), true);
        if (V(26) > 0) directionLine(files.Bidirect, " 1 ", V(26), true);
    }
    if (c_.firstPass && timed) {
        if (V(3) > 0) directionLine(files.GrdTime1, " 0 ", V(3), false);
        if (V(4) > 0) directionLine(files.GrdTime1, " 1 ", V(4), false);
    }
    if (V(5) > 0 || V(6) > 0) {
        line.clear();
        AppendInt(line, l_);
        AppendReal(line, V(5));
        line += ' ';
        AppendReal(line, V(6));
        AddLine(files.BaseVols, line);
    }
    // The Saturate line is written when either end is an intersection.
    if (IsIntersection(net_, link_.ANode) || IsIntersection(net_, link_.BNode)) {
        const bool dynamic = c_.ctx.run.DynamicRun && ccp;
        const bool wide = net_.LinkClassWide;
        line = Prefix();
        // The order matters: value 19 is written before 18.
        for (const double x : {V(7), V(2), V(9), link_.LLength, V(15), V(16), V(17), V(19), V(18), V(20)}) {
            line += ' ';
            AppendReal(line, x);
        }
        line += ' ';
        AppendInt(line, dynamic ? RoundValue(V(21)) : 0);
        line += ' ';
        AppendInt(line, dynamic ? RoundValue(V(22)) : 0);
        const double c = dynamic ? static_cast<double>(RoundValue(V(23))) : 0.0;
        const double d = dynamic ? static_cast<double>(RoundValue(V(24))) : 0.0;
        // Value 30 comes before 29, and 31 comes last, each only with the wide class.
        for (const double x : {c, d, wide ? V(28) : 0.0, wide ? V(30) : 0.0, wide ? V(29) : 0.0, wide ? V(31) : 0.0}) {
            line += ' ';
            AppendReal(line, x);
        }
        line += ' ';
        line += Code();
        AddLine(files.Saturate, line);
        NoteSaturateCode();
    }
}

void LinkProcessor::WriteDummyLines(int type) {
    const bool a = IsIntersection(net_, link_.ANode);
    const bool b = IsIntersection(net_, link_.BNode);
    // Type 5 writes a Saturate line only when B is an intersection; type 6 writes one when either
    // end is.
    if (type == 5 ? b : (a || b)) {
        std::string line = Prefix();
        // Both lines have fixed fields; type 6 also carries 1800.0 in the third field.
        line += type == 5 ? " 1800.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0 0 0.0 0.0 0.0 0.0 0.0 0.0 "
                          : " 1800.0 0.0 1800.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0 0 0.0 0.0 0.0 0.0 0.0 0.0 ";
        line += Code();
        AddLine(files_.Saturate, line);
        NoteSaturateCode();
    }
    if (a || b) {
        std::string line = Prefix();
        line += ' ';
        AppendInt(line, link_.ThroughCode);
        AddLine(files_.Dummy, line);
    }
}

bool LinkProcessor::Process(int type) {
    switch (type) {
        // Type 0 fails; types above 10 pass without any change to the record.
        case 0: return Fail(278, 7, l_);
        case 1: return OneWay();
        case 2:
        case 3:
        case 4: return TwoWay(type);
        case 5:
        case 6: return Dummy(type);
        case 7:
            link_.TimeAB[0] = 0;
            link_.TimeBA[0] = 0;
            link_.ExtraTimeAB = 0;
            link_.ExtraTimeBA = 0;
            // Type 7 with the extended class takes value 1 as its length; otherwise it is stored
            // as type 3 with no length.
            if (net_.LinkClassExtended) {
                link_.LLength = V(1);
            } else {
                link_.LinkType = 3;
                link_.LLength = 0;
            }
            return true;
        case 8:
        case 10: return StringLink(type);
        // Type 9 is a district link only when land-use data is present, and is otherwise handled
        // as a string link.
        case 9: return net_.LandUseData ? DistrictLink() : StringLink(9);
        default: return true;
    }
}

}  // namespace

int LinkTimeSlotsOfRun(const Context& ctx) {
    const RunState& run = ctx.run;
    const ParameterStore& p = ctx.params;
    // There is one slot unless this is a dynamic run past the first pass in which some class in
    // use has dynamic paths. Class 1 always counts as in use; other classes count when their
    // letter is A-Z.
    if (!run.DynamicRun || FirstPass(ctx)) return 1;
    bool dynamicPaths = false;
    for (int c = 1; c <= 10; ++c) {
        const char letter = p.ClassList[static_cast<std::size_t>(c)];
        const bool inUse = c == 1 || (letter >= 'A' && letter <= 'Z');
        if (inUse && p.ClassDynamicPaths[static_cast<std::size_t>(c)] == 'Y') dynamicPaths = true;
    }
    if (!dynamicPaths) return 1;
    // There is one slot per remaining interval, so 12 intervals at interval 5 give 8.
    return std::max(1, run.IntervalCount - run.CurrentInterval + 1);
}

bool ProcessLink(const LinkContext& c, LinkRecord& link, int l, int type, LinkValues v,
                 const std::vector<ShapePointRecord>& shapes, LinkLines& out, LinkFailure& failure) {
    // A new processor is made for each link, so speed and length start at 0 every time.
    LinkProcessor processor(c, link, l, v, shapes, out, failure);
    return processor.Process(type);
}

void TakeLinkCodeNotes(LinkLines& lines, int link, std::int64_t codeLine, std::string_view label,
                       LinkCodeNote& refused, LinkCodeNote& unknownControl) {
    const auto take = [&](LinkCodeNote& note, char character, int place) {
        // Only the first link is kept in full; each later one only adds to the count in more.
        if (note.link != 0) {
            ++note.more;
            return;
        }
        note = {link, codeLine, std::string(label), lines.writtenCode, character, place, 0};
    };
    // A code the intersections refuse stops the run there, naming the link: its
    // control character is not named on its own as well.
    if (lines.codeRefused) {
        take(refused, ' ', 0);
    } else if (lines.unknownControlPlace != 0) {
        take(unknownControl, lines.unknownControl, lines.unknownControlPlace);
    }
    // The flags are reset after every link, so a link's notes never carry over to the next one.
    lines.codeRefused = false;
    lines.unknownControlPlace = 0;
    lines.writtenCode.clear();
}

void JoinLinkCodeNote(LinkCodeNote& into, const LinkCodeNote& later) {
    if (later.link == 0) return;
    if (into.link == 0) {
        into = later;
        return;
    }
    // Example: into with more 2 and later with more 3 give into.more 6: later's own link plus its
    // 3.
    into.more += 1 + later.more;
}

void TakeValuesNotCarried(int type, int valueCount, int link, std::int64_t labelLine, std::string_view label,
                          LinkValuesNote& note) {
    // Only types 5, 6 and 7 with more than one value are noted.
    if ((type != 5 && type != 6 && type != 7) || valueCount <= 1) return;
    if (note.link != 0) {
        ++note.more;
        return;
    }
    // labelLine + 2 is the line of value 2, the first value past value 1.
    note = {link, labelLine + 2, std::string(label), type, valueCount, 0};
}

void JoinValuesNotCarried(LinkValuesNote& into, const LinkValuesNote& later) {
    if (later.link == 0) return;
    if (into.link == 0) {
        into = later;
        return;
    }
    into.more += 1 + later.more;
}

std::array<std::size_t, 10> LinkLines::Lengths() const {
    // This order must match the list in CutTo, because lengths are matched by position.
    return {GrdCountO1.size(), GrdWeight.size(), Bidirect.size(), GrdTime1.size(), BaseVols.size(),
            Saturate.size(),   Dummy.size(),     DistSplt.size(), IntTag.size(),   LinkLabl.size()};
}

void LinkLines::CutTo(const std::array<std::size_t, 10>& lengths) {
    std::string* texts[] = {&GrdCountO1, &GrdWeight, &Bidirect, &GrdTime1, &BaseVols,
                            &Saturate,   &Dummy,     &DistSplt, &IntTag,   &LinkLabl};
    for (std::size_t k = 0; k < lengths.size(); ++k) texts[k]->resize(lengths[k]);
}

void WriteLinkLines(LinkSectionFiles& files, LinkLines& lines) {
    const std::pair<WorkFile*, std::string*> pairs[] = {
        {&files.GrdCountO1, &lines.GrdCountO1}, {&files.GrdWeight, &lines.GrdWeight}, {&files.Bidirect, &lines.Bidirect},
        {&files.GrdTime1, &lines.GrdTime1},     {&files.BaseVols, &lines.BaseVols},   {&files.Saturate, &lines.Saturate},
        {&files.Dummy, &lines.Dummy},           {&files.DistSplt, &lines.DistSplt},   {&files.IntTag, &lines.IntTag},
        {&files.LinkLabl, &lines.LinkLabl}};
    for (const auto& [file, text] : pairs) {
        // Empty buffers are skipped, and written ones are cleared so the same LinkLines can
        // collect the next links.
        if (text->empty()) continue;
        file->WriteLines(*text);
        text->clear();
    }
}

}  // namespace kez
