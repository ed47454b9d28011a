// The link-labelled Add files "AddTiming.txt" and "AddCapacity.txt": the column
// labels, every format error with its message, and the per-interval work files.
#include <gtest/gtest.h>

#include "support/file_location.h"

#include <filesystem>

#include "model/messages/step_guard.h"
#include "model/tables/add_files.h"
#include "model/tables/add_files_text.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::LinkLabelLine;
using fixture::ScratchProject;

// Five links and two intervals, with labels only for links 1, 2 and 5, so "Oak Ave" stands for
// link 5 and "Main St N" for link 1 in the work files the readers write.
void SetUpLinks(ScratchProject& p) {
    p.ctx.model.network.LinkCount = 5;
    p.ctx.run.IntervalCount = 2;
    p.Write(p.reports(), "LinkLabl.txt",
            ScratchProject::Lines({LinkLabelLine("Main St N", 1), LinkLabelLine("Main St S", 2),
                                   LinkLabelLine("Oak Ave", 5)}));
}

// A text that cannot be written (a full disk: a name that leads to /dev/full)
// names its file and the reason, whether it replaces or extends the file.
TEST(TextOutput, AWriteThatFailsNamesTheFileAndTheReason) {
    // Writing to /dev/full always fails with "No space left on device", so the test needs the
    // device and is skipped where it does not exist.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    fixture::ScratchFolder folder;
    const std::string full = folder.Path("Full.txt");
    // The symlink gives the output an ordinary file name whose writes go to /dev/full.
    std::filesystem::create_symlink("/dev/full", full);
    FileSystem files;
    OutputFiles outputs(files);
    const TextOutput text = TextOutput().Line(std::string(100000, 'x'));
    // The same text goes through both the replacing and the appending write, and each must fail
    // with the same headline and detail.
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "appended" : "written");
        try {
            if (append) {
                text.AppendTo(outputs, full);
            } else {
                text.WriteTo(outputs, full);
            }
            // Reached only when the write returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            // The detail names the file; the headline leaves it to the detail.
            EXPECT_EQ(std::string(e.what()), "Cannot write file!");
            // The detail joins the path, what was not done and the system's reason.
            EXPECT_EQ(e.file(), full + ": not written: No space left on device");
        }
    }
}

// Timing labels need a case-sensitive "gTR" or "gL" prefix and a direction: gTR A==>B is code 0,
// gTR B==>A 1, gL A==>B 2 and gL B==>A 3. Capacity labels have no prefix: A==>B is 0 and B==>A is
// 1. The interval may follow a blank or '+', and at most 6 digits are read, so 1234567 gives
// 123456.
TEST(AddFileColumns, CodeAndIntervalOfEachLabel) {
    struct Case {
        const char* label;
        bool timing;
        bool known;
        int code;
        int interval;
    } cases[] = {
        {"gTR A==>B1", true, true, 0, 1},
        {"gTR B==>A2", true, true, 1, 2},
        {"gL A==>B3", true, true, 2, 3},
        {"gL B==>A12", true, true, 3, 12},
        {"gL B==>A 12", true, true, 3, 12},
        {"gL B==>A+12", true, true, 3, 12},
        {"gTR A==>B1234567", true, true, 0, 123456},  // at most 6 characters of interval
        {"gTR A==>B1 ", true, false, 0, 0},           // a trailing blank is not part of a number
        {"gTR A==>B", true, false, 0, 0},
        {"gtr A==>B1", true, false, 0, 0},
        {"A==>B1", true, false, 0, 0},
        {"A==>B1", false, true, 0, 1},
        {"B==>A 7", false, true, 1, 7},
        {"A==>B1   ", false, false, 0, 0},
        {"A==>B x", false, false, 0, 0},
        {"gL A==>B3", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The case's timing flag picks the parser, so one label can be valid for one format and
        // rejected by the other.
        const auto column = c.timing ? ParseTimingColumn(c.label) : ParseCapacityColumn(c.label);
        // ASSERT rather than EXPECT, so that a wrongly empty result is never dereferenced below.
        ASSERT_EQ(column.has_value(), c.known);
        if (!c.known) continue;
        EXPECT_EQ(column->code, c.code);
        EXPECT_EQ(column->interval, c.interval);
    }
}

TEST(AddFiles, EachFormatErrorStopsWithTheFilesMessage) {
    std::vector<std::string> tooManyTimingColumns = {"Oak Ave", "END OF ROWS"};
    // 1021 timing columns and 511 capacity columns are each too many. The error uses the
    // zero-rows-or-columns message, with the last label and the column count as its detail.
    for (int i = 0; i < 1021; ++i) tooManyTimingColumns.push_back("gTR A==>B1");
    std::vector<std::string> tooManyCapacityColumns = {"Oak Ave", "END OF ROWS"};
    for (int i = 0; i < 511; ++i) tooManyCapacityColumns.push_back("B==>A2");

    struct Case {
        const char* name;
        bool timing;
        // With no lines no input file is written, which brings the missing-file message that names
        // the parameter that asked for the file.
        std::optional<std::vector<std::string>> lines;  // none: no input file
        // "\n\r" separates the headline from the detail; cases without a detail end at the
        // headline.
        std::string box;  // the fatal error's text: message, line break, detail, number
    } cases[] = {
        {"unknown row label", true, {{"Elm St"}}, "Unknown name in Add Timing file!\n\rElm St"},
        {"blank row label", false, {{""}}, "Unknown name in Add Capacity file!\n\ran empty line, where a label stands"},
        {"unknown column label", false, {{"Oak Ave", "END OF ROWS", "A==>B1 "}},
         "Unknown name in Add Capacity file!\n\rA==>B1 "},
        {"missing file", true, std::nullopt, "Cannot find AddTiming.txt!\n\rnot found; AddTiming = Y reads it"},
        {"missing file", false, std::nullopt, "Cannot find AddCapacity.txt!\n\rnot found; AddCapacity = Y reads it"},
        {"end among the columns", true, {{"Oak Ave", "END OF ROWS", "gL A==>B1"}},
         "Unexpected end of Add Timing file!"},
        {"end among the rows", false, {{"Oak Ave"}}, "Unexpected end of Add Capacity file!"},
        {"END OF TABLES after a row", true, {{"Oak Ave", "END OF TABLES"}},
         "Unexpected END OF TABLES in AddTiming.txt!"},
        {"END OF TABLES among the columns", false, {{"Oak Ave", "END OF ROWS", "END OF TABLES"}},
         "Unexpected END OF TABLES in AddCapacity.txt!"},
        {"END OF COLUMNS among the rows", true, {{"Oak Ave", "END OF COLUMNS"}},
         "Unexpected END OF COLUMNS in AddTiming.txt!"},
        {"END OF COLUMNS among the rows", false, {{"Main St S", "END OF COLUMNS"}},
         "Unexpected END OF COLUMNS in AddCapacity.txt!"},
        {"END OF ROWS among the columns", true, {{"Oak Ave", "END OF ROWS", "gL A==>B1", "END OF ROWS"}},
         "Unexpected END OF ROWS in AddTiming.txt!"},
        {"END OF ROWS among the columns", false, {{"Oak Ave", "END OF ROWS", "END OF ROWS"}},
         "Unexpected END OF ROWS in AddCapacity.txt!"},
        {"no rows", true, {{"END OF ROWS", "gL A==>B1", "END OF COLUMNS"}},
         "Zero rows or zero columns in AddTiming.txt!"},
        {"too many columns", true, tooManyTimingColumns,
         "Zero rows or zero columns in AddTiming.txt!\n\rgTR A==>B1 1021"},
        {"too many columns", false, tooManyCapacityColumns,
         "Zero rows or zero columns in AddCapacity.txt!\n\rB==>A2 511"},
        {"unreadable number", true,
         {{"Oak Ave", "Main St N", "END OF ROWS", "gL A==>B1", "END OF COLUMNS", "5", "5..5"}},
          "Unable to read numbers in AddTiming.txt!\n\rfield 1: \"5..5\" is not a number"},
        {"unreadable number", false, {{"Oak Ave", "END OF ROWS", "A==>B1", "END OF COLUMNS", "-"}},
         "Unable to read numbers in AddCapacity.txt!\n\rfield 1: \"-\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.timing ? " (timing)" : " (capacity)"));
        ScratchProject p;
        SetUpLinks(p);
        const char* input = c.timing ? "AddTiming.txt" : "AddCapacity.txt";
        // The written text is kept so the test can check afterwards that reading left the input
        // file unchanged.
        const std::string text = c.lines ? ScratchProject::Lines(*c.lines) : std::string();
        if (c.lines) p.Write(p.project(), input, text);
        c.timing ? ReadAddTiming(p.ctx) : ReadAddCapacity(p.ctx);
        EXPECT_TRUE(p.ctx.Stopped());
        // The detail begins with the file and line of the fault; the rest is the format's.
        const fixture::FileLocation shown = fixture::SplitFileLocation(p.LastError());
        EXPECT_EQ(shown.box, c.box) << p.LastError();
        // A missing file has no location to report, so the file and line checks apply only where
        // an input was written.
        if (c.lines) {
            EXPECT_EQ(shown.file, input) << p.LastError();
            EXPECT_FALSE(shown.line.empty()) << p.LastError();
            EXPECT_EQ(p.Read(p.project(), input), text);
        }
    }
}

// Row labels may carry trailing blanks, and text after "END OF ROWS" is ignored. Row "Oak Ave"
// gets 30 for gTR A==>B1 (link 5, code 0, interval 1) and 12.5 for gL B==>A 2 (code 3, interval
// 2). The 99 of interval 3 is dropped because the run has only two intervals.
TEST(AddFiles, TimingValuesGoToTheWorkFileOfTheirInterval) {
    ScratchProject p;
    SetUpLinks(p);
    p.Write(p.temp(), "TimeChange7.tmp", "old\r\n");
    p.Write(p.project(), "AddTiming.txt",
            ScratchProject::Lines({
                "Oak Ave",
                "Main St N   ",
                "END OF ROWS whatever",
                "gTR A==>B1",
                "gL B==>A 2",
                "gTR B==>A3",  // the run has two intervals: read and dropped
                "END OF COLUMNS",
                "30, 12.5, 99",
                "40",
                "Oak Ave",
                "END OF ROWS",
                "gTR A==>B1",
                "END OF COLUMNS",
                "31",
                "END OF TABLES",
            }));
    ReadAddTiming(p.ctx);
    EXPECT_FALSE(p.ctx.Stopped()) << p.LastError();
    // Each line is the link, the code and the value in exponent form. The second table's 31 for
    // Oak Ave is appended after the first table's lines for interval 1.
    EXPECT_EQ(p.Read(p.temp(), "TimeChange1.tmp"),
              "5 0  3.00000000000000E+0001\r\n1 0  4.00000000000000E+0001\r\n5 0  3.10000000000000E+0001\r\n");
    // The "40" row has no field for the second column, so link 1 gets 0 there.
    EXPECT_EQ(p.Read(p.temp(), "TimeChange2.tmp"), "5 3  1.25000000000000E+0001\r\n1 3  0.00000000000000E+0000\r\n");
    EXPECT_FALSE(p.Exists(p.temp(), "TimeChange3.tmp"));
    EXPECT_FALSE(p.Exists(p.temp(), "TimeChange7.tmp"));
}

// A file with no tables is no error, but the old CapChange1.tmp is still removed and no new work
// file takes its place.
TEST(AddFiles, CapacityFileWithOnlyEndOfTablesLeavesNoWorkFile) {
    ScratchProject p;
    SetUpLinks(p);
    p.Write(p.temp(), "CapChange1.tmp", "old\r\n");
    p.Write(p.project(), "AddCapacity.txt", ScratchProject::Lines({"END OF TABLES"}));
    ReadAddCapacity(p.ctx);
    EXPECT_FALSE(p.ctx.Stopped());
    EXPECT_FALSE(p.Exists(p.temp(), "CapChange1.tmp"));
    EXPECT_FALSE(p.Exists(p.temp(), "CapChange2.tmp"));
}

}  // namespace
}  // namespace kez
