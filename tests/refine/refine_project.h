// A scratch project holding the work files a refinement reads, written by hand:
// base volumes, counts, weights, ground records, loaded volumes, seed tables and
// zone labels; and what a refinement shows: History numbers, the objectives of
// the status texts and the cells of the written zone tables.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/tables/od_rows.h"
#include "model/text/text_format.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

struct GroundRecord {
    int link, dir, o, d;
    double trips;
    int onLink = 1, departure = 1, tclass = 1;
};

struct RefineProject : ScratchProject {
    explicit RefineProject(int zones, int links = 20) {
        ctx.model.network.NetworkZoneCount = zones;
        ctx.model.network.ZoneCount = zones;
        ctx.model.network.LinkCount = links;
        ctx.model.InternalZoneCount = zones;
        ParameterStore& p = ctx.params;
        p.TableRefine = 'S';
        p.RefineClass = 1;
        p.LinksInclude = 'N';
        p.UniformLinkWeights = 'Y';
        p.BaseMultiplier = 1;
        p.IgnoreOD = 0;
        p.ODz = 0;
        p.ODTolerance = 1e-6;
        p.ODPrecision = 1e-6;
        p.EquilibriumIter = 0;
        p.MaxThreads = 8;
        p.ReportIntervalBegin = 1;
        p.ReportIntervalEnd = 1;
        p.AddVTripsFactor = 1;
        p.AddFTripsFactor = 1;
        p.ClassList = {'-', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-'};
        ctx.run.RemainingPasses = 0;
        ctx.run.ProcessorCount = 8;
        ctx.run.IntervalCount = 1;
        std::vector<std::string> labels;
        for (int z = 1; z <= zones; ++z) labels.push_back("C Zone " + std::to_string(z));
        Write(reports(), "NodeLabl.txt", Lines(labels));
    }

    static std::string CountLine(int link, int dir, double v) {
        return std::to_string(link) + (dir == 0 ? " 0 " : " 1 ") + FormatDefaultReal(v) + "\r\n";
    }
    void Counts(const std::string& text, int interval = 1) {
        Write(temp(), "GrdCount" + std::to_string(interval) + ".tmp", text);
    }
    // The counts of links 1..n as counts[1..n] (counts[0] unused), link l in
    // direction l % 2; returns their mean.
    double LinkCounts(const std::vector<double>& counts) {
        const int n = static_cast<int>(counts.size()) - 1;
        std::string text;
        double mean = 0;
        for (int l = 1; l <= n; ++l) {
            text += CountLine(l, l % 2, counts[static_cast<std::size_t>(l)]);
            mean += counts[static_cast<std::size_t>(l)] / n;
        }
        Counts(text);
        return mean;
    }
    void Ground(const std::vector<GroundRecord>& records, const std::string& name = "ground.tmp",
                const std::vector<int>& header = {1}) {
        std::string text;
        for (const int l : header) text += std::to_string(l) + "\r\n";
        text += "32001000\r\n";
        for (const GroundRecord& r : records) {
            text += std::to_string(r.link) + " " + std::to_string(r.dir) + " " + std::to_string(r.o) + " " +
                    std::to_string(r.d) + " 0 " + FormatDefaultReal(r.trips) + " " + std::to_string(r.onLink) + " " +
                    std::to_string(r.departure) + " " + std::to_string(r.tclass) + "\r\n";
        }
        Write(temp(), name, text);
    }
    // A seed table file of binary OD rows; cell(o, d) gives the values.
    template <class Cell>
    void Seed(const std::string& folder, const std::string& name, Cell cell) {
        const int N = ctx.model.network.NetworkZoneCount;
        ODRowFile f;
        f.Create(ctx.outputs, folder + name);
        std::vector<double> row(static_cast<std::size_t>(N) + 1, 0.0);
        for (int o = 1; o <= N; ++o) {
            for (int d = 1; d <= N; ++d) row[static_cast<std::size_t>(d)] = cell(o, d);
            f.WriteRow(row, o, RecordsPerRowFor(N), N);
        }
        f.Close();
    }
    // A labelled table of N x N values over the zone labels.
    std::string ZoneTable(const std::vector<std::vector<double>>& values, const std::string& endOfRows = "END OF ROWS") {
        const int N = ctx.model.network.NetworkZoneCount;
        std::string labels;
        for (int z = 1; z <= N; ++z) labels += "Zone " + std::to_string(z) + "\r\n";
        std::string text = labels + endOfRows + "\r\n" + labels + "END OF COLUMNS\r\n";
        for (const auto& row : values) {
            for (const double v : row) text += " " + FormatDefaultReal(v, 14);
            text += "\r\n";
        }
        return text;
    }

    // The number after `head` on the first History line that starts with it
    // (a failure and -1 when none does).
    double History(const std::string& head) const {
        for (const std::string& line : host.historyLines) {
            if (line.rfind(head, 0) == 0) return std::stod(line.substr(head.size()));
        }
        ADD_FAILURE() << "no History line " << head;
        return -1;
    }
    // The values of the status texts "Objective: " in the order shown.
    std::vector<double> Objectives() const {
        std::vector<double> v;
        for (const std::string& s : host.statusTexts) {
            if (s.rfind("Objective: ", 0) == 0) v.push_back(std::stod(s.substr(11)));
        }
        return v;
    }
    // The names of the refinement's change tables ("AddRTrips...") in the project folder.
    std::set<std::string> ChangeTables() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(project())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("AddRTrips", 0) == 0) names.insert(name);
        }
        return names;
    }
    // The values of a written zone table of the N zones (after its 2N + 2 label lines).
    std::vector<double> Cells(const std::string& path) const {
        const int N = ctx.model.network.NetworkZoneCount;
        std::istringstream in(ReadFile(path));
        std::string line;
        for (int skip = 0; skip < 2 * N + 2 && std::getline(in, line); ++skip) {
        }
        std::vector<double> v;
        double x = 0;
        while (in >> x) v.push_back(x);
        return v;
    }
};

// True for the first run of a loop, whose written files (by name) `first` then
// keeps, and for a later run whose files are the same to the byte.
inline bool SameFilesAsFirst(std::map<std::string, std::string>& first, const std::map<std::string, std::string>& files) {
    if (first.empty()) {
        first = files;
        return true;
    }
    return files == first;
}

}  // namespace kez::fixture
