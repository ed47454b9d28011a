// Conversion of the user's count and split tables, the split rewrite and the
// split list, on hand-written work files.
#include "refine/inputs/count_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_location.h"

#include "model/context.h"
#include "model/text/text_format.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::LinkLabelLine;
using fixture::ScratchProject;

std::string Line(int link, int dir, double v) {
    return std::to_string(link) + (dir == 0 ? " 0 " : " 1 ") + FormatDefaultReal(v) + "\r\n";
}

struct CountProject : ScratchProject {
    CountProject() {
        ctx.model.network.LinkCount = 20;
        ctx.run.IntervalCount = 1;
        ctx.params.ReportIntervalEnd = 1;
        Write(reports(), "LinkLabl.txt",
              Lines({LinkLabelLine("Main St", 12), LinkLabelLine("Oak Ave", 5), LinkLabelLine("Main St", 14)}));
        Write(temp(), "GrdCount1.tmp", Line(3, 0, 100));
    }
    void Table(const std::string& name, const std::vector<std::string>& columns, const std::vector<std::string>& rows,
               const std::vector<std::string>& values) {
        std::vector<std::string> lines(rows);
        lines.push_back("END OF ROWS");
        lines.insert(lines.end(), columns.begin(), columns.end());
        lines.push_back("END OF COLUMNS");
        lines.insert(lines.end(), values.begin(), values.end());
        lines.push_back("END OF TABLES");
        Write(project(), name, Lines(lines));
    }
};

TEST(CountFiles, ColumnsGoToTheirIntervalAndDirection) {
    CountProject p;
    p.ctx.run.IntervalCount = 3;
    p.Table("AddCount.txt", {"A==>B3", "B==>A", "A==>B2"}, {"Main St", "Oak Ave"}, {"10 20 30", "0 -5 7"});
    ConvertCountFile(p.ctx, true);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    // The label names the lowest link; a zero and a negative value are written too.
    EXPECT_EQ(p.Read(p.temp(), "GrdCount1.tmp"), Line(3, 0, 100) + Line(12, 1, 20) + Line(5, 1, -5));
    EXPECT_EQ(p.Read(p.temp(), "GrdCount3.tmp"), Line(12, 0, 10) + Line(5, 0, 0));
    EXPECT_EQ(p.Read(p.temp(), "GrdCount2.tmp"), Line(12, 0, 30) + Line(5, 0, 7));
}

TEST(CountFiles, LaterIntervalsAreDroppedInASinglePeriodRun) {
    CountProject p;
    p.Write(p.temp(), "GrdCount2.tmp", Line(1, 0, 1));
    p.Table("AddCount.txt", {"A==>B", "A==>B2"}, {"Oak Ave"}, {"4 9"});
    ConvertCountFile(p.ctx, true);
    EXPECT_EQ(p.Read(p.temp(), "GrdCount1.tmp"), Line(3, 0, 100) + Line(5, 0, 4));
    EXPECT_FALSE(p.Exists(p.temp(), "GrdCount2.tmp"));
}

TEST(CountFiles, TwoConversionsLeaveOneCopyOfTheUsersCounts) {
    CountProject p;
    p.Table("AddCount.txt", {"A==>B"}, {"Oak Ave"}, {"4"});
    ConvertCountFile(p.ctx, true);
    ConvertCountFile(p.ctx, true);
    EXPECT_EQ(p.Read(p.temp(), "GrdCount1.tmp"), Line(3, 0, 100) + Line(5, 0, 4));
    // A new network read rewrites the file: the user's counts join the new network counts.
    p.Write(p.temp(), "GrdCount1.tmp", Line(7, 1, 50));
    ConvertCountFile(p.ctx, true);
    EXPECT_EQ(p.Read(p.temp(), "GrdCount1.tmp"), Line(7, 1, 50) + Line(5, 0, 4));
}

TEST(CountFiles, SplitsShareTwoWayCounts) {
    CountProject p;
    p.Write(p.temp(), "GrdCount1.tmp", Line(12, 0, 300) + Line(12, 1, 100) + Line(5, 0, 400) + Line(3, 0, 0) +
                                           Line(3, 1, 0) + Line(9, 1, 70));
    p.Table("AddSplits.txt", {"A==>B"}, {"Main St", "Oak Ave"}, {"0.6", "0.25"});
    ConvertCountFile(p.ctx, false);
    ApplyCountSplits(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    // 300 + 100 split 0.6; 400 A->B only split 0.25; zero counts gone; unsplit link as it was.
    EXPECT_EQ(p.Read(p.temp(), "GrdCount1.tmp"),
              Line(5, 0, 100) + Line(5, 1, 300) + Line(9, 1, 70) + Line(12, 0, 240) + Line(12, 1, 160));
}

TEST(CountFiles, ASplitDroppedFromTheFileIsGoneAtTheNextConversion) {
    CountProject p;
    p.Table("AddSplits.txt", {"A==>B"}, {"Main St", "Oak Ave"}, {"0.6", "0.25"});
    ConvertCountFile(p.ctx, false);
    ConvertCountFile(p.ctx, false);
    EXPECT_EQ(p.Read(p.temp(), "GrdSplits1.tmp"), Line(12, 0, 0.6) + Line(5, 0, 0.25));
    p.Table("AddSplits.txt", {"A==>B"}, {"Oak Ave"}, {"0.25"});
    ConvertCountFile(p.ctx, false);
    std::vector<bool> flags(21, true);
    ReadSplitLinks(p.ctx, flags, 1);
    for (int l = 1; l <= 20; ++l) EXPECT_EQ(flags[static_cast<std::size_t>(l)], l == 5) << l;
    // An interval without a split file lists nothing.
    ReadSplitLinks(p.ctx, flags, 2);
    for (int l = 1; l <= 20; ++l) EXPECT_FALSE(flags[static_cast<std::size_t>(l)]) << l;
}

TEST(CountFiles, SplitsWrittenAtTheEndOfARunConvertBackToTheirShares) {
    // The layout the run leaves in the reports folder: one-row, one-column tables,
    // the label in its 30 characters, "A==>B " and the interval, the share in 23.
    CountProject p;
    p.ctx.run.IntervalCount = 2;
    const auto table = [](const std::string& label, int interval, double share) {
        std::string padded = label;
        padded.resize(30, ' ');
        return padded + "\r\nEND OF ROWS\r\nA==>B " + std::to_string(interval) + "\r\nEND OF COLUMNS\r\n" +
               FormatDefaultReal(share) + "\r\n";
    };
    p.Write(p.project(), "AddSplits.txt",
            table("Main St", 1, 0.75) + table("Oak Ave", 1, 0.5) + table("Main St", 2, 0.25) + "END OF TABLES\r\n");
    ConvertCountFile(p.ctx, false);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    EXPECT_EQ(p.Read(p.temp(), "GrdSplits1.tmp"), Line(12, 0, 0.75) + Line(5, 0, 0.5));
    EXPECT_EQ(p.Read(p.temp(), "GrdSplits2.tmp"), Line(12, 0, 0.25));
}

TEST(CountFiles, SwitchesOffRemoveWhatEarlierConversionsLeft) {
    CountProject p;
    p.ctx.run.IntervalCount = 2;
    p.ctx.params.AddCounts = 'Y';
    p.ctx.params.AddSplits = 'Y';
    p.Table("AddCount.txt", {"A==>B", "A==>B2"}, {"Oak Ave"}, {"4 6"});
    p.Write(p.project(), "AddSplits.txt", p.Lines({"Main St", "END OF ROWS", "A==>B", "END OF COLUMNS", "0.5", "END OF TABLES"}));
    ConvertUserCountFiles(p.ctx);
    ASSERT_TRUE(p.Exists(p.temp(), "GrdCount2.tmp"));
    ASSERT_TRUE(p.Exists(p.temp(), "GrdSplits1.tmp"));
    p.ctx.params.AddCounts = 'N';
    p.ctx.params.AddSplits = 'N';
    ConvertUserCountFiles(p.ctx);
    EXPECT_FALSE(p.Exists(p.temp(), "GrdCount2.tmp"));
    EXPECT_FALSE(p.Exists(p.temp(), "GrdSplits1.tmp"));
    EXPECT_EQ(p.Read(p.temp(), "GrdCount1.tmp"), Line(3, 0, 100));
}

// Only the names a conversion writes go, in whatever case they are found; the
// network's "GrdCount1.tmp", other names and a folder of a converted name stay.
TEST(CountFiles, SwitchesOffRemoveTheConvertedNamesOfAnyCaseOnly) {
    CountProject p;
    p.ctx.params.AddCounts = 'N';
    p.ctx.params.AddSplits = 'N';
    const std::vector<std::string> gone = {"GrdCount2.tmp", "grdcount7.tmp", "GRDCOUNT255.TMP", "GrdSplits1.tmp",
                                           "grdsplits255.tmp"};
    const std::vector<std::string> kept = {"GrdCount256.tmp", "GrdCount02.tmp", "GrdCount0.tmp", "GrdSplits0.tmp",
                                           "GrdCount3.tmp.bak"};
    for (const auto* names : {&gone, &kept}) {
        for (const std::string& name : *names) p.Write(p.temp(), name, "x");
    }
    std::filesystem::create_directory(p.temp() + "GrdCount4.tmp");
    ConvertUserCountFiles(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    for (const std::string& name : gone) EXPECT_FALSE(p.Exists(p.temp(), name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(p.Exists(p.temp(), name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(p.temp() + "GrdCount4.tmp"));
    EXPECT_EQ(p.Read(p.temp(), "GrdCount1.tmp"), Line(3, 0, 100));
}

TEST(CountFiles, IntervalRunsApplySplitsAtTheLastIntervalOnly) {
    CountProject p;
    p.ctx.run.DynamicRun = true;
    p.ctx.run.IntervalCount = 2;
    p.ctx.params.ReportIntervalEnd = 2;
    p.ctx.params.AddCounts = 'N';
    p.ctx.params.AddSplits = 'Y';
    p.Write(p.temp(), "GrdCount1.tmp", Line(12, 0, 300) + Line(12, 1, 100));
    p.Table("AddSplits.txt", {"A==>B"}, {"Main St"}, {"0.6"});
    p.ctx.run.CurrentInterval = 1;
    ConvertUserCountFiles(p.ctx);
    EXPECT_FALSE(p.Exists(p.temp(), "GrdSplits1.tmp"));
    p.ctx.run.CurrentInterval = 2;
    ConvertUserCountFiles(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    EXPECT_EQ(p.Read(p.temp(), "GrdCount1.tmp"), Line(12, 0, 240) + Line(12, 1, 160));
}

TEST(CountFiles, FormatErrorsAreFatalWithTheirMessage) {
    struct Case {
        const char* name;
        std::string text;  // AddCount.txt; empty: no file
        std::string message;
    };
    const std::vector<Case> cases = {
        {"unknown row", "Elm St\r\nEND OF ROWS\r\nA==>B\r\nEND OF COLUMNS\r\n1\r\nEND OF TABLES\r\n",
         "Unknown name in Add Count file!\n\rElm St"},
        {"unknown column", "Oak Ave\r\nEND OF ROWS\r\nA-->B\r\nEND OF COLUMNS\r\n1\r\nEND OF TABLES\r\n",
         "Unknown name in Add Count file!\n\rA-->B"},
        {"interval below 1", "Oak Ave\r\nEND OF ROWS\r\nA==>B0\r\nEND OF COLUMNS\r\n1\r\nEND OF TABLES\r\n",
         "Unknown name in Add Count file!\n\rA==>B0"},
        {"missing file", "", "Cannot find AddCount.txt!"},
        {"ends early", "Oak Ave\r\nEND OF ROWS\r\nA==>B\r\n", "Unexpected end of Add Count file!"},
        {"end of tables in rows", "Oak Ave\r\nEND OF TABLES\r\n", "Unexpected END OF TABLES in AddCount.txt!"},
        {"end of columns in rows", "Oak Ave\r\nEND OF COLUMNS\r\n", "Unexpected END OF COLUMNS in AddCount.txt!"},
        {"end of rows in columns", "Oak Ave\r\nEND OF ROWS\r\nA==>B\r\nEND OF ROWS\r\n",
         "Unexpected END OF ROWS in AddCount.txt!"},
        {"no columns", "Oak Ave\r\nEND OF ROWS\r\nEND OF COLUMNS\r\n", "Zero rows or zero columns in AddCount.txt!"},
        {"bad number", "Oak Ave\r\nMain St\r\nEND OF ROWS\r\nA==>B\r\nEND OF COLUMNS\r\n1\r\n5..5\r\nEND OF TABLES\r\n",
         "Unable to read numbers in AddCount.txt!\n\rfield 1: \"5..5\" is not a number"},
    };
    for (const Case& c : cases) {
        CountProject p;
        if (!c.text.empty()) p.Write(p.project(), "AddCount.txt", c.text);
        ConvertCountFile(p.ctx, true);
        EXPECT_TRUE(p.ctx.Stopped()) << c.name;
        // The detail names the file (and the line, where the table was read).
        const fixture::FileLocation shown = fixture::SplitFileLocation(p.LastError());
        EXPECT_EQ(shown.box, c.message) << p.LastError();
        EXPECT_NE(shown.file.find("AddCount.txt"), std::string::npos) << p.LastError();
        // The network's counts stay as they were.
        EXPECT_EQ(p.Read(p.temp(), "GrdCount1.tmp"), Line(3, 0, 100)) << c.name;
    }
}

// A share outside 0..1, or a count too large for any link, stops the read with
// a detail naming the file and its line; the shares 0 and 1 themselves are kept.
TEST(CountFiles, ValuesOutsideWhatTheTableMeansAreRefused) {
    struct Case {
        bool counts;
        std::string value;  // the value of Main St (line 7 of the file)
        std::string detail; // empty: accepted
    };
    const std::vector<Case> cases = {
        {false, "2", "AddSplits.txt line 7 field 1: share 2 is outside 0..1"},
        {false, "-0.5", "AddSplits.txt line 7 field 1: share -0.5 is outside 0..1"},
        {false, "1e308", "AddSplits.txt line 7 field 1: share 1e+308 is outside 0..1"},
        {false, "0", ""},
        {false, "1", ""},
        {true, "1e308", "AddCount.txt line 7 field 1: 1e+308 is beyond 1e+09"},
        {true, "-2e9", "AddCount.txt line 7 field 1: -2e+09 is beyond 1e+09"},
        {true, "1e999", "AddCount.txt line 7 field 1: \"1e999\" is out of range"},
        {true, "1e9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CountProject p;
        p.Write(p.temp(), "GrdCount1.tmp", Line(12, 0, 300) + Line(12, 1, 100));
        p.Table(c.counts ? "AddCount.txt" : "AddSplits.txt", {"A==>B"}, {"Oak Ave", "Main St"}, {"0.5", c.value});
        ConvertCountFile(p.ctx, c.counts);
        if (c.detail.empty()) {
            EXPECT_FALSE(p.ctx.Stopped()) << p.LastError();
            continue;
        }
        EXPECT_TRUE(p.ctx.Stopped());
        EXPECT_EQ(p.LastError(), "Unable to read numbers in AddCount.txt!\n\r" + c.detail);
        if (!c.counts) {
            EXPECT_FALSE(p.Exists(p.temp(), "GrdSplits1.tmp"));
        }
    }
}

// A field that holds no number (letters, a value missing, an empty cell between
// two TABs) reads as 0 as it always did, and a field with characters passed
// over reads the number left; the History names the file, the first line and
// field where that happened, once per file.
TEST(CountFiles, FieldsReadLenientlyAreNamedInTheHistory) {
    struct Case {
        const char* name;
        std::vector<std::string> values;   // rows Oak Ave, Main St (lines 7, 8)
        std::vector<std::string> history;  // the History lines naming AddCount.txt
    };
    const std::vector<Case> cases = {
        {"letters", {"4 9", "820 abc"}, {"AddCount.txt line 8 field 2: a field without a number was read as 0: 820 abc"}},
        // A blank ends a cell: "x" is a field of its own, without a number, and
        // the first such field of the file is the one named.
        {"a value missing, then a field of letters", {"4", "x 2"},
         {"AddCount.txt line 7 field 2: a field without a number was read as 0: 4"}},
        {"letters stuck to a number", {"4 9", "x2 1"},
         {"AddCount.txt line 8 field 1: \"x2\" read as 2, characters that are not part of a number passed over"}},
        {"letter O for a zero",
         {"4 9", "820\t6O"},
         {"AddCount.txt line 8 field 2: \"6O\" read as 6, characters that are not part of a number passed over"}},
        {"several fields with letters, named once",
         {"1O0 9", "8x2O 1"},
         {"AddCount.txt line 7 field 1: \"1O0\" read as 10, characters that are not part of a number passed over "
          "(and in 1 more fields of the file)"}},
        {"every field a number", {"4 9", "820\t0"}, {}},
        {"quoted numbers", {"\"4\" \"9\"", "820\t0"}, {}},
        {"an empty field between TABs", {"4\t\t", "1,2"},
         {"AddCount.txt line 7 field 2: a field without a number was read as 0: 4<TAB><TAB>"}},
        {"one TAB, blanks and a comma between numbers", {"4\t 9", "1, 2"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountProject p;
        p.Table("AddCount.txt", {"A==>B", "B==>A"}, {"Oak Ave", "Main St"}, c.values);
        // The loading converts the file for every class it loads: the findings
        // of the same file are written once in a run.
        for (int read = 0; read < 2; ++read) {
            ConvertCountFile(p.ctx, true);
            ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        }
        std::vector<std::string> named;
        for (const std::string& line : p.host.historyLines) {
            if (line.starts_with("AddCount.txt")) named.push_back(line);
        }
        EXPECT_EQ(named, c.history);
    }
    // The value the reader gives is kept: "820 abc" is a count of 820 A to B and
    // 0 B to A, "6O" a count of 6.
    CountProject p;
    p.Table("AddCount.txt", {"A==>B", "B==>A"}, {"Main St"}, {"820 abc"});
    ConvertCountFile(p.ctx, true);
    EXPECT_EQ(p.Read(p.temp(), "GrdCount1.tmp"), Line(3, 0, 100) + Line(12, 0, 820) + Line(12, 1, 0));
    CountProject q;
    q.Table("AddCount.txt", {"A==>B", "B==>A"}, {"Main St"}, {"6O 1O0"});
    ConvertCountFile(q.ctx, true);
    EXPECT_EQ(q.Read(q.temp(), "GrdCount1.tmp"), Line(3, 0, 100) + Line(12, 0, 6) + Line(12, 1, 10));
}

TEST(CountFiles, MoreThan506ColumnsAreRefused) {
    CountProject p;
    std::vector<std::string> columns(507, "A==>B");
    p.Table("AddCount.txt", columns, {"Oak Ave"}, {std::string(507 * 2, ' ')});
    ConvertCountFile(p.ctx, true);
    EXPECT_NE(p.LastError().find("Zero rows or zero columns in AddCount.txt!"), std::string::npos);
}

}  // namespace
}  // namespace kez
