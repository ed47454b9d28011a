// Reading the transit network file: header values, nodes, links, the route
// label file and the copies of multiple-route links.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/parameter_checks.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"
#include "transit/transit_file.h"
#include "transit/transit_network.h"

namespace kez {

namespace {

// Keeps at most the first 50 characters of a message text or detail for the error box. Shorter
// text comes back whole.
std::string Cut50(std::string_view text) { return std::string(text.substr(0, 50)); }

// Truncation towards zero after the small lift that the route numbers get.
int TruncRoute(double value) {
    // The lift turns a value stored just under a whole number into that number: 12.999996 gives
    // 13.000006 and so 13, while 12.5 still gives 12 and -0.5 gives 0. A NaN fails the first
    // comparison below and comes back as the low bound.
    const double t = std::trunc(value + 0.00001);
    // Far outside the route range either way; the range checks refuse it.
    if (!(t > -1e9)) return -1000000000;
    if (t > 1e9) return 1000000000;
    // Both bounds keep the cast to int in range, and inside them the truncated value converts
    // exactly.
    return static_cast<int>(t);
}

// The reader works in one fixed order from Run: parameter checks, header, nodes, links, then the
// copies of multiple-route links. Each reading step shows its own fatal box and returns false, and
// Run then stops without reading further.
class TransitReader {
public:
    // Mode 1 sets BuildMode and is the only mode that checks parameters, reads centroid attributes
    // and writes the route label file. Mode 2 sets LoadMode.
    TransitReader(Context& ctx, TransitNetwork& net, int mode) : ctx_(ctx), net_(net), mode_(mode) {}

    void Run();

private:
    bool CheckParameters();
    bool ReadHeader();
    bool ReadNodes();
    bool ReadLinks();
    bool ReadAttributes(int count, int shapes, std::string& label, std::vector<double>& attrs,
                        std::vector<std::pair<double, double>>* shapePoints);
    bool SetRouteLinkTimes(TransitLink& link, int number, const std::vector<double>& attr, int ax, int ay, int bx,
                           int by, const std::vector<std::pair<double, double>>& shape);
    bool ReadMultipleRoutes(int number, const std::vector<double>& attr);
    void ReadCentroidAttributes(TransitCentroid& c, const std::vector<double>& attr, int count);
    void ExpandMultipleRouteLinks();
    // The detail names the transit file and the line last read (unless the number is that line).
    void Error(std::string_view text, std::string_view detail, int number, bool numberIsLine = false,
               int line = 0);
    // Without a detail message the detail is empty. With "Line is" the number passed is a line, so
    // Error leaves the line out of the file detail and the number shows it once.
    void ErrorById(std::uint16_t text, std::uint16_t detail, int number) {
        Error(LoadMessage(ctx_, text), detail == 0 ? std::string() : LoadMessage(ctx_, detail), number,
              detail == kLineIs);
    }
    // A stop about the record in hand, once its lines are read: the detail names
    // the line of what is refused, its value k (ValueLine) or its record line
    // (RecordLine); with "Line is" that line is the number.
    void RecordError(std::uint16_t text, std::uint16_t detail, int number, int line) {
        // With "Line is" the record's own line replaces the number, so the box shows it as the
        // number and not twice.
        if (detail == kLineIs) number = line;
        Error(LoadMessage(ctx_, text), detail == 0 ? std::string() : LoadMessage(ctx_, detail), number,
              detail == kLineIs, line);
    }
    int RecordLine() const { return labelLine_ - 1; }
    int ValueLine(int k) const { return labelLine_ + k; }
    // Message 166 at the end of the file or an unreadable record line; "Error is" says which.
    void ReadError() {
        // Both causes share message 166, and file_.AtEnd() picks the wording that follows message
        // 167.
        Error(LoadMessage(ctx_, 166), LoadMessage(ctx_, 167) + (file_.AtEnd() ? " the end of the file" : " an unreadable line"), 0);
    }

    static constexpr std::uint16_t kLineIs = 121;  // "Line is"

    Context& ctx_;
    TransitNetwork& net_;
    // 1 or 2 as passed to ReadTransitNetwork, read by CheckParameters and Run.
    int mode_;
    TransitLines file_;
    std::string path_;  // the transit network file, once opened
    int labelLine_ = 0;  // the label line of the record in hand: value k is on the k-th line after it
    std::string routeLabels_;  // "RoutLabl.txt" text while it is written
    // True only in build mode with route labels wanted. Error clears it, so no line is added after
    // a refusal.
    bool writeRouteLabels_ = false;
    // Set by the first centroid with at most 10 attributes and never cleared. From then on,
    // centroid and route link values are read at their other positions.
    bool shortCentroids_ = false;
    // scale_ and speed_ come from header values 6 and 7, and turn a route link's drawn length into
    // its time when the file gives none.
    double scale_ = 0;
    double speed_ = 0;
    // Filled while links are read and used only once all file links are in, so each copy lands
    // after them.
    std::vector<std::pair<int, int>> multipleRoutes_;  // (link, route)
};

void TransitReader::Error(std::string_view text, std::string_view detail, int number, bool numberIsLine, int line) {
    writeRouteLabels_ = false;  // the label file is closed with what it holds
    // Before the file is open there is no path to name, so the detail is only the cut detail text.
    if (path_.empty()) {
        ShowFatalError(ctx_, Cut50(text), Cut50(detail), number);
        return;
    }
    // A zero line means the line the reader last read.
    if (line == 0) line = file_.LineNumber();
    ShowFatalError(ctx_, Cut50(text), FileDetail(path_, numberIsLine ? 0 : line, Cut50(detail)), number);
}

// Sets the network's mode flags and the wait threshold excess in either mode. Only build mode then
// checks parameters, and any failure makes Run stop before the file is opened.
bool TransitReader::CheckParameters() {
    const ParameterStore& p = ctx_.params;
    net_.BuildMode = mode_ == 1;
    net_.LoadMode = mode_ == 2;
    net_.WaitThresholdExcess = p.WaitThreshold - p.WaitP;
    if (mode_ != 1) {
        ShowStatus(ctx_, 165);  // "Loading transit trips."
        return true;
    }
    ShowStatus(ctx_, 155);  // "Reading transit network."
    // The first value of time that is not positive, as its key names it.
    std::string valueOfTime;
    // The outer loop ends once a value has been found, so only the first bad pair is named, taking
    // i from 1 to 10 and then j from 1 to 8.
    for (int i = 1; i <= 10 && valueOfTime.empty(); ++i) {
        for (int j = 1; j <= 8; ++j) {
            if (p.ValTime[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] <= 0) {
                valueOfTime = ElementWords(ctx_, ParameterKeyId::ValTime, {i, j, 0, 0});
                break;
            }
        }
    }
    // Every check shows its box, the detail naming the key, its value and its
    // line of "Param.txt"; the reader stops after the last.
    const auto key = [&](ParameterKeyId id) { return ElementWords(ctx_, id); };
    using Id = ParameterKeyId;
    // All entries are evaluated, and every bad one shows its own box before false is returned, so
    // one run reports all bad keys at once.
    const struct {
        bool bad;
        std::uint16_t message;
        std::string detail;
    } checks[] = {{p.TransferP < 0, 156, key(Id::TransferP)},
                  {p.CoordP < 0, 157, key(Id::CoordP)},
                  {!valueOfTime.empty(), 158, valueOfTime},
                  {p.Seats <= 0, 159, key(Id::Seats)},
                  {p.Theta < 0, 160, key(Id::Theta)},
                  {p.WalkWIn < 0, 161, key(Id::WalkWIn)},
                  {p.TransferW < 0, 162, key(Id::TransferW)},
                  {p.WaitW < 0, 163, key(Id::WaitW)},
                  {p.WaitP < 0, 164, key(Id::WaitP)}};
    bool ok = true;
    for (const auto& check : checks) {
        if (check.bad) {
            ShowFatalError(ctx_, LoadMessage(ctx_, check.message), check.detail, 0);
            ok = false;
        }
    }
    return ok;
}

// Reads the version line and ten header values, then passes over the application section. Any
// failure shows one box and returns false.
bool TransitReader::ReadHeader() {
    std::string_view line;
    if (!file_.Next(line)) {
        ReadError();
        return false;
    }
    // Any first line not starting with "Vux 1.0" is refused, whatever follows.
    if (line.substr(0, 7) != "Vux 1.0") {
        ErrorById(179, 0, 0);  // "Not a valid Vux file."
        return false;
    }
    // The eighth character picks the version: 1.06 to 1.09 set AtLeast106. The layout of later
    // lines is set from that flag and from a second value that only 1.09 changes.
    const std::string_view tag = line.substr(0, 8);
    net_.AtLeast106 = tag == "Vux 1.06" || tag == "Vux 1.07" || tag == "Vux 1.08" || tag == "Vux 1.09";
    net_.Is108 = tag == "Vux 1.08";
    net_.Is109 = tag == "Vux 1.09";
    file_.SetLayout(net_.AtLeast106, net_.Is109 ? 40 : 30);

    // Index 0 is unused, so header value k sits in values[k].
    std::array<double, 11> values{};
    for (int k = 1; k <= 10; ++k) {
        if (!file_.ReadParameterLine(values[static_cast<std::size_t>(k)])) {
            ReadError();
            return false;
        }
    }
    // Values 1, 4 and 5 go to the run model, and values 2 and 3 to the network.
    ctx_.model.transit.TransitFare = values[1];
    net_.DefaultAccessTime = values[2];
    net_.DefaultHeadway = values[3];
    ctx_.model.transit.TransitStartHour = values[4];
    ctx_.model.transit.TransitEndHour = values[5];
    scale_ = values[6];
    speed_ = values[7];
    // Header values 8, 9 and 10 become centroid defaults 1, 2 and 4, while defaults 0 and 3 stay
    // 0.
    net_.CentroidDefaults = {0, values[8], values[9], 0, values[10]};
    const double start = static_cast<double>(RoundHalfEven(values[4]));
    const double end = static_cast<double>(RoundHalfEven(values[5]));
    // Hours are rounded half to even and counted inclusive, wrapping past midnight: start 6 and
    // end 9 give 4, while start 22 and end 2 give 2 - 22 + 1 + 24 = 5.
    net_.TransitHours = end - start + 1 + (end < start ? 24 : 0);
    // All three checks run, so a file with both speed and scale bad shows two boxes before the
    // single return.
    bool ok = true;
    if (speed_ <= 0) ErrorById(180, 0, 0), ok = false;
    if (scale_ <= 0) ErrorById(181, 0, 0), ok = false;
    if (net_.DefaultHeadway <= 0) ErrorById(182, 0, 0), ok = false;
    if (!ok) return false;
    // Access time is kept as a whole code in hundredths, so 2.5 becomes 250. CollectConnectors
    // uses it when a connector gives none.
    net_.DefaultAccessTimeCode = static_cast<int>(RoundHalfEven(net_.DefaultAccessTime * 100));
    // Centroid defaults are stored as shares, so 80 becomes 0.8. ReadCentroidAttributes applies
    // the same division to a centroid's own values.
    for (double& d : net_.CentroidDefaults) d /= 100;
    // Whatever the application section holds is passed over, and only a failed skip stops the
    // read.
    if (!file_.SkipToEndOfApplication()) {
        ReadError();
        return false;
    }
    return true;
}

// Reads one record's label line, then count value lines, then shapes coordinate lines. labelLine_
// is set first so that the record's errors can name its lines.
bool TransitReader::ReadAttributes(int count, int shapes, std::string& label, std::vector<double>& attrs,
                                   std::vector<std::pair<double, double>>* shapePoints) {
    std::string_view line;
    if (!file_.Next(line)) {
        ReadError();
        return false;
    }
    labelLine_ = file_.LineNumber();
    // At most 30 characters of the label line are kept, trailing spaces included.
    label = std::string(line.substr(0, 30));
    // Attributes the record does not hold read as 0, up to the 13th that a route link may use.
    attrs.assign(static_cast<std::size_t>(std::max(count, 13)) + 1, 0.0);
    for (int k = 1; k <= count; ++k) {
        if (!file_.Next(line)) {
            ReadError();
            return false;
        }
        double x = 0;
        // A value line that starts with no number, or holds an infinite one, counts as 0, the same
        // as an absent value.
        attrs[static_cast<std::size_t>(k)] = FirstReal(line, x) && std::isfinite(x) ? x : 0.0;
    }
    for (int k = 1; k <= shapes; ++k) {
        if (!file_.Next(line)) {
            ReadError();
            return false;
        }
        std::int64_t x = 0, y = 0;
        // Each shape line must hold two integers, and its own line is the number in the box.
        if (!TwoIntegers(line, x, y)) {
            ErrorById(166, 121, file_.LineNumber());
            return false;
        }
        // Node records pass 0 shapes and no vector. Links collect their points in file order for
        // SetRouteLinkTimes.
        if (shapePoints != nullptr) shapePoints->emplace_back(static_cast<double>(x), static_cast<double>(y));
    }
    return true;
}

// value(k, fallback) returns the fallback untouched for a 0 value and divides any other by 100, so
// 75 gives 0.75. A result outside 0 to 100 shows message 173 on value k's line, yet is still
// returned.
void TransitReader::ReadCentroidAttributes(TransitCentroid& c, const std::vector<double>& a, int count) {
    auto value = [&](int k, double fallback) {
        const double v = a[static_cast<std::size_t>(k)];
        if (v == 0) return fallback;
        const double x = v / 100;
        if (x < 0 || x > 100) RecordError(173, 0, 0, ValueLine(k));  // "Illegal captivity value!"
        return x;
    };
    const auto& d = net_.CentroidDefaults;
    // With fewer than 6 attributes, values 1, 2 and 3 set captivity 1, 2 and 4, each with its own
    // default. Captivity 3 and 5 to 8 take default 1, and values 4 and 5 are the extras, unscaled.
    if (count < 6) {
        c.Captivity[1] = value(1, d[1]);
        c.Captivity[2] = value(2, d[2]);
        c.Captivity[4] = value(3, d[4]);
        c.Captivity[3] = d[1];
        c.ProductionExtra = a[4];
        c.AttractionExtra = a[5];
        for (int k = 5; k <= 8; ++k) c.Captivity[static_cast<std::size_t>(k)] = d[1];
    } else {
        for (int k = 1; k <= 4; ++k) c.Captivity[static_cast<std::size_t>(k)] = value(k, d[1]);
        for (int k = 5; k <= 8; ++k) {
            c.Captivity[static_cast<std::size_t>(k)] = d[1];
            if (shortCentroids_ && a[static_cast<std::size_t>(k)] > 0) c.Captivity[static_cast<std::size_t>(k)] = value(k, d[1]);
        }
        // The extras are read as given, not divided by 100: values 9 and 10 in the short layout,
        // else values 5 and 6.
        c.ProductionExtra = shortCentroids_ ? a[9] : a[5];
        c.AttractionExtra = shortCentroids_ ? a[10] : a[6];
    }
    // The values of the extras: 4 and 5, 9 and 10, or 5 and 6.
    const int extra = count < 6 ? 4 : shortCentroids_ ? 9 : 5;
    // An extra beyond ±999 is refused on its own value line, and 999 itself passes.
    if (std::fabs(c.ProductionExtra) > 999) RecordError(174, 0, 0, ValueLine(extra));
    if (std::fabs(c.AttractionExtra) > 999) RecordError(175, 0, 0, ValueLine(extra + 1));
}

// Reads node records until one is not live, passing over stray lines between records. Each kept
// node gets the next number from 1 in file order, and link records use that number for their A and
// B.
bool TransitReader::ReadNodes() {
    int count = 0;
    std::string label;
    std::vector<double> attrs;
    for (;;) {
        NodeRecordLine rec;
        const RecordRead r = file_.ReadNodeRecord(rec);
        if (r == RecordRead::Bad) {
            ReadError();
            return false;
        }
        if (r == RecordRead::Stray) continue;
        if (!rec.live) return true;
        // Attribute count and type are checked before any attribute line is read, so the box names
        // the record line.
        if (rec.attributes > kMaxAttributes || rec.attributes < 0) {
            ErrorById(166, 121, file_.LineNumber());
            return false;
        }
        if (rec.type < 0 || rec.type > 10) {
            ErrorById(166, 121, file_.LineNumber());
            return false;
        }
        // Kept for the centroid, because ReadAttributes moves the reader past the label line.
        const int labelLine = file_.LineNumber() + 1;  // the line after the record
        if (!ReadAttributes(rec.attributes, 0, label, attrs, nullptr)) return false;
        // A record with no positive number still has its lines read so the next record is found,
        // but it adds no node and takes no number.
        if (rec.number <= 0) continue;
        if (++count > kMaxTransitNodes) {
            RecordError(183, 53, kMaxTransitNodes, RecordLine());  // "Too many nodes!"
            return false;
        }
        TransitNode node;
        // Types 2 and 5 are the two kinds of transfer point, and value 1 rounded half to even
        // picks TransferKind 0 to 3, with anything else giving 0. Type 3 is a centroid, type 4 a
        // rule stop, and every other type from 0 to 10 a stop.
        switch (rec.type) {
            case 2:
            case 5: {
                node.Kind = rec.type == 2 ? kTransferPointKind : kTransferPoint2Kind;
                const std::int64_t kind = RoundHalfEven(attrs[1]);
                node.TransferKind = kind >= 0 && kind <= 3 ? static_cast<int>(kind) : 0;
                break;
            }
            case 3: node.Kind = kCentroidKind; break;
            case 4: node.Kind = kRuleStopKind; break;
            default: node.Kind = kStopKind; break;
        }
        net_.Nodes.push_back(node);
        net_.NodeLabels.push_back(label);
        if (node.Kind == kCentroidKind) {
            // Set before this centroid's own attributes are read, so it and every later centroid
            // use the short positions.
            if (rec.attributes <= 10) shortCentroids_ = true;
            // A centroid beyond the highway zone count is refused. Its node is already in the list
            // by then, but the read stops.
            if (net_.CentroidCount() + 1 > ctx_.model.network.NetworkZoneCount) {
                // "More transit centroids than highway!"
                RecordError(184, 185, ctx_.model.network.NetworkZoneCount, RecordLine());
                return false;
            }
            TransitCentroid c;
            // Only the first 5 characters of the label are kept for matching against highway
            // zones.
            c.Label = label.substr(0, 5);
            c.LabelLine = labelLine;
            c.Node = count;
            // In load mode centroids keep their defaults; only building reads captivities and
            // extras.
            if (net_.BuildMode) ReadCentroidAttributes(c, attrs, rec.attributes);
            net_.Centroids.push_back(c);
        }
        // Checked after each kept node, so a stop requested elsewhere ends the read between
        // records.
        if (ctx_.Stopped()) return false;
    }
}

// Fills a route link from its values: route from value 3, headway from value 2, time A to B from
// value 1. Two connections are counted even when a check then refuses the link.
bool TransitReader::SetRouteLinkTimes(TransitLink& link, int number, const std::vector<double>& a, int ax, int ay,
                                      int bx, int by, const std::vector<std::pair<double, double>>& shape) {
    net_.ConnectionCount += 2;
    link.Route = TruncRoute(a[3]);
    link.Code = kRouteLinkCode;
    link.Headway = a[2];
    if (link.Headway < 0) {
        RecordError(177, 7, number, ValueLine(2));  // "A negative headway has been detected!"
        return false;
    }
    // A zero headway takes the header default; only a negative one is refused.
    if (link.Headway == 0) link.Headway = net_.DefaultHeadway;
    link.TimeAB = a[1];
    if (link.TimeAB < 0) {
        RecordError(178, 7, number, ValueLine(1));  // "A negative link time has been detected!"
        return false;
    }
    // With no time given, the length is summed along the drawn line from A through each shape
    // point to B, then converted. Length 5000, scale 1000 and speed 30 give 5000 / 1000 * 60 / 30
    // = 10.
    if (link.TimeAB == 0) {
        double length = 0;
        double x = ax, y = ay;
        for (const auto& [px, py] : shape) {
            length += std::hypot(px - x, py - y);
            x = px;
            y = py;
        }
        length += std::hypot(bx - x, by - y);
        link.TimeAB = length / scale_ * 60 / speed_;
    }
    return true;
}

// Reads up to 15 further routes: whole parts of values 4 to 10 and four-digit fractional parts of
// values 3 to 10. Each non-zero one becomes a (link, route) pair, while the link's own route from
// value 3 stays in r[0] and makes no pair.
bool TransitReader::ReadMultipleRoutes(int number, const std::vector<double>& a) {
    std::array<int, 16> r{};
    r[0] = TruncRoute(a[3]);
    for (int i = 1; i <= 7; ++i) {
        const double v = a[static_cast<std::size_t>(i + 3)];
        const int route = TruncRoute(v);
        // The route limit is checked on the truncated value and the sign on the raw one, so -0.5
        // is refused although it truncates to 0.
        if (route > 29999) {
            RecordError(168, 7, number, ValueLine(i + 3));  // "Multiple route number exceeds 29999!"
            return false;
        }
        if (v < 0) {
            RecordError(169, 7, number, ValueLine(i + 3));  // "Negative multiple route number detected!"
            return false;
        }
        r[static_cast<std::size_t>(i)] = route;
    }
    // Takes the fraction after the small lift, times 10000 and truncated: value 12.0345 gives
    // 12.03451, fraction 0.03451, and route 345.
    for (int i = 8; i <= 15; ++i) {
        const double v = a[static_cast<std::size_t>(i - 5)] + 0.00001;
        r[static_cast<std::size_t>(i)] = static_cast<int>(std::trunc((v - std::trunc(v)) * 10000));
    }
    // Each non-zero route is compared with all before it, the link's own route included. The box
    // names the value line it came from: value i + 3 for whole parts and value i - 5 for
    // fractions.
    for (int i = 1; i <= 15; ++i) {
        const int ri = r[static_cast<std::size_t>(i)];
        if (ri == 0) continue;
        for (int j = 0; j < i; ++j) {
            if (r[static_cast<std::size_t>(j)] == ri) {
                // "Duplicate route numbers on multiple route link!": the value of the later one.
                RecordError(170, 7, number, ValueLine(i <= 7 ? i + 3 : i - 5));
                return false;
            }
        }
        // Pairs pushed before a later duplicate is found stay in the list, but the read stops
        // there.
        multipleRoutes_.emplace_back(number, ri);
    }
    return true;
}

// Reads link records until one is not live. A record whose A is not positive is read past without
// adding a link. Every other record takes the next link number, has its ends checked against the
// file's node count, and is stored with its trimmed label.
bool TransitReader::ReadLinks() {
    std::string label;
    std::vector<double> a;
    std::vector<std::pair<double, double>> shape;
    for (;;) {
        LinkRecordLine rec;
        const RecordRead r = file_.ReadLinkRecord(rec);
        if (r == RecordRead::Bad) {
            ReadError();
            return false;
        }
        if (r == RecordRead::Stray) continue;
        if (!rec.live) return true;
        if (rec.attributes > kMaxAttributes || rec.attributes < 0 || rec.shapes < 0) {
            ErrorById(166, 121, file_.LineNumber());
            return false;
        }
        const bool counted = rec.a > 0;
        // The link limit is checked before the record's lines are read, so the detail names the
        // record line.
        if (counted && net_.LinkCount() + 1 > kMaxTransitLinks) {
            ErrorById(55, 53, kMaxTransitLinks);  // "Too many links!"
            return false;
        }
        shape.clear();
        if (!ReadAttributes(rec.attributes, rec.shapes, label, a, &shape)) return false;
        if (!counted) continue;
        // Links are numbered from 1 in file order, and the copies made later follow the last of
        // them.
        const int number = net_.LinkCount() + 1;
        // Both ends must be nodes of the file. B must also be positive here, which A already is.
        if (rec.a > net_.FileNodeCount || rec.b <= 0 || rec.b > net_.FileNodeCount) {
            RecordError(166, 121, 0, RecordLine());
            return false;
        }
        TransitLink link;
        link.A = rec.a;
        link.B = rec.b;
        std::string trimmed = label;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        // A route label line is the label padded to 30, a space, then the link number
        // right-aligned in 6, ending in CRLF. "Bus 12" on link 7 gives the label, 24 spaces, one
        // space, five spaces and 7. The line is written before the type check, so a refused link
        // still has one.
        if (writeRouteLabels_ && !trimmed.empty()) {
            std::string padded = label;
            padded.resize(30, ' ');
            std::string num = std::to_string(number);
            routeLabels_ += padded + " " + std::string(num.size() < 6 ? 6 - num.size() : 0, ' ') + num + "\r\n";
        }
        const int type = rec.type;
        // Types 1 to 4 are route links, 5 a connector and 6 a closed link. Anything else stops the
        // read.
        if (type <= 0 || type > 6) {
            RecordError(500, 0, 0, RecordLine());  // "An undefined transit link!"
            return false;
        }
        if (type <= 4) {
            const int route = TruncRoute(a[3]);
            // Type 1 refusals use messages 186 and 187 and type 2 uses 188 and 189, while types 3
            // and 4 share 190 and 191.
            const std::uint16_t tooBig = type == 1 ? 186 : type == 2 ? 188 : 190;
            if (route > 29999) {
                RecordError(tooBig, 7, number, ValueLine(3));
                return false;
            }
            if (route <= 0) {
                RecordError(static_cast<std::uint16_t>(tooBig + 1), 7, number, ValueLine(3));
                return false;
            }
            if (!SetRouteLinkTimes(link, number, a, rec.ax, rec.ay, rec.bx, rec.by, shape)) return false;
            // Types 2 and 4 run both ways with the same time, and the others get kNoService from B
            // to A.
            const bool twoWay = type == 2 || type == 4;
            link.TimeBA = twoWay ? link.TimeAB : kNoService;
            if (type >= 3 && !ReadMultipleRoutes(number, a)) return false;
            // In the short layout, extras and seats follow the route values: from value 4 for
            // types 1 and 2, and from value 11, after the multiple routes, for types 3 and 4. A
            // one-way link reads extra and seats; a two-way one reads extra A to B, extra B to A,
            // then seats.
            if (shortCentroids_) {
                const int base = type <= 2 ? 4 : 11;
                link.ExtraAB = a[static_cast<std::size_t>(base)];
                if (twoWay) link.ExtraBA = a[static_cast<std::size_t>(base + 1)];
                link.Seats = a[static_cast<std::size_t>(base + (twoWay ? 2 : 1))];
            }
        } else if (type == 5) {
            link.Route = kNoRoute;
            link.Code = kConnectorCode;
            link.Headway = a[2];
            link.TimeAB = a[1];
            link.TimeBA = a[1];
        } else {
            link.Route = kNoRoute;
            link.Code = kClosedLinkCode;
            link.TimeAB = kNoService;
            link.TimeBA = kNoService;
        }
        net_.Links.push_back(link);
        // The stored label is the trimmed one, empty when the label was blank.
        net_.LinkLabels.push_back(trimmed);
        if (ctx_.Stopped()) return false;
    }
}

// Appends one copy per (link, route) pair, in the order read. A copy keeps every field of link k
// except its route, and its Code is k, the file link it copies. The limit is checked before each
// copy, and two connections are counted per copy.
void TransitReader::ExpandMultipleRouteLinks() {
    for (const auto& [k, route] : multipleRoutes_) {
        if (net_.LinkCount() + 1 > kMaxTransitLinks) {
            ErrorById(171, 53, kMaxTransitLinks);  // "Too many links!"
            return;
        }
        net_.ConnectionCount += 2;
        TransitLink copy = net_.Links[static_cast<std::size_t>(k)];
        copy.Code = k;
        copy.Route = route;
        net_.Links.push_back(copy);
    }
}

// The file is opened only after the parameter checks pass, and path_ is set only once it is open,
// so earlier boxes carry no file detail.
void TransitReader::Run() {
    if (!CheckParameters()) return;
    const std::string path = ProjectFilePath(ctx_, ctx_.params.TransitName);
    if (!file_.Open(ctx_.files.Resolve(path))) {
        ShowFatalError(ctx_, "Cannot open the transit network file", path, 0);
        return;
    }
    path_ = path;
    if (!ReadHeader()) return;
    if (!ReadNodes()) return;
    // Fixed before the links are read, since each link's ends are checked against it.
    net_.FileNodeCount = net_.NodeCount();
    ctx_.model.network.CentroidCount = net_.CentroidCount();
    ParameterStore& p = ctx_.params;
    // Either option turns route labels on in the stored parameters for the rest of the run.
    if (p.LabelFiles == 'Y' || p.AddTransitRoutes == 'Y') p.RouteLabels = 'Y';
    writeRouteLabels_ = mode_ == 1 && p.RouteLabels == 'Y';
    // Copied because Error clears writeRouteLabels_, while the file must still be written.
    const bool keepLabels = writeRouteLabels_;
    const bool linksRead = ReadLinks();
    // The label file holds the lines written so far, also after a stop.
    if (keepLabels) {
        const std::string labels = ReportsPath(ctx_, "RoutLabl.txt");
        if (!WriteWholeFile(ctx_, labels, routeLabels_)) return;
    }
    if (!linksRead) return;
    if (net_.LinkCount() == 0) {
        ErrorById(192, 0, 0);  // "There are no links!"
        return;
    }
    // Marks where the file links end and the copies begin.
    net_.FileLinkCount = net_.LinkCount();
    ExpandMultipleRouteLinks();
    if (ctx_.Stopped()) return;
    // Added routes are read only after the copies, so their links follow them.
    if (p.AddTransitRoutes == 'Y') ReadAddRoutes(ctx_, net_);
}

}  // namespace

// A fresh reader per call, so its label text, short layout flag and route pairs never carry over
// from a previous read.
void ReadTransitNetwork(Context& ctx, TransitNetwork& net, int mode) {
    TransitReader(ctx, net, mode).Run();
}

}  // namespace kez
