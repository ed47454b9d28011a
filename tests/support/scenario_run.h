// Whole runs of the Town with a variant's switches, for the scenario matrix: a
// row names the "Param.txt" lines laid after the sample's (and after the lines of
// examples/intervals or examples/refine when it builds on one, as make demo lays
// them), the files it adds, the network lines it changes, the outputs the run must
// write and how the run must end. The run is the Run command of the command-line
// front end, in process, on a copy of the project in a scratch folder.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/recording_host.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

// A line of "Town.dta" changed by a row: the first line equal to `from` after the
// line equal to `after` (from the top when `after` is empty) becomes `to`.
struct NetworkEdit {
    std::string after, from, to;
};

struct Scenario {
    std::string name;  // the ctest name: letters, digits and '_'
    std::string base;  // "", "intervals" or "refine"
    std::string folder = "town";  // the project folder's name in the scratch folder
    std::vector<std::string> params;                          // "Key[1]\tvalue" lines
    std::vector<std::pair<std::string, std::string>> files;   // added files: name (may hold a folder), whole content
    std::vector<std::string> removed;                         // files of the project deleted before the run
    std::vector<std::pair<std::string, std::string>> links;   // symbolic links made after the files: name, link text
    std::vector<NetworkEdit> network;                         // changed lines of "Town.dta"
    int endHour = 7;                                          // the network's end hour (header line 11)
    std::vector<std::string> outputs;                         // files the run must write
    std::string end = "Done";                                 // "Done", "Terminated" (no stop message) or the text of the stop message
    std::string detail;                                       // a part of the stop message's detail
    std::vector<std::string> history;                         // parts of lines the History must hold, each in a line of its own
    std::vector<std::string> warned;                          // parts of lines the error output must hold, likewise
    std::vector<std::string> afterDone;                       // the beginnings of the History's lines after "Done" (the automatic conversions')
};

// Rows print as their names in test output.
inline void PrintTo(const Scenario& row, std::ostream* os) { *os << row.name; }

// One origin zone of one class loading: the off-diagonal trips of its row of the
// table the loading was handed (with the class's micro trips from the zone), and
// the trips the loading put on the links leaving the zone's node.
struct ZoneLoad {
    int vehicleClass = 0;
    int interval = 0;
    int zone = 0;
    double tableTrips = 0;
    double loadedTrips = 0;
};

// A scenario laid out in a scratch folder and run once with `maxThreads` threads
// on eight processors.
class ScenarioRun {
public:
    ScenarioRun(const Scenario& row, int maxThreads);

    // The Run command, with the loading and the averaging watched (see the .cpp).
    void Run();

    bool Terminated() const { return ctx.run.RunCommandTerminated; }
    // The texts of the "Terminating" boxes, in order.
    std::vector<std::string> StopMessages() const;

    // The path of output `name` (the reports folder, then the project and temporary
    // folders; any case); "" when the run did not write it.
    std::string OutputPath(const std::string& name) const;

    // Every file of the project after the run by its path under the project folder,
    // as it compares between thread counts: the per-worker part files left out, the
    // scratch folder's name replaced, History time stamps and the MaxThreads line
    // of "Param.txt" dropped.
    std::map<std::string, std::string> ComparableFiles() const;

    const std::vector<ZoneLoad>& ZoneLoads() const { return zoneLoads_; }
    // The movement work files ("Move1" + interval + ".tmp") as the last pass or
    // averaging left them, by their lower-case names.
    const std::map<std::string, std::string>& FinalMovements() const { return movements_; }

    ScratchFolder scratch;
    RecordingHost host;
    Context ctx{host};
    std::string folder;  // the project folder, ending with '/'

private:
    void LayOut(const Scenario& row);
    void WatchLoading(Context& c, int vehicleClass, const std::function<void(Context&, int)>& assign);
    void SnapshotMovements(Context& c);

    int maxThreads_;
    std::vector<ZoneLoad> zoneLoads_;
    std::map<std::string, std::string> movements_;
};

// What the run did to files that the catalogue of a run's outputs
// (run/project/run_file_names.h) does not allow, from the run's record of the
// names it touched (ctx.outputs): a name written, replaced, moved or deleted that
// the catalogue does not name in its folder, or in no folder the run writes in;
// a file written over in place outside the temporary folder, or one that the
// conversion list offers; a stale result written that the catalogue does not
// know as written again. Empty when the run kept to its own names.
std::vector<std::string> TouchedOutsideTheCatalogue(Context& ctx);

// The file name is one of a worker's part files: a worker stem followed by the
// worker's number ("PathThread3-.tmp", "Skims0.tmp", "HighDis7T.bin").
bool IsWorkerPartFile(const std::string& name);

// The whole content of examples/<variant>/Param.txt ("" for the Town itself).
std::string VariantParameterLines(const std::string& variant);

// The lines of a CR LF file without their ends.
std::vector<std::string> LinesOf(const std::string& text);

}  // namespace kez::fixture
