// Transit network files from a description, and a project to run them in.
#include "support/transit_fixture.h"

#include <algorithm>
#include <sstream>
#include <tuple>

#include "model/tables/od_rows.h"
#include "params/parameter_keys.h"

namespace kez::fixture {

namespace {

// Formats with up to 12 significant digits in the stream's default notation, so trailing zeros are
// dropped: 100 prints as "100", 2.5 as "2.5" and 0.0009 as "0.0009".
std::string Number(double x) {
    std::ostringstream s;
    s.precision(12);
    s << x;
    return s.str();
}

// Pads the text with blanks to exactly `width` characters, or cuts a longer text down to `width`.
// For example, "Fare" at width 30 becomes "Fare" followed by 26 blanks.
std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

}  // namespace

// Only the first eight characters of the version choose the layout. "Vux 1.06" to "1.09" write "1"
// as the live flag, shape counts and numeric end records. "1.08" and "1.09" also add three zeros
// to each node record, and "1.09" widens the header captions to 40. Any other tag, for example
// "Vux 1.05", gets the " TRUE"/"FALSE" layout and no shapes.
std::string TransitNetworkText(const TransitNetworkSpec& spec) {
    const std::string tag = spec.version.substr(0, 8);
    const bool atLeast106 = tag == "Vux 1.06" || tag == "Vux 1.07" || tag == "Vux 1.08" || tag == "Vux 1.09";
    const bool extraNumbers = tag == "Vux 1.08" || tag == "Vux 1.09";
    const std::size_t caption = tag == "Vux 1.09" ? 40 : 30;
    // Built as one text: the large generated networks run to hundreds of thousands of records.
    std::string text;
    // Every line, the last one included, ends with CR LF.
    auto line = [&text](const std::string& l) {
        text += l;
        text += "\r\n";
    };
    line(spec.version);
    // Ten header lines, each made of the caption, the number and " units   0". With caption width
    // 30 and the default fare, the line is "Fare", 26 blanks, then "1 units   0".
    const std::pair<const char*, double> header[] = {
        {"Fare", spec.fare},           {"Access time", spec.accessTime}, {"Headway", spec.headway},
        {"Start hour", spec.startHour}, {"End hour", spec.endHour},       {"Scale", spec.scale},
        {"System speed", spec.speed},  {"Captivity", spec.captivity1},   {"Captivity 2", spec.captivity2},
        {"Captivity 3", spec.captivity3}};
    for (const auto& [name, value] : header) line(Padded(name, caption) + Number(value) + " units   0");
    // These three attribute captions stay at width 30 in every version. Their numbers 1, 2 and 3
    // follow the order in which RouteLink stores time, headway and route.
    line(Padded("Travel Time (minutes)", 30) + "1");
    line(Padded("Headway (minutes)", 30) + "2");
    line(Padded("Route", 30) + "3");
    line("END OF APPLICATION");
    const std::string live = atLeast106 ? "1" : " TRUE";
    // Stray lines go after the application block and before the first node record, whatever the
    // version.
    for (const std::string& stray : spec.strayNodeLines) line(stray);
    // Each node record holds the live flag, three zeros, the node's number, its type and its
    // attribute count. The label follows on its own line, then one line per attribute. A Centroid
    // in 1.09 gives "1 0 0 0 1 3 5 0 0 0", its label, and five "0" lines.
    for (const TransitNodeSpec& n : spec.nodes) {
        std::string record = live + " 0 0 0 " + std::to_string(n.number) + " " + std::to_string(n.type) + " " +
                             std::to_string(n.attributes.size());
        if (extraNumbers) record += " 0 0 0";
        line(record);
        line(n.label);
        for (const double a : n.attributes) line(Number(a));
    }
    // Ends the node section: seven zeros from 1.06 on, "FALSE" before that.
    line(atLeast106 ? "0 0 0 0 0 0 0" : "FALSE");
    // A link record holds the live flag, the four coordinates, the type, the end nodes a and b and
    // the attribute count, plus the shape count from 1.06 on. The label line, the attribute lines
    // and then, from 1.06 on, one "x y" line per shape point follow it.
    for (const TransitLinkSpec& l : spec.links) {
        std::string record = live + " " + std::to_string(l.ax) + " " + std::to_string(l.ay) + " " +
                             std::to_string(l.bx) + " " + std::to_string(l.by) + " " + std::to_string(l.type) + " " +
                             std::to_string(l.a) + " " + std::to_string(l.b) + " " +
                             std::to_string(l.attributes.size());
        if (atLeast106) record += " " + std::to_string(l.shape.size());
        line(record);
        line(l.label);
        for (const double a : l.attributes) line(Number(a));
        if (atLeast106) {
            for (const auto& [x, y] : l.shape) line(std::to_string(x) + " " + std::to_string(y));
        }
    }
    line(atLeast106 ? "0 0 0 0 0 0 0 0 0 0" : "FALSE");
    for (const std::string& t : spec.trailer) line(t);
    return text;
}

// Number 1, type 0, with no attributes.
TransitNodeSpec Stop(const std::string& label) { return {1, 0, label, {}}; }
// The transfer kind becomes the node's only attribute. The type defaults to 2 in the declaration.
TransitNodeSpec TransferPoint(const std::string& label, int transferKind, int type) {
    return {1, type, label, {static_cast<double>(transferKind)}};
}
// Type 3, with five zero attributes.
TransitNodeSpec Centroid(const std::string& label) { return {1, 3, label, {0, 0, 0, 0, 0}}; }

// Time, headway and route come first, then `more` in its order. For example, more {7} gives the
// attributes {time, headway, route, 7}.
TransitLinkSpec RouteLink(int type, int a, int b, const std::string& label, double time, double headway, double route,
                          std::vector<double> more) {
    TransitLinkSpec l;
    l.type = type;
    l.a = a;
    l.b = b;
    l.label = label;
    l.attributes = {time, headway, route};
    l.attributes.insert(l.attributes.end(), more.begin(), more.end());
    return l;
}

// Type 5 with no label, whose only two attributes are the share and the access time.
TransitLinkSpec Connector(int a, int b, double sharePercent, double accessMinutes) {
    TransitLinkSpec l;
    l.type = 5;
    l.a = a;
    l.b = b;
    l.attributes = {sharePercent, accessMinutes};
    return l;
}

// Nodes are numbered in the order they are pushed: centroids take 1..zones, and stop k takes zones
// + k. With zones 2 there are 6 stops; stop 2 (node 4) is "X <T>" and stop 4 (node 6) is "Y <S>".
TransitNetworkSpec EqualTimesTransitNetwork(int zones) {
    TransitNetworkSpec spec;
    for (int z = 1; z <= zones; ++z) spec.nodes.push_back(Centroid("Z" + std::to_string(z)));
    const int stops = zones * 3;
    for (int k = 1; k <= stops; ++k) {
        if (k == stops / 3) {
            spec.nodes.push_back(TransferPoint("X <T>", 1));
        } else if (k == 2 * stops / 3) {
            spec.nodes.push_back(TransferPoint("Y <S>"));
        } else {
            spec.nodes.push_back(Stop("S" + std::to_string(k)));
        }
    }
    for (int k = 1; k < stops; ++k) {
        // With 6 stops, link 1 is on route 1, links 2 and 3 on route 2, and links 4 and 5 on route
        // 3.
        const int route = k < stops / 3 ? 1 : k < 2 * stops / 3 ? 2 : 3;
        spec.links.push_back(RouteLink(2, zones + k, zones + k + 1, "L" + std::to_string(k), 4, 10, route));
    }
    // A parallel route between the transfer points, so that paths split.
    spec.links.push_back(RouteLink(2, zones + stops / 3, zones + 2 * stops / 3, "Express", 4 * (stops / 3), 15, 4));
    for (int z = 1; z <= zones; ++z) {
        // Zone z walks to stop 3z - 1 (60 percent, 2 minutes) and to stop 3z - 2 (40 percent, 3
        // minutes). For zone 1 these are nodes zones + 2 and zones + 1.
        spec.links.push_back(Connector(z, zones + 3 * z - 1, 60, 2));
        spec.links.push_back(Connector(z, zones + 3 * z - 2, 40, 3));
    }
    return spec;
}


TransitNetworkSpec GridTransitNetwork(int rows, int columns, int zones, int columnStep) {
    TransitNetworkSpec spec;
    for (int z = 1; z <= zones; ++z) spec.nodes.push_back(Centroid("Z" + std::to_string(z)));
    // Stops follow the centroids in row-major order. With columns 4 and zones 2, stop(1, 0) is 2 +
    // 4 + 0 + 1 = 7.
    auto stop = [&](int r, int c) { return zones + r * columns + c + 1; };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // When rows is 3, row rows - 2 is row 1, so this first branch wins and the grid has no
            // "<S>" point.
            if (c == 0 && r == 1) {
                spec.nodes.push_back(TransferPoint("T" + std::to_string(r) + " <T>", 1));
            } else if (c == 0 && r == rows - 2) {
                spec.nodes.push_back(TransferPoint("T" + std::to_string(r) + " <S>"));
            } else {
                TransitNodeSpec n = Stop("S" + std::to_string(r) + "-" + std::to_string(c));
                if (r == 0 && c == columns / 2) n.type = 4;
                spec.nodes.push_back(n);
            }
        }
    }
    for (int r = 0; r < rows; ++r) {
        // Row r carries route r + 1 with headway 10, with every label empty.
        for (int c = 0; c + 1 < columns; ++c) spec.links.push_back(RouteLink(2, stop(r, c), stop(r, c + 1), "", 4, 10, r + 1));
    }
    // The largest multiple of columnStep not beyond the last column. With columns 8 and step 3,
    // this is 7 / 3 * 3 = 6.
    const int lastColumn = (columns - 1) / columnStep * columnStep;
    for (int c = 0; c < columns; c += columnStep) {
        // Only the last stepped column, and only when it is not column 0, gets type 1; every other
        // column link is type 2.
        const int type = c == lastColumn && c > 0 ? 1 : 2;
        for (int r = 0; r + 1 < rows; ++r) {
            // Column c carries route rows + c + 1 with headway 15. With rows 3, column 0 is route
            // 4.
            spec.links.push_back(RouteLink(type, stop(r, c), stop(r + 1, c), "", 4, 15, rows + c + 1));
        }
    }
    const int stops = rows * columns;
    for (int z = 1; z <= zones; ++z) {
        // Spreads the zones evenly over the stops. The product is taken in long long so that large
        // grids cannot overflow int. With 20 stops and 4 zones, zone 3 gives k = 2 * 20 / 4 = 10,
        // so its first connector goes to node zones + 11.
        const int k = static_cast<int>(static_cast<long long>(z - 1) * stops / zones);
        spec.links.push_back(Connector(z, zones + k + 1, 60, 2));
        // The second stop lies one row and one column past the first, wrapping to the start of the
        // grid. With 20 stops, 5 columns and k 15, (15 + 6) % 20 = 1, so the connector goes to
        // node zones + 2.
        spec.links.push_back(Connector(z, zones + (k + columns + 1) % stops + 1, 40, 3));
    }
    return spec;
}

// The chain starts at the next sequential node number. With `links` 0 or less, only that first
// stop is added.
int AddMultipleRouteChain(TransitNetworkSpec& spec, int links) {
    const int first = static_cast<int>(spec.nodes.size()) + 1;
    spec.nodes.push_back(Stop(""));
    for (int k = 1; links > 0; ++k) {
        // Each record carries up to 16 routes. With links 20, the first record takes 16 and the
        // second 4.
        const int routes = std::min(links, 16);
        links -= routes;
        // Routes 1..8 are the whole parts of attributes 3..10, routes 9..16 their four decimals.
        std::vector<double> packed(static_cast<std::size_t>(std::min(routes, 8)), 0.0);
        for (int r = 1; r <= routes; ++r) {
            // With 16 routes, packed[0] is 1 + 9/10000 = 1.0009 and packed[7] is 8.0016. With 4
            // routes, packed is {1, 2, 3, 4}.
            packed[static_cast<std::size_t>((r - 1) % 8)] += r <= 8 ? r : r / 10000.0;
        }
        spec.nodes.push_back(Stop(""));
        // Each link joins the previous stop to the one just pushed. Route slot packed[0] is
        // attribute 3, and the remaining packed values are appended after it.
        TransitLinkSpec l = RouteLink(4, first + k - 1, first + k, "", 5, 10, packed[0]);
        l.attributes.insert(l.attributes.end(), packed.begin() + 1, packed.end());
        spec.links.push_back(l);
    }
    return first;
}

// `ctx` refers to `p.ctx`, so every setting made here lands in the scratch project's context.
// Defaults are loaded first and then overridden. Reports go to the reports folder, intermediate
// files to temp, and every limit is 1.
TransitProject::TransitProject(const std::vector<std::string>& zoneLabels) {
    SetParameterDefaults(ctx.params);
    ParameterStore& s = ctx.params;
    s.Mask = p.reports();
    s.IntermediateMask = p.temp();
    s.TransitName = "Transit.dta";
    s.WaitW = 1;
    s.WaitP = 0;
    s.WaitThreshold = 0;
    s.TransferW = 0.5;
    s.TransferP = 5;
    s.TransferPS2 = 5;
    s.TransferPS3 = 5;
    s.CoordP = 1;
    s.WalkWIn = 1;
    s.Theta = 0;
    s.TransferLimitIn = s.TransferLimitS2In = s.TransferLimitS3In = s.CoordLimitIn = s.StopLimitIn = 1;
    s.Seats = 40;
    for (auto& row : s.ValTime) row.fill(1);
    // Turns on all ten report and output switches.
    for (char* flag : {&s.LabelFiles, &s.TransitResult, &s.TranLinkLoads, &s.TransferVolumes, &s.StationLoads,
                       &s.Revenue, &s.SystemStat, &s.Disutilities, &s.NodeLabl, &s.Intermediate}) {
        *flag = 'Y';
    }
    s.AddTransitRoutes = 'N';
    ctx.model.network.NetworkZoneCount = static_cast<int>(zoneLabels.size());
    ctx.run.ThreadCount = 0;
    std::vector<std::string> lines;
    // Writes one "C <label>" line per zone into NodeLabl.txt; the list's length is the zone count.
    for (const std::string& z : zoneLabels) lines.push_back("C " + z);
    p.Write(p.reports(), "NodeLabl.txt", CrLfLines(lines));
}

void TransitProject::WriteNetwork(const TransitNetworkSpec& spec) {
    // The file name matches the TransitName set in the constructor.
    p.Write(p.project(), "Transit.dta", TransitNetworkText(spec));
}

// Cells whose row is outside 1..zones are never written. When two cells share a position, the
// later one wins.
void TransitProject::WriteTrips(int zones, const std::vector<std::tuple<int, int, double>>& cells) {
    ODRowFile file;
    file.Create(p.ctx.outputs, p.temp() + "TranTrip.tmp");
    for (int r = 1; r <= zones; ++r) {
        // Index 0 is left at zero, so column c sits at index c.
        std::vector<double> row(static_cast<std::size_t>(zones) + 1, 0.0);
        for (const auto& [cr, cc, trips] : cells) {
            if (cr == r) row[static_cast<std::size_t>(cc)] = trips;
        }
        file.WriteRow(row, r, RecordsPerRowFor(zones), zones);
    }
    file.Close();
    // The zone count is set only after the trip file is written and closed.
    ctx.model.network.ZoneCount = zones;
}

}  // namespace kez::fixture
