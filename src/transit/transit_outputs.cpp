// The files of the transit step: impedances and served shares (step 1); the
// ridership copy of the network file, the label file, the link, transfer and
// station volumes, the route ridership and the system statistics (step 2).
#include <algorithm>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"
#include "transit/transit_file.h"
#include "transit/transit_paths.h"

namespace kez {

namespace {

// Every line written by the functions below ends in CR LF.
constexpr const char* kLineEnd = "\r\n";

// Pads with blanks up to `width` but never cuts; for example, Padded("abc", 5) is "abc  " and
// Padded("abcdef", 3) stays "abcdef".
std::string Padded(std::string text, std::size_t width) {
    text.resize(std::max(text.size(), width), ' ');
    return text.substr(0, std::max(text.size(), width));
}

// False for an empty or all-blank label.
bool Has(const std::string& label) { return label.find_first_not_of(' ') != std::string::npos; }

// The rewritten record line: the flag as read, then each number after a blank.
std::string RecordLine(bool atLeast106, bool live, int flag, const std::vector<std::int64_t>& numbers,
                       std::size_t count) {
    // From 1.06 the integer flag is written back as read; older layouts get " TRUE" or "FALSE". At
    // most `count` numbers follow, each after one blank, so the original spacing is not kept.
    std::string line = atLeast106 ? std::to_string(flag) : std::string(live ? " TRUE" : "FALSE");
    for (std::size_t i = 0; i < count && i < numbers.size(); ++i) line += " " + std::to_string(numbers[i]);
    return line;
}

// "TResult.dta": the network file with ridership in place of the route links' times.
std::string RidershipCopy(const TransitNetwork& net, TransitLines& file, const std::vector<double>& ab,
                          const std::vector<double>& ba) {
    // The whole copy is built in `out`. A Bad record ends it early, and the text built so far is
    // returned as it stands.
    std::string out;
    auto put = [&](std::string_view line) {
        out.append(line);
        out += kLineEnd;
    };
    std::string_view line;
    // Version, header and application lines, with the time and headway captions renamed.
    int travelCaptions = 0;
    const std::string travel = Padded("Travel Time (minutes)", 30);
    const std::string headway = Padded("Headway (minutes)", 30);
    // The layout is taken from the first eight characters of the first line, before any record is
    // read, because ReadFlag depends on it. Only the header caption width changes to 40 for 1.09;
    // the renaming below compares 30 characters.
    bool first = true;
    while (file.Next(line)) {
        if (first) {
            first = false;
            const std::string_view tag = line.substr(0, 8);
            const bool atLeast106 = tag == "Vux 1.06" || tag == "Vux 1.07" || tag == "Vux 1.08" || tag == "Vux 1.09";
            file.SetLayout(atLeast106, tag == "Vux 1.09" ? 40 : 30);
        }
        const std::string caption = Padded(std::string(line.substr(0, 30)), 30);
        const std::string_view rest = line.size() > 30 ? line.substr(30) : std::string_view{};
        // travelCaptions counts the travel-time captions. A headway caption is renamed only at an
        // even count: before any travel caption (0) or after the second (2). After the first (1)
        // it is copied unchanged.
        if (caption == travel) {
            ++travelCaptions;
            put(Padded("RIDERSHIP A TO B ==>", 30) + std::string(rest));
        } else if (caption == headway && travelCaptions % 2 == 0) {
            put(Padded("RIDERSHIP B TO A ==>", 30) + std::string(rest));
        } else {
            put(line);
        }
        // The header ends once the END OF APPLICATION line has been written; if there is none, the
        // file is used up and the record loops below see Bad at once.
        if (line.substr(0, 18) == "END OF APPLICATION") break;
    }
    // Nodes: record lines rewritten, label and attribute lines copied; the closing line as it stands.
    const std::size_t nodeNumbers = net.Is108 || net.Is109 ? 9 : 6;
    for (;;) {
        NodeRecordLine rec;
        const RecordRead r = file.ReadNodeRecord(rec);
        if (r == RecordRead::Bad) return out;
        // Stray lines and the closing line are copied verbatim. A stray line continues the node
        // section, and the closing line ends it.
        if (r == RecordRead::Stray || !rec.live) {
            put(file.Current());
            if (r == RecordRead::Stray) continue;
            break;
        }
        put(RecordLine(net.AtLeast106, true, rec.flag, rec.numbers, nodeNumbers));
        // k runs from 0 to attributes, which is attributes + 1 lines (the label and one per
        // attribute); for example, 2 attributes copies 3 lines. It stops early at the end of the
        // file.
        for (int k = 0; k <= rec.attributes && file.Next(line); ++k) put(line);
    }
    // Links: connectors and closed links left out; route links carry their volumes.
    int number = 0;
    for (;;) {
        LinkRecordLine rec;
        const RecordRead r = file.ReadLinkRecord(rec);
        if (r == RecordRead::Bad) return out;
        if (r == RecordRead::Stray || !rec.live) {
            put(file.Current());
            if (r == RecordRead::Stray) continue;
            break;
        }
        const bool counted = rec.a > 0;
        if (counted) ++number;
        // For a counted link of type 5 or above, the record, label, attribute and shape lines are
        // all consumed but none is written.
        const bool omitted = counted && rec.type >= 5;
        if (!omitted) put(RecordLine(net.AtLeast106, true, rec.flag, rec.numbers, net.AtLeast106 ? 9 : 8));
        if (file.Next(line) && !omitted) put(line);  // label
        for (int k = 1; k <= rec.attributes + rec.shapes && file.Next(line); ++k) {
            if (omitted) continue;
            // For types 1–4 with a volume index, the first attribute line becomes the A-to-B
            // volume. For types 2 and 4 the second becomes the B-to-A volume, and all other lines
            // are copied.
            const bool volumes = counted && rec.type >= 1 && rec.type <= 4 && number < static_cast<int>(ab.size());
            if (volumes && k == 1) {
                put(FormatDefaultReal(ab[static_cast<std::size_t>(number)]));
            } else if (volumes && k == 2 && (rec.type == 2 || rec.type == 4)) {
                put(FormatDefaultReal(ba[static_cast<std::size_t>(number)]));
            } else {
                put(line);
            }
        }
    }
    while (file.Next(line)) put(line);
    return out;
}

double LoadFactor(const TransitNetwork& net, const ParameterStore& p, const TransitLink& l, double volume) {
    double seats = l.Seats;
    // A seat count outside (0.000001, 1000000] falls back to the parameter Seats.
    if (seats < 0.000001 || seats > 1000000) seats = p.Seats;
    // For example, 40 seats, 2 transit hours and a 10-minute headway give 40 * 60 * 2 / 10 = 480;
    // a volume of 240 then gives 0.5. A capacity that is not positive gives 0.
    const double capacity = seats * 60 * net.TransitHours / l.Headway;
    return capacity > 0 ? volume / capacity : 0;
}

int TransferPointOf(const TransitNetwork& net, int subNode) {
    // For a sub-node, SubNodeBase holds its transfer point.
    return net.Nodes[static_cast<std::size_t>(subNode)].SubNodeBase;
}

}  // namespace

void WriteTransitTimes(Context& ctx, const TransitNetwork& net, const std::vector<std::int16_t>& rows) {
    const int n = net.LabelledZoneCount;
    std::string out;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            int value = 7200;
            if (net.ZoneCentroid[static_cast<std::size_t>(i)] != 0 && net.ZoneCentroid[static_cast<std::size_t>(j)] != 0) {
                // `rows` is indexed with the destination j as the major index, so file row i reads
                // column i. For example, with n = 2 the file's row 1, column 2 is rows[2]. A zone
                // without a centroid on either side gets 7200.
                value = rows[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i - 1)];
            }
            out += " " + std::to_string(value);
        }
        out += kLineEnd;
    }
    WriteWholeFile(ctx, TemporaryPath(ctx, "TTimes.tmp"), out);
}

void WriteTransitSplits(Context& ctx, const TransitNetwork& net) {
    std::string out;
    for (int i = 1; i <= net.LabelledZoneCount; ++i) {
        const int c = net.ZoneCentroid[static_cast<std::size_t>(i)];
        if (c == 0) {
            // An unmatched zone still gets its line, holding the eleven fields as zeros, so line i
            // stays zone i.
            out += std::string("0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0") + kLineEnd;
            continue;
        }
        const TransitCentroid& centroid = net.Centroids[static_cast<std::size_t>(c)];
        double share = 0;
        // Shares are in tenths of a percent, so the sum over 1000 is the served fraction; for
        // example, connectors of 600 and 400 give 1.0000.
        for (int q = centroid.FirstConnector; q < centroid.FirstConnector + centroid.ConnectorCount; ++q) {
            share += net.Connectors[static_cast<std::size_t>(q)].Share;
        }
        out += FormatFixed(share / 1000, 10, 4);
        for (int k = 1; k <= 8; ++k) out += FormatFixed(centroid.Captivity[static_cast<std::size_t>(k)], 10, 4);
        out += FormatFixed(centroid.ProductionExtra, 10, 4) + FormatFixed(centroid.AttractionExtra, 10, 4) + kLineEnd;
    }
    WriteWholeFile(ctx, TemporaryPath(ctx, "Splits.tmp"), out);
}

void WriteTransitResults(Context& ctx, const TransitNetwork& net, const TransitLoads& loads) {
    ParameterStore& p = ctx.params;
    // This changes the shared parameters, so TransferLabels stays 'Y' after this call.
    if (p.LabelFiles == 'Y') p.TransferLabels = 'Y';
    std::vector<int> tags(static_cast<std::size_t>(net.FileNodeCount) + 1, 1);
    std::string labels;
    for (int v = 1; v <= net.FileNodeCount; ++v) {
        const std::string& label = net.NodeLabels[static_cast<std::size_t>(v)];
        // A tag is 1 for an unlabelled node; TransitLabelTag gives 2 or 3 for the two tagged
        // kinds, and the outputs below test these values.
        tags[static_cast<std::size_t>(v)] = Has(label) ? TransitLabelTag(label) : 1;
        // Only nodes whose Kind is at most kMaxTransferRoutes are listed, each as a 30-character
        // label, a blank and the node number right-aligned in 6.
        if (net.Nodes[static_cast<std::size_t>(v)].Kind <= kMaxTransferRoutes && Has(label)) {
            labels += Padded(label, 30) + " " + RightInt(v, 6) + kLineEnd;
        }
    }
    // A failed write stops the function, so none of the later files is written.
    if (p.TransferLabels == 'Y' && !WriteWholeFile(ctx, ReportsPath(ctx, "TranLabl.txt"), labels)) return;

    if (p.TransitResult == 'Y') {
        // A copy's volumes count on the link it copies.
        std::vector<double> ab(loads.VolumeAB.begin(), loads.VolumeAB.begin() + net.FileLinkCount + 1);
        std::vector<double> ba(loads.VolumeBA.begin(), loads.VolumeBA.begin() + net.FileLinkCount + 1);
        for (int k = 1; k <= net.LinkCount(); ++k) {
            const int code = net.Links[static_cast<std::size_t>(k)].Code;
            if (code > 0) {
                ab[static_cast<std::size_t>(code)] += loads.VolumeAB[static_cast<std::size_t>(k)];
                ba[static_cast<std::size_t>(code)] += loads.VolumeBA[static_cast<std::size_t>(k)];
            }
        }
        TransitLines file;
        const std::string source = ctx.files.Resolve(ProjectFilePath(ctx, p.TransitName));
        // The copy is built from the network file as it stands on disk, not from `net`.
        if (!file.Open(source)) {
            ShowFatalError(ctx, "Cannot open the transit network file", source, 0);
            return;
        }
        if (!WriteWholeFile(ctx, ReportsPath(ctx, "TResult.dta"), RidershipCopy(net, file, ab, ba))) return;
    }

    auto labelled = [&](int k) {
        // A copy is judged by the link it copies; a link past FileLinkCount whose code is not
        // positive is never labelled.
        const int base = net.Links[static_cast<std::size_t>(k)].Code > 0 ? net.Links[static_cast<std::size_t>(k)].Code : k;
        return base <= net.FileLinkCount && !net.LinkLabels[static_cast<std::size_t>(base)].empty();
    };
    if (p.TranLinkLoads == 'Y') {
        std::string out;
        // Pass 0 writes route links (Code 0) under their own number; pass 1 writes copies (Code >
        // 0) under the number of the link they copy. All copies therefore follow all route links.
        for (int pass = 0; pass < 2; ++pass) {
            for (int k = 1; k <= net.LinkCount(); ++k) {
                const TransitLink& l = net.Links[static_cast<std::size_t>(k)];
                if ((pass == 0 ? l.Code != 0 : l.Code <= 0) || !labelled(k)) continue;
                const double ab = loads.VolumeAB[static_cast<std::size_t>(k)];
                const double ba = loads.VolumeBA[static_cast<std::size_t>(k)];
                out += RightInt(pass == 0 ? k : l.Code, 6) + RightInt(l.Route, 6) + FormatFixed(ab, 10, 1) +
                       FormatFixed(ba, 10, 1) + FormatFixed(LoadFactor(net, p, l, ab), 10, 3) +
                       FormatFixed(LoadFactor(net, p, l, ba), 10, 3) + kLineEnd;
            }
        }
        if (!WriteWholeFile(ctx, ReportsPath(ctx, "TranLoad.txt"), out)) return;
    }
    if (p.TransferVolumes == 'Y') {
        std::string out;
        for (int k = 1; k <= net.LinkCount(); ++k) {
            const TransitLink& l = net.Links[static_cast<std::size_t>(k)];
            if (l.Code != kTransferLinkCode) continue;
            const int point = TransferPointOf(net, l.A);
            // Only transfer links whose transfer point carries tag 2 or 3 are written: the point,
            // the routes at A and B, and both volumes.
            if (tags[static_cast<std::size_t>(point)] < 2) continue;
            out += RightInt(point, 6) + " " + RightInt(net.Nodes[static_cast<std::size_t>(l.A)].Route, 6) + " " +
                   RightInt(net.Nodes[static_cast<std::size_t>(l.B)].Route, 6) +
                   FormatFixed(loads.VolumeAB[static_cast<std::size_t>(k)], 10, 1) + " " +
                   FormatFixed(loads.VolumeBA[static_cast<std::size_t>(k)], 10, 1) + kLineEnd;
        }
        if (!WriteWholeFile(ctx, ReportsPath(ctx, "TranVols.txt"), out)) return;
    }
    if (p.StationLoads == 'Y') {
        std::string out;
        for (int k = 1; k <= net.LinkCount(); ++k) {
            const TransitLink& l = net.Links[static_cast<std::size_t>(k)];
            // Only access links whose A node has tag 3 are written.
            if (l.Code != kAccessLinkCode || tags[static_cast<std::size_t>(l.A)] != 3) continue;
            out += RightInt(l.A, 6) + " " + RightInt(net.Nodes[static_cast<std::size_t>(l.B)].Route, 6) + " " +
                   FormatFixed(loads.VolumeAB[static_cast<std::size_t>(k)], 10, 1) + " " +
                   FormatFixed(loads.VolumeBA[static_cast<std::size_t>(k)], 10, 1) + kLineEnd;
        }
        WriteWholeFile(ctx, ReportsPath(ctx, "StatLoad.txt"), out);
    }
}

bool WriteRouteRidership(Context& ctx, const TransitNetwork& net, TransitLoads& loads) {
    std::vector<int> routes;
    std::vector<double> revenue, total;
    // Returns a route's index, appending the route with zero revenue when it is new. Past
    // kMaxRidershipRoutes distinct routes it shows a fatal error and returns -1.
    auto slot = [&](int route) -> int {
        const auto it = std::find(routes.begin(), routes.end(), route);
        if (it != routes.end()) return static_cast<int>(it - routes.begin());
        if (static_cast<int>(routes.size()) >= kMaxRidershipRoutes) {
            ShowFatalErrorById(ctx, 65, 53, kMaxRidershipRoutes);  // "Too many routes!"
            return -1;
        }
        routes.push_back(route);
        revenue.push_back(0);
        return static_cast<int>(routes.size()) - 1;
    };
    for (int v = 1; v <= net.FileNodeCount; ++v) {
        const TransitNode& n = net.Nodes[static_cast<std::size_t>(v)];
        // Stops of either stop kind with at least one neighbour add their boardings to their
        // route's revenue.
        if ((n.Kind != kStopKind && n.Kind != kRuleStopKind) || n.NeighbourCount == 0) continue;
        const int s = slot(n.Route);
        if (s < 0) return false;
        revenue[static_cast<std::size_t>(s)] += n.Boardings;
    }
    for (int k = 1; k <= net.LinkCount(); ++k) {
        const TransitLink& l = net.Links[static_cast<std::size_t>(k)];
        // Access links add their A-to-B volume to the route at their B node.
        if (l.Code != kAccessLinkCode) continue;
        const int s = slot(net.Nodes[static_cast<std::size_t>(l.B)].Route);
        if (s < 0) return false;
        revenue[static_cast<std::size_t>(s)] += loads.VolumeAB[static_cast<std::size_t>(k)];
    }
    // `total` starts as the revenue and then gains the transfer volumes: B-to-A on the route at A
    // and A-to-B on the route at B.
    total = revenue;
    for (int k = 1; k <= net.LinkCount(); ++k) {
        const TransitLink& l = net.Links[static_cast<std::size_t>(k)];
        if (l.Code != kTransferLinkCode) continue;
        const int a = slot(net.Nodes[static_cast<std::size_t>(l.A)].Route);
        const int b = slot(net.Nodes[static_cast<std::size_t>(l.B)].Route);
        if (a < 0 || b < 0) return false;
        // slot can append routes inside this loop, so both arrays are grown to match, and a new
        // route gets revenue 0.
        total.resize(routes.size(), 0.0);
        revenue.resize(routes.size(), 0.0);
        total[static_cast<std::size_t>(a)] += loads.VolumeBA[static_cast<std::size_t>(k)];
        total[static_cast<std::size_t>(b)] += loads.VolumeAB[static_cast<std::size_t>(k)];
    }
    // The sums are stored even when no Revenue file is written, because the system statistics use
    // them.
    loads.TotalRouteRiders = 0;
    loads.RevenueRouteRiders = 0;
    for (std::size_t s = 0; s < routes.size(); ++s) {
        loads.TotalRouteRiders += total[s];
        loads.RevenueRouteRiders += revenue[s];
    }
    if (ctx.params.Revenue != 'Y') return true;
    std::string out;
    if (ctx.params.LabelFiles == 'Y') {
        out += LoadMessage(ctx, 66) + kLineEnd + kLineEnd + LoadMessage(ctx, 67) + kLineEnd + LoadMessage(ctx, 68) +
               kLineEnd + kLineEnd;
    }
    for (std::size_t s = 0; s < routes.size(); ++s) {
        // One line per route in first-seen order: route number, revenue riders, total riders.
        out += RightInt(routes[s], 6) + FormatFixed(revenue[s], 10, 1) + FormatFixed(total[s], 10, 1) + kLineEnd;
    }
    return WriteWholeFile(ctx, ReportsPath(ctx, "Revenue.txt"), out);
}

void WriteSystemStatistics(Context& ctx, const TransitLoads& loads) {
    const bool labels = ctx.params.LabelFiles == 'Y';
    std::string out;
    if (labels) out += LoadMessage(ctx, 69) + kLineEnd + kLineEnd;
    // The riders fields are the sums WriteRouteRidership leaves in `loads`, so it must run first.
    // The second value adds the transfer riders (total minus revenue) to the trips; for example,
    // 1000 trips, 1300 total and 1000 revenue give 1300.
    const double values[] = {loads.TripsAssigned, loads.TotalRouteRiders + loads.TripsAssigned - loads.RevenueRouteRiders,
                             loads.RevenueRouteRiders, loads.TotalRouteRiders};
    for (int i = 0; i < 4; ++i) {
        out += FormatFixed(values[i], 10, 1);
        // The labels, when wanted, are messages 70 to 73, one after each value.
        if (labels) out += LoadMessage(ctx, static_cast<std::uint16_t>(70 + i));
        out += kLineEnd;
    }
    WriteWholeFile(ctx, ReportsPath(ctx, "SystemSt.txt"), out);
}

}  // namespace kez
