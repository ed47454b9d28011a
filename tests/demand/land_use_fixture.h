// Hand-written work files of the land-use step, as the network read, the pass
// preparation and path building leave them: two districts ("North" with zone 1,
// "South" with zones 2 and 3, zone 2 a special zone whose code starts with 'S'),
// no employment-split tag, and the skims of one path worker. Every deterrence is 1
// ("Deterr.txt" of ones), so the allocation does not depend on the times:
// A = 2, SA = (1, 1), NA = (1, 3), B = (100, 0), SE 0.2, SP 0.1, LA = LB = 1.
#pragma once

#include <string>
#include <vector>

#include "demand/demand_services.h"
#include "demand/land_use/land_use.h"
#include "generation_fixture.h"
#include "model/context.h"
#include "params/parameter_keys.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

struct LandUseProject {
    ScratchProject p;
    Context& ctx = p.ctx;

    LandUseProject() {
        ParameterStore& s = ctx.params;
        SetParameterDefaults(s);
        s.Mask = p.reports();
        s.IntermediateMask = p.temp();
        for (char* flag : {&s.LandUse, &s.Attract, &s.LengthLU, &s.HResultt, &s.SummarySt, &s.Capture,
                           &s.AdjustService, &s.AdjustResidential, &s.PopConstraint, &s.ServiceConstraint,
                           &s.Composite, &s.LabelFiles}) {
            *flag = 'N';
        }
        for (auto& nest : s.NestLevel1) {
            for (auto& level : nest) level.fill(' ');
        }
        s.Intermediate = 'Y';
        s.Deterrence = 'Y';
        s.LBeta = {0, 0.1, 0.2, 0.05};
        s.ServiceToEmployment = 0.2;
        s.ServiceToPopulation = 0.1;
        s.ServiceAreaEmployee = 0.01;
        s.CentralTendency = 1;
        s.LandUseIter = 1;
        s.SubLandUseIter = 1;
        s.ReToBe = 0.2;
        s.ReToSe = 0.5;
        s.ServiceToService = 0.3;
        s.ServiceToBasic = 0.1;
        s.PopToDU = 2;
        s.EquilibriumIter = 0;
        NetworkState& net = ctx.model.network;
        net.NetworkDistrictCount = 2;
        net.NetworkCentroidCount = 3;
        net.DistrictLinkCount = 3;
        net.EmploymentTagCount = 0;
        net.NetworkLowryValueA = 1;
        net.NetworkLowryValueB = 1;
        ctx.run.RemainingPasses = 0;
        ctx.run.ThreadCount = 0;
        WriteWorkFiles();
    }

    // A district line of "Demogr.tmp": A, SA, B, NA, TI, PD.
    void WriteDistricts(const std::vector<std::vector<double>>& districts) {
        std::vector<std::string> lines;
        for (const auto& d : districts) lines.push_back(NumberLine(d));
        p.Write(p.temp(), "Demogr.tmp", ScratchProject::Lines(lines));
    }
    // "DistSplt.tmp" lines: zone, then the six shares in percent.
    void WriteSplits(const std::vector<std::vector<double>>& zones) {
        std::vector<std::string> lines;
        for (const auto& z : zones) {
            lines.push_back(std::to_string(static_cast<int>(z[0])) + NumberLine({z.begin() + 1, z.end()}));
        }
        ctx.model.network.DistrictLinkCount = static_cast<int>(zones.size());
        p.Write(p.temp(), "DistSplt.tmp", ScratchProject::Lines(lines));
    }
    // "Deterr.txt" of `lines` lines of three ones.
    void WriteDeterrence(int lines, const std::string& line = "1 1 1") {
        const std::vector<std::string> lineList(static_cast<std::size_t>(lines), line);
        p.Write(p.project(), "Deterr.txt", ScratchProject::Lines(lineList));
    }

    void WriteWorkFiles() {
        WriteDistricts({{2, 1, 100, 1, 2, 2.5}, {2, 1, 0, 3, 4, 0}});
        WriteSplits({{1, 100, 100, 100, 100, 100, 0}, {2, 50, 50, 50, 0, 50, 50}, {3, 0, 0, 0, 100, 0, 0}});
        p.Write(p.temp(), "DistList.tmp", ScratchProject::Lines({"2", "1", "1", "2", "2", "3"}));
        p.Write(p.temp(), "HTimes0.tmp", ScratchProject::Lines({"1 0 10 10", "2 10 0 5", "3 10 5 0"}));
        p.Write(p.temp(), "SpTagLst.tmp", "");
        p.Write(p.temp(), "Constrt.tmp", "");
        p.Write(p.reports(), "DistLabl.txt", ScratchProject::Lines({"North", "South"}));
        p.Write(p.temp(), "Zonal.tmp",
                ScratchProject::Lines({ZonalLine({{3, 10}, {4, 20}, {5, 100}, {7, 5}}, "CBD"),
                                       ZonalLine({{3, 1}, {5, 7}}, "Special"),
                                       ZonalLine({{4, 3}, {5, 9}}, "Fringe")}));
        WriteDeterrence(100);
    }

    // One employment-split tag on `district` with the 11 values of its "Constrt.tmp" line.
    void WriteTag(int district, const std::vector<double>& values) {
        ctx.model.network.EmploymentTagCount = 1;
        p.Write(p.temp(), "SpTagLst.tmp", ScratchProject::Lines({std::to_string(district)}));
        p.Write(p.temp(), "Constrt.tmp", ScratchProject::Lines({NumberLine(values)}));
    }

    // A later pass of the run.
    void LaterPass() {
        ctx.params.EquilibriumIter = 2;
        ctx.run.RemainingPasses = 1;
    }

    void Run() { RunLandUseModel(ctx); }
};

}  // namespace kez::fixture
