// The per-intersection delay reports.
#include "intersections/delay_reports.h"

#include <cerrno>

#include "intersections/delay_call.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"

namespace kez {

namespace {

// Each field is one space followed by a fixed-point number of the given width and decimals.
void Field(std::string& line, double x, int width, int decimals) {
    line += ' ';
    line += FormatFixed(x, width, decimals);
}

void Field(std::string& line, long long n, int width) {
    line += ' ';
    AppendIntWidth(line, n, width);
}

// Node and approach, the start of every line.
std::string LineStart(int node, int approach, int approachWidth) {
    std::string line;
    AppendIntWidth(line, node, 6);
    Field(line, approach, approachWidth);
    return line;
}

// AToB is written unpadded at the end of the line.
void EndLine(WorkFile& file, std::string& line, int aToB) {
    line += ' ';
    AppendInt(line, aToB);
    file.WriteLine(line);
}

// Index 0, 1 and 2 select the all-way, some-way and signal report, in the order of kStems.
WorkFile* Files(DelayCall& call, int i) {
    WorkFile* files[] = {&call.allWayReport, &call.someWayReport, &call.signalReport};
    return files[i];
}

constexpr const char* kStems[] = {"AllWay", "SomeWay", "Signal"};

}  // namespace

// In a dynamic run the interval goes before the extension, for example "AllWay3.txt"; otherwise
// the name is "AllWay.txt".
std::string DelayReportName(const DelayCall& call, const char* stem) {
    std::string name = stem;
    if (call.ctx.run.DynamicRun) name += std::to_string(call.interval);
    return name + ".txt";
}

bool OpenDelayReports(DelayCall& call) {
    Context& ctx = call.ctx;
    const std::string folder = ReportsFolder(ctx);
    for (int i = 0; i < 3; ++i) {
        const std::string path = ctx.files.Resolve(folder, DelayReportName(call, kStems[i]));
        const bool created = Files(call, i)->Create(ctx.outputs, path);
        // errno is read right after Create, before CloseDelayReports can change it.
        const int error = errno;
        if (!created) {
            // Reports already opened are closed, and filesOpen stays false unless all three were
            // opened.
            CloseDelayReports(call);
            ShowFatalError(ctx, "Cannot write file!", NotWritten(path, error), 0);
            return false;
        }
    }
    call.filesOpen = true;
    return true;
}

void AppendAllWayLines(DelayCall& call) {
    const IntersectionRecord& r = call.Scratch();
    for (int k = 1; k <= r.NumberApproaches; ++k) {
        const LaneGroupRecord& g = r.App[static_cast<std::size_t>(k)];
        std::string line = LineStart(call.CurrentNode, g.Approach, 6);
        Field(line, g.Delay, 10, 2);
        // Service time is held in hours per vehicle and written in seconds.
        Field(line, call.AllWayServiceTime[static_cast<std::size_t>(k)] * 3600, 10, 5);
        EndLine(call.allWayReport, line, g.AToB);
    }
}

void AppendSomeWayLines(DelayCall& call) {
    const IntersectionRecord& r = call.Scratch();
    for (int k = 1; k <= r.NumberApproaches; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const LaneGroupRecord& g = r.App[i];
        std::string line = LineStart(call.CurrentNode, g.Approach, 6);
        for (const double x : {g.Delay, call.MajorLeftCapacity[i], call.MinorRightCapacity[i],
                               call.MinorThroughCapacity[i], call.MinorLeftCapacity[i]}) {
            Field(line, x, 10, 1);
        }
        EndLine(call.someWayReport, line, g.AToB);
    }
}

void AppendSignalLines(DelayCall& call, int node, const IntersectionRecord& record) {
    const std::vector<LaneGroupWorkRecord>& work = call.WorkBlock(node);
    for (int k = 1; k <= record.NumberLaneGroups; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // Groups past the work block, or with green time not above 0 (including NaN), get no line.
        if (i >= work.size() || !(work[i].GreenTime > 0)) continue;
        const LaneGroupRecord& g = record.App[i];
        const LaneGroupWorkRecord& w = work[i];
        std::string line = LineStart(node, g.Approach, 8);
        Field(line, g.Delay, 10, 1);
        Field(line, w.GreenTime, 10, 3);
        Field(line, w.FlowRatio, 10, 5);
        Field(line, w.SaturationFlow, 10, 1);
        Field(line, w.VolumeToCapacity, 10, 5);
        line += ' ';
        AppendInt(line, g.AToB);
        Field(line, record.ComputedCycleLength, 10, 3);
        call.signalReport.WriteLine(line);
    }
}

bool CloseDelayReports(DelayCall& call) {
    // Cleared first, so the call counts as closed even when closing fails.
    call.filesOpen = false;
    std::string failed;
    for (int i = 0; i < 3; ++i) {
        WorkFile& file = *Files(call, i);
        if (!file.IsOpen()) continue;
        const std::string path = file.Path();
        // Every open file is still closed after a failure, and only the first failure's message is
        // kept.
        if (!file.Close() && failed.empty()) failed = NotWritten(path, errno);
    }
    if (failed.empty()) return true;
    // A run that already stopped has had its box.
    if (!call.ctx.Stopped()) ShowFatalError(call.ctx, "Cannot write file!", failed, 0);
    return false;
}

}  // namespace kez
