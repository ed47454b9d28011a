// The link section of a loaded network: link times from the volume-delay function,
// loaded volumes, the totals of the ordinary call, the count statistics and the
// ground-count volume files.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

#include "assign/averaging/averaging_networks.h"
#include "assign/clock_times.h"
#include "assign/network/count_ranges.h"
#include "assign/network/link_volume_line.h"
#include "assign/network/loaded_network_writer.h"
#include "assign/volume_delay.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/network/network_detail.h"
#include "model/network/network_files.h"
#include "model/network/ordered_pieces.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"
#include "params/parameter_questions.h"

namespace kez {

namespace {

constexpr double kSecondWayCapacity = 2700;
constexpr int kRampNone = 0, kRampOneLane = 1, kRampTwoLanes = 2;
// The failure of a link numbered past the network's links (the others are messages' numbers).
constexpr int kTooManyLinks = -1;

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

void LoadedNetworkWriter::LinkWork::Event(LinkEvent::Kind kind, int fc, std::initializer_list<double> x,
                                          int vehicleClass) {
    LinkEvent& e = events.emplace_back();
    e.kind = kind;
    e.functionalClass = fc;
    e.vehicleClass = vehicleClass;
    std::copy(x.begin(), x.end(), e.x);
}

double LoadedNetworkWriter::Volume(const LinkWork& w, int direction) const { return ClassVolume(w, 1, direction); }

// The network update reads the averaged class volumes, the loaded network those of its interval.
double LoadedNetworkWriter::ClassVolume(const LinkWork& w, int vehicleClass, int direction) const {
    const auto l = static_cast<std::size_t>(w.link);
    if (averaging_ != nullptr) {
        const LinkVolumes& v =
            averaging_->classVolumes[static_cast<std::size_t>(vehicleClass)][static_cast<std::size_t>(direction)];
        return l < v.size() ? v[l] : 0.0;
    }
    const ClassVolumeBlocks& blocks = direction == 0 ? ctx_.run.pass.ClassVolumesAB : ctx_.run.pass.ClassVolumesBA;
    const double* v = blocks[static_cast<std::size_t>(vehicleClass)][static_cast<std::size_t>(interval_)];
    return v != nullptr ? v[l] : 0.0;
}

double LoadedNetworkWriter::AveragedVolume(LinkWork& w, int direction, double base) {
    const AveragingFrame& frame = *averaging_;
    const double average = frame.Average(w.link, direction);
    const double change =
        frame.volumes[0][static_cast<std::size_t>(direction)][static_cast<std::size_t>(w.link)] - average;
    w.Event(LinkEvent::Kind::SquaredChange, 0, {change});
    return average - base * ctx_.params.BaseMultiplier;
}

// Class 1's added clock time of the link direction in the interval's slot.
double LoadedNetworkWriter::ClockTime(const LinkWork& w, int direction) const {
    return kez::ClockTime(ctx_, 1, direction, ctx_.params.IntervalCTimes == 'Y' ? interval_ - 1 : 0, w.link);
}

// The emissions of one direction: every lettered class its own volume when the
// emission tables are by class, class 1 the rest.
void LoadedNetworkWriter::AddEmissions(LinkWork& w, int direction, double length, double minutes, double volume) {
    double classes = 0;
    if (ctx_.params.EmissionClassTables) {
        for (int c = 2; c <= 10; ++c) {
            if (!ClassInUse(ctx_.params, c)) continue;
            const double v = ClassVolume(w, c, direction);
            w.Event(LinkEvent::Kind::Emission, w.functionalClass, {length, minutes, v}, c);
            classes += v;
        }
    }
    w.Event(LinkEvent::Kind::Emission, w.functionalClass, {length, minutes, volume - classes}, 1);
}

void LoadedNetworkWriter::GroundVolumeLine(const LinkWork& w, std::string& out, int direction, double volume,
                                           std::string_view flag) {
    AppendInt(out, w.link);
    out += direction == 0 ? " 0 " : " 1 ";
    AppendLongReal(out, volume);
    out += flag;
    out += "\r\n";
}

// The link's code line, copied: the count type of its eighth character; with a
// "Functional Class" attribute also its functional class (fourth character) and
// metered ramp (second character, 'M' two lanes, 'm' one lane).
void LoadedNetworkWriter::ReadCodeLine(LinkWork& w, const LinkRecordLine& r) {
    const std::string_view line = w.copy->TakeCodeLine(r);
    w.copy->WriteLine(line);
    w.code.assign(line.substr(0, 8));
    w.functionalClass = static_cast<int>(FunctionalClasses::Other);
    w.ramp = kRampNone;
    if (ctx_.model.network.FunctionalClassPresent) {
        w.functionalClass = FunctionalClassOfCode(w.code);
        if (w.code.size() >= 2 && w.code[1] == 'M') w.ramp = kRampTwoLanes;
        if (w.code.size() >= 2 && w.code[1] == 'm') w.ramp = kRampOneLane;
    }
}

// Missing values of the link's copies (never of the attributes written).
void LoadedNetworkWriter::FillLinkDefaults(LinkWork& w, TimedLink& t, const LinkRecordLine& r,
                                           bool freeFlowTime) const {
    const ParameterStore& p = ctx_.params;
    if (t.speed == 0) t.speed = ctx_.model.network.SystemSpeed;
    if (t.length == 0 && scale_ > 0) t.length = PolylineLength(r.AX, r.AY, w.shapes, r.BX, r.BY) / scale_;
    auto minutesAt = [&](double multiplier) {
        const double speed = t.speed * multiplier;
        return speed > 0 ? t.length * 60 / speed : 0.0;
    };
    if (freeFlowTime && t.freeFlowTime == 0) t.freeFlowTime = minutesAt(p.FreeSpeedMultiplier);
    if (t.time[0] == 0) t.time[0] = minutesAt(p.ActualSpeedMultiplier);
    if (t.time[1] == 0) t.time[1] = t.time[0];
}

bool LoadedNetworkWriter::Going(const LinkWork& w) const {
    return w.copy->Ok() && w.failText == 0 && !w.deferred && !ctx_.Stopped();
}

bool LoadedNetworkWriter::Settle(LinkWork& w) {
    NetworkWriterServices& services = ctx_.loadedNetwork->services;
    CountRangeStatistics& stats = ctx_.model.countRanges;
    const ParameterStore& p = ctx_.params;
    for (const LinkEvent& e : w.events) {
        const auto k = static_cast<std::size_t>(e.functionalClass);
        switch (e.kind) {
            case LinkEvent::Kind::Distance: distance_[k] += e.x[0]; break;
            case LinkEvent::Kind::Minutes: minutes_[k] += e.x[0]; break;
            case LinkEvent::Kind::Emission:
                services.AddLinkEmissions(ctx_, e.x[0], e.x[1], e.x[2], e.functionalClass, e.vehicleClass);
                break;
            case LinkEvent::Kind::Ratio:
                AddTimeRatioVolume(ratios_, e.x[0], e.x[1], e.x[2], e.x[3], e.x[4], e.functionalClass);
                break;
            case LinkEvent::Kind::Count: AddCountComparison(stats, p.CountRange, e.x[0], e.x[1], e.x[2]); break;
            case LinkEvent::Kind::Connector:
                connectorDistance_ += e.x[0];
                connectorMinutes_ += e.x[1];
                break;
            case LinkEvent::Kind::SquaredChange:
                averaging_->squaredChange += e.x[0] * e.x[0];
                averaging_->directions += 1;
                break;
        }
    }
    w.events.clear();
    for (auto [text, file] : {std::pair{&w.ground, &groundVolumes_}, std::pair{&w.bidirect, &bidirectVolumes_},
                              std::pair{&w.linkVolumes, &linkVolumes_}}) {
        if (text->empty()) continue;
        file->Write(*text);
        text->clear();
    }
    if (w.failText == kTooManyLinks) {
        const std::string& file = ctx_.model.network.NetworkFileName;
        ShowFatalError(ctx_, "Problem reading network file.",
                       FileDetail(file, w.failLine, "more links than the network read, link"), w.failNumber);
    } else if (w.failText != 0) {
        // "Excessive volume/capacity on a link!", "Link is" and the link: of the network file.
        ShowFatalError(ctx_, LoadMessage(ctx_, static_cast<std::uint16_t>(w.failText)),
                       NetworkDetail(ctx_, LoadMessage(ctx_, static_cast<std::uint16_t>(w.failDetail))), w.failNumber);
    }
    if (w.failText != 0) {
        w.failText = 0;
        return false;
    }
    return Clear();
}

bool LoadedNetworkWriter::CopyLinks() {
    const std::string temp = TempFolder(ctx_);
    for (auto [file, name] : {std::pair{&groundVolumes_, "groundvol"}, std::pair{&bidirectVolumes_, "bidirectvol"}}) {
        // The update after averaging writes the counted links' volumes only.
        if (averaging_ != nullptr && file == &bidirectVolumes_) continue;
        const std::string path = ctx_.files.Resolve(temp + name + std::to_string(interval_) + ".tmp");
        // Work files rewritten every pass: written over in place.
        if (!file->Create(ctx_.outputs, path, Overwrite::InPlace)) {
            ShowFatalError(ctx_, "Cannot write file!", NotWritten(path, errno), 0);
            return false;
        }
    }
    // The main update rewrites the labelled links' volume list, which must exist.
    if (averaging_ != nullptr && Ordinary() && ctx_.params.LinkVols == 'Y') {
        const std::string n = ctx_.run.DynamicRun ? std::to_string(interval_) : std::string();
        linkVolumesName_ = ReportsPath(ctx_, "LinkVols" + n + ".txt");
        if (!ctx_.files.Exists(ctx_.files.Resolve(linkVolumesName_))) {
            // "Cannot find ": the run's list of the labelled links' volumes, asked for by its key.
            ShowFatalError(ctx_, LoadMessage(ctx_, 3) + linkVolumesName_,
                           FileDetail(linkVolumesName_, 0, "not found: LinkVols = Y; the first pass writes it"), 0);
            return false;
        }
        const std::string work = ctx_.files.Resolve(ReportsPath(ctx_, "WorkFile.txt"));
        if (!linkVolumes_.Create(ctx_.outputs, work)) {
            ShowFatalError(ctx_, "Cannot write file!", NotWritten(work, errno), 0);
            return false;
        }
    }
    int counter = 0;
    if (!CopyLinksOnWorkers(counter)) return false;
    LinkWork w;
    w.copy = &copy_;
    LinkRecordLine r;
    while (copy_.NextLink(r)) {
        if (r.ANode >= 1) ++counter;
        const bool copied = CopyLinkRecord(w, r, counter);
        if (!Settle(w) || !copied) return false;
        if ((counter & 4095) == 0) ctx_.host.ProcessPendingMessages();
    }
    return Clear();
}

bool LoadedNetworkWriter::CopyLinksOnWorkers(int& counter) {
    // Below this many links a piece is not worth a worker.
    constexpr std::size_t kLeastLinks = 256;
    // Pieces a thread: the calling thread joins the pieces in order while the
    // workers still copy later ones, so that few are left to join at the end.
    constexpr int kPiecesPerThread = 4;
    const int workers = NetworkWorkerCount(ctx_);
    if (workers <= 0 || !Clear()) return Clear();
    std::vector<std::size_t> starts;
    std::vector<int> aNodes;
    std::size_t end = 0;
    copy_.LinkRecordsAhead(starts, aNodes, end, static_cast<std::size_t>(links_) + 1);
    // The link numbers; a link past the network's count is left to the copy, which stops there.
    std::vector<int> numbers(starts.size());
    std::size_t records = 0;
    for (int n = counter; records < starts.size(); ++records) {
        if (aNodes[records] >= 1 && n + 1 > links_) break;
        if (aNodes[records] >= 1) ++n;
        numbers[records] = n;
    }
    if (records < 2 * kLeastLinks) return true;
    const WorkRanges threads(records, workers, kLeastLinks);
    const WorkRanges pieces(records, (workers + 1) * kPiecesPerThread - 1, kLeastLinks);
    // Piece k: the records First(k) .. First(k + 1) - 1 (places are the records'
    // indexes), copied into a text of its own by whichever thread takes it. A worker
    // stops before a link left to the calling thread, which copies the rest of the
    // piece from there when it joins it.
    struct Piece {
        struct Record {
            std::size_t start;  // the record's index
        };
        std::vector<Record> records;  // those copied
        std::size_t stop = 0;         // the record the copy stopped before (`to` when it did not)
        std::size_t to = 0;
        LinkWork w;
        std::unique_ptr<NetworkCopy> copy;
    };
    std::vector<Piece> copies(static_cast<std::size_t>(pieces.Count()));
    // Records from .. to - 1 copied into the piece's text; on the calling thread when `joining`.
    auto copyRecords = [&](std::size_t from, std::size_t to, Piece& piece, bool joining) {
        LinkWork& w = piece.w;
        piece.to = to;
        piece.stop = to;
        // A piece's copy is about as long as its records, longer from a network
        // without loaded values.
        if (!joining) w.text.reserve(copy_.LinesBytes(starts[from], to < starts.size() ? starts[to] : end) * 2);
        piece.copy = std::make_unique<NetworkCopy>(ctx_, copy_, starts[from], w.text);
        w.copy = piece.copy.get();
        w.callingThread = joining;
        std::string& text = w.text;
        LinkRecordLine r;
        for (std::size_t i = from; i < to; ++i) {
            // What the record adds, taken back when it is left to the calling thread.
            const std::size_t marks[5] = {w.events.size(), w.ground.size(), w.bidirect.size(), w.linkVolumes.size(),
                                          text.size()};
            if (!w.copy->NextLink(r)) {
                piece.stop = i;
                return;
            }
            const bool copied = CopyLinkRecord(w, r, numbers[i]);
            if (w.deferred) {
                w.events.resize(marks[0]);
                w.ground.resize(marks[1]);
                w.bidirect.resize(marks[2]);
                w.linkVolumes.resize(marks[3]);
                text.resize(marks[4]);
                w.deferred = false;
                // The copy stands before the link left.
                piece.copy = std::make_unique<NetworkCopy>(ctx_, copy_, starts[i], w.text);
                w.copy = piece.copy.get();
                piece.stop = i;
                return;
            }
            piece.records.push_back({i});
            // A link that failed ends the piece; the calling thread settles every link,
            // as the copy without workers does: a ramp's delay comes after the totals of
            // the links before it.
            if (!copied || (joining && !Settle(w))) {
                piece.stop = i + 1;
                return;
            }
        }
    };
    // The calling thread: the totals, side-file lines and text of a piece, in order.
    auto join = [&](Piece& piece, auto, std::int64_t, ChainStop& chain) {
        LinkWork& w = piece.w;
        if (!Settle(w)) return false;
        copy_.Join(*piece.copy, w.text);
        std::string().swap(w.text);
        if (!Clear()) return false;
        ctx_.host.ProcessPendingMessages();
        chain.at = piece.stop;
        // A copy of the calling thread's own that stopped short ends the chain.
        return !(w.callingThread && piece.stop < piece.to);
    };
    // The lines held before the links go first (the workers format them).
    copy_.WriteHeldLines();
    if (!Clear()) return false;
    ChainStop chain{0, 0};
    const bool finished = JoinStretchesInOrder(
        ctx_, threads.Count(), copies, chain, [&](std::size_t k) { return pieces.First(static_cast<int>(k)); },
        [&](std::size_t k) { return pieces.First(static_cast<int>(k) + 1); }, copyRecords, join);
    if (!finished || chain.at < records) return false;
    counter = numbers[records - 1];
    return true;
}

bool LoadedNetworkWriter::CopyLinkRecord(LinkWork& w, const LinkRecordLine& r, int link) {
    if (averaging_ != nullptr) {
        // The label cut to 30 characters.
        const std::string_view label = w.copy->TakeLine();
        w.copy->WriteLine(label.substr(0, 30));
        w.unlabelled = label.find_first_not_of(' ') == std::string_view::npos;
    } else {
        w.copy->CopyLine();  // the label
    }
    if (r.ANode >= 1 && link > links_) {
        w.failText = kTooManyLinks;
        w.failNumber = link;
        w.failLine = w.copy->Line() - 1;  // the record line, above its label
        return false;
    }
    w.written[0] = w.written[1] = 0;
    w.link = link;
    if (!CopyLink(w, r)) return false;
    if (linkVolumes_.IsOpen() && r.ANode >= 1 && !w.unlabelled) {
        w.linkVolumes.append(kez::LinkVolumeLine(link, w.written[0], w.written[1]));
        w.linkVolumes.append("\r\n");
    }
    return true;
}

bool LoadedNetworkWriter::CopyLink(LinkWork& w, const LinkRecordLine& r) {
    // The writer of each type. Its record is written with room for the volumes past
    // every value read (NetworkCopy::LengthenLoadedLinks).
    void (LoadedNetworkWriter::*copy)(LinkWork&, const LinkRecordLine&) = nullptr;
    switch (r.ANode >= 1 ? r.type : 0) {
        case 1:
        case 2:
        case 4: copy = &LoadedNetworkWriter::CopyTimedLink; break;
        case 3:
        case 6:
        case 7: copy = &LoadedNetworkWriter::CopyVolumePair; break;
        case 5: copy = &LoadedNetworkWriter::CopySingleVolume; break;
        default: break;
    }
    if (copy != nullptr) {
        (this->*copy)(w, r);
    } else {
        // Links without volumes (types 0, 8, 9, 10 and above, A node below 1) keep
        // their lines as read.
        w.copy->CopyLines(static_cast<long long>(r.valueCount) + r.shapeCount);
    }
    return Going(w);
}

void LoadedNetworkWriter::CopyTimedLink(LinkWork& w, const LinkRecordLine& r) {
    const ParameterStore& p = ctx_.params;
    const NetworkState& net = ctx_.model.network;
    NetworkWriterServices& services = ctx_.loadedNetwork->services;
    const bool oneWay = r.type == 1;
    const bool ext = net.LinkClassExtended;
    NetworkCopy& copy = *w.copy;
    // The values read, and those written (zeros past the values read).
    const int c = r.valueCount;
    const int n = copy.WrittenValueCount(r);
    ReadCodeLine(w, r);
    w.values.fill(0.0);
    copy.TakeValues(2, c, w.values.data());
    copy.TakeShapePoints(r.shapeCount, w.shapes);
    if (!Going(w)) return;
    // The meter's delay is a service of the calling thread.
    const bool metered = oneWay && w.ramp != kRampNone;
    if (metered && !w.callingThread) {
        w.deferred = true;
        return;
    }

    // The link's values by its layout (kLoadedTimesValues).
    TimedLink t;
    t.speed = w.Value(2);
    t.time[0] = w.Value(3);
    const bool dynamic = ctx_.run.DynamicRun && net.CapacityChangePresent;
    if (oneWay) {
        t.base[0] = w.Value(4);
        t.capacity[0] = w.Value(5);
        t.freeFlowTime = w.Value(6);
        t.length = ext ? w.Value(8) : 0;
        t.pce[0] = ext ? w.Value(9) : 1;
        t.hv[0] = ext ? w.Value(10) : 0;
        t.firstInterval = dynamic ? IntervalOf(w.Value(13)) : 0;
        t.lastInterval = dynamic ? IntervalOf(w.Value(14)) : 0;
        t.capacityChange[0] = w.Value(15);
    } else {
        t.time[1] = w.Value(4);
        t.base[0] = w.Value(5);
        t.base[1] = w.Value(6);
        t.capacity[0] = w.Value(7);
        // A B-to-A capacity of 0 means the A-to-B capacity; the averaged network
        // writes it out, so that what reads the network next sees the capacity used.
        if (averaging_ != nullptr && ext && w.Value(9) == 0) w.Value(9) = w.Value(7);
        t.capacity[1] = ext ? w.Value(9) : w.Value(7);
        if (t.capacity[1] == 0 && t.capacity[0] > 0) t.capacity[1] = t.capacity[0];
        t.freeFlowTime = w.Value(8);
        t.length = ext ? w.Value(10) : 0;
        t.pce[0] = ext ? w.Value(13) : 1;
        t.pce[1] = ext ? w.Value(14) : 1;
        t.hv[0] = ext ? w.Value(15) : 0;
        t.hv[1] = ext ? w.Value(16) : 0;
        t.firstInterval = dynamic ? IntervalOf(w.Value(21)) : 0;
        t.lastInterval = dynamic ? IntervalOf(w.Value(22)) : 0;
        t.capacityChange[0] = w.Value(23);
        t.capacityChange[1] = w.Value(24);
    }
    if (t.hv[0] > 1 || t.hv[1] > 1) {
        // "HV Proportion > One!", "Link is"
        w.failText = 608;
        w.failDetail = 7;
        w.failNumber = w.link;
        return;
    }
    FillLinkDefaults(w, t, r, true);

    const auto l = static_cast<std::size_t>(w.link);
    const int directions = oneWay ? 1 : 2;
    double volume[2] = {0, 0};
    for (int d = 0; d < directions; ++d) {
        volume[d] = averaging_ != nullptr ? AveragedVolume(w, d, t.base[d]) : Volume(w, d);
    }
    const bool addedCapacity = ctx_.run.DynamicRun && p.AddCapacity == 'Y';
    const ModelState& m = ctx_.model;
    double time[2] = {t.time[0], t.time[1]};
    double extra[2] = {0, 0};
    const TimingCall call{interval_, freeFlow_, w.functionalClass};
    const double rampCapacity = w.ramp == kRampTwoLanes ? p.RampTwoLaneCapacity : p.RampOneLaneCapacity;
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
        load.link = w.link;
        load.endNode = d == 0 ? r.BNode : r.ANode;
        load.previousTime = t.time[d];
        load.volume = v * factors_[dd][l];
        load.capacity = metered ? rampCapacity : t.capacity[d];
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
        int excessive = 0;
        time[d] = averaging_ != nullptr ? AveragedLinkTime(ctx_, call, load, extra[d], &excessive)
                                        : LinkTravelTime(ctx_, call, load, extra[d], &excessive);
        if (excessive != 0) {
            w.failText = excessive;
            w.failDetail = 7;
            w.failNumber = w.link;
            return;
        }
        if (metered) {
            // The meter delay takes the meter's capacity on every pass, so that it
            // does not jump between the loading and the update after averaging.
            time[d] += services.AverageRampDelay(ctx_, volume[d] * factors_[dd][l], rampCapacity, w.Value(2),
                                                 t.base[d], t.hv[d], t.pce[d], w.ramp == kRampOneLane,
                                                 ctx_.run.pass.IntervalHourFactors[static_cast<std::size_t>(interval_)],
                                                 t.hv[d]);
        }
        w.Value(3 + d) = time[d];
        if (ctx_.Stopped()) return;
    }

    // Totals of the ordinary call.
    double emissionTime[2] = {time[0] + extra[0], time[1] + extra[1]};
    if (Ordinary()) {
        const int k = w.functionalClass;
        for (int d = 0; d < directions; ++d) {
            const double base = p.BaseInMOE == 'Y' ? t.base[d] : 0.0;
            const double loaded = volume[d] + base;
            w.Event(LinkEvent::Kind::Distance, k, {t.length * loaded});
            w.Event(LinkEvent::Kind::Minutes, k, {(time[d] + extra[d]) * loaded});
            if (p.AddCTimes == 'Y') {
                const double clock = ClockTime(w, d);
                w.Event(LinkEvent::Kind::Minutes, k, {clock * loaded});
                emissionTime[d] += clock;
            }
            AddEmissions(w, d, t.length, emissionTime[d], loaded);
        }
    }
    // Loaded volumes into the base volumes when no equilibrium passes follow, and the
    // averaged volumes on the last pass.
    const bool accumulate = averaging_ != nullptr ? PassesDone(ctx_) : p.EquilibriumIter == 0;
    if (accumulate && (p.AccumulateBase == 'A' || p.AccumulateBase == 'M')) {
        for (int d = 0; d < directions; ++d) {
            double& base = w.Value(oneWay ? 4 : 5 + d);
            base = p.AccumulateBase == 'A' ? base + volume[d] : volume[d];
        }
    }
    const LinkVolumeSlots slots = LoadedVolumeSlots(r.type, n);
    for (int k = 2; k < slots.first; ++k) copy.WriteValue(w.Value(k));
    for (int d = 0; d < slots.count; ++d) {
        w.written[d] = volume[d];
        copy.WriteShortReal(volume[d] * factors_[static_cast<std::size_t>(d)][l]);
    }
    copy.WriteShapePoints(w.shapes);
    if (Ordinary()) {
        w.Event(LinkEvent::Kind::Ratio, w.functionalClass,
                {t.freeFlowTime, emissionTime[0], volume[0], oneWay ? 0.0 : emissionTime[1], oneWay ? 0.0 : volume[1]});
    }

    // Counts: a one-way link compares its count; a two-way link by its count code, the
    // eighth code character ('B' both directions together, 'D' each direction; a
    // shorter code counts by direction).
    const double count[2] = {counts_[0][l], counts_[1][l]};
    const std::string& code = w.code;
    const char type = code.size() >= 8 ? code[7] : 'D';
    const bool bothWays = !oneWay && (type == 'B' || type == 'b');
    const bool byDirection = oneWay || type == 'D' || type == 'd';
    if (bothWays) {
        if (!split_[l]) {
            w.Event(LinkEvent::Kind::Count, 0, {count[0] + count[1], volume[0] + volume[1], weights_[l]});
        }
    } else if (byDirection) {
        for (int d = 0; d < directions; ++d) w.Event(LinkEvent::Kind::Count, 0, {count[d], volume[d], weights_[l]});
    }
    const std::string_view flag = oneWay ? " 0" : (bothWays ? " 1" : " 0");
    for (int d = 0; d < directions; ++d) {
        if (count[d] > 0) {
            GroundVolumeLine(w, w.ground, d, volume[d], flag);
        } else if (bothWays && bidirectVolumes_.IsOpen()) {
            GroundVolumeLine(w, w.bidirect, d, volume[d], flag);
        }
    }
}

// Types 3, 6 and 7: two volumes as the last values, never perturbed; connectors
// (type 3) add their distance and minutes to the totals, free ones (code 'Y') too:
// the paths take those as time and length 0, the totals as coded.
void LoadedNetworkWriter::CopyVolumePair(LinkWork& w, const LinkRecordLine& r) {
    const int c = r.valueCount;
    NetworkCopy& copy = *w.copy;
    const int n = copy.WrittenValueCount(r);
    copy.WriteLine(copy.TakeCodeLine(r));
    w.values.fill(0.0);
    copy.TakeValues(2, c, w.values.data());
    const double volume[2] = {averaging_ != nullptr ? AveragedVolume(w, 0, 0) : Volume(w, 0),
                              averaging_ != nullptr ? AveragedVolume(w, 1, 0) : Volume(w, 1)};
    w.written[0] = volume[0];
    w.written[1] = volume[1];
    if (r.type == 3) {
        // A connector without a length takes it from its shape, whose lines follow the values.
        copy.TakeShapePoints(r.shapeCount, w.shapes, &w.shapeLines);
        TimedLink t;
        t.speed = w.Value(2);
        t.time[0] = w.Value(3);
        t.time[1] = w.Value(4);
        t.length = ctx_.model.network.LinkClassExtended ? w.Value(5) : 0;
        FillLinkDefaults(w, t, r, false);
        if (Ordinary()) {
            w.Event(LinkEvent::Kind::Connector, 0,
                    {t.length * (volume[0] + volume[1]), t.time[0] * volume[0] + t.time[1] * volume[1]});
        }
    }
    const LinkVolumeSlots slots = LoadedVolumeSlots(r.type, n);
    for (int k = 2; k < slots.first; ++k) copy.WriteValue(w.Value(k));
    for (int d = 0; d < slots.count; ++d) copy.WriteShortReal(volume[d]);
    if (r.type == 3) {
        for (const std::string_view line : w.shapeLines) copy.WriteLine(line);
    } else {
        copy.CopyLines(r.shapeCount);
    }
    for (int d = 0; d < 2; ++d) {
        if (counts_[static_cast<std::size_t>(d)][static_cast<std::size_t>(w.link)] > 0) {
            GroundVolumeLine(w, w.ground, d, volume[d], " 0");
        }
    }
}

// Type 5: its last value becomes the volume A to B, never perturbed; the values
// before it are copied as read, zeros where the record has none.
void LoadedNetworkWriter::CopySingleVolume(LinkWork& w, const LinkRecordLine& r) {
    NetworkCopy& copy = *w.copy;
    copy.CopyValuesBeforeVolumes(r);
    const double volume = averaging_ != nullptr ? AveragedVolume(w, 0, 0) : Volume(w, 0);
    w.written[0] = volume;
    copy.WriteShortReal(volume);
    copy.CopyLines(r.shapeCount);
    if (counts_[0][static_cast<std::size_t>(w.link)] > 0) GroundVolumeLine(w, w.ground, 0, volume, " 0");
}

}  // namespace kez
