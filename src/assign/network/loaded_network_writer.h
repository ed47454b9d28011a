// The loaded-network writer of one call: the state it builds (counts, weights,
// split links, perturbation factors, interval changes, totals) and its steps. The
// driver and the node section are in loaded_network.cpp, the link section in
// loaded_network_links.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "assign/intersection_records.h"
#include "assign/network/loaded_network_state.h"
#include "model/network/network_copy.h"

namespace kez {

struct Context;
struct AveragingFrame;

// The digit (0..2) at position 0..3 (0 the most significant) of perturbation pattern
// 1..81: the four base-3 digits of pattern - 1.
int PerturbationDigit(int pattern, int position);
// The name of the network a call writes ("Output.dta", "OutputFreeFlow.dta",
// "Output" + p + "Perturb.dta"; the interval before ".dta" with time intervals).
std::string LoadedNetworkFileName(const Context& ctx, int interval, bool freeFlow, int perturbation);

// What the loaded times take of a link record besides writing its volumes
// (CopyTimedLink, CopyVolumePair): a one-way link's free-flow time (6), extended its
// heavy-vehicle share (10), with capacity changes the change (15); a two-way link's
// free-flow time (8), extended its heavy-vehicle share B to A (16), with capacity
// changes the change B to A (24); a connector's times (4), extended its length (5);
// the code of types 5 to 7. What the writer reads and this table go together.
inline constexpr LinkValueReach kLoadedTimesValues{
    "the loaded times", {{{}, {6, 10, 15, 0}, {8, 16, 24, 0}, {4, 5, 0, 0}, {8, 16, 24, 0}, {1}, {1}, {1}}}};

// Writes a loaded network: a copy of the network read at the pass with the pass's
// class-1 volumes, or, given an averaging frame, the network update after averaging:
// a copy of the Working network with the averaged volumes, times recomputed from
// them on every pass, the RMS change of the volumes and the labelled volume list.
class LoadedNetworkWriter {
public:
    LoadedNetworkWriter(Context& ctx, int interval, bool freeFlow, int perturbation,
                        AveragingFrame* averaging = nullptr);
    void Run();

private:
    // The link values a timed link takes from its attributes, completed by the defaults.
    struct TimedLink {
        double speed = 0, length = 0, freeFlowTime = 0, time[2] = {}, base[2] = {}, capacity[2] = {}, pce[2] = {},
               hv[2] = {}, capacityChange[2] = {};
        int firstInterval = 0, lastInterval = 0;
    };

    bool Ordinary() const { return !freeFlow_ && perturbation_ == 0; }
    bool Clear() const;

    // Steps before the copy.
    void SizeArrays();
    bool ReadLinkLines(const std::string& name, bool required, bool withInteger,
                       const std::function<bool(std::size_t link, int n, double x)>& use);
    bool ReadCounts();
    bool ReadWeights();
    bool ReadCapacityChanges();
    bool ReadGreenChanges();
    void SetPerturbationFactors();
    // What copying a link adds to the call's totals, in link order: the calling thread
    // adds them up in that order (the same sums for any number of workers).
    struct LinkEvent {
        enum class Kind : unsigned char { Distance, Minutes, Emission, Ratio, Count, Connector, SquaredChange };
        Kind kind = Kind::Distance;
        int functionalClass = 0, vehicleClass = 0;
        double x[5] = {};
    };
    // The links copied by one worker, or the calling thread: their copy (and its text
    // when it is a stretch), the link in hand, what they add to the totals and the
    // lines of the side files. Each on cache lines of its own.
    struct alignas(64) LinkWork {
        NetworkCopy* copy = nullptr;
        // Only the calling thread takes the delay of a metered ramp (a service that may
        // show messages); a worker stops before such a link (`deferred`).
        bool callingThread = true;
        bool deferred = false;
        std::array<double, kMaxRecordValues + 1> values{};
        std::string code;
        // The link's number, functional class, metered ramp (0 none, 1 one lane, 2 two
        // lanes) and shape points.
        int link = 0, functionalClass = 6, ramp = 0;
        std::vector<ShapePointLine> shapes;
        std::vector<std::string_view> shapeLines;
        // The volumes written for the link (A to B, B to A) and whether its label is empty.
        double written[2] = {};
        bool unlabelled = true;
        std::vector<LinkEvent> events;
        std::string text, ground, bidirect, linkVolumes;
        // A failure of the link's values: the message's text and detail numbers, the link
        // (and, for a link past those read, its record line).
        int failText = 0, failDetail = 0, failNumber = 0;
        std::int64_t failLine = 0;
        double& Value(int k) { return values[static_cast<std::size_t>(k)]; }
        void Event(LinkEvent::Kind kind, int functionalClass, std::initializer_list<double> x, int vehicleClass = 0);
    };

    // The copy.
    void CopyHeader();
    bool CopyNodes();
    double ZoneTrips(int zone) const;
    bool CopyLinks();
    // The link records that the workers copy by ranges of links, up to the first one
    // they leave to the copy itself; `counter` is the last link number given.
    bool CopyLinksOnWorkers(int& counter);
    // One link record: its label, its lines and its line in the volume list.
    bool CopyLinkRecord(LinkWork& w, const LinkRecordLine& r, int link);
    bool CopyLink(LinkWork& w, const LinkRecordLine& r);
    void CopyTimedLink(LinkWork& w, const LinkRecordLine& r);
    void CopyVolumePair(LinkWork& w, const LinkRecordLine& r);
    void CopySingleVolume(LinkWork& w, const LinkRecordLine& r);
    bool Going(const LinkWork& w) const;
    // The calling thread: the totals and side-file lines of the links copied so far,
    // and their failure shown; false when the run stops.
    bool Settle(LinkWork& w);
    // Link helpers.
    void ReadCodeLine(LinkWork& w, const LinkRecordLine& r);
    void FillLinkDefaults(LinkWork& w, TimedLink& t, const LinkRecordLine& r, bool freeFlowTime) const;
    double Volume(const LinkWork& w, int direction) const;
    // The averaged volume of the link (base volume `base` taken out); its change from
    // the loaded volume goes into the RMS sum.
    double AveragedVolume(LinkWork& w, int direction, double base);
    void FinishUpdate();
    double ClassVolume(const LinkWork& w, int vehicleClass, int direction) const;
    double ClockTime(const LinkWork& w, int direction) const;
    void AddEmissions(LinkWork& w, int direction, double length, double minutes, double volume);
    void GroundVolumeLine(const LinkWork& w, std::string& out, int direction, double volume, std::string_view flag);
    void Finish();

    Context& ctx_;
    const int interval_;
    const bool freeFlow_;
    const int perturbation_;
    AveragingFrame* const averaging_;
    const int links_;
    // The copy's text as written, kept for the averaging of a later pass (it
    // outlives copy_, which appends to it).
    std::string keptOutput_;
    NetworkCopy copy_;
    BufferedOutput groundVolumes_, bidirectVolumes_, linkVolumes_;
    std::string linkVolumesName_;

    std::array<std::vector<double>, 2> counts_, factors_;
    std::vector<double> weights_;
    std::vector<bool> split_;
    IntervalLinkChanges changes_;
    bool movementData_ = false;
    double scale_ = 0;

    // Totals of the ordinary call.
    ClassTotals distance_{}, minutes_{};
    double connectorDistance_ = 0, connectorMinutes_ = 0;
    TimeRatioTable ratios_{};
};

}  // namespace kez
