// Readers of written network files, over one shared reading skeleton.
#include "model/network/network_written.h"

#include <cmath>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/network/network_detail.h"
#include "model/network/network_files.h"
#include "model/network/network_format.h"
#include "model/parameter_checks.h"
#include "model/text/text_format.h"

namespace kez {

namespace {

constexpr std::string_view kProblemReading = "Problem reading network file.";
// A link record line giving more shape points than this is treated as unreadable.
constexpr int kMaxWrittenShapePoints = 20000;
// The message number of the "Link is" text that ends the details of the link-time errors below.
constexpr std::uint16_t kLinkIs = 7;  // "Link is"

// Non-finite values and values beyond 9e15 in magnitude give 0 before RoundHalfEven is called, so
// a huge or NaN value never reaches the integer result. It is used to compare the interval bounds
// stored as values with Interval.
long long RoundValue(double x) {
    if (!std::isfinite(x) || std::fabs(x) > 9.0e15) return 0;
    return RoundHalfEven(x);
}

// The detail names the file, `line` and what is wrong there.
void FailOnLine(Context& ctx, TextReader& file, std::int64_t line, std::string_view what) {
    // The name is copied before Close so that the error can still name the file.
    const std::string name = file.FileName();
    file.Close();
    ShowFatalError(ctx, kProblemReading, FileDetail(name, line, what), 0);
}

// The same at the line the cursor stands on.
void FailOn(Context& ctx, TextReader& file, const NetworkCursor& f, std::string_view what) {
    FailOnLine(ctx, file, f.Line(), what);
}

// Open a file of the reports folder; a missing file is the fatal error naming it.
bool OpenReport(Context& ctx, const std::string& name, TextReader& file) {
    // The name is resolved inside the reports folder. When the open fails, the error detail is the
    // whole resolved path, not just the name.
    const std::string path = ctx.files.Resolve(ReportsFolder(ctx), name);
    if (file.Open(path)) return true;
    file.Close();
    ShowFatalError(ctx, kProblemReading, path, 0);
    return false;
}

// An empty array is a fatal error naming the file, and the file is then never opened. Only
// emptiness is checked here; the limit on size reaches the read through maxLinks.
bool Fits(Context& ctx, const std::string& name, std::initializer_list<const std::vector<double>*> arrays) {
    for (const auto* a : arrays) {
        if (a->empty()) {
            ShowFatalError(ctx, kProblemReading, name, 0);
            return false;
        }
    }
    return true;
}

// The smallest size of the arrays. Links are indexed from 1, so callers take this minus 1 as
// maxLinks: arrays of sizes 101 and 120 allow links 1..100.
std::size_t MinSize(std::initializer_list<const std::vector<double>*> arrays) {
    std::size_t n = SIZE_MAX;
    for (const auto* a : arrays) n = std::min(n, a->size());
    return n;
}

}  // namespace

std::string IntervalFileName(const std::string& stem, int interval) {
    // An interval below 1 has no number: ("Output", 0) gives "Output.dta" and ("Output", 3) gives
    // "Output3.dta".
    return interval >= 1 ? stem + std::to_string(interval) + ".dta" : stem + ".dta";
}

bool ReadWrittenNetwork(Context& ctx, TextReader& file, int maxLinks,
                        const std::function<bool(const WrittenLink&)>& onLink) {
    NetworkState& net = ctx.model.network;
    // The cursor starts at the reader's current position, not at the start of its data.
    NetworkCursor f(file.Data(), file.Position());
    // The version flags follow the file read; NetworkVersion stays that of the network.
    const int networkVersion = net.NetworkVersion;
    // The first 8 characters are the version tag. The flags it sets decide how the node and link
    // record lines below are parsed. NetworkVersion is restored afterwards, so only the flags
    // follow the file being read.
    SetNetworkVersionFlags(net, NetworkVersionOfTag(f.ReadText(8)));
    net.NetworkVersion = networkVersion;
    f.ReadLn();
    MarkerSearch end(kEndOfApplication);
    // Everything up to the END OF APPLICATION marker is passed over. When the marker is missing,
    // the error names the line that MissLine reports.
    if (!SkipToEndOfApplication(f, end)) {
        FailOnLine(ctx, file, end.MissLine(f.Line()), end.Miss("no line END OF APPLICATION"));
        return false;
    }
    NodeRecordLine node;
    for (;;) {
        if (f.Eof()) {
            FailOn(ctx, file, f, "the file ends early");
            return false;
        }
        // Node section. A FALSE record ends it, and an Other line is passed over by itself. A TRUE
        // record is followed by valueCount + 1 further lines: with valueCount 3, four lines are
        // skipped. The limit of 100 is checked before any skipping.
        ReadNodeRecordLine(f, net, node);
        if (f.IoResult() != 0 || (node.flag == RecordFlag::True && (node.valueCount < 0 || node.valueCount > 100))) {
            FailOn(ctx, file, f, "node record line unreadable");
            return false;
        }
        f.ReadLn();
        if (node.flag == RecordFlag::False) break;
        if (node.flag == RecordFlag::Other) continue;
        for (int k = 0; k <= node.valueCount; ++k) f.ReadLn();
    }
    // values is indexed 1..valueCount, and its size is protected by the kMaxRecordValues check
    // below.
    double values[kMaxRecordValues + 1];
    std::vector<std::pair<int, int>> shapes;
    LinkRecordLine r;
    int n = 0;
    for (;;) {
        if (f.Eof()) {
            FailOn(ctx, file, f, "the file ends early");
            return false;
        }
        ReadLinkRecordLine(f, net, r);
        if (f.IoResult() != 0 || (r.flag == RecordFlag::True && (r.valueCount < 0 || r.valueCount > kMaxRecordValues ||
                                                                  r.shapeCount < 0 ||
                                                                  r.shapeCount > kMaxWrittenShapePoints))) {
            FailOn(ctx, file, f, "link record line unreadable");
            return false;
        }
        f.ReadLn();
        if (r.flag == RecordFlag::False) break;
        if (r.flag == RecordFlag::Other) continue;
        // The label line is passed over, and with at least one value so is the code line, so
        // values[1] stays 0. Values 2..v each sit on their own line. A line that is not a number
        // reads 0 without failing the read.
        f.ReadLn();  // label
        for (int k = 0; k <= r.valueCount; ++k) values[k] = 0;
        if (r.valueCount >= 1) f.ReadLn();  // the code
        for (int k = 2; k <= r.valueCount; ++k) {
            double x = 0;
            if (!ConvertValueLine(f.ReadLine(), x)) x = 0;
            values[k] = x;
        }
        shapes.clear();
        // Each shape point is a line starting with x and y; the rest of the line is passed over.
        // The I/O result of all the points is checked once, after the loop.
        for (int k = 0; k < r.shapeCount; ++k) {
            const int x = f.ReadInt();
            const int y = f.ReadInt();
            f.ReadLn();
            shapes.emplace_back(x, y);
        }
        // Reaching the end of the data here is an error too, because the section must still end
        // with a FALSE record.
        if (f.IoResult() != 0 || f.Eof()) {
            FailOn(ctx, file, f, f.Eof() ? "the file ends early" : "shape-point line unreadable");
            return false;
        }
        // A record with ANode below 1 is read through but neither counted nor handed on. n
        // therefore counts only stored links, matching the 1-based link indices.
        if (r.ANode < 1) continue;
        n += 1;
        if (n > maxLinks) {
            // Not a copy of the network read at this pass.
            FailOn(ctx, file, f, "more links than the network read");
            return false;
        }
        // link points at the local values array and shapes vector, which the next record
        // overwrites. onLink must copy anything it keeps.
        const WrittenLink link{n, r.type, r.valueCount, values, r.AX, r.AY, r.BX, r.BY, &shapes};
        // A false answer means the callback has already shown its own error, so the file is only
        // closed here.
        if (!onLink(link)) {
            file.Close();
            return false;
        }
    }
    file.Close();
    return true;
}

void ReadOutputVolumes(Context& ctx, int Interval, std::vector<double>& VolumesAB, std::vector<double>& VolumesBA,
                       std::vector<double>& CapacitiesAB, std::vector<double>& CapacitiesBA) {
    const std::string name = IntervalFileName("Output", Interval);
    if (!Fits(ctx, name, {&VolumesAB, &VolumesBA, &CapacitiesAB, &CapacitiesBA})) return;
    TextReader file;
    if (!OpenReport(ctx, name, file)) return;
    const bool extended = ctx.model.network.LinkClassExtended;
    const bool landUse = ctx.model.network.LandUseData;
    // Values 13-15 (one-way) and 21-24 (two-way) are capacity changes only where the
    // network has them, as the loaded times take them; elsewhere they are the
    // planner's own values, or (on a shorter record) the volumes.
    const bool changes = ctx.model.network.CapacityChangePresent;
    // The bound comes from the shortest of the four arrays, so every index n that is handed on is
    // valid in all of them.
    const int maxLinks = static_cast<int>(MinSize({&VolumesAB, &VolumesBA, &CapacitiesAB, &CapacitiesBA})) - 1;
    // The values taken besides the volumes: kOutputVolumesValues.
    ReadWrittenNetwork(ctx, file, maxLinks, [&](const WrittenLink& l) {
        const auto n = static_cast<std::size_t>(l.n);
        const int v = l.valueCount;
        // A capacity change applies when Interval lies between the rounded values first and last,
        // both included. Example: values 13 = 2.0, 14 = 4.0 and Interval 3 apply the change,
        // adding value 15 to capacity 5.
        auto changeApplies = [&](int first, int last) {
            return changes && RoundValue(l.value(first)) <= Interval && Interval <= RoundValue(l.value(last));
        };
        switch (l.type) {
            case 1:
                VolumesAB[n] = l.volume(0);
                VolumesBA[n] = 0;
                // For the change, a one-way link needs at least 15 values; a two-way link needs at
                // least 24.
                CapacitiesAB[n] = l.value(5) + ((v >= 15 && changeApplies(13, 14)) ? l.value(15) : 0.0);
                CapacitiesBA[n] = 0;
                break;
            case 2:
            case 4: {
                const bool change = v >= 24 && changeApplies(21, 22);
                VolumesAB[n] = l.volume(0);
                VolumesBA[n] = l.volume(1);
                CapacitiesAB[n] = l.value(7) + (change ? l.value(23) : 0.0);
                // Without the extended link class, the capacity B to A is value 7, the same as A
                // to B.
                CapacitiesBA[n] = (extended ? l.value(9) : l.value(7)) + (change ? l.value(24) : 0.0);
                break;
            }
            case 3:
            case 5:
            case 6:
            case 7:
            case 8:
            case 10:
                // These types carry neither volumes nor capacities, so all four entries are
                // zeroed.
                VolumesAB[n] = VolumesBA[n] = CapacitiesAB[n] = CapacitiesBA[n] = 0;
                break;
            case 9:
                // Type 9 is zeroed only with land-use data. Without it, and for unknown types, the
                // entries keep what the caller put there.
                if (landUse) VolumesAB[n] = VolumesBA[n] = CapacitiesAB[n] = CapacitiesBA[n] = 0;
                break;
            default:
                break;
        }
        return true;
    });
}

void ReadLinkVolumes(Context& ctx, int Interval, std::vector<double>& VolumesAB, std::vector<double>& VolumesBA,
                     bool FromOutput, int& Directions) {
    // Directions is reset first, so it counts only the directions of this file.
    Directions = 0;
    const std::string name = IntervalFileName(FromOutput ? "Output" : "Working", Interval);
    if (!Fits(ctx, name, {&VolumesAB, &VolumesBA})) return;
    TextReader file;
    if (!OpenReport(ctx, name, file)) return;
    const bool landUse = ctx.model.network.LandUseData;
    const int maxLinks = static_cast<int>(MinSize({&VolumesAB, &VolumesBA})) - 1;
    ReadWrittenNetwork(ctx, file, maxLinks, [&](const WrittenLink& l) {
        const auto n = static_cast<std::size_t>(l.n);
        // The volumes where the run writes them; the closed links (types 8 and 10,
        // 9 with land-use data) have none.
        const int volumes = LoadedVolumeCount(l.type);
        if (volumes > 0) {
            VolumesAB[n] = l.volume(0);
            VolumesBA[n] = l.volume(1);
            // Directions adds the count LoadedVolumeCount gives for the type, summed over the
            // stored links.
            Directions += volumes;
        } else if (l.type == 8 || l.type == 10 || (l.type == 9 && landUse)) {
            VolumesAB[n] = VolumesBA[n] = 0;
        }
        return true;
    });
}

namespace {

// Times of the free-flow and perturbed readers (kWrittenTimesValues): false for a
// type that leaves them unchanged.
bool WrittenTimes(const WrittenLink& l, bool landUse, double& ab, double& ba) {
    // A false answer leaves the caller's entries as they were. kClosedTime marks the direction a
    // link does not open.
    switch (l.type) {
        case 1: ab = l.value(3), ba = kClosedTime; return true;
        case 5: ab = 0, ba = kClosedTime; return true;
        case 2:
        case 3:
        case 4: ab = l.value(3), ba = l.value(4); return true;
        case 6:
        case 7: ab = 0, ba = 0; return true;
        case 8:
        case 10: ab = kClosedTime, ba = kClosedTime; return true;
        case 9:
            if (!landUse) return false;
            ab = kClosedTime, ba = kClosedTime;
            return true;
        default: return false;
    }
}

}  // namespace

void ReadFreeFlowNetwork(Context& ctx, int Interval) {
    const std::string name = IntervalFileName("OutputFreeFlow", Interval);
    TextReader file;
    if (!OpenReport(ctx, name, file)) return;
    NetworkState& net = ctx.model.network;
    const bool landUse = net.LandUseData;
    // There is no Fits check here: the times go straight into NetworkLinks, and its size minus 1
    // bounds the links.
    const int maxLinks = static_cast<int>(net.NetworkLinks.size()) - 1;
    ReadWrittenNetwork(ctx, file, maxLinks, [&](const WrittenLink& l) {
        LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(l.n)];
        double ab = 0;
        double ba = 0;
        if (WrittenTimes(l, landUse, ab, ba)) {
            link.FreeTimeAB = ab;
            link.FreeTimeBA = ba;
        }
        return true;
    });
}

void ReadPerturbedNetwork(Context& ctx, int Interval, int Sample, std::vector<double>& TimeAB,
                          std::vector<double>& TimeBA, std::vector<double>& VolumeAB, std::vector<double>& VolumeBA) {
    // Sample 0 reads the free-flow file itself. Sample 2 of interval 3 reads
    // "Output2Perturb3.dta".
    const std::string name = Sample == 0 ? IntervalFileName("OutputFreeFlow", Interval)
                                         : IntervalFileName("Output" + std::to_string(Sample) + "Perturb", Interval);
    if (!Fits(ctx, name, {&TimeAB, &TimeBA, &VolumeAB, &VolumeBA})) return;
    TextReader file;
    if (!OpenReport(ctx, name, file)) return;
    const bool landUse = ctx.model.network.LandUseData;
    const int maxLinks = static_cast<int>(MinSize({&TimeAB, &TimeBA, &VolumeAB, &VolumeBA})) - 1;
    ReadWrittenNetwork(ctx, file, maxLinks, [&](const WrittenLink& l) {
        const auto n = static_cast<std::size_t>(l.n);
        double ab = 0;
        double ba = 0;
        if (!WrittenTimes(l, landUse, ab, ba)) return true;
        TimeAB[n] = ab;
        TimeBA[n] = ba;
        // Type 9 reaches this point only with land-use data, because WrittenTimes answers false
        // for it otherwise.
        if (l.type == 8 || l.type == 9 || l.type == 10) {
            VolumeAB[n] = VolumeBA[n] = 0;
        } else {
            VolumeAB[n] = l.volume(0);
            VolumeBA[n] = l.volume(1);
        }
        return true;
    });
}

void ReadWorkingTimes(Context& ctx, int Offset) {
    NetworkState& net = ctx.model.network;
    // The name is built directly rather than with IntervalFileName: with CurrentInterval 5 and
    // Offset 1 it is "working6.dta", and the times go to entry 1.
    const std::string name = "working" + std::to_string(ctx.run.CurrentInterval + Offset) + ".dta";
    TextReader file;
    if (!OpenReport(ctx, name, file)) return;
    const double f = net.LinkTimeFactor;
    const bool extended = net.LinkClassExtended;
    const bool landUse = net.LandUseData;
    const double multiplier = ctx.params.ActualSpeedMultiplier;
    const auto j = static_cast<std::size_t>(Offset);
    const int maxLinks = static_cast<int>(net.NetworkLinks.size()) - 1;
    // The values taken: kWorkingTimesValues.
    ReadWrittenNetwork(ctx, file, maxLinks, [&](const WrittenLink& l) {
        LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(l.n)];
        // Offset is checked against each link's own time arrays as the links come in. A failure
        // names the file and stops the read.
        if (Offset < 0 || j >= link.TimeAB.size() || j >= link.TimeBA.size()) {
            ShowFatalError(ctx, kProblemReading, name, 0);
            return false;
        }
        double& ab = link.TimeAB[j];
        double& ba = link.TimeBA[j];
        double speed = 0;
        double length = 0;
        // Types 1 to 4 fall through to derive missing times from speed and length. The other types
        // set fixed times and return early.
        switch (l.type) {
            case 1:
                ab = l.value(3) * f, ba = kClosedTime;
                speed = l.value(2), length = extended ? l.value(8) : 0;
                break;
            case 2:
            case 4:
                ab = l.value(3) * f, ba = l.value(4) * f;
                speed = l.value(2), length = extended ? l.value(10) : 0;
                break;
            case 3:
                ab = l.value(3) * f, ba = l.value(4) * f;
                speed = l.value(2), length = 0;
                break;
            case 5: ab = 0, ba = kClosedTime; return true;
            case 6:
            case 7: ab = 0, ba = 0; return true;
            case 8:
            case 10: ab = kClosedTime, ba = kClosedTime; return true;
            case 9:
                if (landUse) ab = kClosedTime, ba = kClosedTime;
                return true;
            default: return true;
        }
        const double linkSpeed = speed;
        // A record speed of 0 takes the system speed. linkSpeed keeps the value as read, for the
        // error message.
        if (speed == 0) speed = net.SystemSpeed;
        // The stops below name the header value of the network file read and the link.
        if (length == 0) {
            if (net.Scale <= 0) {
                // "Scale not positive!"
                ShowFatalError(ctx, LoadMessage(ctx, 264),
                               NetworkDetail(ctx, "Scale " + ShortestText(net.Scale) + "; " + LoadMessage(ctx, kLinkIs)), l.n);
                return false;
            }
            double x = l.AX;
            double y = l.AY;
            double sum = 0;
            auto step = [&](double nx, double ny) {
                sum += std::sqrt((nx - x) * (nx - x) + (ny - y) * (ny - y));
                x = nx;
                y = ny;
            };
            for (const auto& [sx, sy] : *l.shapes) step(sx, sy);
            step(l.BX, l.BY);
            length = sum / net.Scale;
        }
        if (ab == 0) {
            // The negated comparison also stops a NaN product, not just zero or negative ones.
            if (!(speed * multiplier > 0)) {
                // "System speed not positive!"
                ShowFatalError(ctx, LoadMessage(ctx, 263),
                               NetworkDetail(ctx, "System speed " + ShortestText(net.SystemSpeed) + ", link speed " +
                                                      ShortestText(linkSpeed) + "; " + LoadMessage(ctx, kLinkIs)),
                               l.n);
                return false;
            }
            // Minutes from length and speed: length 5, speed 30 and multiplier 1 give 5 * 60 / 30
            // = 10.
            ab = length * 60 / (speed * multiplier);
        }
        // A B-to-A time of 0 takes the A-to-B time. For type 1 it is kClosedTime, so it stays
        // closed.
        if (ba == 0) ba = ab;
        const bool tested = l.type == 1 || l.type == 2 || l.type == 4;
        // Only types 1, 2 and 4 are tested, and for type 1 only the A-to-B time, since its B-to-A
        // time is closed.
        if (tested && (ab < 0 || (l.type != 1 && ba < 0))) {
            // "A negative link time has been detected!": the link's times as read, and the file.
            const std::string times = l.type == 1 ? "time " + ShortestText(ab)
                                                  : "times " + ShortestText(ab) + " A to B, " + ShortestText(ba) + " B to A";
            ShowFatalError(ctx, LoadMessage(ctx, 277), NetworkDetail(ctx, times + "; " + LoadMessage(ctx, kLinkIs)), l.n);
            return false;
        }
        return true;
    });
}

}  // namespace kez
