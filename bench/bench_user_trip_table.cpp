// Reading a planner's trip table of 1,500 zones ("AddVTrips.txt", 2.25 million
// cells), its cells parted by blanks or by TABs as a spreadsheet writes them,
// against a plain baseline in the same run: the same file read line by line with
// every number converted and summed, no labels, checks or findings.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "model/tables/user_tables.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

constexpr int kZones = 1500;

std::string Label(int zone) { return "Z" + std::to_string(zone); }

// One labelled table of every zone, the dense trips 1 + (o + d) mod 3.
std::string TableText(char separator) {
    std::string out;
    for (int pass = 0; pass < 2; ++pass) {
        for (int z = 1; z <= kZones; ++z) out += Label(z) + "\r\n";
        out += pass == 0 ? "END OF ROWS\r\n" : "END OF COLUMNS\r\n";
    }
    for (int o = 1; o <= kZones; ++o) {
        for (int d = 1; d <= kZones; ++d) {
            if (d > 1) out += separator;
            out += std::to_string(1 + (o + d) % 3);
        }
        out += "\r\n";
    }
    return out + "END OF TABLES\r\n";
}

struct TableProject {
    explicit TableProject(char separator) {
        p.Write(p.project(), "AddVTrips.txt", TableText(separator));
        p.ctx.run.ProjectFolder = p.project();
        p.ctx.params.ClassList.fill('-');
        p.ctx.model.network.NetworkZoneCount = p.ctx.model.network.ZoneCount = kZones;
        std::vector<std::string> labels;
        for (int z = 1; z <= kZones; ++z) labels.push_back(Label(z));
        zones.Assign(labels);
        table.Resize(kZones, 0.0f);
    }
    fixture::ScratchProject p;
    UserTableZones zones;
    ODTableArray table;
};

// range(0): 0 cells parted by blanks, 1 by TABs.
char Separator(const benchmark::State& state) { return state.range(0) == 0 ? ' ' : '\t'; }

void BM_ReadUserTripTable(benchmark::State& state) {
    TableProject t(Separator(state));
    for (auto _ : state) {
        ReadUserTripTable(t.p.ctx, 1.0, 1, "", t.table, t.zones);
        benchmark::DoNotOptimize(t.table(kZones, kZones));
    }
    if (t.table(kZones, kZones) != 1 + (2 * kZones) % 3) state.SkipWithError("the table was not read");
    state.SetItemsProcessed(state.iterations() * kZones * kZones);
}
BENCHMARK(BM_ReadUserTripTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainNumberScan(benchmark::State& state) {
    TableProject t(Separator(state));
    const std::string path = t.p.project() + "AddVTrips.txt";
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        double sum = 0;
        for (std::string line; std::getline(in, line);) {
            const char* at = line.c_str();
            if (*at < '0' || *at > '9') continue;
            for (char* end = nullptr;; at = end) {
                const double value = std::strtod(at, &end);
                if (end == at) break;
                sum += value;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kZones * kZones);
}
BENCHMARK(BM_PlainNumberScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kez
