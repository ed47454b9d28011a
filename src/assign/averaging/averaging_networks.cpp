// Reading the two networks of the averaging into the frame: total volumes of every
// link by direction, the Working network's capacities for the compatibility test,
// and the zones' intrazonal trips.
#include "assign/averaging/averaging_networks.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "assign/averaging/averaging.h"
#include "assign/averaging/hour_factors.h"
#include "assign/network/loaded_network_state.h"
#include "assign/network/loaded_network_writer.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/network/network_copy.h"
#include "model/network/network_detail.h"
#include "model/network/network_format.h"
#include "model/network/network_lines.h"
#include "model/network/network_record_stretches.h"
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
// writer left) and what its reading found beside the frame's arrays: whether it
// fits the pass's network and, of the Output network, the capacity and the timed
// type (0 for the others) of each link, compared with the Working network's once
// both are read. The cursor is where the reading stands, `links` whether that is
// in the link section, and the counts are of the records before it.
struct AveragingSource {
    TextReader file;
    std::string written;
    std::string_view text;
    bool compatible = true;
    std::vector<double> capacity;
    std::vector<unsigned char> type;
    NetworkCursor f;
    bool links = false;
    int nodes = 0, zones = 0, linkCount = 0;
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
            ShowFatalError(ctx, LoadMessage(ctx, kCannotFind) + name,
                           FileDetail(path, 0,
                                      net == 0 ? "not found: the averaging of the pass before left it"
                                               : "not found: the loading of this pass writes it"),
                           0);
            return false;
        }
        source.text = source.file.Data();
    }
    return true;
}

// Passes over the version line and the header of network `net`: false when its node
// section is not found.
bool StartAveragingNetwork(const AveragingFrame& frame, std::size_t net, AveragingSource& source) {
    if (net == 1) {
        source.capacity.assign(frame.workingCapacity.size(), 0.0);
        source.type.assign(frame.workingCapacity.size(), 0);
    }
    source.f = NetworkCursor(source.text, 0);
    source.f.ReadLn();  // the version line
    MarkerSearch end(kEndOfApplication);
    return SkipToEndOfApplication(source.f, end);
}

// The value line of a zone record that holds its intrazonal trips, where the loaded
// network's writer puts them (ZoneTripsValue): 0 for a record that is no zone's, -1
// for a zone that holds none there (no trips read; the zone is counted all the same).
int ZoneValueLine(const NetworkState& state, const NodeRecordLine& r) {
    if (!IsZoneRecord(r)) return 0;
    const int k = ZoneTripsValue(state, r);
    return k == 0 ? -1 : k;
}

// What a link gives the frame: its total volumes by direction, its capacity A to B
// and its type when timed (1 to 4; 0 for the others).
struct LinkShare {
    double ab = 0, ba = 0, capacity = 0;
    unsigned char type = 0;
};

// The share of a link of record `r` whose values 2 .. valueCount are `values`: its
// volumes where the run writes them, and the values kAveragingValues holds.
LinkShare ShareOf(const LinkRecordLine& r, const double* values, double bm) {
    const int c = r.valueCount;
    auto v = [&](int k) { return k >= 2 && k <= c ? values[k] : 0.0; };
    const LinkVolumeSlots volumes = LoadedVolumeSlots(r.type, c);
    const double ab = v(volumes.first), ba = v(volumes.BA());
    LinkShare s;
    bool timed = false;
    switch (r.type) {
        case 1: s.ab = ab + bm * v(4), s.capacity = v(5), timed = true; break;
        case 2:
        case 4: s.ab = ab + bm * v(5), s.ba = ba + bm * v(6), s.capacity = v(7), timed = true; break;
        case 3: s.ab = ab, s.ba = ba, timed = true; break;
        case 5:
        case 6:
        case 7: s.ab = ab, s.ba = ba; break;
        default: break;
    }
    s.type = timed ? static_cast<unsigned char>(r.type) : 0;
    return s;
}

// Link l of network `net` takes its share.
void PutLink(AveragingFrame& frame, std::size_t net, AveragingSource& source, std::size_t l, const LinkShare& s) {
    frame.volumes[net][0][l] = s.ab;
    frame.volumes[net][1][l] = s.ba;
    if (net == 0) {
        frame.workingCapacity[l] = s.capacity;
        frame.workingType[l] = s.type;
    } else {
        source.capacity[l] = s.capacity;
        source.type[l] = s.type;
    }
}

// Reads the node records of network `net` from the source's cursor on to the
// section's end (true): the zones' intrazonal trips and the node and zone counts.
// A record that does not parse, or more zones than the network of the pass holds,
// makes the pair incompatible (false).
bool ReadAveragingNodes(const Context& ctx, AveragingFrame& frame, std::size_t net, AveragingSource& source) {
    const NetworkState& state = ctx.model.network;
    const std::size_t zones = frame.zoneValues[net].size();
    NetworkCursor& f = source.f;
    NodeRecordLine r;
    for (;;) {
        if (f.Eof()) return false;
        ReadNodeRecordLine(f, state, r);
        if (f.IoResult() != 0 || (r.flag == RecordFlag::True && (r.valueCount < 0 || r.valueCount > 100))) return false;
        f.ReadLn();
        if (r.flag == RecordFlag::False) return true;
        if (r.flag == RecordFlag::Other) continue;
        if (r.number >= 1) ++source.nodes;
        f.ReadLn();  // label
        const int k = ZoneValueLine(state, r);
        if (k != 0 && static_cast<std::size_t>(++source.zones) >= zones) return false;
        for (int a = 1; a <= r.valueCount; ++a) {
            const std::string_view line = f.ReadLine();
            if (a == k) frame.zoneValues[net][static_cast<std::size_t>(source.zones)] = ValueOf(line);
        }
    }
}

// Reads the link records of network `net` from the source's cursor on: every link's
// volumes by direction; of the Working network also the capacities and timed types.
// A record that does not parse, the text's end before the section's, or more links
// than the network of the pass holds, makes the pair incompatible. `alone`: no other
// thread runs, so the host's messages are let through now and then.
void ReadAveragingLinks(Context& ctx, AveragingFrame& frame, std::size_t net, AveragingSource& source, bool alone) {
    const NetworkState& state = ctx.model.network;
    const double bm = ctx.params.BaseMultiplier;
    const std::size_t links = frame.workingCapacity.size();
    NetworkCursor& f = source.f;
    int& l = source.linkCount;
    double values[kMaxRecordValues + 1];
    LinkRecordLine r;
    for (;;) {
        if (f.Eof()) {
            source.compatible = false;
            return;
        }
        ReadLinkRecordLine(f, state, r);
        if (f.IoResult() != 0 || (r.flag == RecordFlag::True && (r.valueCount < 0 || r.valueCount > kMaxRecordValues ||
                                                             r.shapeCount < 0))) {
            source.compatible = false;
            return;
        }
        f.ReadLn();
        if (r.flag == RecordFlag::False) return;
        if (r.flag == RecordFlag::Other) continue;
        f.ReadLn();  // label
        for (int k = 1; k <= r.valueCount; ++k) {
            const std::string_view line = f.ReadLine();
            values[k] = k == 1 ? 0.0 : ValueOf(line);
        }
        for (int k = 0; k < r.shapeCount && !f.Eof(); ++k) f.ReadLn();
        if (r.ANode < 1) continue;
        if (static_cast<std::size_t>(++l) >= links) {
            source.compatible = false;
            return;
        }
        PutLink(frame, net, source, static_cast<std::size_t>(l), ShareOf(r, values, bm));
        if (alone && (l & 4095) == 0) ctx.host.ProcessPendingMessages();
    }
}

// Reads network `net` on from where its reading stands: the rest of its node
// section, if any, then its link section. It touches only its own network's part of
// the frame and `source`.
void ReadAveragingNetwork(Context& ctx, AveragingFrame& frame, std::size_t net, AveragingSource& source, bool alone) {
    if (!source.links) {
        source.links = ReadAveragingNodes(ctx, frame, net, source);
        if (!source.links) source.compatible = false;
    }
    if (source.links) ReadAveragingLinks(ctx, frame, net, source, alone);
    frame.linkCount[net] = source.linkCount;
    frame.zoneCount[net] = source.zones;
    frame.nodeCount[net] = source.nodes;
}

// A record read by a worker: where it begins (and its line, counted from its
// reading's first), what it is, whether it counts (a numbered node, a stored
// link), and what it gives the frame.
struct ReadRecord {
    enum class Kind : unsigned char { Node, NodeSectionEnd, Link };
    std::size_t start = 0;
    std::int64_t line = 0;
    Kind kind = Kind::Node;
    bool counted = false;
    bool zone = false;
    double zoneTrips = 0;
    LinkShare share;
};

struct RecordStretch : StretchStop {
    std::vector<ReadRecord> records;
};

// Read the records that begin before `until` from the cursor's place on (in the
// link section when `links`), as the reading from the start reads them, on from
// the node section's end into the link section; halt at a record it would find
// incompatible, at the link section's end, or at the text's end.
void ReadRecordStretch(NetworkCursor f, std::size_t until, bool links, const NetworkState& state, double bm,
                       RecordStretch& out) {
    double values[kMaxRecordValues + 1];
    auto readNode = [&](NetworkCursor& c, NodeRecordLine& into) { ReadNodeRecordLine(c, state, into); };
    auto readLink = [&](NetworkCursor& c, LinkRecordLine& into) { ReadLinkRecordLine(c, state, into); };
    while (!links) {
        ReadRecord node;
        NodeRecordLine r;
        if (!NextRecordLine(f, until, out, r, node.start, node.line, readNode)) {
            // The node section's end, a record line of its own: the links follow.
            if (!out.halted || r.flag != RecordFlag::False || f.IoResult() != 0 || f.Eof()) return;
            f.ReadLn();
            node.kind = ReadRecord::Kind::NodeSectionEnd;
            out.halted = false;
            out.records.push_back(node);
            links = true;
            break;
        }
        if (r.valueCount < 0 || r.valueCount > 100) return;
        f.ReadLn();
        f.ReadLn();  // label
        const int k = ZoneValueLine(state, r);
        for (int a = 1; a <= r.valueCount; ++a) {
            const std::string_view line = f.ReadLine();
            if (a == k) node.zoneTrips = ValueOf(line);
        }
        node.counted = r.number >= 1;
        node.zone = k != 0;
        out.halted = false;
        out.records.push_back(node);
    }
    for (;;) {
        ReadRecord link;
        LinkRecordLine r;
        if (!NextRecordLine(f, until, out, r, link.start, link.line, readLink)) return;
        if (r.valueCount < 0 || r.valueCount > kMaxRecordValues || r.shapeCount < 0) return;
        f.ReadLn();
        f.ReadLn();  // label
        for (int k = 1; k <= r.valueCount; ++k) {
            const std::string_view line = f.ReadLine();
            values[k] = k == 1 ? 0.0 : ValueOf(line);
        }
        for (int k = 0; k < r.shapeCount && !f.Eof(); ++k) f.ReadLn();
        link.kind = ReadRecord::Kind::Link;
        link.counted = r.ANode >= 1;
        link.share = ShareOf(r, values, bm);
        out.halted = false;
        out.records.push_back(link);
    }
}

// Both networks (those whose header was read) on the workers, a stretch of each
// text per worker, beginning at its first record line (in the link section when that
// reads as a link record line), chained in text order into the frame. Each source's
// reading is left where the reading from the start goes on (the link section's end,
// or a record it is to judge). False when the run stopped.
bool ReadAveragingNetworksOnWorkers(Context& ctx, AveragingFrame& frame, std::array<AveragingSource, 2>& sources,
                                    const std::array<bool, 2>& started) {
    const NetworkState& state = ctx.model.network;
    const double bm = ctx.params.BaseMultiplier;
    const std::size_t links = frame.workingCapacity.size();
    auto isNodeLine = [&](NetworkCursor c) { return IsNodeRecordLine(c, state); };
    std::array<std::size_t, 2> start{};
    std::array<WorkRanges, 2> ranges{WorkRanges(0, 0, 1), WorkRanges(0, 0, 1)};
    std::array<std::vector<RecordStretch>, 2> stretches;
    int most = 0;
    for (std::size_t net = 0; net < 2; ++net) {
        if (!started[net]) continue;
        const std::string_view text = sources[net].text;
        start[net] = sources[net].f.Position();
        ranges[net] = WorkRanges(text.size() - std::min(start[net], text.size()), NetworkWorkerCount(ctx), kLeastLineBytes);
        stretches[net].resize(static_cast<std::size_t>(ranges[net].Count()));
        most = std::max(most, ranges[net].Count());
    }
    // Worker k reads the records that begin in stretch k of each text.
    if (!RunRanges(ctx, most, [&](int k) {
            for (std::size_t net = 0; net < 2; ++net) {
                if (!started[net] || k >= ranges[net].Count()) continue;
                const std::string_view text = sources[net].text;
                const std::size_t end = start[net] + ranges[net].First(k + 1);
                std::size_t from = start[net];
                bool inLinks = false;
                if (k > 0) {
                    from = FirstRecordLine(text, start[net] + ranges[net].First(k), end, isNodeLine);
                    inLinks = from < end && IsLinkRecordLine(NetworkCursor(text, from), state);
                }
                ReadRecordStretch(NetworkCursor(text, from), end, inLinks, state, bm,
                                  stretches[net][static_cast<std::size_t>(k)]);
            }
        })) {
        return false;
    }
    // Chained in text order, the nodes, zones and stored links counted. A record
    // read in the other section than the chain's, a zone or a link past the pass's
    // network's, is left to the reading from the start.
    for (std::size_t net = 0; net < 2; ++net) {
        if (!started[net]) continue;
        AveragingSource& source = sources[net];
        const std::size_t zones = frame.zoneValues[net].size();
        // A stretch read again from the chain's place is in the chain's section.
        auto readFrom = [&](NetworkCursor f, std::size_t until, RecordStretch& s) {
            ReadRecordStretch(f, until, source.links, state, bm, s);
        };
        const ChainStop stop = ChainStretches(
            source.text, start[net], source.f.Line(), ranges[net], stretches[net], readFrom,
            [&](RecordStretch&, const ReadRecord& record, std::int64_t) {
                if ((record.kind == ReadRecord::Kind::Link) != source.links) return false;
                switch (record.kind) {
                    case ReadRecord::Kind::Node:
                        if (record.zone && static_cast<std::size_t>(source.zones) + 1 >= zones) return false;
                        if (record.counted) ++source.nodes;
                        if (record.zone) frame.zoneValues[net][static_cast<std::size_t>(++source.zones)] = record.zoneTrips;
                        return true;
                    case ReadRecord::Kind::NodeSectionEnd: source.links = true; return true;
                    case ReadRecord::Kind::Link: break;
                }
                if (!record.counted) return true;
                if (static_cast<std::size_t>(source.linkCount) + 1 >= links) return false;
                PutLink(frame, net, source, static_cast<std::size_t>(++source.linkCount), record.share);
                return true;
            });
        source.f = NetworkCursor(source.text, stop.at, stop.line);
    }
    return true;
}

}  // namespace

void LoadAveragingNetworks(Context& ctx, AveragingFrame& frame) {
    std::array<AveragingSource, 2> sources;
    if (!OpenAveragingNetwork(ctx, frame, 0, sources[0]) || !OpenAveragingNetwork(ctx, frame, 1, sources[1])) return;
    std::array<bool, 2> started{};
    for (std::size_t net = 0; net < 2; ++net) {
        frame.linkCount[net] = frame.zoneCount[net] = frame.nodeCount[net] = 0;
        // A network whose header does not end gives no records; whether the pair
        // fits is then left to what the other network gives.
        started[net] = StartAveragingNetwork(frame, net, sources[net]);
    }
    // With workers both texts are read by stretches on all of them; the reading from
    // the start goes on from where their chain stopped.
    const bool workers = NetworkWorkerCount(ctx) > 0;
    if (workers && !ReadAveragingNetworksOnWorkers(ctx, frame, sources, started)) return;
    for (std::size_t net = 0; net < 2; ++net) {
        if (started[net]) ReadAveragingNetwork(ctx, frame, net, sources[net], !workers);
    }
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
    // The factors the run's loaded networks used, as it kept them.
    if (const std::string* kept = KeptHourFactors(ctx)) {
        if (!ParseVolHour(*kept, factors, badLine)) {
            ShowFatalError(ctx, "Problem reading file", name, badLine);
            return;
        }
        classFactors = factors.classFactors;
        fractions = factors.hourFractions;
        return;
    }
    if (!file.Open(ctx.files.Resolve(name))) {
        // The run writes it at its first pass for a period of more than one hour.
        ShowFatalError(ctx, LoadMessage(ctx, kCannotFind) + name,
                       FileDetail(name, 0, "not found: the first pass writes the hour factors of the period there; the "
                                           "period is " + NetworkPeriodText(ctx)),
                       0);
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
