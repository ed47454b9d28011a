// Writes a project folder that the kez program runs as it is (`kez FOLDER auto`),
// for measuring whole runs from outside (time, peak memory): the network file,
// "Param.txt" of an equilibrium run whose only demand is the vehicle trip table
// "AddVTrips.txt", the sample's intersection and emission tables, and empty
// reports and temporary folders.
//
//   kez_project_folder tntp NETWORK TRIPS|- PASSES THREADS FOLDER
//       a public network (a path under the TNTP folder); "-" for the dense trips
//       1 + (o + d) mod 3 of every pair
//   kez_project_folder grid SIDE ZONES INTERVALS PASSES THREADS FOLDER
//       a generated grid of SIDE x SIDE intersections, two-way streets between
//       neighbours, ZONES centroids joined to intersections along the diagonal,
//       the dense trips; INTERVALS above 1 runs that many 15-minute intervals
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "run/project/parameter_file.h"
#include "support/network_fixture.h"
#include "tntp_project.h"

namespace {

using namespace kez;

std::string Label(int zone) { return "Z" + std::to_string(zone); }

// The trip table as one labelled table: every zone a row and a column.
std::string TripTableText(int zones, const bench::TripMatrix& trips) {
    std::string out;
    for (int pass = 0; pass < 2; ++pass) {
        for (int z = 1; z <= zones; ++z) out += Label(z) + "\r\n";
        out += pass == 0 ? "END OF ROWS\r\n" : "END OF COLUMNS\r\n";
    }
    char number[64];
    for (int o = 1; o <= zones; ++o) {
        for (int d = 1; d <= zones; ++d) {
            std::snprintf(number, sizeof number, "%s%g", d == 1 ? "" : " ", trips[static_cast<std::size_t>(o)][static_cast<std::size_t>(d)]);
            out += number;
        }
        out += "\r\n";
    }
    out += "END OF TABLES\r\n";
    return out;
}

bench::TripMatrix DenseTrips(int zones) {
    bench::TripMatrix trips(static_cast<std::size_t>(zones) + 1, std::vector<double>(static_cast<std::size_t>(zones) + 1, 0.0));
    for (int o = 1; o <= zones; ++o) {
        for (int d = 1; d <= zones; ++d) trips[static_cast<std::size_t>(o)][static_cast<std::size_t>(d)] = o == d ? 0 : bench::DensePairTrips(o, d);
    }
    return trips;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// The grid: intersections 1..side*side, 1000 units apart; zone k's centroid
// side*side + k joins intersection (i, i) spread along the diagonal.
std::string GridText(int side, int zones) {
    fixture::Network net;
    fixture::UsePlainClasses(net);
    net.scale = 100;
    net.systemSpeed = 30;
    net.startHour = net.endHour = 7;
    const std::vector<std::string> intersection(7, "0");
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) net.nodes.push_back({i * side + j + 1, i * 1000, j * 1000, 1, intersection, ""});
    }
    for (int k = 1; k <= zones; ++k) {
        const int at = (k - 1) * side / zones;
        net.nodes.push_back({side * side + k, at * 1000 + 300, at * 1000 + 300, 2, std::vector<std::string>(6, "0"), Label(k)});
    }
    // code, speed, times A to B and B to A, base volumes, capacity, free-flow time, two spare
    const std::vector<std::string> street = {"1", "30", "0", "0", "0", "0", "900", "0", "0", "0"};
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const int a = i * side + j + 1;
            if (j + 1 < side) net.links.push_back({a, a + 1, 2, street, "", {}});
            if (i + 1 < side) net.links.push_back({a, a + side, 2, street, "", {}});
        }
    }
    for (int k = 1; k <= zones; ++k) {
        const int at = (k - 1) * side / zones;
        net.links.push_back({side * side + k, at * side + at + 1, 3, {"0", "30", "0", "0", "0"}, "", {}});
    }
    return net.Text();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: kez_project_folder tntp NETWORK TRIPS|- PASSES THREADS FOLDER\n"
                 "       kez_project_folder grid SIDE ZONES INTERVALS PASSES THREADS FOLDER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string kind = argv[1];
    try {
        std::string network, folder;
        int zones = 0, passes = 0, threads = 1, intervals = 1;
        bench::TripMatrix trips;
        if (kind == "tntp" && argc == 7) {
            const bench::TntpNetwork net = bench::ReadTntpNetwork(bench::TntpFolder() + argv[2]);
            zones = net.zones;
            const std::string tripsFile = argv[3];
            trips = tripsFile == "-" ? DenseTrips(zones) : bench::ReadTntpTrips(bench::TntpFolder() + tripsFile, zones);
            passes = std::atoi(argv[4]);
            threads = std::atoi(argv[5]);
            folder = argv[6];
            network = bench::TntpNetworkFileText(net, 7, Label);
        } else if (kind == "grid" && argc == 8) {
            const int side = std::atoi(argv[2]);
            zones = std::atoi(argv[3]);
            intervals = std::atoi(argv[4]);
            passes = std::atoi(argv[5]);
            threads = std::atoi(argv[6]);
            folder = argv[7];
            trips = DenseTrips(zones);
            network = GridText(side, zones);
        } else {
            return Usage();
        }
        if (!folder.empty() && folder.back() != '/') folder += '/';
        std::filesystem::create_directories(folder + "Reports");
        std::filesystem::create_directories(folder + "Temp");
        WriteText(folder + "Net.dta", network);
        WriteText(folder + "AddVTrips.txt", TripTableText(zones, trips));
        // The intersection and emission tables every run loads, the sample's.
        const std::filesystem::path sample = std::filesystem::path(KEZ_SOURCE_DIR) / "examples" / "sample";
        for (const auto& entry : std::filesystem::directory_iterator(sample)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("HCM", 0) == 0 || name.rfind("emfac", 0) == 0) {
                std::filesystem::copy_file(entry.path(), folder + name, std::filesystem::copy_options::overwrite_existing);
            }
        }

        RecordingHost host;
        Context ctx{host};
        ParameterStore& p = ctx.params;
        bench::SetEquilibriumParameters(p, "Net.dta", passes, 1);
        p.DoPurpose.fill('N');
        p.GetVehicleTrips = 'Y';
        p.MaxThreads = threads;
        p.Mask = "Reports/";
        p.IntermediateMask = "Temp/";
        if (intervals > 1) {
            p.DoDynamics = 'Y';
            p.NumberOfIntervals = intervals;
            p.IntervalMinutes = 15;
            p.ReportIntervalBegin = 1;
            p.ReportIntervalEnd = intervals;
        }
        WriteText(folder + "Param.txt", FormatParameterFile(p));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
