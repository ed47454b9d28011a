// Hand-written work files of trip generation, as the network read and path
// building leave them: four zones ("Alpha" of kind 'C', "Beta" of kind 'G' with
// fixed trips, "Gamma" of kind 'H', and the external station "Gate"), one tag on
// Alpha, and the skims of one path worker. The project's parameters select no
// rate file and no Add file; each test changes what it needs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "demand/demand_services.h"
#include "demand/demand_state.h"
#include "model/context.h"
#include "params/parameter_keys.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

// A "Zonal.tmp" line: values 1..100 (0 unless given), a code at value 10 when
// `code` is not empty (8 characters), then the two coordinates.
inline std::string ZonalLine(const std::map<int, double>& values, const std::string& code = {}) {
    std::string line;
    for (int n = 1; n <= 100; ++n) {
        line += ' ';
        if (n == 10 && !code.empty()) {
            line += (code + "        ").substr(0, 8);
            continue;
        }
        const auto it = values.find(n);
        line += it == values.end() ? "0.0" : std::to_string(it->second);
    }
    return line + " 500 500";
}

// Numbers joined by blanks.
inline std::string NumberLine(const std::vector<double>& numbers) {
    std::string line;
    for (const double x : numbers) line += ' ' + std::to_string(x);
    return line;
}

struct GenerationProject {
    ScratchProject p;
    Context& ctx = p.ctx;

    GenerationProject() {
        SetParameterDefaults(ctx.params);
        ctx.params.Mask = p.reports();
        ctx.params.IntermediateMask = p.temp();
        ParameterStore& s = ctx.params;
        for (char* flag : {&s.Intermediate, &s.LabelFiles, &s.NodeLabl, &s.DistLabl, &s.GetPersonTrips,
                           &s.GetVehicleTrips, &s.AddHTimes, &s.AddTTimes, &s.AddODKFactors, &s.AddParams,
                           &s.AddPsAndAs, &s.ProdAttr, &s.UserProds, &s.UserAttrs, &s.DoHourAdjust, &s.Flip}) {
            *flag = 'N';
        }
        s.Intermediate = 'Y';
        s.Full24 = 'Y';
        s.DefaultProd = 'Y';
        s.TripType = 'P';
        s.Iterations = 4;
        s.Break1 = 10;
        s.Break2 = 20;
        s.Break3 = 30;
        for (int p = 1; p <= 8; ++p) {
            s.DoPurpose[static_cast<std::size_t>(p)] = p <= 2 ? 'Y' : 'N';
            s.BalanceCode[static_cast<std::size_t>(p)] = 'N';
        }
        s.EqualizeArray[4] = 'N';
        ctx.model.network.NetworkZoneCount = 4;
        ctx.run.RemainingPasses = 0;
        ctx.run.CurrentInterval = 1;
        WriteWorkFiles();
    }

    // The control file with `urbanSize`, and the zone and tag counts.
    void WriteControlFile(double urbanSize, bool byIncome = true, int internal = 3, int external = 1, int tags = 1) {
        p.Write(p.project(), "KezContl.txt",
                ScratchProject::Lines({std::to_string(urbanSize), byIncome ? "TRUE" : "FALSE", "7", "9", "Town.dta",
                                       std::to_string(internal), std::to_string(external), std::to_string(tags), "0",
                                       "Y"}));
    }

    void WriteWorkFiles() {
        WriteControlFile(5);
        p.Write(p.reports(), "NodeLabl.txt", ScratchProject::Lines({"C Alpha", "G Beta", "H Gamma", "E Gate"}));
        p.Write(p.reports(), "DistLabl.txt", "");
        p.Write(p.temp(), "Zonal.tmp",
                ScratchProject::Lines({ZonalLine({{1, 50000}, {2, 1.5}, {3, 10}, {4, 20}, {5, 100}}),
                                       // Fixed trips: productions 1..4 and 5..8 in values 1..4 and 13..16,
                                       // attractions in values 5..8 and 17..20.
                                       ZonalLine({{1, 11}, {2, 12}, {3, 13}, {4, 14}, {5, 21}, {6, 22}, {7, 23},
                                                  {8, 24}, {13, 15}, {14, 16}, {15, 17}, {16, 18}, {17, 25},
                                                  {18, 26}, {19, 27}, {20, 28}}),
                                       ZonalLine({{1, 70000}, {2, 5}, {3, 5}, {4, 40}, {5, 200}})}));
        p.Write(p.temp(), "External.tmp",
                ScratchProject::Lines({NumberLine({40, 30, 0, 0, 0, 0, 0, 0, 50, 20, 0, 0, 0, 0, 0, 0, 0, 0})}));
        p.Write(p.temp(), "Tag.tmp",
                ScratchProject::Lines({NumberLine({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})}));
        p.Write(p.temp(), "TagLink.tmp", ScratchProject::Lines({"1"}));
        p.Write(p.temp(), "HTimes0.tmp",
                ScratchProject::Lines({"1 1 5 6 9", "2 5 1 4 8", "3 6 4 1 7", "4 9 8 7 1"}));
    }

    // Generation of the pass, as the main sequence calls it.
    void Generate() {
        ctx.model.ZoneProductions.assign(5, {});
        ctx.model.ZoneAttractions.assign(5, {});
        GenerateTrips(ctx);
    }

    double Production(int zone, int purpose) const {
        return ctx.model.ZoneProductions[static_cast<std::size_t>(zone)].Productions[static_cast<std::size_t>(purpose - 1)];
    }
    double Attraction(int zone, int purpose) const {
        return ctx.model.ZoneAttractions[static_cast<std::size_t>(zone)].Attractions[static_cast<std::size_t>(purpose - 1)];
    }
    int Set(int zone, int kind) const {
        return ctx.demand->ZoneParameterSets[static_cast<std::size_t>(zone)][static_cast<std::size_t>(kind)];
    }
};

}  // namespace kez::fixture
