// Every reader of the tables a planner writes, through whole runs of the Town: a
// cell left empty between two TABs (as a spreadsheet writes it) reads 0 in its
// place, and the History names it once with the file, the line and the field
// while the run goes on; a cell whose number is beyond what a number can hold
// ("1e999") stops the run naming the file, the line, the field and the cause.
// The table holds a row for every file of docs/input-files.md: a file the page
// describes and the table lacks fails the test, so that a reader added later is
// run through the same cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/recording_host.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::Scenario;
using fixture::ScenarioRun;

// How a table knows its rows, and so what a line that holds no value is there.
enum class Rows {
    Labelled,  // counted by their row labels: a line put in among them is passed over
    Lines,     // counted, without a label: the next lines, one a row, whatever they hold
    Open,      // without a count, to the end of the file (or a closing line)
    Silent,    // each line says what it is: such lines are passed over without a word
    Refused,   // every line up to a closing line a row, and no row may be empty: the run stops at the line
};

struct Reader {
    std::string name;                 // the test's name
    std::string heading;              // the file as a heading of docs/input-files.md names it; "" for none
    std::string file;                 // the file the run reads
    std::string base;                 // "", "intervals" or "refine"
    std::vector<std::string> params;  // the lines that make the run read it
    std::string text;                 // the file's lines; "" for the example project's own file
    int line = 0;                     // the line that gets the cell, from 1
    std::string stopPlace;            // how the stop names the place, when not "<file> line <n> field 2"
    int endHour = 7;                  // the network's end hour: a longer period reads the hour factors
    Rows rows = Rows::Labelled;
};

void PrintTo(const Reader& r, std::ostream* os) { *os << r.name; }

std::string Lines(const std::vector<std::string>& lines) { return fixture::CrLfLines(lines); }

// The hour factors of a period of hours 7 to 9: every class 1, the hours alike.
const std::string kFractions = [] {
    std::vector<std::string> lines = {"1 1 1 1 1 1 1 1 1 1 1 1 1 1"};
    for (int h = 0; h < 24; ++h) lines.push_back(h >= 7 && h <= 9 ? "0.3333333333333333" : "0");
    return Lines(lines);
}();

// Hour adjustments of the occupancy, another for every hour: an hour read in
// another place changes the Town's vehicle trips.
const std::string kHourAdjustments = [] {
    std::vector<std::string> lines;
    for (int h = 0; h < 24; ++h) {
        const std::string a = "0." + std::to_string(h % 10) + std::to_string(h / 10 + 1);
        lines.push_back(a + "\t" + a + "\t" + a + "\t" + a + "\t" + a + "\t" + a + "\t" + a + "\t" + a);
    }
    return Lines(lines);
}();

// Interval rates of the intervals example's four intervals, each its own.
const std::string kIntervalRates = [] {
    std::vector<std::string> lines;
    for (int n = 1; n <= 4; ++n) {
        std::string line = std::to_string(4 * n);
        for (int v = 1; v < 16; ++v) line += "\t" + std::to_string(v % 3 == 0 ? n : 2 * n);
        lines.push_back(line);
    }
    return Lines(lines);
}();

// Friction factors falling with every minute, the same for each purpose: a
// minute read in another place changes the trips.
const std::string kFrictionFactors = [] {
    std::vector<std::string> lines;
    for (int t = 0; t < 400; ++t) {
        const std::string f = std::to_string(1000000 / (t + 5));
        lines.push_back(f + " " + f + " " + f + " " + f + " " + f + " " + f + " " + f + " " + f);
    }
    return Lines(lines);
}();

// Deterrence falling with every minute, each function at its own rate: a
// minute read in another place changes the allocation.
const std::string kDeterrence = [] {
    std::vector<std::string> lines;
    for (int t = 0; t < 400; ++t) {
        lines.push_back(std::to_string(std::exp(-0.1 * t)) + " " + std::to_string(std::exp(-0.2 * t)) + " " +
                        std::to_string(std::exp(-0.05 * t)));
    }
    return Lines(lines);
}();

std::vector<Reader> Readers() {
    return {
        {"VehicleTrips", "AddVTrips.txt", "AddVTrips.txt", "", {}, "", 11, "", 7},
        {"PersonTrips", "AddPTrips.txt", "AddPTrips.txt", "", {"GetPersonTrips[1]\tY"},
         Lines({"Z1", "Z2", "END OF ROWS", "Z6", "Z7", "END OF COLUMNS", "30\t10", "20\t15", "END OF TABLES",
                "END OF TABLES", "END OF TABLES", "END OF TABLES", "END OF TABLES", "END OF TABLES", "END OF TABLES",
                "END OF TABLES"}),
         7, "", 7},
        {"KFactors", "AddKTrips", "AddKTrips.txt", "", {"AddODKFactors[1]\tY"},
         Lines({"Gate A", "END OF ROWS", "Gate B", "Gate C", "END OF COLUMNS", "1.5\t0.5", "END OF TABLES"}), 6, "", 7},
        {"SeedTrips", "AddFTrips.txt", "AddFTrips.txt", "", {}, "", 9, "", 7},
        {"DistrictTrips", "AddDTrips.txt", "AddDTrips.txt", "refine", {"AddDTrips[1]\tY", "TableRefine[1]\tN"}, "", 9,
         "", 7},
        {"RefinedTrips", "AddRTrips.txt", "AddRTrips.txt", "", {"AddRTrips[1]\tY"},
         Lines({"Z6", "Z7", "END OF ROWS", "Z10", "Z11", "END OF COLUMNS", "5 5", "5 5", "END OF TABLES"}), 7, "", 7},
        {"TripEnds", "AddPsAs.txt", "AddPsAs.txt", "", {}, "", 8, "", 7},
        {"ZoneTimes", "AddHTime.txt", "AddHTime.txt", "", {"AddHTimes[1]\tY"},
         Lines({"Z6", "Z7", "END OF ROWS", "Z6", "Z7", "END OF COLUMNS", "30 30", "30 30", "END OF TABLES"}), 7, "", 7},
        {"ModeTimes", "Add3rdMd.txt", "Add3rdMd.txt", "", {}, "", 35, "", 7},
        {"MicroTrips", "AddMTrips.txt", "AddMTrips.txt", "", {}, "", 1, "AddMTrips.txt line 1: origin latitude", 7,
         Rows::Silent},
        {"LinkTimes", "AddETime.txt", "AddETime.txt", "", {}, "", 9, "", 7},
        {"TurnPenalties", "AddPenalty.txt", "AddPenalty.txt", "", {}, "", 6, "", 7, Rows::Lines},
        {"Counts", "AddCount.txt", "AddCount.txt", "refine", {}, "", 17, "", 7},
        {"Capacities", "AddCapacity.txt", "AddCapacity.txt", "intervals", {"AddCapacity[1]\tY"},
         Lines({"Main 1st-2nd", "Main 2nd-3rd <T>", "END OF ROWS", "A==>B2", "A==>B3", "B==>A3", "END OF COLUMNS",
                "-300\t-300\t-200", "-300\t0\t0", "END OF TABLES"}),
         8, "", 7},
        {"Routes", "AddRoute.txt", "AddRoute.txt", "", {},
         Lines({"Main 2nd-3rd", "4 30 2.5 2.5", "5 20 3.5 3.5", "END OF ROUTES", "END OF LINKS"}), 2, "", 7,
         Rows::Refused},
        {"ParameterSets", "AddParam.txt", "AddParam.txt", "", {"AddParams[1]\tY"},
         Lines({"Z6", "Z7", "END OF ROWS", "Friction Factors", "Mode Split", "END OF COLUMNS", "1\t1", "1\t1",
                "END OF TABLES"}),
         7, "", 7},
        {"Mask", "AddODMask.txt", "AddODMask.txt", "refine", {"AddODMask[1]\tY", "TableRefine[1]\tW"}, "", 15, "", 7},
        {"Friction", "Frictn", "Frictn1.txt", "", {"Model[1]\tF"}, kFrictionFactors, 2, "", 7, Rows::Open},
        {"ProductionRates", "PRATESn.TXT", "PRATES4.TXT", "", {}, "", 1, "", 7, Rows::Silent},
        {"HourRates", "HRATESn.TXT", "HRATES4.TXT", "", {}, "", 8, "", 7, Rows::Lines},
        {"HourAdjustments", "HADJUSTn.TXT", "HADJUST1.TXT", "", {"DoHourAdjust[1]\tY"}, kHourAdjustments, 8, "", 7,
         Rows::Lines},
        {"IntervalRates", "TRATESn.TXT", "TRATES1.TXT", "intervals", {"InterpolateRates[1]\tN"}, kIntervalRates, 2, "", 7,
         Rows::Lines},
        {"HourFactors", "VolHourU.txt", "VolHourU.txt", "", {}, kFractions, 1, "", 9, Rows::Lines},
        {"Deterrence", "Deterr.txt", "Deterr.txt", "", {"Deterrence[1]\tY"}, kDeterrence, 2, "", 7, Rows::Open},
    };
}

// The lines of the file a row reads.
std::vector<std::string> FileLines(const Reader& r) {
    return fixture::LinesOf(r.text.empty() ? fixture::ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/" +
                                                                (r.base == "refine" ? "refine" : "sample") + "/" +
                                                                r.file)
                                           : r.text);
}

// The cells of a line as the Town's files part them, by blanks or TABs.
std::vector<std::string> CellsOf(const std::string& line) {
    static const std::regex kCell("[^ \t]+");
    std::vector<std::string> cells;
    for (std::sregex_iterator it(line.begin(), line.end(), kCell), end; it != end; ++it) cells.push_back(it->str());
    return cells;
}

// A text as a finding shows a line: its first 40 characters, a TAB as "<TAB>".
std::string Shown(const std::string& text) {
    std::string shown = text.substr(0, 40);
    for (std::size_t at = shown.find('\t'); at != std::string::npos; at = shown.find('\t', at)) {
        shown.replace(at, 1, "<TAB>");
    }
    return shown;
}

// The file a row reads with `cell` in place of the second cell of its line, or
// put in before it where the line holds fewer than three (two columns); the
// line as it then stands goes to `changed`.
std::string WithCell(const Reader& r, const std::string& cell, std::string& changed) {
    const std::string text =
        r.text.empty() ? fixture::ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/" +
                                           (r.base == "refine" ? "refine" : "sample") + "/" + r.file)
                       : r.text;
    std::vector<std::string> lines = fixture::LinesOf(text);
    std::vector<std::string> cells;
    static const std::regex kCell("[^ \t]+");
    const std::string& line = lines.at(static_cast<std::size_t>(r.line - 1));
    for (std::sregex_iterator it(line.begin(), line.end(), kCell), end; it != end; ++it) cells.push_back(it->str());
    if (cells.size() < 3) {
        cells.insert(cells.begin() + 1, cell);
    } else {
        cells[1] = cell;
    }
    changed = cells.front();
    for (std::size_t k = 1; k < cells.size(); ++k) changed += "\t" + cells[k];
    lines[static_cast<std::size_t>(r.line - 1)] = changed;
    return fixture::CrLfLines(lines);
}

// The stops and messages of a run, and its History's lines, that hold `part`.
std::vector<std::string> Holding(const ScenarioRun& run, const std::string& part) {
    std::vector<std::string> said = run.host.historyLines;
    for (const RecordingHost::MessageBox& box : run.host.messageBoxes) said.push_back(box.text);
    std::vector<std::string> found;
    for (const std::string& line : said) {
        if (line.find(part) != std::string::npos) found.push_back(line);
    }
    return found;
}

// The reader's table with the cell of its place written `cell` (the file's
// text in `changed`), in a run without passes.
Scenario CellScenario(const Reader& r, const std::string& cell, std::string& changed) {
    Scenario row;
    row.base = r.base;
    row.endHour = r.endHour;
    row.params = r.params;
    row.params.push_back("EquilibriumIter[1]\t0");
    row.files = {{r.file, WithCell(r, cell, changed)}};
    return row;
}

class TableCells : public testing::TestWithParam<Reader> {};

// "0 40 60 30" written "0<TAB><TAB>60<TAB>30": the empty cell reads 0, and the
// first such cell of the file is named once with its line; the run goes on.
TEST_P(TableCells, AnEmptyCellBetweenTwoTabsIsReadAsZeroAndNamed) {
    const Reader& r = GetParam();
    std::string changed;
    ScenarioRun run(CellScenario(r, "", changed), 1);
    run.Run();

    std::string shown = changed.substr(0, 40);
    for (std::size_t at = shown.find('\t'); at != std::string::npos; at = shown.find('\t', at)) {
        shown.replace(at, 1, "<TAB>");
    }
    const std::string finding = r.file + " line " + std::to_string(r.line) +
                                " field 2: a field without a number was read as 0: " + shown;
    const std::vector<std::string>& history = run.host.historyLines;
    EXPECT_EQ(std::count(history.begin(), history.end(), finding), 1) << finding;
    EXPECT_EQ(std::count(run.host.readingWarnings.begin(), run.host.readingWarnings.end(), finding), 1);
    EXPECT_FALSE(run.Terminated()) << testing::PrintToString(run.StopMessages());
}

// The reader's table as `lines`, in a run without passes.
Scenario LinesScenario(const Reader& r, const std::vector<std::string>& lines, const std::string& folder) {
    Scenario row;
    row.base = r.base;
    row.folder = folder;
    row.endHour = r.endHour;
    row.params = r.params;
    row.params.push_back("EquilibriumIter[1]\t0");
    row.files = {{r.file, fixture::CrLfLines(lines)}};
    return row;
}

// Two runs end alike: both go on or both stop with the same messages, and
// every file but the History and the table they differ in is the same.
void ExpectAlike(const ScenarioRun& one, const ScenarioRun& other, const std::string& file) {
    EXPECT_EQ(one.Terminated(), other.Terminated());
    EXPECT_EQ(one.StopMessages(), other.StopMessages());
    std::map<std::string, std::string> a = one.ComparableFiles(), b = other.ComparableFiles();
    const auto drop = [&](std::map<std::string, std::string>& files) {
        std::erase_if(files, [&](const auto& entry) {
            return entry.first.find("History") != std::string::npos || entry.first.ends_with(file);
        });
    };
    drop(a);
    drop(b);
    // A run that goes on leaves its outputs to compare.
    if (!one.Terminated()) {
        EXPECT_GT(a.size(), 10u);
    }
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [name, text] : a) EXPECT_TRUE(b[name] == text) << name;
}

// A line whose first cell is left empty ("<TAB>40<TAB>60", what a spreadsheet
// writes for a blank first cell) reads as the line with 0 there: every other
// value stays in its column, and the first cell is named with its line.
TEST_P(TableCells, AnEmptyFirstCellIsReadAsZeroInItsPlaceAndNamed) {
    const Reader& r = GetParam();
    std::vector<std::string> zero = FileLines(r), empty = zero;
    std::vector<std::string> cells = CellsOf(zero.at(static_cast<std::size_t>(r.line - 1)));
    std::string rest;
    for (std::size_t k = 1; k < cells.size(); ++k) rest += "\t" + cells[k];
    zero[static_cast<std::size_t>(r.line - 1)] = "0" + rest;
    empty[static_cast<std::size_t>(r.line - 1)] = rest;
    ScenarioRun withZero(LinesScenario(r, zero, "zero"), 1), withEmpty(LinesScenario(r, empty, "empty"), 1);
    withZero.Run();
    withEmpty.Run();

    ExpectAlike(withZero, withEmpty, r.file);
    const std::string finding = r.file + " line " + std::to_string(r.line) +
                                " field 1: a field without a number was read as 0: " + Shown(rest);
    const std::vector<std::string>& history = withEmpty.host.historyLines;
    EXPECT_EQ(std::count(history.begin(), history.end(), finding), 1) << testing::PrintToString(history);
}

// The cells of the row's line written as `cell` each, parted by TABs.
std::string RowOf(const Reader& r, const std::string& cell) {
    const std::vector<std::string> cells = CellsOf(FileLines(r).at(static_cast<std::size_t>(r.line - 1)));
    std::string row = cell;
    for (std::size_t k = 1; k < cells.size(); ++k) row += "\t" + cell;
    return row;
}

// What a line of `text` that holds no value holds, as the History names it.
std::string Holds(const std::string& text) { return text.empty() ? "an empty line" : "a line of TABs"; }

// A table whose rows may not be empty stops the run at the line that holds no
// value, naming the line and what it holds; its file is not read further.
void ExpectRefusedAt(const ScenarioRun& run, const Reader& r, int line, const std::string& text) {
    EXPECT_TRUE(run.Terminated());
    const std::vector<std::string> stops = run.StopMessages();
    ASSERT_EQ(stops.size(), 1u) << testing::PrintToString(stops);
    const std::string place = r.file + " line " + std::to_string(line) + ": " + Holds(text) + ", which holds no";
    EXPECT_NE(stops[0].find(place), std::string::npos) << stops[0];
}

// A row whose cells are all empty, as a spreadsheet saves it (TABs alone, or
// nothing), reads as the row written with a 0 in every cell: the rows after it
// keep their places, and the History names the line once with what it holds.
// A table whose format has always passed such lines over reads as the file
// without it.
TEST_P(TableCells, ARowOfEmptyCellsReadsAsTheRowOfZeros) {
    const Reader& r = GetParam();
    const std::size_t at = static_cast<std::size_t>(r.line - 1);
    std::vector<std::string> reference = FileLines(r);
    if (r.rows == Rows::Silent) {
        reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
        reference[at] = RowOf(r, "0");
    }
    ScenarioRun zeros(LinesScenario(r, reference, "zeros"), 1);
    zeros.Run();
    for (const std::string& empty : {RowOf(r, ""), std::string()}) {
        SCOPED_TRACE(Shown(empty));
        std::vector<std::string> lines = FileLines(r);
        lines[at] = empty;
        ScenarioRun run(LinesScenario(r, lines, "empty"), 1);
        run.Run();
        if (r.rows == Rows::Refused) {
            ExpectRefusedAt(run, r, r.line, empty);
            continue;
        }
        ExpectAlike(zeros, run, r.file);
        const std::string finding =
            r.file + " line " + std::to_string(r.line) + ": a row of empty cells (" + Holds(empty) + ") read as 0";
        const std::vector<std::string>& history = run.host.historyLines;
        EXPECT_EQ(std::count(history.begin(), history.end(), finding), r.rows == Rows::Silent ? 0 : 1)
            << testing::PrintToString(history);
        // The row's cells are not named one by one.
        EXPECT_TRUE(Holding(run, "a field without a number").empty());
    }
}

// An empty line put in before the line of a row, so that the table would run
// one line over. Where a row label says which row comes next it is passed over
// (the run reads what it reads without it) and named. Elsewhere it is a row of
// empty cells in its place, as a row of zeros put in there would be: where the
// rows are counted without a label the table's last line is then past the
// rows, not read, and named with the row of empty cells.
TEST_P(TableCells, AnEmptyLinePutInAmongTheRows) {
    const Reader& r = GetParam();
    const auto at = static_cast<std::ptrdiff_t>(r.line - 1);
    std::vector<std::string> reference = FileLines(r), spaced = reference;
    if (r.rows == Rows::Lines || r.rows == Rows::Open) reference.insert(reference.begin() + at, RowOf(r, "0"));
    spaced.insert(spaced.begin() + at, "");
    ScenarioRun one(LinesScenario(r, reference, "reference"), 1), other(LinesScenario(r, spaced, "spaced"), 1);
    one.Run();
    other.Run();
    if (r.rows == Rows::Refused) {
        ExpectRefusedAt(other, r, r.line, "");
        return;
    }

    ExpectAlike(one, other, r.file);
    // The History's findings of the line (a stop there is no finding).
    const std::string place = r.file + " line " + std::to_string(r.line) + ": ";
    std::vector<std::string> named;
    for (const std::string& line : other.host.historyLines) {
        if (line.starts_with(place)) named.push_back(line);
    }
    switch (r.rows) {
        case Rows::Labelled:
            EXPECT_EQ(named, std::vector<std::string>{place + "an empty line inside the table was passed over, not read as a row"});
            break;
        case Rows::Lines:
            ASSERT_EQ(named.size(), 1u) << testing::PrintToString(named);
            EXPECT_TRUE(named[0].starts_with(place + "a row of empty cells (an empty line) read as 0; line ")) << named[0];
            EXPECT_TRUE(named[0].ends_with(" rows, holds values and was not read as a row")) << named[0];
            break;
        case Rows::Open:
            EXPECT_EQ(named, std::vector<std::string>{place + "a row of empty cells (an empty line) read as 0"});
            break;
        case Rows::Silent: EXPECT_TRUE(named.empty()) << testing::PrintToString(named); break;
        case Rows::Refused: break;
    }
}

// Empty lines after a table's last row (before the line that ends the tables,
// or at the end of the file) are passed over without a word; where no row may
// be empty, the first stops the run.
TEST_P(TableCells, EmptyLinesAfterTheLastRowArePassedOver) {
    const Reader& r = GetParam();
    const std::vector<std::string> plain = FileLines(r);
    std::vector<std::string> spaced = plain;
    const auto end = std::find_if(spaced.begin(), spaced.end(), [](const std::string& line) {
        return line.starts_with("END OF TABLES") || line.starts_with("END OF ROUTES");
    });
    const auto first = static_cast<int>(end - spaced.begin()) + 1;
    spaced.insert(end, {"", "\t"});
    ScenarioRun one(LinesScenario(r, plain, "plain"), 1), other(LinesScenario(r, spaced, "spaced"), 1);
    one.Run();
    other.Run();
    if (r.rows == Rows::Refused) {
        // After the last row too: the first of them stops the run.
        ExpectRefusedAt(other, r, first, "");
        return;
    }

    ExpectAlike(one, other, r.file);
    EXPECT_FALSE(other.Terminated()) << testing::PrintToString(other.StopMessages());
    EXPECT_TRUE(Holding(other, r.file + " line").empty()) << testing::PrintToString(Holding(other, r.file + " line"));
}

// A cell "1e999" put in the same place stops the run; the stop names the file,
// the line, the field and the cause.
TEST_P(TableCells, ACellBeyondTheRangeOfANumberStopsTheRunNamingItsField) {
    const Reader& r = GetParam();
    std::string changed;
    ScenarioRun run(CellScenario(r, "1e999", changed), 1);
    run.Run();

    const std::string place =
        r.stopPlace.empty() ? r.file + " line " + std::to_string(r.line) + " field 2:" : r.stopPlace;
    EXPECT_TRUE(run.Terminated());
    EXPECT_FALSE(Holding(run, place + " \"1e999\" is out of range").empty())
        << testing::PrintToString(run.host.historyLines);
}

// The Town's tables with the blanks between two numbers written as one TAB, and
// the TAB between two numbers as a blank, read as they did: every output the
// same, and no field named.
TEST(TableCellsReaders, OneTabOrBlanksBetweenNumbersReadAlike) {
    static const std::regex kNumbers("[-+0-9.eE]+([ \t]+[-+0-9.eE]+)+( [A-Z])?");
    static const std::regex kBlanks(" +");
    Scenario plain;
    plain.params = {"EquilibriumIter[1]\t0"};
    Scenario swapped = plain;
    swapped.folder = "swapped";
    const std::string sample = std::string(KEZ_SOURCE_DIR) + "/examples/sample/";
    for (const auto& entry : std::filesystem::directory_iterator(sample)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("Add") && !name.ends_with("RATES4.TXT")) continue;
        std::vector<std::string> lines = fixture::LinesOf(fixture::ReadFile(entry.path().string()));
        bool changed = false;
        for (std::string& line : lines) {
            if (!std::regex_match(line, kNumbers)) continue;
            const bool tabs = line.find('\t') != std::string::npos;
            line = tabs ? std::regex_replace(line, std::regex("\t"), " ") : std::regex_replace(line, kBlanks, "\t");
            changed = true;
        }
        if (changed) swapped.files.emplace_back(name, fixture::CrLfLines(lines));
    }
    ASSERT_EQ(swapped.files.size(), 10u);
    ScenarioRun one(plain, 1), other(swapped, 1);
    one.Run();
    other.Run();
    ASSERT_FALSE(one.Terminated());
    ASSERT_FALSE(one.OutputPath("Output.dta").empty());
    std::map<std::string, std::string> before = one.ComparableFiles(), after = other.ComparableFiles();
    ASSERT_GT(before.size(), 40u);
    for (const auto& [name, text] : swapped.files) {
        EXPECT_NE(before[name], after[name]) << name;
        before.erase(name);
        after.erase(name);
    }
    EXPECT_EQ(before.size(), after.size());
    for (const auto& [name, text] : before) EXPECT_TRUE(after[name] == text) << name;
    EXPECT_EQ(one.host.readingWarnings, other.host.readingWarnings);
}

// A row with more values than its table has columns, and a decimal comma
// among TABs: the row reads as the same row written with the comma as a TAB
// and the values beyond the columns left out, and the History names both.
TEST(TableCellsReaders, ValuesBeyondTheColumnsAndACommaBetweenDigitsAreNamed) {
    struct Case {
        const char* name;
        std::string file;
        int line;
        std::string written;       // the line as the planner wrote it
        std::string read;          // the line as the run reads it; "" for the file's own line, written with a value more
        std::vector<std::string> findings;
    };
    const Case cases[] = {
        {"trip table", "AddVTrips.txt", 11, "0\t40,5\t60\t30", "0\t40\t5\t60",
         {"AddVTrips.txt line 11: 5 values for 4 columns; 30 not read",
          "AddVTrips.txt line 11 field 2: 40,5 read as 40 and 5: a comma separates numbers"}},
        {"trip table, a blank after a number", "AddVTrips.txt", 11, "0\t40 \t60\t30", "0\t40\t60\t30", {}},
        {"trip ends", "AddPsAs.txt", 8, "150\t0\t50\t7\t8", "150\t0\t50",
         {"AddPsAs.txt line 8: 5 values for 3 columns; 7 8 not read"}},
        {"routes", "AddRoute.txt", 2, "4\t30,5\t2.5\t2.5", "4\t30\t5\t2.5\t2.5",
         {"AddRoute.txt line 2 field 2: 30,5 read as 30 and 5: a comma separates numbers"}},
        {"hour rates", "HRATES4.TXT", 8, "", "", {"HRATES4.TXT line 8: 17 values for 16 columns; 9 not read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> written =
            fixture::LinesOf(fixture::ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/sample/" + c.file));
        std::vector<std::string> read = written;
        std::string line = c.written, readLine = c.read;
        if (readLine.empty()) {
            // The line of the file as it stands, with a value more.
            readLine = written.at(static_cast<std::size_t>(c.line - 1));
            line = readLine + "\t9";
        }
        written.at(static_cast<std::size_t>(c.line - 1)) = line;
        read.at(static_cast<std::size_t>(c.line - 1)) = readLine;
        const Reader r{c.name, "", c.file, "", {}, "", c.line, "", 7};
        ScenarioRun one(LinesScenario(r, written, "written"), 1), other(LinesScenario(r, read, "read"), 1);
        one.Run();
        other.Run();
        ExpectAlike(one, other, c.file);
        EXPECT_FALSE(one.Terminated());
        for (const std::string& finding : c.findings) {
            EXPECT_EQ(std::count(one.host.historyLines.begin(), one.host.historyLines.end(), finding), 1) << finding;
        }
        EXPECT_EQ(Holding(one, c.file + " line").size(), c.findings.size())
            << testing::PrintToString(Holding(one, c.file + " line"));
    }
}

// A table whose rows are counted and carry no label, and the place of one row
// in it.
struct CountedTable {
    std::string name;
    std::string file;
    std::string base;
    std::vector<std::string> params;
    int endHour = 7;
    std::vector<std::string> lines;  // the file
    int row = 0;                     // the row's line, from 1
    int after = 0;                   // the line after the table's last row, from 1, where a line after it is put
    int rows = 0;                    // the table's rows
    int columns = 0;
    std::string readAs = "read as 0";
    bool textNamed = true;  // a line of text after the rows is named (one taken for a label is not)
    std::string empty = "0";  // what an empty cell reads as, written
};

void PrintTo(const CountedTable& t, std::ostream* os) { *os << t.name; }

std::vector<CountedTable> CountedTables() {
    const std::string sample = std::string(KEZ_SOURCE_DIR) + "/examples/sample/";
    std::vector<std::string> intervalRates = fixture::LinesOf(kIntervalRates);
    intervalRates.pop_back();
    return {
        {"HourRates", "HRATES4.TXT", "", {}, 7, fixture::LinesOf(fixture::ReadFile(sample + "HRATES4.TXT")), 4, 25, 24,
         16},
        {"HourAdjustments", "HADJUST1.TXT", "", {"DoHourAdjust[1]\tY"}, 7, fixture::LinesOf(kHourAdjustments), 4, 25,
         24, 8},
        {"IntervalRates", "TRATES1.TXT", "intervals",
         {"InterpolateRates[1]\tN", "NumberOfIntervals[1]\t3", "IntervalMinutes[1]\t20", "ReportIntervalBegin[1]\t2",
          "ReportIntervalEnd[1]\t3"},
         7, intervalRates, 2, 4, 3, 16},
        {"ClassFactors", "CRATES.TXT", "intervals", {"IntervalAddVTrips[1]\tT", "NumberOfIntervals[1]\t3",
                                                     "IntervalMinutes[1]\t20", "ReportIntervalBegin[1]\t2",
                                                     "ReportIntervalEnd[1]\t3"},
         7, {"1.0\t1.0", "1.4\t0.6", "0.5\t1.5"}, 2, 4, 3, 2, "read as the factor 1 of every class", true, "1"},
        {"HourFactors", "VolHourU.txt", "", {}, 9, fixture::LinesOf(kFractions), 5, 26, 25, 1},
        // A record's number lines: the line after them is the next record's
        // first label, or "END OF INTERSECTIONS".
        {"TurnPenalties", "AddPenalty.txt", "", {}, 7, fixture::LinesOf(fixture::ReadFile(sample + "AddPenalty.txt")), 7,
         10, 4, 4, "read as 0", false},
    };
}

class CountedTableRows : public testing::TestWithParam<CountedTable> {};

// A row of TABs or an empty line in a row's place of a table whose rows are
// counted and carry no label, with nothing after the table, a totals row after
// it or a line of text after it, reads as the table with that row written as
// zeros (in "CRATES.TXT" as the factor 1): the rows are the table's lines in
// order, no line after them is read.
// The History names the row once with what its line holds, and the line after
// the rows where it holds values.
TEST_P(CountedTableRows, ALineWithoutAValueIsTheRowInItsPlace) {
    const CountedTable& t = GetParam();
    const auto scenario = [&](std::vector<std::string> lines, const std::string& row, const std::string& after,
                              const std::string& folder) {
        lines.at(static_cast<std::size_t>(t.row - 1)) = row;
        if (!after.empty()) lines.insert(lines.begin() + (t.after - 1), after);
        Scenario s;
        s.base = t.base;
        s.folder = folder;
        s.endHour = t.endHour;
        s.params = t.params;
        s.params.push_back("EquilibriumIter[1]\t0");
        s.files = {{t.file, fixture::CrLfLines(lines)}};
        return s;
    };
    const auto cells = [&](const std::string& cell) {
        std::string row = cell;
        for (int k = 1; k < t.columns; ++k) row += "\t" + cell;
        return row;
    };
    for (const std::string& after : {std::string(), cells("1"), std::string("Totals of the day")}) {
        SCOPED_TRACE("after the table: \"" + Shown(after) + "\"");
        ScenarioRun zeros(scenario(t.lines, cells(t.empty), after, "zeros"), 1);
        zeros.Run();
        for (const std::string& empty : {std::string(t.columns > 1 ? t.columns - 1 : 1, '\t'), std::string()}) {
            SCOPED_TRACE("the row: \"" + Shown(empty) + "\"");
            ScenarioRun run(scenario(t.lines, empty, after, "empty"), 1);
            run.Run();
            ExpectAlike(zeros, run, t.file);
            const bool named = !after.empty() && (t.textNamed || after != "Totals of the day");
            const std::string finding =
                t.file + " line " + std::to_string(t.row) + ": a row of empty cells (" + Holds(empty) + ") " + t.readAs +
                (named ? "; line " + std::to_string(t.after) + ", after the table's " + std::to_string(t.rows) +
                             " rows, holds values and was not read as a row"
                       : "");
            const std::vector<std::string>& history = run.host.historyLines;
            EXPECT_EQ(std::count(history.begin(), history.end(), finding), 1) << testing::PrintToString(history);
            EXPECT_EQ(std::count(run.host.readingWarnings.begin(), run.host.readingWarnings.end(), finding), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCountedReader, CountedTableRows, testing::ValuesIn(CountedTables()),
                         [](const testing::TestParamInfo<CountedTable>& row) { return row.param.name; });

INSTANTIATE_TEST_SUITE_P(EveryReader, TableCells, testing::ValuesIn(Readers()),
                         [](const testing::TestParamInfo<Reader>& row) { return row.param.name; });

// Every file a heading of docs/input-files.md names ("AddVTrips.txt", "Frictn",
// "AddHTime.txt", "AddTTime.txt"; one heading may name several read alike) has
// a row among the readers above, so that the reader of a file described later
// is run through the same cells. "CRATES.TXT" keeps a class's factor 1 for a
// cell without a number, where every other table reads 0 or stops: its rows are
// among the counted tables above, its cells in the interval rates' test.
TEST(TableCellsReaders, EveryFileOfTheInputPageHasARow) {
    const std::string page = fixture::ReadFile(std::string(KEZ_SOURCE_DIR) + "/docs/input-files.md");
    std::set<std::string> covered = {"CRATES.TXT"};
    for (const Reader& r : Readers()) covered.insert(r.heading);
    static const std::regex kHeading("^##+ (.*)$");
    static const std::regex kName("\"([^\"]+)\"");
    int headings = 0;
    for (const std::string& line : fixture::LinesOf(page)) {
        std::smatch heading;
        if (!std::regex_match(line, heading, kHeading) || heading[1].str().find('"') == std::string::npos) continue;
        ++headings;
        const std::string names = heading[1].str();
        bool found = false;
        for (std::sregex_iterator it(names.begin(), names.end(), kName), end; it != end; ++it) {
            found = found || covered.contains((*it)[1].str());
        }
        EXPECT_TRUE(found) << "no row reads the file of \"" << line << "\"";
    }
    EXPECT_GT(headings, 15);
}

}  // namespace
}  // namespace kez
