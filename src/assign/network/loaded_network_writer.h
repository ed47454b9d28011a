// The loaded-network writer of one call: the state it builds (counts, weights,
// split links, perturbation factors, interval changes, totals) and its steps. The
// driver and the node section are in loaded_network.cpp, the link section in
// loaded_network_links.cpp.
#pragma once

#include <array>
#include <functional>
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
    double& Value(int k);

    // Steps before the copy.
    void SizeArrays();
    bool ReadLinkLines(const std::string& name, bool required, bool withInteger,
                       const std::function<bool(std::size_t link, int n, double x)>& use);
    bool ReadCounts();
    bool ReadWeights();
    bool ReadCapacityChanges();
    bool ReadGreenChanges();
    void SetPerturbationFactors();
    // The copy.
    void CopyHeader();
    bool CopyNodes();
    bool CopyLinks();
    bool CopyLink(const LinkRecordLine& r);
    void CopyTimedLink(const LinkRecordLine& r);
    void CopyVolumePair(const LinkRecordLine& r);
    void CopySingleVolume(const LinkRecordLine& r);
    // Link helpers.
    void ReadCodeLine();
    void FillLinkDefaults(TimedLink& t, const LinkRecordLine& r, bool freeFlowTime);
    double Volume(int direction) const;
    // The averaged volume of the link being copied (base volume `base` taken out), and
    // its squared change into the RMS sum.
    double AveragedVolume(int direction, double base);
    void LinkVolumeLine(int link);
    void FinishUpdate();
    double ClassVolume(int vehicleClass, int direction) const;
    double ClockTime(int direction) const;
    void AddEmissions(int direction, double length, double minutes, double volume);
    void GroundVolumeLine(BufferedOutput& file, int direction, double volume, std::string_view flag);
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
    // The volumes written for the link being copied (A to B, B to A) and whether its label is empty.
    double written_[2] = {};
    bool unlabelled_ = true;

    std::array<std::vector<double>, 2> counts_, factors_;
    std::vector<double> weights_;
    std::vector<bool> split_;
    IntervalLinkChanges changes_;
    bool movementData_ = false;
    double scale_ = 0;

    // The link being copied: its number, functional class, metered ramp (0 none,
    // 1 one lane, 2 two lanes) and code.
    int link_ = 0;
    int functionalClass_ = 6;
    int ramp_ = 0;
    std::vector<ShapePointLine> shapes_;

    // Totals of the ordinary call.
    ClassTotals distance_{}, minutes_{};
    double connectorDistance_ = 0, connectorMinutes_ = 0;
    TimeRatioTable ratios_{};
};

}  // namespace kez
