// Transit network files written from a description: stops, transfer points,
// centroids and links with their attributes, in any version of the file family,
// and a scratch project whose parameters run the transit step on them.
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/context.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

struct TransitNodeSpec {
    int number = 1;  // the number in the file (0: read but not counted)
    int type = 0;    // 0, 1, 6..10 stop; 2, 5 transfer point; 3 centroid; 4 stop of the one-way rule
    std::string label;
    std::vector<double> attributes;
};

struct TransitLinkSpec {
    int type = 2;  // 1..4 route links, 5 connector, 6 closed
    int a = 1;     // sequential node numbers; 0: read but not counted
    int b = 2;
    std::string label;
    std::vector<double> attributes;
    std::vector<std::pair<int, int>> shape;  // from version 1.06
    int ax = 0, ay = 0, bx = 0, by = 0;
};

struct TransitNetworkSpec {
    std::string version = "Vux 1.09";
    double fare = 1, accessTime = 2, headway = 10, startHour = 7, endHour = 7, scale = 100, speed = 25;
    double captivity1 = 0, captivity2 = 0, captivity3 = 0;
    std::vector<TransitNodeSpec> nodes;
    std::vector<TransitLinkSpec> links;
    std::vector<std::string> strayNodeLines;  // before the first node record (versions before 1.06)
    std::vector<std::string> trailer{"END OF NETWORK"};
};

// The file text, lines ended CR LF.
std::string TransitNetworkText(const TransitNetworkSpec& spec);

// Helpers for the usual records.
TransitNodeSpec Stop(const std::string& label);
TransitNodeSpec TransferPoint(const std::string& label, int transferKind = 0, int type = 2);
TransitNodeSpec Centroid(const std::string& label);
// A route link: time, headway, route (and further attributes).
TransitLinkSpec RouteLink(int type, int a, int b, const std::string& label, double time, double headway, double route,
                          std::vector<double> more = {});
// A connector from centroid a to stop b: share in percent, access time in minutes.
TransitLinkSpec Connector(int a, int b, double sharePercent, double accessMinutes);

// A line of stops along three routes that overlap at two transfer points ("<T>"
// coordinated, "<S>"), with a zone at every third stop and a parallel express
// route between the transfer points; every link takes the same time, so ties decide.
TransitNetworkSpec EqualTimesTransitNetwork(int zones);

// A grid of rows x columns stops, every link 4 minutes: route r (1..rows) runs
// along row r both ways, route rows + c along every `columnStep`-th column c (the
// last of them one way, northward). The stops at column 0 of row 1 and of row
// rows - 2 are transfer points ("<T>" coordinated, "<S>"), the stop at the
// middle of row 0 one of the 99999 rule. Zone z ("Z" + z) walks to two stops
// spread over the grid. Equal times make ties everywhere.
TransitNetworkSpec GridTransitNetwork(int rows, int columns, int zones, int columnStep = 1);

// Stops joined in a chain by two-way multiple-route links of routes 1..16 (the
// last link fewer), appended to `spec` so that the network holds `links` more
// links once the multiple routes are copied: few records for many links. Returns
// the number of the chain's first stop.
int AddMultipleRouteChain(TransitNetworkSpec& spec, int links);

// A scratch project set up for the transit step: parameters as the tests use
// them (tolerances 1, Theta 0, WaitW 1, TransferW 0.5, TransferP 5, WalkWIn 1,
// Seats 40, every report switch 'Y'), "Transit.dta" as the network, `zones`
// highway zones with labels "NodeLabl.txt" lines.
struct TransitProject {
    ScratchProject p;
    Context& ctx = p.ctx;

    explicit TransitProject(const std::vector<std::string>& zoneLabels);
    void WriteNetwork(const TransitNetworkSpec& spec);
    // "TranTrip.tmp" of zones x zones trips, cells (row, column, trips).
    void WriteTrips(int zones, const std::vector<std::tuple<int, int, double>>& cells);
};

}  // namespace kez::fixture
