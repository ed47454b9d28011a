// Corrupted projects: every refusal about a file names the file (and the line,
// where the reader knows it) in the detail of its message, whatever the message's
// own text says. Each row is the Town (or a variant of it) with one fault laid in,
// run by the Run command as the command line runs it; the row names the box the
// run must show and the parts its detail must hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/scenario_run.h"
#include "support/scratch_folder.h"
#include "support/small_disk.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::Scenario;
using fixture::ScenarioRun;

struct Case {
    std::string name;
    std::string base;                                         // "", "refine"
    std::vector<std::string> params;                          // "Param.txt" lines laid after the project's
    std::vector<std::pair<std::string, std::string>> files;   // files laid over the project's
    std::function<void(const std::string& folder)> prepare;   // further changes to the project folder
    std::string caption;                                      // the box: "Terminating" or "No parameters loaded!"
    std::string message;                                      // its text before the detail
    std::vector<std::string> detail;                          // parts the detail must hold ("@" is the project folder)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kOnePass = "EquilibriumIter[1]\t0";

// The first `count` lines of a sample file, each with its CR LF.
std::string FirstLines(const std::string& name, int count) {
    const std::string text = fixture::ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/sample/" + name);
    std::size_t end = 0;
    for (int k = 0; k < count && end != std::string::npos; ++k) {
        end = text.find('\n', end);
        if (end != std::string::npos) ++end;
    }
    return text.substr(0, end);
}

// A one-table file whose first row label names no zone.
std::string UnknownRowLabel() {
    return fixture::CrLfLines({"Nowhere", "END OF ROWS", "Z6", "END OF COLUMNS", "1", "END OF TABLES"});
}

// A refinement of examples/refine by `letter` over two passes.
std::vector<std::string> Refining(const std::string& letter, std::vector<std::string> more = {}) {
    std::vector<std::string> lines = {"EquilibriumIter[1]\t1", "MatchTimes[1]\tN", "TableRefine[1]\t" + letter};
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

std::vector<Case> Cases() {
    const std::string noParameters = "No parameters loaded!";
    return {
        {"HighwayFileMissing", "", {kOnePass, "HighwayName[1]\tNoSuch.dta"}, {}, nullptr, "Terminating",
         "Cannot find highway file!", {"@NoSuch.dta"}},
        // A misspelt key leaves the name empty: the detail says which key and which file.
        {"HighwayKeyMisspelt", "", {kOnePass, "HighwayName[1]\t", "HighwayNmae[1]\tTown.dta"}, {}, nullptr,
         "Terminating", "Cannot find highway file!", {"HighwayName is empty", "@Param.txt"}},
        {"HighwayWindowsPath", "", {kOnePass, "HighwayName[1]\tC:\\Projects\\Town\\Town.dta"}, {}, nullptr,
         "Terminating", "Cannot find highway file!", {"Town.dta"}},
        // The file ends inside the node section: the reader names the line it could not read.
        {"NetworkTruncated", "", {kOnePass}, {{"Town.dta", FirstLines("Town.dta", 300)}}, nullptr, "Terminating",
         "Problem reading network file.", {"@Town.dta line 301: the file ends early"}},
        {"NetworkEmpty", "", {kOnePass}, {{"Town.dta", ""}}, nullptr, "Terminating", "Problem reading network file.",
         {"@Town.dta line 1: the file ends early"}},
        {"TransitTruncated", "", {kOnePass}, {{"Transit.dta", FirstLines("Transit.dta", 100)}}, nullptr,
         "Terminating", "I/O error in transit network!", {"@Transit.dta line ", "Error is the end of the file"}},
        {"HourRatesShort", "", {kOnePass}, {{"HRATES4.TXT", FirstLines("HRATES4.TXT", 10)}}, nullptr, "Terminating",
         "Unexpected end of hour rates file!", {"@HRATES4.TXT line 11"}},
        {"UserTripTableUnknownName", "", {kOnePass}, {{"AddVTrips.txt", UnknownRowLabel()}}, nullptr, "Terminating",
         "Unknown name in user trip table!", {"AddVTrips.txt line 1: Nowhere"}},
        {"FratarTableUnknownName", "", {kOnePass}, {{"AddFTrips.txt", UnknownRowLabel()}}, nullptr, "Terminating",
         "Error in Fratar OD table", {"Fratar Factoring", "AddFTrips.txt line 1: Nowhere"}},
        {"FrictionTableUnreadable", "", {kOnePass, "Model[1]\tF"},
         {{"Frictn1.txt", "1 1 1 1 1 1 1 1\r\n0.5 x 1 1 1 1 1 1\r\n"}, {"Frictn4.txt", "1 1 1 1 1 1 1 1\r\n0.5 x 1 1 1 1 1 1\r\n"}},
         nullptr, "Terminating", "Unable to read friction factor table!", {"Frictn", ".txt line 2 field 2: \"x\" is not a number"}},
        {"ReportsFolderMissing", "", {kOnePass, "Mask[1]\tNoReports"}, {}, nullptr, "Terminating",
         "Reports folder not found!", {"@NoReports/History.txt", "folder does not exist"}},
        // The sample's "Reports" stands there: a name of another case is another folder.
        {"ReportsFolderOfAnotherCase", "", {kOnePass, "Mask[1]\treports"}, {}, nullptr, "Terminating",
         "Reports folder not found!",
         {"/History.txt: folder does not exist (Mask = \"reports\"); \"Reports\" stands there, a folder of another "
          "letter case"}},
        // The folder of the project the cascade runs next: the key, its line and what to do.
        {"CascadeFolderMissing", "", {kOnePass, "CascadeDirectory[1]\tNext"}, {}, nullptr, "Terminating",
         "Cannot find cascade folder!",
         {"/Next: folder does not exist (CascadeDirectory = \"Next\" on Param.txt line ",
          "): make it, or empty CascadeDirectory"}},
        // A file stands where the reports folder should be.
        {"ReportsFolderIsAFile", "", {kOnePass, "Mask[1]\tReportsFile"}, {{"ReportsFile", "x"}}, nullptr,
         "Terminating", "Reports folder not found!",
         {"@ReportsFile/History.txt", "a file stands where the folder should be"}},
        // The nests of purposes that are off ask for transit all the same: the detail
        // names the place that does.
        {"TransitNameEmptyPurposesOff", "",
         {kOnePass, "TransitName[1]\t", "DoPurpose[1-8]\tN\tN\tN\tN\tN\tN\tN\tN"}, {}, nullptr, "Terminating",
         "Cannot find transit file!",
         {"TransitName is empty", "@Param.txt", "; transit is in NestLevel1[1,3] (purpose 1, off)"}},
        // The folder is there and takes files, but a folder stands at the name of the run's log.
        {"HistoryCannotBeReplaced", "", {kOnePass, "Mask[1]\tReports"}, {},
         [](const std::string& folder) { fs::create_directories(folder + "Reports/History.txt"); }, "Terminating",
         "Reports folder not found!", {"@Reports/History.txt: cannot be replaced (Is a directory)"}},
        // A folder at a work file of the network read is named at the run's start,
        // as a name the run writes, before the network is read.
        {"NetworkWorkFileNotWritten", "", {kOnePass, "IntermediateMask[1]\tTemp"}, {},
         [](const std::string& folder) { fs::create_directories(folder + "Temp/Saturate.tmp"); }, "Terminating",
         "Cannot write file!", {"/Saturate.tmp: a folder where the run writes a file"}},
        {"ParameterFileNotWritten", "", {kOnePass}, {},
         [](const std::string& folder) { fs::create_directories(folder + ".Param.txt.part"); }, "Terminating",
         "Cannot write file!", {"@.Param.txt.part: a folder where the run writes its text for Param.txt"}},
        {"PurposeNameLeavesTheFolder", "", {kOnePass, "PurpName[3]\t../v/x"}, {}, nullptr, "Terminating",
         "Illegal values.", {"PurpName[3] = ../v/x"}},
        // Errors of the user's files that name the file in their message's text
        // (or none) have the file and line in their detail.
        {"PsAsMissing", "", {kOnePass}, {}, [](const std::string& folder) { fs::remove(folder + "AddPsAs.txt"); },
         "Terminating", "Cannot find ADDPSAS.TXT!", {"@AddPsAs.txt: not found"}},
        {"ProductionRatesInconsistent", "", {kOnePass},
         {{"PRATES4.TXT", fixture::CrLfLines({"40000\t1.00\t7.00\t30\t45\t0\t25\t0\t0\t0\t0",
                                              "60000\t1.50\t8.00\t28\t46\t0\t16\t0\t0\t0\t0"})}},
         nullptr, "Terminating", "Production rates:  Percentages are inconsistent!",
         {"@PRATES4.TXT line 2: percentages add up to 90"}},
        {"PenaltyUnknownLabel", "", {kOnePass}, {{"AddPenalty.txt", fixture::CrLfLines({"Main 1st-2nd", "zzz"})}},
         nullptr, "Terminating", "Unidentified label in AddPenalty.txt!", {"AddPenalty.txt line 2: zzz"}},
        {"RouteUnreadableNumber", "", {kOnePass},
         {{"AddRoute.txt", fixture::CrLfLines({"Main 2nd-3rd", "4 3O 2.5 2.5", "END OF ROUTES", "END OF LINKS"})}},
         nullptr, "Terminating", "Cannot read AddRoute.txt!", {"AddRoute.txt line 2 field 2: \"3O\" is not a number"}},
        {"RouteFileEndsEarly", "", {kOnePass}, {{"AddRoute.txt", fixture::CrLfLines({"Main 2nd-3rd", "4 30 2.5 2.5"})}},
         nullptr, "Terminating", "Cannot read AddRoute.txt!", {"AddRoute.txt line 3: the file ends before END OF ROUTES"}},
        {"RouteLineOfTabs", "", {kOnePass},
         {{"AddRoute.txt", fixture::CrLfLines({"Main 2nd-3rd", "4 30 2.5 2.5", "\t\t\t", "END OF ROUTES", "END OF LINKS"})}},
         nullptr, "Terminating", "Route number not positive in AddRoute.txt!",
         {"AddRoute.txt line 3: a line of TABs, which holds no route number; Link is "}},
        // Run-start checks of a key name the key, its value and its line.
        {"TransferPenaltyNegative", "", {kOnePass, "TransferP[1]\t-1"}, {}, nullptr, "Terminating",
         "Negative regular transfer penalty!", {"TransferP = -1 on Param.txt line "}},
        {"ValueOfTimeZero", "", {kOnePass, "ValTime[3,4]\t0"}, {}, nullptr, "Terminating", "Value of time not positive!",
         {"ValTime[3,4] = 0 on Param.txt line "}},
        {"LocationParameterZero", "", {kOnePass, "LBeta[2]\t0"}, {}, nullptr, "Terminating",
         "Location model parameter not positive!", {"LBeta[2] = 0"}},
        {"NegativePassCount", "", {"EquilibriumIter[1]\t-1"}, {}, nullptr, "Terminating", "Illegal values.",
         {"EquilibriumIter = -1"}},
        {"ParameterFileMissing", "", {}, {}, [](const std::string& folder) { fs::remove(folder + "Param.txt"); },
         noParameters, "", {"@Param.txt: not found"}},
        {"ParameterFileAFolder", "", {}, {},
         [](const std::string& folder) {
             fs::remove(folder + "Param.txt");
             fs::create_directory(folder + "Param.txt");
         },
         noParameters, "", {"@Param.txt: is a folder"}},
        {"ProjectFolderMissing", "", {}, {}, [](const std::string& folder) { fs::remove_all(folder); }, noParameters,
         "", {"@: project folder does not exist"}},
        {"IntersectionTableMissing", "", {}, {}, [](const std::string& folder) { fs::remove(folder + "HCM9-7.txt"); },
         noParameters, "", {"@HCM9-7.txt: not found"}},
        {"IntersectionTableUnreadable", "", {}, {{"HCM10-4.txt", "1 2 3\r\n1 x 3\r\n"}}, nullptr, noParameters, "",
         {"@HCM10-4.txt line 2: unreadable number"}},
        {"OdMaskUnknownName", "refine", Refining("W", {"AddODMask[1]\tY"}), {{"AddODMask.txt", UnknownRowLabel()}},
         nullptr, "Terminating", "Error in OD Mask table", {"AddODMask.txt line 1: Nowhere"}},
        {"DistrictTableUnknownName", "refine", Refining("B"), {{"AddDTrips.txt", UnknownRowLabel()}}, nullptr,
         "Terminating", "Error in district OD table", {"AddDTrips.txt line 1: Name: Nowhere"}},
        // The split file's errors share the count file's texts; the detail names the split file.
        {"SplitsUnknownName", "refine", Refining("L"),
         {{"AddSplits.txt", fixture::CrLfLines({"Nowhere Road", "END OF ROWS", "A==>B", "END OF COLUMNS", "0.5",
                                                "END OF TABLES"})}},
         nullptr, "Terminating", "Unknown name in Add Count file!", {"AddSplits.txt line 1: Nowhere Road"}},
    };
}

class FatalFileNames : public testing::TestWithParam<Case> {};

TEST_P(FatalFileNames, TheDetailNamesTheFile) {
    const Case& c = GetParam();
    Scenario row;
    row.name = c.name;
    row.base = c.base;
    row.params = c.params;
    row.files = c.files;
    ScenarioRun run(row, 1);
    const std::string folder = run.folder;
    if (c.prepare) c.prepare(folder);
    run.Run();

    const RecordingHost::MessageBox* shown = nullptr;
    for (const auto& box : run.host.messageBoxes) {
        if (box.caption == c.caption) {
            shown = &box;
            break;
        }
    }
    std::string boxes;
    for (const auto& box : run.host.messageBoxes) boxes += "\n[" + box.caption + "] " + box.text;
    ASSERT_NE(shown, nullptr) << "no box captioned " << c.caption << "; the boxes:" << boxes;
    // A fatal message is "text LF CR detail"; the parameter box is the detail alone.
    std::string detail = shown->text;
    if (!c.message.empty()) {
        const std::string head = c.message + "\n\r";
        ASSERT_EQ(shown->text.substr(0, head.size()), head) << shown->text;
        detail = shown->text.substr(head.size());
    }
    for (std::string part : c.detail) {
        if (part.rfind('@', 0) == 0) part = folder + part.substr(1);
        EXPECT_NE(detail.find(part), std::string::npos) << "detail: " << detail << "\nwanted: " << part;
    }
    // The History, where the run made one, gives the stop, once: no second stop follows it.
    const std::string history = fixture::ReadFile(folder + "Reports/History.txt");
    if (c.caption != "Terminating" || history.empty()) return;
    std::size_t stops = 0;
    for (std::size_t at = history.find("[Terminating] "); at != std::string::npos;
         at = history.find("[Terminating] ", at + 1)) {
        ++stops;
    }
    EXPECT_EQ(stops, 1u) << history;
    EXPECT_NE(history.find("[Terminating] " + c.message), std::string::npos) << history;
}

INSTANTIATE_TEST_SUITE_P(CorruptedProjects, FatalFileNames, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& row) { return row.param.name; });

// A reports folder that exists but takes no file (a read-only disk mounted there,
// which needs root): the detail says so, not that a file stands in the way.
TEST(FatalFileNames, AReportsFolderThatCannotBeWrittenSaysSo) {
    Scenario row;
    row.name = "ReportsFolderReadOnly";
    row.params = {kOnePass, "Mask[1]\tReadOnly"};
    ScenarioRun run(row, 1);
    fs::create_directories(run.folder + "ReadOnly");
    const fixture::SmallDisk disk(run.folder + "ReadOnly", 64, true);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (the test needs root)";
    run.Run();
    ASSERT_EQ(run.StopMessages().size(), 1u);
    EXPECT_EQ(run.StopMessages()[0],
              "Reports folder not found!\n\r" + run.folder +
                  "ReadOnly/History.txt: folder exists but cannot be written (Read-only file system)");
}

}  // namespace
}  // namespace kez
