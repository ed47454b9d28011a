// The link section of a loaded network: link times from the volume-delay function,
// loaded volumes, the totals of the ordinary call, the count statistics and the
// ground-count volume files.
#include <algorithm>
#include <cmath>

#include "assign/averaging/averaging_networks.h"
#include "assign/clock_times.h"
#include "assign/network/count_ranges.h"
#include "assign/network/link_volume_line.h"
#include "assign/network/loaded_network_writer.h"
#include "assign/volume_delay.h"
#include "model/context.h"
#include "model/messages/messages.h"
#include "model/network/network_files.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"
#include "params/parameter_questions.h"

namespace kez {

namespace {

constexpr double kSecondWayCapacity = 2700;
constexpr int kRampNone = 0, kRampOneLane = 1, kRampTwoLanes = 2;

// The facility class of a code's fourth character ('l' is Local here).
int FunctionalClassOfCode(std::string_view code) {
    if (code.size() < 4) return static_cast<int>(FunctionalClasses::Other);
    if (code[3] == 'l') return static_cast<int>(FunctionalClasses::Local);
    return static_cast<int>(FunctionalClassOfLetter(code[3]));
}

// A capacity-change interval from an attribute: rounded, 0 when no integer holds it.
int IntervalOf(double x) {
    if (!std::isfinite(x) || std::fabs(x) > 2.0e9) return 0;
    return static_cast<int>(RoundHalfEven(x));
}

}  // namespace

double LoadedNetworkWriter::Volume(int direction) const { return ClassVolume(1, direction); }

// The network update reads the averaged class volumes, the loaded network those of its interval.
double LoadedNetworkWriter::ClassVolume(int vehicleClass, int direction) const {
    if (averaging_ != nullptr) {
        const LinkVolumes& v =
            averaging_->classVolumes[static_cast<std::size_t>(vehicleClass)][static_cast<std::size_t>(direction)];
        return static_cast<std::size_t>(link_) < v.size() ? v[static_cast<std::size_t>(link_)] : 0.0;
    }
    const ClassVolumeBlocks& blocks = direction == 0 ? ctx_.run.pass.ClassVolumesAB : ctx_.run.pass.ClassVolumesBA;
    const double* v = blocks[static_cast<std::size_t>(vehicleClass)][static_cast<std::size_t>(interval_)];
    return v != nullptr ? v[link_] : 0.0;
}

double LoadedNetworkWriter::AveragedVolume(int direction, double base) {
    AveragingFrame& frame = *averaging_;
    const double average = frame.Average(link_, direction);
    const double change = frame.volumes[0][static_cast<std::size_t>(direction)][static_cast<std::size_t>(link_)] -
                          average;
    frame.squaredChange += change * change;
    frame.directions += 1;
    return average - base * ctx_.params.BaseMultiplier;
}

void LoadedNetworkWriter::LinkVolumeLine(int link) {
    linkVolumes_.WriteLine(kez::LinkVolumeLine(link, written_[0], written_[1]));
}

// Class 1's added clock time of the link direction in the interval's slot.
double LoadedNetworkWriter::ClockTime(int direction) const {
    return kez::ClockTime(ctx_, 1, direction, ctx_.params.IntervalCTimes == 'Y' ? interval_ - 1 : 0, link_);
}

// The emissions of one direction: every lettered class its own volume when the
// emission tables are by class, class 1 the rest.
void LoadedNetworkWriter::AddEmissions(int direction, double length, double minutes, double volume) {
    NetworkWriterServices& services = ctx_.loadedNetwork->services;
    double classes = 0;
    if (ctx_.params.EmissionClassTables) {
        for (int c = 2; c <= 10; ++c) {
            if (!ClassInUse(ctx_.params, c)) continue;
            const double v = ClassVolume(c, direction);
            services.AddLinkEmissions(ctx_, length, minutes, v, functionalClass_, c);
            classes += v;
        }
    }
    services.AddLinkEmissions(ctx_, length, minutes, volume - classes, functionalClass_, 1);
}

void LoadedNetworkWriter::GroundVolumeLine(BufferedOutput& file, int direction, double volume, std::string_view flag) {
    std::string& out = file.Buffer();
    AppendInt(out, link_);
    out += direction == 0 ? " 0 " : " 1 ";
    AppendLongReal(out, volume);
    out += flag;
    file.WriteLine({});
}

// The link's code line, copied: the count type of its eighth character; with a
// "Functional Class" attribute also its functional class (fourth character) and
// metered ramp (second character, 'M' two lanes, 'm' one lane).
void LoadedNetworkWriter::ReadCodeLine() {
    const std::string_view line = copy_.TakeLine();
    copy_.WriteLine(line);
    NetworkState& net = ctx_.model.network;
    net.CurLinkCode = std::string(line.substr(0, 8));
    functionalClass_ = static_cast<int>(FunctionalClasses::Other);
    ramp_ = kRampNone;
    if (net.FunctionalClassPresent) {
        functionalClass_ = FunctionalClassOfCode(net.CurLinkCode);
        if (net.CurLinkCode.size() >= 2 && net.CurLinkCode[1] == 'M') ramp_ = kRampTwoLanes;
        if (net.CurLinkCode.size() >= 2 && net.CurLinkCode[1] == 'm') ramp_ = kRampOneLane;
    }
}

// Missing values of the link's copies (never of the attributes written).
void LoadedNetworkWriter::FillLinkDefaults(TimedLink& t, const LinkRecordLine& r, bool freeFlowTime) {
    const ParameterStore& p = ctx_.params;
    if (t.speed == 0) t.speed = ctx_.model.network.SystemSpeed;
    if (t.length == 0 && scale_ > 0) t.length = PolylineLength(r.AX, r.AY, shapes_, r.BX, r.BY) / scale_;
    auto minutesAt = [&](double multiplier) {
        const double speed = t.speed * multiplier;
        return speed > 0 ? t.length * 60 / speed : 0.0;
    };
    if (freeFlowTime && t.freeFlowTime == 0) t.freeFlowTime = minutesAt(p.FreeSpeedMultiplier);
    if (t.time[0] == 0) t.time[0] = minutesAt(p.ActualSpeedMultiplier);
    if (t.time[1] == 0) t.time[1] = t.time[0];
}

bool LoadedNetworkWriter::CopyLinks() {
    const std::string temp = TempFolder(ctx_);
    for (auto [file, name] : {std::pair{&groundVolumes_, "groundvol"}, std::pair{&bidirectVolumes_, "bidirectvol"}}) {
        // The update after averaging writes the counted links' volumes only.
        if (averaging_ != nullptr && file == &bidirectVolumes_) continue;
        const std::string path = ctx_.files.Resolve(temp + name + std::to_string(interval_) + ".tmp");
        if (!file->Create(path)) {
            ShowFatalError(ctx_, "Cannot write file!", path, 0);
            return false;
        }
        ctx_.files.Invalidate(path);
    }
    // The main update rewrites the labelled links' volume list, which must exist.
    if (averaging_ != nullptr && Ordinary() && ctx_.params.LinkVols == 'Y') {
        const std::string n = ctx_.run.DynamicRun ? std::to_string(interval_) : std::string();
        linkVolumesName_ = ReportsPath(ctx_, "LinkVols" + n + ".txt");
        if (!ctx_.files.Exists(ctx_.files.Resolve(linkVolumesName_))) {
            ShowFatalError(ctx_, LoadMessage(ctx_, 3) + linkVolumesName_, "", 0);  // "Cannot find "
            return false;
        }
        const std::string work = ctx_.files.Resolve(ReportsPath(ctx_, "WorkFile.txt"));
        if (!linkVolumes_.Create(work)) {
            ShowFatalError(ctx_, "Cannot write file!", work, 0);
            return false;
        }
        ctx_.files.Invalidate(work);
    }
    int counter = 0;
    LinkRecordLine r;
    while (copy_.NextLink(r)) {
        if (averaging_ != nullptr) {
            // The label cut to 30 characters.
            const std::string_view label = copy_.TakeLine();
            copy_.WriteLine(label.substr(0, 30));
            unlabelled_ = label.find_first_not_of(' ') == std::string_view::npos;
        } else {
            copy_.CopyLine();  // the label
        }
        written_[0] = written_[1] = 0;
        if (r.ANode >= 1) {
            if (++counter > links_) {
                ShowFatalError(ctx_, "Problem reading network file.", ctx_.model.network.NetworkFileName, counter);
                return false;
            }
        }
        link_ = counter;
        if (!CopyLink(r)) return false;
        if (linkVolumes_.IsOpen() && r.ANode >= 1 && !unlabelled_) LinkVolumeLine(counter);
        if ((counter & 4095) == 0) ctx_.host.ProcessPendingMessages();
    }
    return Clear();
}

bool LoadedNetworkWriter::CopyLink(const LinkRecordLine& r) {
    // The writer of each type, and the values it needs at least to carry its volumes.
    void (LoadedNetworkWriter::*copy)(const LinkRecordLine&) = nullptr;
    int least = 0;
    switch (r.ANode >= 1 ? r.type : 0) {
        case 1: copy = &LoadedNetworkWriter::CopyTimedLink, least = 2; break;
        case 2:
        case 4: copy = &LoadedNetworkWriter::CopyTimedLink, least = 3; break;
        case 3:
        case 6:
        case 7: copy = &LoadedNetworkWriter::CopyVolumePair, least = 3; break;
        case 5: copy = &LoadedNetworkWriter::CopySingleVolume, least = 2; break;
        default: break;
    }
    if (copy != nullptr && r.valueCount >= least) {
        (this->*copy)(r);
    } else {
        // Links without volumes (types 0, 8, 9, 10 and above, A node below 1, or too
        // few values to carry them) keep their lines as read.
        copy_.CopyLines(static_cast<long long>(r.valueCount) + r.shapeCount);
    }
    return Clear();
}

void LoadedNetworkWriter::CopyTimedLink(const LinkRecordLine& r) {
    const ParameterStore& p = ctx_.params;
    NetworkState& net = ctx_.model.network;
    NetworkWriterServices& services = ctx_.loadedNetwork->services;
    const bool oneWay = r.type == 1;
    const bool ext = net.LinkClassExtended;
    const int c = r.valueCount;
    ReadCodeLine();
    net.AttributeValues.fill(0.0);
    copy_.TakeValues(2, c, net.AttributeValues.data());
    copy_.TakeShapePoints(r.shapeCount, shapes_);
    if (!Clear()) return;

    // The link's values by its layout.
    TimedLink t;
    t.speed = Value(2);
    t.time[0] = Value(3);
    const bool dynamic = ctx_.run.DynamicRun && net.CapacityChangePresent;
    if (oneWay) {
        t.base[0] = Value(4);
        t.capacity[0] = Value(5);
        t.freeFlowTime = Value(6);
        t.length = ext ? Value(8) : 0;
        t.pce[0] = ext ? Value(9) : 1;
        t.hv[0] = ext ? Value(10) : 0;
        t.firstInterval = dynamic ? IntervalOf(Value(13)) : 0;
        t.lastInterval = dynamic ? IntervalOf(Value(14)) : 0;
        t.capacityChange[0] = Value(15);
    } else {
        t.time[1] = Value(4);
        t.base[0] = Value(5);
        t.base[1] = Value(6);
        t.capacity[0] = Value(7);
        // A B-to-A capacity of 0 means the A-to-B capacity; the averaged network
        // writes it out, so that what reads the network next sees the capacity used.
        if (averaging_ != nullptr && ext && Value(9) == 0) Value(9) = Value(7);
        t.capacity[1] = ext ? Value(9) : Value(7);
        if (t.capacity[1] == 0 && t.capacity[0] > 0) t.capacity[1] = t.capacity[0];
        t.freeFlowTime = Value(8);
        t.length = ext ? Value(10) : 0;
        t.pce[0] = ext ? Value(13) : 1;
        t.pce[1] = ext ? Value(14) : 1;
        t.hv[0] = ext ? Value(15) : 0;
        t.hv[1] = ext ? Value(16) : 0;
        t.firstInterval = dynamic ? IntervalOf(Value(21)) : 0;
        t.lastInterval = dynamic ? IntervalOf(Value(22)) : 0;
        t.capacityChange[0] = Value(23);
        t.capacityChange[1] = Value(24);
    }
    if (t.hv[0] > 1 || t.hv[1] > 1) {
        ShowFatalErrorById(ctx_, 608, 7, link_);  // "HV Proportion > One!", "Link is"
        return;
    }
    FillLinkDefaults(t, r, true);

    const auto l = static_cast<std::size_t>(link_);
    const int directions = oneWay ? 1 : 2;
    double volume[2] = {0, 0};
    for (int d = 0; d < directions; ++d) {
        volume[d] = averaging_ != nullptr ? AveragedVolume(d, t.base[d]) : Volume(d);
    }
    const bool addedCapacity = ctx_.run.DynamicRun && p.AddCapacity == 'Y';
    const ModelState& m = ctx_.model;
    double time[2] = {t.time[0], t.time[1]};
    double extra[2] = {0, 0};
    const TimingCall call{interval_, freeFlow_, functionalClass_};
    const double rampCapacity = ramp_ == kRampTwoLanes ? p.RampTwoLaneCapacity : p.RampOneLaneCapacity;
    // A direction without positive capacity keeps its time. The loading times a
    // two-way link only when its capacity A to B is positive; the update after
    // averaging times each direction by its own capacity.
    const bool timed = averaging_ != nullptr || t.capacity[0] > 0;
    for (int d = 0; d < directions && timed; ++d) {
        const auto dd = static_cast<std::size_t>(d);
        if (t.capacity[d] <= 0) continue;
        double v = volume[d];
        if (!oneWay && t.capacity[d] < kSecondWayCapacity) {
            v += (volume[1 - d] + t.base[1 - d] * p.BaseMultiplier) * p.SecondWayAdd;
        }
        DirectionLoad load;
        load.link = link_;
        load.endNode = d == 0 ? r.BNode : r.ANode;
        load.previousTime = t.time[d];
        load.volume = v * factors_[dd][l];
        load.capacity = oneWay && ramp_ != kRampNone ? rampCapacity : t.capacity[d];
        load.freeFlowTime = t.freeFlowTime;
        load.baseVolume = t.base[d];
        load.hvProportion = t.hv[d];
        load.pce = t.pce[d];
        load.capacityChange = t.capacityChange[d];
        load.firstInterval = t.firstInterval;
        load.lastInterval = t.lastInterval;
        load.classHVShare = m.LinkHVShare[dd][l];
        load.classPce = m.LinkHVPce[dd][l];
        load.classVolume = m.LinkClassVolume[dd][l];
        load.addedCapacity = addedCapacity && !changes_.AddedCapacity[dd].empty() ? changes_.AddedCapacity[dd][l] : 0;
        time[d] = averaging_ != nullptr ? AveragedLinkTime(ctx_, call, load, extra[d])
                                        : LinkTravelTime(ctx_, call, load, extra[d]);
        if (oneWay && ramp_ != kRampNone) {
            // The meter delay takes the meter's capacity on every pass, so that it
            // does not jump between the loading and the update after averaging.
            time[d] += services.AverageRampDelay(ctx_, volume[d] * factors_[dd][l], rampCapacity, Value(2), t.base[d],
                                                 t.hv[d], t.pce[d], ramp_ == kRampOneLane,
                                                 ctx_.run.pass.IntervalHourFactors[static_cast<std::size_t>(interval_)],
                                                 t.hv[d]);
        }
        Value(3 + d) = time[d];
        if (ctx_.Stopped()) return;
    }

    // Totals of the ordinary call.
    double emissionTime[2] = {time[0] + extra[0], time[1] + extra[1]};
    if (Ordinary()) {
        const auto k = static_cast<std::size_t>(functionalClass_);
        for (int d = 0; d < directions; ++d) {
            const double base = p.BaseInMOE == 'Y' ? t.base[d] : 0.0;
            const double loaded = volume[d] + base;
            distance_[k] += t.length * loaded;
            minutes_[k] += (time[d] + extra[d]) * loaded;
            if (p.AddCTimes == 'Y') {
                const double clock = ClockTime(d);
                minutes_[k] += clock * loaded;
                emissionTime[d] += clock;
            }
            AddEmissions(d, t.length, emissionTime[d], loaded);
        }
    }
    // Loaded volumes into the base volumes when no equilibrium passes follow, and the
    // averaged volumes on the last pass.
    const bool accumulate = averaging_ != nullptr ? PassesDone(ctx_) : p.EquilibriumIter == 0;
    if (accumulate && (p.AccumulateBase == 'A' || p.AccumulateBase == 'M')) {
        for (int d = 0; d < directions; ++d) {
            double& base = Value(oneWay ? 4 : 5 + d);
            base = p.AccumulateBase == 'A' ? base + volume[d] : volume[d];
        }
    }
    for (int k = 2; k <= c - directions; ++k) copy_.WriteValue(Value(k));
    for (int d = 0; d < directions; ++d) {
        written_[d] = volume[d];
        copy_.WriteShortReal(volume[d] * factors_[static_cast<std::size_t>(d)][l]);
    }
    copy_.WriteShapePoints(shapes_);
    if (Ordinary()) {
        AddTimeRatioVolume(ratios_, t.freeFlowTime, emissionTime[0], volume[0], oneWay ? 0.0 : emissionTime[1],
                           oneWay ? 0.0 : volume[1], functionalClass_);
    }

    // Counts: a one-way link compares its count; a two-way link by its count code, the
    // eighth code character ('B' both directions together, 'D' each direction; a
    // shorter code counts by direction).
    CountRangeStatistics& stats = ctx_.model.countRanges;
    const double count[2] = {counts_[0][l], counts_[1][l]};
    const std::string& code = net.CurLinkCode;
    const char type = code.size() >= 8 ? code[7] : 'D';
    const bool bothWays = !oneWay && (type == 'B' || type == 'b');
    const bool byDirection = oneWay || type == 'D' || type == 'd';
    if (bothWays) {
        if (!split_[l]) AddCountComparison(stats, p.CountRange, count[0] + count[1], volume[0] + volume[1], weights_[l]);
    } else if (byDirection) {
        for (int d = 0; d < directions; ++d) AddCountComparison(stats, p.CountRange, count[d], volume[d], weights_[l]);
    }
    const std::string_view flag = oneWay ? " 0" : (bothWays ? " 1" : " 0");
    for (int d = 0; d < directions; ++d) {
        if (count[d] > 0) {
            GroundVolumeLine(groundVolumes_, d, volume[d], flag);
        } else if (bothWays && bidirectVolumes_.IsOpen()) {
            GroundVolumeLine(bidirectVolumes_, d, volume[d], flag);
        }
    }
}

// Types 3, 6 and 7: two volumes as the last values, never perturbed; connectors
// (type 3) add their distance and minutes to the totals.
void LoadedNetworkWriter::CopyVolumePair(const LinkRecordLine& r) {
    NetworkState& net = ctx_.model.network;
    const int c = r.valueCount;
    copy_.CopyLine();  // the code
    net.AttributeValues.fill(0.0);
    copy_.TakeValues(2, c, net.AttributeValues.data());
    const double volume[2] = {averaging_ != nullptr ? AveragedVolume(0, 0) : Volume(0),
                              averaging_ != nullptr ? AveragedVolume(1, 0) : Volume(1)};
    written_[0] = volume[0];
    written_[1] = volume[1];
    std::vector<std::string_view> shapeLines;
    if (r.type == 3) {
        // A connector without a length takes it from its shape, whose lines follow the values.
        copy_.TakeShapePoints(r.shapeCount, shapes_, &shapeLines);
        TimedLink t;
        t.speed = Value(2);
        t.time[0] = Value(3);
        t.time[1] = Value(4);
        t.length = net.LinkClassExtended ? Value(5) : 0;
        FillLinkDefaults(t, r, false);
        if (Ordinary()) {
            connectorDistance_ += t.length * (volume[0] + volume[1]);
            connectorMinutes_ += t.time[0] * volume[0] + t.time[1] * volume[1];
        }
    }
    for (int k = 2; k <= c - 2; ++k) copy_.WriteValue(Value(k));
    copy_.WriteShortReal(volume[0]);
    copy_.WriteShortReal(volume[1]);
    if (r.type == 3) {
        for (const std::string_view line : shapeLines) copy_.WriteLine(line);
    } else {
        copy_.CopyLines(r.shapeCount);
    }
    for (int d = 0; d < 2; ++d) {
        if (counts_[static_cast<std::size_t>(d)][static_cast<std::size_t>(link_)] > 0) {
            GroundVolumeLine(groundVolumes_, d, volume[d], " 0");
        }
    }
}

// Type 5: its last value becomes the volume A to B, never perturbed.
void LoadedNetworkWriter::CopySingleVolume(const LinkRecordLine& r) {
    copy_.CopyLines(r.valueCount - 1);
    (void)copy_.TakeLine();
    const double volume = averaging_ != nullptr ? AveragedVolume(0, 0) : Volume(0);
    written_[0] = volume;
    copy_.WriteShortReal(volume);
    copy_.CopyLines(r.shapeCount);
    if (counts_[0][static_cast<std::size_t>(link_)] > 0) GroundVolumeLine(groundVolumes_, 0, volume, " 0");
}

}  // namespace kez
