/*
 * Sets up a project for tests of the loaded-network writer. The constructor sets plain
 * volume-delay parameters and count ranges, then replaces each writer service with a lambda that
 * appends "Name(arguments)" to calls. The intersection-delay service also writes the test's delays
 * into matching approaches, and WriteLinkRMSE copies the count-range statistics into reported.
 * Read, Write and SetVolume prepare the input, and Links reads a written network back. The lambdas
 * capture this, so the object must outlive any run that calls the services.
 */
#include "support/loaded_network_project.h"

#include <gtest/gtest.h>

#include "assign/network/loaded_network_state.h"
#include "model/network/network_written.h"

namespace kez::fixture {

namespace {

// %g keeps recorded arguments short enough to write by hand in expected strings: 0.5 gives "0.5",
// 1500.0 gives "1500", and 1e6 gives "1e+06".
std::string Short(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", x);
    return buf;
}

}  // namespace

LoadedProject::LoadedProject() {
    ParameterStore& params = ctx.params;
    params.FreeSpeedMultiplier = 1;
    params.StepSize = 1;
    params.VCMultiplier.fill(0.15);
    params.VCExponent.fill(4);
    params.BaseMultiplier = 1;
    params.GivenVolHour.fill(1);
    params.Full24 = 'N';
    params.ClassHVAction = 'F';
    params.UniformLinkWeights = 'Y';
    params.PerturbFraction = 0.4;
    params.CountRange = {0,     500,   1500,  2500,  3500,   4500,   5500,   7000,   8500,
                    10000, 12500, 15000, 17500, 20000,  25000,  35000,  55000,  75000,
                    400000, 400000, 400000, 400000, 400000, 400000, 400000};
    ctx.run.pass.IntervalHourFactors.fill(1.0);
    NetworkWriterServices& w = ctx.loadedNetwork->services;
    w.ComputeIntersectionDelays = [this](Context& c, int interval, bool freeFlow, int perturbation) {
        calls.push_back("ComputeIntersectionDelays(" + std::to_string(interval) + "," + (freeFlow ? "F" : "N") + "," +
                        std::to_string(perturbation) + ")");
        // Each listed delay is applied to its node's intersection record, and a node with a null
        // record is skipped by the loop condition. Approaches are indexed from 1 to
        // NumberApproaches, and every approach whose link matches gets both values.
        for (const Delay& d : delays) {
            IntersectionRecord* r = c.model.Intersections[static_cast<std::size_t>(d.node)].get();
            for (int g = 1; r != nullptr && g <= r->NumberApproaches; ++g) {
                if (r->App[static_cast<std::size_t>(g)].Approach != d.link) continue;
                r->App[static_cast<std::size_t>(g)].Delay = d.delay;
                r->App[static_cast<std::size_t>(g)].WholeDelay = d.whole;
            }
        }
    };
    // The service answers a fixed 0.5 whatever it is given, and records only volume, capacity and
    // the lane count, as "1" or "2".
    w.AverageRampDelay = [this](Context&, double volume, double capacity, double, double, double, double, bool oneLane,
                                double, double) {
        calls.push_back("AverageRampDelay(" + Short(volume) + "," + Short(capacity) + "," + (oneLane ? "1" : "2") + ")");
        return 0.5;
    };
    w.ClearEmissions = [this](Context&) { calls.push_back("ClearEmissions"); };
    w.AddLinkEmissions = [this](Context&, double length, double minutes, double volume, int functionalClass,
                                int vehicleClass) {
        calls.push_back("AddLinkEmissions(" + Short(length) + "," + Short(minutes) + "," + Short(volume) + "," +
                        std::to_string(functionalClass) + "," + std::to_string(vehicleClass) + ")");
    };
    w.WriteTimeRatioReport = [this](Context&, const TimeRatioTable&, int interval) {
        calls.push_back("WriteTimeRatioReport(" + std::to_string(interval) + ")");
    };
    // Only classes with nonzero distance or minutes are recorded. For example, class 1 with 2.5
    // and 3 gives "1:2.5/3," ahead of the connector totals and the interval.
    w.WriteMOEReport = [this](Context&, const ClassTotals& distance, const ClassTotals& minutes, double cd, double cm,
                              int interval) {
        std::string s = "WriteMOEReport(";
        for (std::size_t k = 0; k < distance.size(); ++k) {
            if (distance[k] != 0 || minutes[k] != 0) s += std::to_string(k) + ":" + Short(distance[k]) + "/" + Short(minutes[k]) + ",";
        }
        calls.push_back(s + "connectors " + Short(cd) + "/" + Short(cm) + "," + std::to_string(interval) + ")");
    };
    w.WriteLinkRMSE = [this](Context& c, int interval) {
        calls.push_back("WriteLinkRMSE(" + std::to_string(interval) + ")");
        // The statistics are copied at call time, so a test sees them as they stood when the
        // report was written.
        reported = c.model.countRanges;
    };
    w.ReadSplitLinks = [this](Context&, std::vector<bool>& flags, int interval) {
        calls.push_back("ReadSplitLinks(" + std::to_string(interval) + ")");
        // Setting every flag to false means no link is read as split.
        std::fill(flags.begin(), flags.end(), false);
    };
}

void LoadedProject::Read(const Network& net) {
    p.Read(net);
    // If the read stops, the failure is recorded with the last message box and Read returns here,
    // so the work files are never written.
    ASSERT_FALSE(ctx.Stopped()) << p.LastBox();
    ctx.model.network.NetworkFileName = p.folder + "Net.dta";
    // Steps that open these work files find them present but empty: no movements, no pass-through
    // nodes and no complex intersections.
    for (const char* name : {"Move1.tmp", "UpNodes.tmp", "ComplexIntNodes.tmp", "ComplexIntLinks.tmp"}) Write(name, "");
}

void LoadedProject::Write(const std::string& name, const std::string& text) {
    WriteFile(p.folder + name, text);
}

void LoadedProject::SetVolume(int link, double ab, double ba, int vehicleClass, int interval) {
    const auto size = static_cast<std::size_t>(ctx.model.network.LinkCount + 1);
    // The same steps run for the AB table with ab and for the BA table with ba.
    for (auto [blocks, v] : {std::pair{&ctx.run.pass.ClassVolumesAB, ab}, std::pair{&ctx.run.pass.ClassVolumesBA, ba}}) {
        const auto c = static_cast<std::size_t>(vehicleClass);
        const auto n = static_cast<std::size_t>(interval);
        // A block missing for this class and interval is taken at LinkCount + 1 entries, so link
        // numbers 1..LinkCount index it directly.
        double* block = (*blocks)[c][n];
        if (block == nullptr) block = blocks->Take(c, n, size).data();
        block[link] = v;
    }
}

std::map<int, std::vector<double>> LoadedProject::Links(const std::string& name) {
    std::map<int, std::vector<double>> links;
    TextReader file;
    // A missing file yields an empty map rather than a failure.
    if (!file.Open(p.folder + name)) return links;
    // The callback returns true to keep reading. Links are keyed by number, so a repeated number
    // keeps its last values.
    ReadWrittenNetwork(ctx, file, 100000, [&](const WrittenLink& l) {
        links[l.n] = std::vector<double>(l.values, l.values + l.valueCount + 1);
        return true;
    });
    return links;
}

}  // namespace kez::fixture
