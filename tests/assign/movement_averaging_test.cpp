// The averaging of the movement files, whose lines the workers blend in ranges: the
// averaged file, its movement report and the stop on a line that cannot be read are
// the same for any number of threads.
#include "assign/averaging/movement_averaging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/network/network_lines.h"
#include "params/parameter_keys.h"
#include "reports/reports_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Movements enough for three ranges of eight workers, a count no thread count divides.
constexpr int kMovements = 1003;
static_assert(kMovements > 3 * static_cast<int>(kLeastFormattedLines));

// Movement i of a file: four approaches a node; `pass` moves the turning volumes.
std::string MovementLine(int i, int pass) {
    const int node = 1 + i / 4;
    return std::to_string(node) + " " + std::to_string(i + 1) + " " + std::to_string(i % 3) + " " +
           std::to_string(i + 2) + " 0 " + std::to_string(-(i % 2)) + " " + std::to_string(0.25 * (i % 97) + pass) +
           " " + std::to_string(1.5 * (i % 13) * pass) + " " + std::to_string(100.0 + i / (pass + 2.0)) + " 7.5 " +
           std::to_string(i % 2);
}

std::vector<std::string> MovementLines(int pass) {
    std::vector<std::string> lines;
    for (int i = 0; i < kMovements; ++i) lines.push_back(MovementLine(i, pass));
    return lines;
}

struct Outcome {
    bool averaged = false;
    std::string move1, move2, report, message;
    bool operator==(const Outcome&) const = default;
};

// Averages `oldLines` and `newLines` as "Move1.tmp" and "Move2.tmp" with weight 1/3,
// then writes the movement report when the averaging went through. `blocked`: a
// folder stands where the averaging writes "Move3.tmp".
Outcome Average(int maxThreads, const std::vector<std::string>& oldLines, const std::vector<std::string>& newLines,
                bool blocked = false) {
    ScratchProject p;
    SetParameterDefaults(p.ctx.params);
    p.ctx.params.MaxThreads = maxThreads;
    p.ctx.run.ProcessorCount = 8;
    p.Write(p.reports(), "LinkLabl.txt", ScratchProject::Lines({fixture::LinkLabelLine("Main St", 5)}));
    p.Write(p.reports(), "IntLabl.txt", ScratchProject::Lines({fixture::LinkLabelLine("Center", 2)}));
    p.Write(p.temp(), "Move1.tmp", ScratchProject::Lines(oldLines));
    p.Write(p.temp(), "Move2.tmp", ScratchProject::Lines(newLines));
    if (blocked) std::filesystem::create_directory(p.temp() + "Move3.tmp");
    Outcome o;
    o.averaged = AverageMovementFiles(p.ctx, 1, 1.0 / 3);
    if (o.averaged) WriteMovementReport(p.ctx, 1);
    o.move1 = p.Read(p.temp(), "Move1.tmp");
    o.move2 = p.Read(p.temp(), "Move2.tmp");
    if (p.Exists(p.reports(), "Movement.txt")) o.report = p.Read(p.reports(), "Movement.txt");
    // The box without the scratch folder, which differs from run to run.
    o.message = p.LastError();
    const std::size_t folder = o.message.find('/'), name = o.message.rfind('/');
    if (folder != std::string::npos) o.message.erase(folder, name + 1 - folder);
    EXPECT_EQ(std::filesystem::exists(p.temp() + "Move3.tmp"), blocked);
    return o;
}

TEST(MovementAveraging, TheAveragedFileItsReportAndItsStopsDoNotDependOnTheThreads) {
    struct Case {
        const char* name;
        std::vector<std::string> oldLines, newLines;
        std::string named;  // the file and line of the stop; "" when it goes through
    };
    const std::vector<std::string> olds = MovementLines(1), news = MovementLines(2);
    // A blank line early in the averaged file: its line numbers run one ahead.
    std::vector<std::string> spaced = olds;
    spaced.insert(spaced.begin() + 10, "   ");
    auto broken = [](std::vector<std::string> lines, std::size_t at, const std::string& text) {
        lines[at] = text;
        return lines;
    };
    auto shortened = [](std::vector<std::string> lines, std::size_t count) {
        lines.resize(count);
        return lines;
    };
    // Every fifth line ends with a lone CR, then an empty line: the workers' stretches
    // begin and end at line ends of every kind, and the lines are counted past them.
    auto lone = [](std::vector<std::string> lines) {
        for (std::size_t i = 0; i < lines.size(); i += 5) lines[i] += "\r";
        return lines;
    };
    const Case cases[] = {
        {"whole files", spaced, news, ""},
        // Both bad, in different ranges: the earlier line stops the run, whichever file holds it.
        {"this pass's line first", broken(spaced, 801, "1 2 3 x"), broken(news, 450, "5 6"), "Move2.tmp 451"},
        {"the averaged line first", broken(spaced, 301, "1 2 3 4 5 6 7.0"), broken(news, 900, "?"), "Move1.tmp 302"},
        {"both at one movement", broken(spaced, 701, "bad"), broken(news, 700, "bad"), "Move1.tmp 702"},
        {"this pass's file ends early", spaced, shortened(news, kMovements - 2), "Move2.tmp 1001"},
        {"the averaged file ends early", shortened(spaced, 600), news, "Move1.tmp 600"},
        {"lone CR line ends", lone(spaced), news, ""},
        {"a bad line after lone CR line ends", broken(lone(spaced), 401, "bad"), news, "Move1.tmp 483"},
        {"lone CR line ends, the averaged file ending early", shortened(lone(spaced), 600), news, "Move1.tmp 720"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome one = Average(1, c.oldLines, c.newLines);
        EXPECT_EQ(one.averaged, c.named.empty());
        EXPECT_EQ(one.move2, ScratchProject::Lines(c.newLines));
        if (c.named.empty()) {
            EXPECT_EQ(one.message, "");
            EXPECT_EQ(std::count(one.move1.begin(), one.move1.end(), '\n'), kMovements);
            EXPECT_NE(one.report.find("Node: Center  Link: Main St"), std::string::npos);
        } else {
            // Nothing rewritten; the box names the file and the line.
            EXPECT_EQ(one.move1, ScratchProject::Lines(c.oldLines));
            EXPECT_NE(one.message.find(c.named), std::string::npos) << one.message;
        }
        for (const int maxThreads : {2, 8}) {
            SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
            EXPECT_TRUE(Average(maxThreads, c.oldLines, c.newLines) == one);
        }
    }
}

// A work file that cannot be written stops the run, but a line that cannot be read
// is named first, wherever it lies; the averaged movements stay as they were.
TEST(MovementAveraging, AWorkFileThatCannotBeWrittenIsNamedAfterALineThatCannotBeRead) {
    const std::vector<std::string> olds = MovementLines(1), news = MovementLines(2);
    std::vector<std::string> broken = news;
    broken[kMovements - 3] = "bad";
    struct Case {
        const char* name;
        const std::vector<std::string>& newLines;
        std::string named;
    };
    for (const Case& c : {Case{"sound lines", news, "Cannot write file!"}, Case{"a bad line", broken, "Move2.tmp 1001"}}) {
        SCOPED_TRACE(c.name);
        for (const int maxThreads : {1, 8}) {
            SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
            const Outcome o = Average(maxThreads, olds, c.newLines, true);
            EXPECT_FALSE(o.averaged);
            EXPECT_NE(o.message.find(c.named), std::string::npos) << o.message;
            EXPECT_EQ(o.move1, ScratchProject::Lines(olds));
            EXPECT_EQ(o.report, "");
        }
    }
}

}  // namespace
}  // namespace kez
