// A project ready for the loaded-network writer: a network read at the first pass of
// a single-period run, the work files of the steps before it (no movements, no
// pass-through nodes, no complex intersections unless a test writes its own), class
// volumes, the parameters of a plain volume-delay function (multiplier 0.15,
// exponent 4, StepSize 1), and services that record their calls.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/network_fixture.h"

namespace kez::fixture {

class LoadedProject {
public:
    LoadedProject();

    // Write `net` as "Net.dta", read it, and leave the empty work files.
    void Read(const Network& net);
    // A work file of the folder (temporary and reports folders are the project folder).
    void Write(const std::string& name, const std::string& text);
    std::string Text(const std::string& name) const { return p.FileText(name); }
    // Class volumes of the interval (allocated zeroed on first use).
    void SetVolume(int link, double ab, double ba, int vehicleClass = 1, int interval = 1);
    // The values 1..v of every stored link of a written network (value 1, the code, reads 0).
    std::map<int, std::vector<double>> Links(const std::string& name = "Output.dta");

    Project p;
    Context& ctx = p.ctx;
    // "Name(arguments)" of every service call, in order.
    std::vector<std::string> calls;
    // What the recording intersection-delay service writes into the lane groups:
    // node -> (approach link, Delay, WholeDelay).
    struct Delay {
        int node, link;
        double delay, whole;
    };
    std::vector<Delay> delays;
    // The count-range statistics when WriteLinkRMSE was called.
    CountRangeStatistics reported;
};

}  // namespace kez::fixture
