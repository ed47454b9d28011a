// What kez says on its error output, and the status it ends with, where the run
// itself leaves no trace in its numbers: a stop's message printed whole (as the
// History has it, so that its paths can be pasted), a screen output that cannot
// be written (a full disk), and a network period that runs past midnight.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/text/text_format.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using kez::fixture::ReadFile;

struct Outcome {
    int status = -1;
    std::string err;
};

// The lines of a CR LF file, each followed by LF.
std::string LfLines(const std::string& text) {
    std::string lines = text;
    for (std::size_t at; (at = lines.find("\r\n")) != std::string::npos;) lines.erase(at, 1);
    return lines;
}

class KezErrorOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A project folder deep enough that a path in a message is longer than a box shows.
        project_ = root_ / std::string(60, 'p') / std::string(60, 'q') / "project";
        fs::create_directories(project_.parent_path());
        fs::copy(fs::path(KEZ_SOURCE_DIR) / "examples" / "sample", project_, fs::copy_options::recursive);
        Append({"LoadTraffic[1]\tY"});
    }

    void Append(const std::vector<std::string>& lines) const {
        std::ofstream(project_ / "Param.txt", std::ios::binary | std::ios::app) << kez::fixture::CrLfLines(lines);
    }

    // kez on the project, its standard output to `out` (a shell redirection), the
    // error output kept; with `mount` (a shell command) in a private mount
    // namespace, after that command, `out` then copied to Kept() (the mount goes
    // with the namespace).
    Outcome Kez(const std::string& out, const std::string& mount = "") const {
        const fs::path errFile = root_ / "stderr.txt";
        const std::string command = "'" + std::string(KEZ_PROGRAM) + "' '" + project_.string() + "' auto > " + out +
                                    " 2> '" + errFile.string() + "'";
        const std::string line = mount.empty() ? command
                                               : "unshare -m sh -c \"" + mount + " && { " + command + "; s=\\$?; cp " +
                                                     out + " '" + Kept().string() + "'; exit \\$s; }\"";
        const int raw = std::system(line.c_str());
        Outcome o;
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.err = ReadFile(errFile);
        return o;
    }

    fs::path Kept() const { return root_ / "kept.log"; }

    std::string History() const { return LfLines(ReadFile(project_ / "Reports" / "History.txt")); }

    // The History's last line.
    std::string LastLine() const {
        const std::string log = History();
        return log.substr(log.rfind('\n', log.size() - 2) + 1);
    }

    kez::fixture::ScratchFolder scratch_;
    const fs::path root_ = fs::path(scratch_.Folder()).parent_path();
    fs::path project_;
};

// The error output gives a stop's headline and detail whole, as the History's
// "[Terminating]" line gives them (headline, then the detail on the next line):
// a box cuts them (150 characters, 70 for the trip tables' stops), the error
// output does not.
TEST_F(KezErrorOutputTest, AStopIsPrintedWholeAsTheHistoryHasIt) {
    const struct Case {
        const char* name;
        const char* removed;
        std::vector<std::string> lines;
    } cases[] = {
        {"an input the network's preparation reads", "AddETime.txt", {"AddETimes[1]\tY"}},
        {"an input of the trip tables (a box of 70 characters)", "Add3rdMd.txt", {"AddThirdMode[1]\tY"}},
    };
    const std::string param = ReadFile(project_ / "Param.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(project_ / "Param.txt", std::ios::binary) << param;
        Append(c.lines);
        const fs::path removed = root_ / c.removed;
        fs::rename(project_ / c.removed, removed);
        const Outcome o = Kez("/dev/null");
        fs::rename(removed, project_ / c.removed);
        EXPECT_EQ(o.status, 1) << o.err;
        const std::string log = History();
        const std::size_t at = log.find("[Terminating] ");
        ASSERT_NE(at, std::string::npos) << log;
        const std::string line = log.substr(at, log.find('\n', at) - at);
        const std::string file = (project_ / c.removed).string();
        ASSERT_NE(line.find(file), std::string::npos) << line;
        // The printed message: the History's line, its headline and detail on lines of their own.
        const std::size_t printed = o.err.find("[Terminating] ");
        ASSERT_NE(printed, std::string::npos) << o.err;
        std::string text = o.err.substr(printed, o.err.find("\nkez: ", printed) - printed);
        const std::size_t split = text.find('\n');
        ASSERT_NE(split, std::string::npos) << text;
        text[split] = ' ';
        EXPECT_EQ(text, line);
    }
}

// A screen output that fails (a full disk) is said once on the error output,
// given up, and the run goes on to its end with its History whole: kez ends 6,
// unless the run ended "Terminated" (1). The disk is /dev/full, and a small disk
// that fills during the run (mounted in a private mount namespace, where
// permitted): its log keeps what it took, the History's beginning.
TEST_F(KezErrorOutputTest, AScreenOutputThatCannotBeWrittenIsSaidOnceAndEndsSix) {
    const std::string said = "kez: the screen output could not be written (No space left on device)";
    const fs::path disk = root_ / "disk";
    fs::create_directories(disk);
    const std::string log = (disk / "run.log").string();
    const bool privateMounts = std::system("unshare -m true 2>/dev/null") == 0;
    const struct Case {
        const char* name;
        std::string out;
        std::string mount;
        std::vector<std::string> lines;
        int status;
    } cases[] = {
        {"a run that ends Done", "/dev/full", "", {}, 6},
        {"a run that ends Terminated", "/dev/full", "", {"Output[1]\tN", "EquilibriumIter[1]\t0"}, 1},
        // Enough passes that the screen output outgrows the disk's 4 KiB.
        {"a small disk that fills", "'" + log + "'", "mount -t tmpfs -o size=4k tmpfs '" + disk.string() + "'",
         {"EquilibriumIter[1]\t15", "RMSChangeCriterion[1]\t0"}, 6},
    };
    const std::string param = ReadFile(project_ / "Param.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.mount.empty() && !privateMounts) {
            std::printf("[ SKIPPED  ] %s: no private mount namespace here\n", c.name);
            continue;
        }
        std::ofstream(project_ / "Param.txt", std::ios::binary) << param;
        Append(c.lines);
        const Outcome o = Kez(c.out, c.mount);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(o.err.find(said), o.err.rfind(said)) << o.err;
        EXPECT_NE(o.err.find(said), std::string::npos) << o.err;
        EXPECT_EQ(LastLine().rfind(c.status == 1 ? "Terminated   " : "Done  ", 0), 0u) << History();
        if (!c.mount.empty()) {
            // The disk took the History's first lines, and nothing after the failure.
            const std::string kept = ReadFile(Kept());
            EXPECT_EQ(kept.size(), 4096u);
            EXPECT_EQ(History().rfind(kept, 0), 0u) << kept;
        }
    }
}

// A network whose end hour comes before its start hour (line 11 of "Town.dta"
// 5, the start 7): the period runs past midnight, 23 hours. It is named on the
// error output (once, whatever the passes) and in the History with the file,
// line 11 and both hours, and kez ends 5 when the run ends "Done" (here with a
// "VolHourU.txt" for the 23 hours); without "VolHourU.txt" the stop names the
// period and its lines.
TEST_F(KezErrorOutputTest, AnEndHourBeforeTheStartHourIsNamedAndEndsFive) {
    std::vector<std::string> town = kez::fixture::LinesOf(ReadFile(project_ / "Town.dta"));
    ASSERT_EQ(town[10], "End hour                                7 0");
    town[10] = "End hour                                5 0";
    std::ofstream(project_ / "Town.dta", std::ios::binary) << kez::fixture::CrLfLines(town);
    const std::string network = (project_ / "Town.dta").string();
    const std::string finding =
        network + " line 11: end hour 5 is before the start hour 7 of line 10: the period is read as running past "
                  "midnight, hours 7 to 5 (23 hours)";

    const Outcome stopped = Kez("/dev/null");
    EXPECT_EQ(stopped.status, 1) << stopped.err;
    EXPECT_NE(stopped.err.find("[Terminating] Cannot find VOLHOURU.TXT!\n"), std::string::npos) << stopped.err;
    EXPECT_NE(stopped.err.find("the period is hours 7 to 5 (23 hours), from Town.dta line 10 (start hour 7) and line "
                               "11 (end hour 5)"),
              std::string::npos)
        << stopped.err;

    std::string factors = "1\r\n";
    for (int h = 0; h < 24; ++h) factors += h == 6 ? "0\r\n" : "0.0434782608695652\r\n";
    std::ofstream(project_ / "VolHourU.txt", std::ios::binary) << factors;
    const Outcome done = Kez("/dev/null");
    EXPECT_EQ(done.status, 5) << done.err;
    EXPECT_EQ(LastLine().rfind("Done  ", 0), 0u) << History();
    EXPECT_EQ(done.err.find(finding + "\n"), 0u) << done.err;
    EXPECT_EQ(done.err.find(finding + "\n", 1), std::string::npos) << "once: " << done.err;
    EXPECT_NE(done.err.find("kez: read otherwise than written: " + finding + " (" + project_.string() + "/).\n"),
              std::string::npos)
        << done.err;
    const std::string log = History();
    EXPECT_EQ(log.find(finding + "\n"), log.rfind(finding + "\n")) << log;
    EXPECT_NE(log.find(finding + "\n"), std::string::npos) << log;
    // The later passes read the run's own copy, "Working.dta", which holds the
    // same hours: the finding is the planner's network's alone.
    EXPECT_EQ(done.err.find("Working.dta"), std::string::npos) << done.err;
    EXPECT_EQ(log.find("Working.dta line 11"), std::string::npos) << log;
}

// What a planner wrote in an Add file, a table or the network and the run read
// otherwise than written is named on the error output, once, and again at its
// end with the project folder; a run that ends "Done" so ends with status 5, as
// one with a line of "Param.txt" read otherwise does. One case per kind of file.
TEST_F(KezErrorOutputTest, WhatThePlannerWroteReadOtherwiseEndsFive) {
    const struct Case {
        const char* file;
        std::size_t line;  // from 1
        const char* was;
        std::string now;
        std::string finding;  // "@" stands for the project folder
    } cases[] = {
        {"AddVTrips.txt", 11, "0 40 60 30", "0 4O 60 30",
         "AddVTrips.txt line 11 field 2: \"4O\" read as 4, characters that are not part of a number passed over"},
        // A cell left empty between two TABs, as a spreadsheet writes it.
        {"AddVTrips.txt", 11, "0 40 60 30", "0\t\t60\t30",
         "AddVTrips.txt line 11 field 2: a field without a number was read as 0: 0<TAB><TAB>60<TAB>30"},
        {"emfacf.txt", 1, "4.0500 40.5000 0.7200", "xyz 40.5000 0.7200",
         "emfacf.txt line 1 value 1: \"xyz\" is not a number, read as 0"},
        {"HCM9-13.txt", 4, "0.333\t0.667\t1.000\t1.000\t1.000\t1.000", "0.333\t0.667",
         // The reader meets the file's end on the line after the last.
         "HCM9-13.txt line 5: the file ends before row 4 is complete; its missing numbers were read as 0"},
        {"Town.dta", 2088, "30", "3O", "Bad numerical data in network file. @Town.dta line 2088: \"3O\" read as 0"},
        // A NUL is shown, with its code: the line of the error output goes on past it.
        {"Town.dta", 2088, "30", std::string("3\0", 2),
         "Bad numerical data in network file. @Town.dta line 2088: \"3?\" read as 0 (a control character, code 0)"},
        {"AddETime.txt", 6, "A==>B   T", "A==>B   t",
         "AddETime.txt line 6: \"t\" in the column label \"A==>B   t\" names no class in use (letters in use: T); "
         "the column was read as class 1"},
        {"Town.dta", 2839, "0m3E   d", "0n3E   d",
         "@Town.dta line 2839: character 2 \"n\" of link \"Ramp Main-Highway D\", code \"0n3E   d\", is none of "
         "the control letters M, m (a metered ramp), 1, 2, 3, O, R, Y, o, y (a sign) or D, E, F, G, H, J, K, N, S, "
         "V, W, Z (a signal approach): read as no ramp meter and no sign A to B"},
    };
    const std::string folder = project_.string() + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + kez::ControlsShown(c.now));
        const fs::path path = project_ / c.file;
        const std::string was = ReadFile(path);
        std::vector<std::string> lines = kez::fixture::LinesOf(was);
        ASSERT_EQ(lines[c.line - 1], c.was);
        lines[c.line - 1] = c.now;
        std::ofstream(path, std::ios::binary) << kez::fixture::CrLfLines(lines);
        std::string finding = c.finding;
        if (const std::size_t at = finding.find('@'); at != std::string::npos) finding.replace(at, 1, folder);

        const Outcome o = Kez("/dev/null");
        std::ofstream(path, std::ios::binary) << was;
        EXPECT_EQ(o.status, 5) << o.err;
        EXPECT_EQ(LastLine().rfind("Done  ", 0), 0u) << History();
        EXPECT_NE(o.err.find(finding + "\n"), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find(finding + "\n"), o.err.rfind(finding + "\n")) << "once: " << o.err;
        const std::string last = "kez: read otherwise than written: " + finding + " (" + folder + ").\n";
        EXPECT_TRUE(o.err.ends_with(last)) << o.err;
    }
}

}  // namespace
