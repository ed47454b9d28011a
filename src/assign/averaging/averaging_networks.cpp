// Reading the two networks of the averaging into the frame: total volumes of every
// link by direction, the Working network's capacities for the compatibility test,
// and the zones' intrazonal trips.
#include "assign/averaging/averaging_networks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "assign/averaging/averaging.h"
#include "assign/averaging/hour_factors.h"
#include "assign/network/loaded_network_state.h"
#include "assign/network/loaded_network_writer.h"
#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/network/network_copy.h"
#include "model/network/network_format.h"
#include "model/network/network_lines.h"
#include "model/network/network_text.h"
#include "model/network/network_written.h"
#include "model/project_paths.h"
#include "model/tables/held_work_texts.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

constexpr std::uint16_t kLoading = 2;     // "Loading "
constexpr std::uint16_t kCannotFind = 3;  // "Cannot find "

// The attribute of a zone record that holds its intrazonal trips, as the loaded
// network writer places them.
int ZoneValueAttribute(const NetworkState& net, int type) {
    const int k = net.LinkClassExtended ? (type == 2 ? 8 : 9) : (net.ZoneClassExtended ? 8 : 6);
    return k + 1;
}

double ValueOf(std::string_view line) {
    double x = 0;
    return ConvertValueLine(line, x) ? x : 0.0;
}

}  // namespace

double AveragingFrame::Average(int l, int d) const {
    const auto i = static_cast<std::size_t>(l);
    const auto dd = static_cast<std::size_t>(d);
    return Blend(volumes[0][dd][i], volumes[1][dd][i], w);
}

double AveragingFrame::AverageZone(int z) const {
    const auto i = static_cast<std::size_t>(z);
    if (i >= zoneValues[0].size()) return 0;
    return Blend(zoneValues[0][i], zoneValues[1][i], w);
}

void SizeAveragingArrays(const Context& ctx, AveragingFrame& frame) {
    const auto links = static_cast<std::size_t>(std::max(ctx.model.network.LinkCount, 0) + 1);
    // Zone records are nodes of types 2 and 6: never more than the nodes.
    const auto zones =
        static_cast<std::size_t>(std::max({ctx.model.network.ZoneCount, ctx.model.network.NodeCount, 0}) + 1);
    for (auto& network : frame.volumes) {
        for (auto& direction : network) direction.assign(links, 0.0);
    }
    frame.workingCapacity.assign(links, 0.0);
    frame.workingType.assign(links, 0);
    for (auto& z : frame.zoneValues) z.assign(zones, 0.0);
}

void ReleaseAveragingArrays(AveragingFrame& frame) {
    for (auto& network : frame.volumes) {
        for (auto& direction : network) std::vector<double>().swap(direction);
    }
    std::vector<double>().swap(frame.workingCapacity);
    std::vector<unsigned char>().swap(frame.workingType);
    for (auto& z : frame.zoneValues) std::vector<double>().swap(z);
}

namespace {

// One network of the averaging: its text (a file read, or the loaded network the
// writer left), the lines the workers found in it, and what its reading found
// beside the frame's arrays: whether it fits the pass's network and, of the
// Output network, the capacity and the timed type (0 for the others) of each link,
// compared with the Working network's once both are read.
struct AveragingSource {
    TextReader file;
    std::string written;
    std::string_view text;
    std::shared_ptr<const NetworkLines> found;
    bool compatible = true;
    std::vector<double> capacity;
    std::vector<unsigned char> type;
};

// Finds the Working (net 0) or Output (net 1) network of the frame's interval; a
// file that cannot be read stops the run with message 3 and its name.
bool OpenAveragingNetwork(Context& ctx, AveragingFrame& frame, std::size_t net, AveragingSource& source) {
    const std::string name = ReportsPath(ctx, IntervalFileName(net == 0 ? "Working" : "Output", frame.interval));
    frame.files[net] = name;
    ShowStatusText(ctx, LoadMessage(ctx, kLoading) + name);
    const std::string path = ctx.files.Resolve(name);
    // The loaded network of this pass as its writer left it, when kept.
    if (net == 1) source.written = TakeWorkText(ctx, path);
    source.text = source.written;
    if (source.text.empty() && !PassNetworkText(ctx, path, source.text)) {
        if (!source.file.Open(path)) {
            ShowFatalError(ctx, LoadMessage(ctx, kCannotFind) + name, "", 0);
            return false;
        }
        source.text = source.file.Data();
    }
    return true;
}

// Reads network `net` into the frame: the zones' intrazonal trips, and every link's
// volumes by direction; of the Working network also the capacities and timed types.
// It touches only its own network's part of the frame and `source`, so the two
// networks may be read at once. `alone`: no other thread runs, so the host's
// messages are let through now and then.
void ReadAveragingNetwork(Context& ctx, AveragingFrame& frame, std::size_t net, AveragingSource& source, bool alone) {
    const NetworkState& state = ctx.model.network;
    const double bm = ctx.params.BaseMultiplier;
    const std::size_t links = frame.workingCapacity.size();
    const std::size_t zones = frame.zoneValues[net].size();
    auto incompatible = [&] {
        source.compatible = false;
        return false;
    };
    if (net == 1) {
        source.capacity.assign(links, 0.0);
        source.type.assign(links, 0);
    }
    int nodes = 0, zone = 0;
    // Nodes: the zones' intrazonal trips. A record that does not parse, or more zones
    // than the network of the pass holds, makes the pair incompatible.
    auto readNodes = [&](NetworkCursor& f) {
        NodeRecordLine r;
        for (;;) {
            if (f.Eof()) return incompatible();
            ReadNodeRecordLine(f, state, r);
            if (f.IoResult() != 0 || (r.flag == RecordFlag::True && (r.valueCount < 0 || r.valueCount > 100))) {
                return incompatible();
            }
            f.ReadLn();
            if (r.flag == RecordFlag::False) return true;
            if (r.flag == RecordFlag::Other) continue;
            if (r.number >= 1) ++nodes;
            f.ReadLn();  // label
            const bool zoneRecord = r.number >= 1 && (r.type == 2 || r.type == 6);
            const int k = zoneRecord ? ZoneValueAttribute(state, r.type) : 0;
            if (zoneRecord && static_cast<std::size_t>(++zone) >= zones) return incompatible();
            for (int a = 1; a <= r.valueCount; ++a) {
                const std::string_view line = f.ReadLine();
                if (a == k && !(r.type == 2 && state.ZoneAttributeWidths[static_cast<std::size_t>(k)] > 0)) {
                    frame.zoneValues[net][static_cast<std::size_t>(zone)] = ValueOf(line);
                }
            }
        }
    };
    const std::string_view text = source.text;
    NetworkCursor f(text, 0);
    f.ReadLn();  // the version line
    bool ok = SkipToEndOfApplication(f) && readNodes(f);
    // The link section: with workers, by the lines they found and read as values (a
    // record line is read with a cursor, which may run on over a line end as the
    // node section's does); else line by line.
    const NetworkLines* found = source.found.get();
    const std::size_t count = found != nullptr ? found->Count() : 0;
    std::size_t at = found != nullptr && ok ? found->LineAt(f.Position()) : 0;
    int l = 0;
    double values[kMaxRecordValues + 1];
    LinkRecordLine r;
    while (ok) {
        if (found != nullptr ? at >= count : f.Eof()) {
            ok = incompatible();
            break;
        }
        NetworkCursor g = found != nullptr ? NetworkCursor(text, found->Start(at)) : NetworkCursor();
        NetworkCursor& cursor = found != nullptr ? g : f;
        ReadLinkRecordLine(cursor, state, r);
        if (cursor.IoResult() != 0 || (r.flag == RecordFlag::True && (r.valueCount < 0 || r.valueCount > kMaxRecordValues ||
                                                                  r.shapeCount < 0))) {
            ok = incompatible();
            break;
        }
        cursor.ReadLn();
        if (found != nullptr) {
            at = at + 1 < count && found->Start(at + 1) == g.Position() ? at + 1 : found->LineAt(g.Position());
        }
        if (r.flag == RecordFlag::False) break;
        if (r.flag == RecordFlag::Other) continue;
        if (found != nullptr) {
            at = std::min(at + 1, count);  // label
            for (int k = 1; k <= r.valueCount; ++k) {
                values[k] = k == 1 || at >= count ? 0.0 : found->Value(at);
                at = std::min(at + 1, count);
            }
            at = std::min(at + static_cast<std::size_t>(r.shapeCount), count);
        } else {
            f.ReadLn();  // label
            for (int k = 1; k <= r.valueCount; ++k) {
                const std::string_view line = f.ReadLine();
                values[k] = k == 1 ? 0.0 : ValueOf(line);
            }
            for (int k = 0; k < r.shapeCount; ++k) f.ReadLn();
        }
        if (r.ANode < 1) continue;
        if (static_cast<std::size_t>(++l) >= links) {
            ok = incompatible();
            break;
        }
        const int c = r.valueCount;
        auto v = [&](int k) { return k >= 2 && k <= c ? values[k] : 0.0; };
        const auto i = static_cast<std::size_t>(l);
        double ab = 0, ba = 0, capacity = 0;
        bool timed = false;
        switch (r.type) {
            case 1: ab = v(c) + bm * v(4), capacity = v(5), timed = true; break;
            case 2:
            case 4: ab = v(c - 1) + bm * v(5), ba = v(c) + bm * v(6), capacity = v(7), timed = true; break;
            case 3: ab = v(c - 1), ba = v(c), timed = true; break;
            case 5: ab = v(2); break;
            case 6:
            case 7: ab = v(2), ba = v(3); break;
            default: break;
        }
        frame.volumes[net][0][i] = ab;
        frame.volumes[net][1][i] = ba;
        const unsigned char type = timed ? static_cast<unsigned char>(r.type) : 0;
        if (net == 0) {
            frame.workingCapacity[i] = capacity;
            frame.workingType[i] = type;
        } else {
            source.capacity[i] = capacity;
            source.type[i] = type;
        }
        if (alone && (l & 4095) == 0) ctx.host.ProcessPendingMessages();
    }
    frame.linkCount[net] = l;
    frame.zoneCount[net] = zone;
    frame.nodeCount[net] = nodes;
}

}  // namespace

void LoadAveragingNetworks(Context& ctx, AveragingFrame& frame) {
    std::array<AveragingSource, 2> sources;
    if (!OpenAveragingNetwork(ctx, frame, 0, sources[0]) || !OpenAveragingNetwork(ctx, frame, 1, sources[1])) return;
    // With workers the two networks are read at once, each by the lines the workers
    // found in it.
    const bool workers = NetworkWorkerCount(ctx) > 0;
    if (workers) {
        for (AveragingSource& source : sources) source.found = NetworkLinesOf(ctx, source.text);
        if (ctx.Stopped()) return;
    }
    const bool finished = RunRanges(ctx, workers ? 2 : 1, [&](int k) {
        const auto net = static_cast<std::size_t>(k);
        ReadAveragingNetwork(ctx, frame, net, sources[net], !workers);
        if (!workers) ReadAveragingNetwork(ctx, frame, 1, sources[1], true);
    });
    if (!finished) return;
    // A timed link of the Output network with another capacity, or another timed
    // type (the same capacity as a one-way link's, or a connector's 0): the networks
    // do not describe the same link.
    bool compatible = sources[0].compatible && sources[1].compatible;
    const AveragingSource& output = sources[1];
    for (std::size_t i = 0; compatible && i < output.type.size(); ++i) {
        if (output.type[i] != 0 && (output.capacity[i] != frame.workingCapacity[i] || frame.workingType[i] != output.type[i])) {
            compatible = false;
        }
    }
    if (!compatible) frame.compatible = false;
}

void ReadAveragingVolHour(Context& ctx) {
    const NetworkState& net = ctx.model.network;
    auto& fractions = ctx.model.HourFractions;
    auto& classFactors = ctx.run.pass.VolHourClassFactors;
    if (RoundHalfEven(net.HighwayStartHour) == RoundHalfEven(net.HighwayEndHour)) {
        classFactors.fill(1.0);
        fractions.fill(0.0);
        fractions[static_cast<std::size_t>(HourOfDay(net.HighwayStartHour))] = 1.0;
        return;
    }
    const std::string name = ProjectFilePath(ctx, "VolHour.txt");
    TextReader file;
    HourFactors factors;
    int badLine = 0;
    if (!file.Open(ctx.files.Resolve(name))) {
        ShowFatalError(ctx, LoadMessage(ctx, kCannotFind) + name, "", 0);
        return;
    }
    if (!ParseVolHour(file.Data(), factors, badLine)) {
        ShowFatalError(ctx, "Problem reading file", name, badLine);
        return;
    }
    classFactors = factors.classFactors;
    fractions = factors.hourFractions;
}

}  // namespace kez

namespace kez {

void WriteAveragedNetwork(Context& ctx, AveragingFrame& frame, bool freeFlow, int perturbation) {
    if (ctx.Stopped()) return;
    LoadedNetworkWriter(ctx, frame.Slot(), freeFlow, perturbation, &frame).Run();
}

}  // namespace kez
