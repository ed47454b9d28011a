// A scratch project for the pass tests: its context with default parameters and
// the network name, and a step table that records every call and writes the files
// the real steps would write.
#pragma once

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "demand/demand_services.h"
#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/files.h"
#include "platform/recording_host.h"
#include "run/passes/pass_steps.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

// Its folders (project, reports, temp) and its context and host come from ScratchProject. Each
// test builds a new PassProject, so calls and flags start empty.
class PassProject : public ScratchProject {
public:
    PassProject() {
        // The parameters' defaults (no cascade folder named) with the scratch folders.
        SetParameterDefaults(ctx.params);
        ctx.params.ActualSpeedMultiplier = 1;  // no default; a saved "Param.txt" holds it
        ctx.params.FreeSpeedMultiplier = 1;    // likewise
        // Reports and intermediate files go to the scratch folders, so the steps' writes stay
        // inside them.
        ctx.params.Mask = reports();
        ctx.params.IntermediateMask = temp();
        ctx.params.HighwayName = "Town.dta";
        ctx.params.EquilibriumIter = 0;
        // A single-period setting: one interval, the current one being 1. The interval tests
        // overwrite these.
        ctx.run.ProcessorCount = 2;
        ctx.run.IntervalCount = 1;
        ctx.run.CurrentInterval = 1;
        // The stub network's text is never parsed: the recorder's ReadNetworkFile only closes the
        // file and sets the counts.
        WriteFile(project() + "Town.dta", "network\r\n");
    }

    // The names in a folder, lower-cased.
    static std::set<std::string> Names(const std::string& dir) {
        std::set<std::string> names;
        // Names are lower-cased so that files the recorders write in capitals, such as
        // "OUTPUT.DTA", compare equal to names a test gives in mixed case.
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(LowerAscii(e.path().filename().string()));
        return names;
    }
    static std::set<std::string> Lower(const std::vector<std::string>& names) {
        std::set<std::string> out;
        for (const auto& n : names) out.insert(LowerAscii(n));
        return out;
    }

    // A step table of recorders: every entry appends its name (with arguments) to
    // `calls`; the program's own run start stays in it.
    PassSteps RecordingSteps() {
        PassSteps s;
        // Each closure copies its name, so the recorder still works after the factory call
        // returns. recIndexed adds the argument, as in "ReadWorkingTimes(1)".
        auto rec = [this](std::string name) { return [this, name](Context&) { calls.push_back(name); }; };
        auto recIndexed = [this](std::string name) {
            return [this, name](Context&, int i) { calls.push_back(name + "(" + std::to_string(i) + ")"); };
        };
        // Answers true only for mode 0, whatever the purpose.
        s.IsModeInNest = [](Context&, int mode, int) { return mode == 0; };
        // Sets 3 nodes, linkCount links and 2 zones. With stopAtNetworkRead it stops the run after
        // recording, so the call still shows in calls.
        s.ReadNetworkFile = [this](Context& c) {
            calls.push_back("ReadNetworkFile");
            c.model.network.NetworkFile.Close();
            c.model.network.NodeCount = 3;
            c.model.network.LinkCount = linkCount;
            c.model.network.NetworkZoneCount = 2;
            c.model.network.ZoneCount = 2;
            if (stopAtNetworkRead) c.StopRun();
        };
        s.ReadWorkingTimes = recIndexed("ReadWorkingTimes");
        s.ComputeProgressTotal = [](Context&) { return std::int64_t{7}; };
        s.AnalyzeConnections = rec("AnalyzeConnections");
        s.FindZoneNodes = rec("FindZoneNodes");
        s.RankLinksByBearing = rec("RankLinksByBearing");
        s.ReadMicroTripsSpread = rec("ReadMicroTripsSpread");
        s.ReadMicroTrips = rec("ReadMicroTrips");
        s.ComputeZoneSplit = rec("ComputeZoneSplit");
        s.ReadZoneSplit = rec("ReadZoneSplit");
        s.WriteTagLinks = rec("WriteTagLinks");
        s.WriteSplitTagList = rec("WriteSplitTagList");
        s.WriteDistrictList = rec("WriteDistrictList");
        s.BuildComplexIntersections = rec("BuildComplexIntersections");
        s.WriteTurns = rec("WriteTurns");
        // One reader serves both tables; the flag picks the recorded name and the slot is shown as
        // given, such as -1 for the single-period read.
        s.ReadLinkTimeTable = [this](Context&, int slot, bool extra) {
            calls.push_back(std::string(extra ? "ReadExtraTimes(" : "ReadClockTimes(") + std::to_string(slot) + ")");
        };
        s.ProcessIntersectionAddFile = [this](Context&, int k, bool base) {
            calls.push_back(std::string(base ? "AddBase(" : "AddPenalty(") + std::to_string(k) + ")");
        };
        s.BuildAllPaths = rec("BuildAllPaths");
        s.WriteUpNodes = rec("WriteUpNodes");
        // Hooks answer true except the one whose name equals falseHook; with falseHook empty, all
        // answer true.
        auto hook = [this](std::string name) {
            return [this, name](Context&) {
                calls.push_back(name);
                return name != falseHook;
            };
        };
        s.PostPaths = hook("PostPaths");
        s.PostGeneration = hook("PostGeneration");
        s.PostDistribution = hook("PostDistribution");
        s.PostAssignment = hook("PostAssignment");
        s.SetModeUseFlags = rec("SetModeUseFlags");
        s.ReadAddCapacity = rec("ReadAddCapacity");
        s.ReadAddTiming = rec("ReadAddTiming");
        // The record shows the source's file name, the target, the destination, 'W' or '-' for
        // per-worker, the interval and " missing" when the source file is absent. RunStopped is
        // then set to failConversions after each conversion, which also clears an earlier stop
        // when failConversions is false.
        s.ConvertBinaryTable = [this](Context& c, const std::string& source, const std::string& target, int dest,
                                      bool perWorker, int interval) {
            calls.push_back("Convert(" + std::filesystem::path(source).filename().string() + "," + target + "," +
                            std::to_string(dest) + "," + (perWorker ? "W" : "-") + "," + std::to_string(interval) +
                            ")" + (FileExists(source) ? "" : " missing"));
            c.run.RunStopped.store(failConversions, std::memory_order_release);
        };
        s.GenerateTrips = rec("GenerateTrips");
        s.DistributeTrips = rec("DistributeTrips");
        s.WriteClassSplitTrips = rec("WriteClassSplitTrips");
        s.FreeSkimTables = recIndexed("FreeSkimTables");
        // The presence flags come from selectZones and selectLinks, so a test sets them before the
        // run reads the select zones.
        s.ReadSelectZones = [this](Context& c) {
            calls.push_back("ReadSelectZones");
            c.run.SelectZonesPresent = selectZones;
            c.model.network.SelectLinksPresent = selectLinks;
        };
        s.LoadMicroTripsSpread = rec("LoadMicroTripsSpread");
        s.LoadMicroTrips = rec("LoadMicroTrips");
        s.FreeMicroTripsSpread = rec("FreeMicroTripsSpread");
        s.FreeMicroTrips = rec("FreeMicroTrips");
        // The loading writes the class's turning movements of the interval.
        s.AssignClass = [this](Context& c, int vehicleClass) {
            calls.push_back("AssignClass(" + std::to_string(vehicleClass) + ")");
            const std::string n = c.run.DynamicRun ? std::to_string(c.run.CurrentInterval) : "";
            const std::string letter = vehicleClass == 1 ? "" : std::string(1, c.params.ClassList[vehicleClass]);
            WriteFile(reports() + "TURNMOVE" + letter + n + ".TXT", "t");
            for (int k = 1; k <= c.model.network.LinkCount; ++k) {
                c.run.pass.LinkTagCodes[k] = static_cast<std::uint8_t>(k % 2);  // odd links carry labels
                auto* ab = c.run.pass.ClassVolumesAB[vehicleClass][c.run.CurrentInterval];
                auto* ba = c.run.pass.ClassVolumesBA[vehicleClass][c.run.CurrentInterval];
                if (ab != nullptr) ab[k] += 10.0 * vehicleClass + k;
                if (ba != nullptr) ba[k] += 0.25 * k;
            }
        };
        s.AddUserTripTable = [this](Context&, TextReader& file, const UserTripTableOptions& o) {
            // std::to_string gives six decimals, and the first four characters are kept, so a
            // factor of 1.5 is recorded as "1.50".
            calls.push_back("AddUserTripTable(" + std::filesystem::path(file.FileName()).filename().string() + "," +
                            std::to_string(o.tableClass) + "," + std::to_string(o.factor).substr(0, 4) +
                            (o.keepPositive ? ",keep" : "") + (o.kFactor ? ",K" : "") + ")");
        };
        s.WriteDistrictTrips = recIndexed("WriteDistrictTrips");
        s.DisaggregateDistrictTrips = [this](Context&, int c, int, TripTableArray&) {
            calls.push_back("Disaggregate(" + std::to_string(c) + ")");
        };
        s.AddFratarTrips = [this](Context&, int c, int, TripTableArray&) {
            calls.push_back("AddFratarTrips(" + std::to_string(c) + ")");
        };
        // The loaded networks: "Output" (+ interval) + ".dta" and the class networks.
        s.CreateLoadedNetwork = [this](Context& c, int n, bool freeFlow, int perturbation) {
            calls.push_back("CreateLoadedNetwork(" + std::to_string(n) + "," + (freeFlow ? "F" : "N") + "," +
                            std::to_string(perturbation) + ")");
            if (freeFlow || perturbation != 0) return;
            WriteFile(reports() + "OUTPUT" + (c.run.DynamicRun ? std::to_string(n) : "") + ".DTA", "loaded");
        };
        s.WriteClassVolumeNetwork = [this](Context& c, int n, int vehicleClass, const ClassVolumeBlocks&,
                                           const ClassVolumeBlocks&, const std::string& stem) {
            const std::string letter = vehicleClass == 1 ? "" : std::string(1, c.params.ClassList[vehicleClass]);
            // The stem takes the class letter and, in a time-interval run, the interval. For
            // example, class 2 'B' in interval 2 gives the stem followed by "B2.dta".
            const std::string name = stem + letter + (c.run.DynamicRun ? std::to_string(n) : "") + ".dta";
            calls.push_back("WriteClassVolumeNetwork(" + name + ")");
            WriteFile(reports() + name, "class");
        };
        s.WriteSelectLinkMatrix = rec("WriteSelectLinkMatrix");
        s.WriteAddBaseFromMovements = rec("WriteAddBaseFromMovements");
        s.WriteAddBaseFromTurnMove = rec("WriteAddBaseFromTurnMove");
        s.ComputeQueueLengths = rec("ComputeQueueLengths");
        s.LabelTripEndReports = recIndexed("LabelTripEndReports");
        s.LabelDistrictReports = rec("LabelDistrictReports");
        s.WriteMovementReport = recIndexed("WriteMovementReport");
        return s;
    }

    // Called needs an exact match, with arguments. IndexOf and CallsStartingWith match a prefix,
    // since rfind from position 0 can only find it at the start.
    bool Called(const std::string& name) const { return std::find(calls.begin(), calls.end(), name) != calls.end(); }
    // Position of the first call that starts with `prefix` (-1 when none).
    int IndexOf(const std::string& prefix) const {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        }
        return -1;
    }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        }
        return out;
    }

    // Every recorded call in order, argument text included.
    std::vector<std::string> calls;
    std::string falseHook;           // the hook that answers False
    bool stopAtNetworkRead = false;  // the network read fails
    bool failConversions = false;    // every conversion fails
    bool selectZones = false;
    bool selectLinks = false;
    // The link count that the recorder's network read reports; the slot sizes and AssignClass's
    // loop follow it.
    int linkCount = 4;
};

}  // namespace kez::fixture
