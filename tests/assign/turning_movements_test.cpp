// The intersection approaches read from "Turns.tmp" by the run's workers: the
// records, their slots and a damaged file's message are those of a reading in
// order, whatever the number of workers and whatever passes read before. The file of 1,501 nodes (about 100 KB)
// falls into stretches of unequal node counts for every worker count tried.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assign/assign_services.h"
#include "assign/loading/loading_state.h"
#include "assign/turning_movements.h"
#include "support/loading_fixture.h"
#include "support/memory_network.h"

namespace kez {
namespace {

constexpr int kNodes = 1501;
constexpr int kLinks = 20;

// The movements of node n: three approaches, four lines, with every field in use.
std::string NodeLines(int n, const char* end = "\r\n") {
    std::string out;
    const int a = n % kLinks + 1, b = (n + 7) % kLinks + 1, c = (n + 13) % kLinks + 1;
    for (const auto& [from, to, kind] : {std::tuple{a, b, 0}, {a, -c, 2}, {-b, c, 4}, {c, a, 8}}) {
        out += std::to_string(n) + ' ' + std::to_string(from) + ' ' + std::to_string(to) + ' ' + std::to_string(kind) +
               ' ' + std::to_string(n % 3) + ' ' + std::to_string(n % 2) + end;
    }
    return out;
}

std::string Movements(const std::function<std::string(int)>& lines) {
    std::string out;
    for (int n = 1; n <= kNodes; ++n) out += lines(n);
    return out;
}

// One reading of a pass: the file, and the network's nodes and the intervals then.
struct Reading {
    std::string turns;
    int nodes = kNodes;
    int intervals = 2;
    // The run's tables emptied and sized again before the pass gives its approaches back.
    bool cleared = false;
};

// Everything the last reading leaves: stop and message, slots, and every record
// with its volumes. The readings before it are of earlier passes of the same run:
// each pass loads volumes on the approaches and gives them back at its end.
std::string ReadWith(const std::vector<Reading>& readings, int maxThreads) {
    fixture::LoadProject p;
    std::vector<fixture::PathNode> nodes(kNodes + 1);
    std::vector<fixture::PathLink> links;
    for (int l = 1; l <= kLinks; ++l) links.push_back({.a = l, .b = l + 1});
    fixture::BuildNetwork(p.ctx, nodes, links);
    p.ctx.run.ProcessorCount = 8;
    p.ctx.params.MaxThreads = maxThreads;
    for (std::size_t k = 0; k < readings.size(); ++k) {
        if (k > 0) {
            for (const LeftPointer& r : p.ctx.model.NodeApproaches) {
                for (int a = 1; r != nullptr && a <= r->ApproachCount; ++a) {
                    ApproachRecord& app = r->App[static_cast<std::size_t>(a)];
                    for (auto* volumes : {&app.Left, &app.RightTurn, &app.Through}) volumes->back() += a;
                    app.TotalBase += a;
                }
            }
            if (readings[k - 1].cleared) {
                LeftsArray().swap(p.ctx.model.NodeApproaches);
                p.ctx.model.NodeApproaches.resize(kNodes + 1);
            }
            FreeLefts(p.ctx);
        }
        p.ctx.model.network.NodeCount = readings[k].nodes;
        p.ctx.run.IntervalCount = readings[k].intervals;
        p.ctx.run.RunStopped = false;
        p.Write(p.temp(), "Turns.tmp", readings[k].turns);
        ReadTurns(p.ctx);
    }
    std::string out = p.ctx.Stopped() ? "stopped: " + p.LastError() + "\n" : "read\n";
    // The projects' folders differ.
    if (const auto at = out.find(p.temp()); at != std::string::npos) out.replace(at, p.temp().size(), "<temp>/");
    const LoadingState& loading = *p.ctx.loading;
    out += "slots " + std::to_string(loading.ApproachSlots) + "\n";
    for (std::size_t n = 0; n < p.ctx.model.NodeApproaches.size(); ++n) {
        const LeftRecord* r = p.ctx.model.NodeApproaches[n].get();
        if (r == nullptr) continue;
        out += std::to_string(n) + " @" + std::to_string(loading.ApproachSlot[n]) + ":";
        for (int a = 1; a <= r->ApproachCount; ++a) {
            const ApproachRecord& app = r->App[static_cast<std::size_t>(a)];
            out += ' ' + std::to_string(app.ApproachList) + '/' + std::to_string(app.ThroughCode) + '/' +
                   std::to_string(app.AtoB) + '/' + std::to_string(app.Left.size()) + '/';
            for (const auto code : app.ApproachCross) out += std::to_string(code);
            for (const auto* volumes : {&app.Left, &app.RightTurn, &app.Through}) {
                for (const double v : *volumes) out += ' ' + std::to_string(v);
            }
            out += ' ' + std::to_string(app.TotalBase);
        }
        out += '\n';
    }
    return out;
}

TEST(TurningMovements, ApproachesReadAlikeForEveryWorkerCount) {
    struct Case {
        const char* name;
        std::string turns;
        const char* stop;  // what the message names, or nullptr: read whole
    } cases[] = {
        {"whole", Movements([](int n) { return NodeLines(n); }), nullptr},
        {"LF and lone CR line ends, blank lines",
         Movements([](int n) { return NodeLines(n, n % 2 ? "\n" : "\r") + (n % 5 ? "" : "  \r\n\n"); }), nullptr},
        {"a node met again after others",
         Movements([](int n) { return NodeLines(n) + (n == 1200 ? NodeLines(300) : ""); }), "Turns.tmp"},
        {"the first node met again at the end",
         Movements([](int n) { return NodeLines(n) + (n == kNodes ? NodeLines(1) : ""); }), "Turns.tmp"},
        {"a node beyond the network near the end",
         Movements([](int n) { return n == 1400 ? "9999 1 2 0 0 0\r\n" : NodeLines(n); }),
         "Turns.tmp"},
        {"thirteen approaches at a node",
         Movements([](int n) {
             if (n != 800) return NodeLines(n);
             std::string star;
             for (int l = 1; l <= 13; ++l) star += "800 " + std::to_string(l) + " " + std::to_string(l % 13 + 1) + " 3 0 1\r\n";
             return star;
         }),
         "Too many intersection approaches!"},
    };
    const std::string& whole = cases[0].turns;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string inOrder = ReadWith({{c.turns}}, 1);
        if (c.stop == nullptr) {
            EXPECT_EQ(inOrder.rfind("read\nslots " + std::to_string(3 * kNodes) + "\n", 0), 0u) << inOrder.substr(0, 200);
        } else {
            EXPECT_EQ(inOrder.rfind("stopped: ", 0), 0u);
            EXPECT_NE(inOrder.substr(0, inOrder.find("slots")).find(c.stop), std::string::npos) << inOrder.substr(0, 200);
        }
        for (const int maxThreads : {2, 3, 8}) {
            SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
            EXPECT_EQ(ReadWith({{c.turns}}, maxThreads), inOrder);
        }
        // A later pass reads as the first one: after passes that read the whole file,
        // this file or the whole one again.
        for (const int maxThreads : {1, 8}) {
            SCOPED_TRACE("after other passes, MaxThreads " + std::to_string(maxThreads));
            EXPECT_EQ(ReadWith({{whole}, {c.turns}}, maxThreads), inOrder);
            EXPECT_EQ(ReadWith({{whole}, {c.turns}, {whole}, {c.turns}}, maxThreads), inOrder);
        }
    }
    // The records of a pass are not those of the same file for another network, and
    // they take the volumes of another number of intervals.
    const std::string beyond = ReadWith({{whole, 1400}}, 1);
    EXPECT_EQ(beyond.rfind("stopped: ", 0), 0u);
    EXPECT_EQ(ReadWith({{whole}, {whole, 1400}}, 1), beyond);
    EXPECT_EQ(ReadWith({{whole}, {whole, kNodes, 3}}, 1), ReadWith({{whole, kNodes, 3}}, 1));
    // Records no longer in place at the end of a pass are not kept.
    EXPECT_EQ(ReadWith({{whole, kNodes, 2, true}, {whole}}, 1), ReadWith({{whole}}, 1));
}

}  // namespace
}  // namespace kez
