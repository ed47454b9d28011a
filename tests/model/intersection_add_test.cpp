// The intersection Add files "AddBase.txt" and "AddPenalty.txt": every record error
// with its message, the work files they write, and the cascade writers of base
// volumes whose files the next project of the cascade reads back.
#include <gtest/gtest.h>

#include "model/network/intersection_add.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::LinkLabelLine;
using fixture::ScratchProject;

// Node 500 joins links 1 (to 400), 2 (to 600), 3 and 4; node 600 joins links 2 and
// 10; node 400 joins links 9 and 1. Link 7 has a label but no turn.
void SetUpNetwork(ScratchProject& p) {
    p.ctx.model.network.LinkCount = 10;
    p.Write(p.temp(), "Turns.TMP",
            ScratchProject::Lines({"500 1 2 4 1 0 0", "500 1 3 3 1 0 0", "500 2 4 4 2 1 0", "500 3 4 1 1 0 0",
                                   "500 4 1 4 3 0 0", "600 2 10 3 2 0 0", "400 9 1 3 1 1 0"}));
    std::vector<std::string> labels;
    for (int link : {1, 2, 3, 4, 7, 9, 10}) labels.push_back(LinkLabelLine("Link " + std::to_string(link), link));
    labels.push_back(LinkLabelLine("A label of twenty-five ch", 5));  // no turn: not an approach
    p.Write(p.reports(), "LinkLabl.txt", ScratchProject::Lines(labels));
}

struct ErrorCase {
    const char* name;
    std::vector<std::string> lines;
    // The fatal error's text for each file, then the detail after the file's name:
    // the line read last and what the message names there.
    std::string baseText;
    std::string penaltyText;
    std::string where;
};

TEST(IntersectionAddFile, EachRecordErrorStopsWithTheFilesMessageAndLine) {
    const std::vector<std::string> thirteen(13, "Link 1");
    std::vector<std::string> tooMany = thirteen;
    tooMany.push_back("END OF LINKS");
    const ErrorCase cases[] = {
        {"end among the labels", {"Link 1"}, "Unexpected end of ADDBASE.TXT", "Unexpected end of AddPenalty.txt!", "line 2"},
        {"blank label line", {"Link 1", ""}, "Unexpected blank line in ADDBASE.TXT!",
         "Unexpected blank line in AddPenalty.txt!", "line 2"},
        {"ending line inside a record", {"Link 1", "END OF INTERSECTIONS"}, "Unexpected ending line for ADDBASE.TXT!",
         "Unexpected ending line in AddPenalty.txt!", "line 2"},
        {"label of no approach", {"Link 1", "Link 7"}, "Unidentified label in ADDBASE.TXT!",
         "Unidentified label in AddPenalty.txt!", "line 2: Link 7"},
        {"one link", {"Link 1", "END OF LINKS", "0"}, "Insufficient links in an ADDBASE.TXT Record!",
         "Insufficient links in an AddPenalty.txt record!", "line 2"},
        {"links sharing no node", {"Link 9", "Link 10", "END OF LINKS", "0 0", "0 0"},
         "Inconsistent link labels in ADDBASE.TXT!", "Inconsistent link labels in AddPenalty.txt!", "line 3: Link 9"},
        {"links sharing two nodes", {"Link 1", "Link 1", "END OF LINKS", "0 0", "0 0"},
         "Inconsistent link labels in ADDBASE.TXT!", "Inconsistent link labels in AddPenalty.txt!", "line 3: Link 1"},
        {"thirteen links", tooMany, "Inconsistent link labels in ADDBASE.TXT!",
         "Inconsistent link labels in AddPenalty.txt!", "line 13: Link 1"},
        {"end among the numbers", {"Link 1", "Link 2", "END OF LINKS", "0 5"}, "Unexpected end of ADDBASE.TXT!",
         "Unexpected end of AddPenalty.txt!", "line 5"},
        {"unreadable value", {"Link 1", "Link 2", "END OF LINKS", "0 1-2", "0 0"},
         "Illegal movement values in ADDBASE.TXT!", "Illegal movement values in AddPenalty.txt!",
         "line 4 field 2: \"1-2\" is not a number"},
        {"value beyond a number", {"Link 1", "Link 2", "END OF LINKS", "0 0", "1e999 0"},
         "Illegal movement values in ADDBASE.TXT!", "Illegal movement values in AddPenalty.txt!",
         "line 5 field 1: \"1e999\" is out of range"},
        {"value of a million", {"Link 1", "Link 2", "END OF LINKS", "0 5", "1000000 0"},
         "Excessively large movement in ADDBASE.TXT!", "Excessively large penalty in AddPenalty.txt!",
         "line 5: Line in table is 2"},
        {"negative value", {"Link 1", "Link 2", "END OF LINKS", "0 -1", "0 0"}, "Negative movement in ADDBASE.TXT!",
         "Negative penalty in AddPenalty.txt!", "line 4: Line in table is 1"},
    };
    for (const bool isBase : {true, false}) {
        for (const ErrorCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (isBase ? " (base)" : " (penalty)"));
            ScratchProject p;
            SetUpNetwork(p);
            const std::string input = isBase ? "AddBase.txt" : "AddPenalty.txt";
            const std::string text = ScratchProject::Lines(c.lines);
            p.Write(p.project(), input, text);
            ProcessIntersectionAddFile(p.ctx, 1, isBase);
            EXPECT_TRUE(p.ctx.Stopped());
            EXPECT_EQ(p.LastError(), (isBase ? c.baseText : c.penaltyText) + "\n\r" + input + " " + c.where);
            EXPECT_EQ(p.Read(p.project(), input), text);
        }
    }
}

TEST(IntersectionAddFile, MissingTurnsOrInputStopsTheRun) {
    struct Case {
        const char* name;
        bool isBase;
        bool turns;
        const char* box;
    } cases[] = {
        // The detail (the run's list of turns and the switch) is the stop table's to check.
        {"turns file names no link", true, false, "No approaches to match with ADDBASE.TXT!\n\r"},
        {"turns file names no link", false, false, "No approaches to match in AddPenalty.txt!\n\r"},
        {"no input file", true, true, "Unable to find ADDBASE.TXT!\n\r@AddBase.txt: not found"},
        {"no input file", false, true, "Unable to find AddPenalty.txt!\n\r@AddPenalty.txt: not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchProject p;
        SetUpNetwork(p);
        if (!c.turns) p.Write(p.temp(), "Turns.TMP", "");
        if (!c.turns) p.Write(p.project(), c.isBase ? "AddBase.txt" : "AddPenalty.txt", "END OF INTERSECTIONS\r\n");
        ProcessIntersectionAddFile(p.ctx, 1, c.isBase);
        EXPECT_TRUE(p.ctx.Stopped());
        std::string box = c.box;  // "@" stands for the project folder
        if (const std::size_t at = box.find('@'); at != std::string::npos) box.replace(at, 1, p.project());
        if (c.turns) {
            EXPECT_EQ(p.LastError(), box);
        } else {
            EXPECT_EQ(p.LastError().substr(0, box.size()), box);
        }
    }
}

TEST(IntersectionAddFile, WritesEachRecordWithItsNodeAndLinkNumbers) {
    ScratchProject p;
    SetUpNetwork(p);
    p.Write(p.project(), "AddBase.txt",
            ScratchProject::Lines({
                "Link 1", "Link 2", "Link 3", "END OF LINKS", "0 10 20", "5, 0, 999999.9", "1.75 2 3 extra",
                // The first link meets the others nowhere; links 2 and 3 meet at 500.
                "Link 9", "Link 2", "Link 3", "END OF LINKS", "0 0 0", "0 0 1", "0 0 0",
                // Link 10 meets link 2 at 600 only.
                "Link 10" + std::string(23, ' ') + "trailing text", "Link 2", "END OF LINKS", "0 0", "7 0",
                "END OF INTERSECTIONS", "not read",
            }));
    ProcessIntersectionAddFile(p.ctx, 1, true);
    EXPECT_FALSE(p.ctx.Stopped()) << p.LastError();
    ASSERT_FALSE(p.host.statusTexts.empty());
    EXPECT_EQ(p.host.statusTexts.front(), "Processing ADDBASE.TXT.");
    EXPECT_EQ(p.Read(p.temp(), "AddBase.tmp"),
              ScratchProject::Lines({"500", "3", "1", "2", "3", "      0.0     10.0     20.0",
                                     "      5.0      0.0 999999.9", "      1.8      2.0      3.0", "500", "3", "9",
                                     "2", "3", "      0.0      0.0      0.0", "      0.0      0.0      1.0",
                                     "      0.0      0.0      0.0", "600", "2", "10", "2", "      0.0      0.0",
                                     "      7.0      0.0"}));
    // The word after the third column of line 7 is not read, and named once in the History.
    std::vector<std::string> named;
    for (const std::string& line : p.host.historyLines) {
        if (line.starts_with("AddBase.txt")) named.push_back(line);
    }
    EXPECT_EQ(named, (std::vector<std::string>{"AddBase.txt line 7: 4 values for 3 columns; extra not read"}));
}

// A record's number lines are its next lines, one for each link in order: a
// line that holds no value is that link's row of zeros, and the line after the
// rows is the next record's first label whatever it holds ("1204" names link
// 4). A line of numbers alone there is named with the row of empty cells, as a
// row a line put in would have pushed out of the record.
TEST(IntersectionAddFile, ARecordsNumberLinesAreItsNextLinesOneALink) {
    const std::string after = ", after the table's 2 rows, holds values and was not read as a row";
    struct Case {
        const char* name;
        std::string second;  // the second number line of the first record
        std::string named;
    };
    const Case cases[] = {
        {"written", "0 0", ""},
        {"an empty line", "", "AddBase.txt line 5: a row of empty cells (an empty line) read as 0; line 6" + after},
        {"a line of TABs", "\t", "AddBase.txt line 5: a row of empty cells (a line of TABs) read as 0; line 6" + after},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchProject p;
        SetUpNetwork(p);
        p.Write(p.reports(), "LinkLabl.txt", p.Read(p.reports(), "LinkLabl.txt") + LinkLabelLine("1204", 4) + "\r\n");
        p.Write(p.project(), "AddBase.txt",
                ScratchProject::Lines({"Link 1", "Link 2", "END OF LINKS", "0 5", c.second, "1204", "Link 3",
                                       "END OF LINKS", "0 1", "2 0", "END OF INTERSECTIONS"}));
        ProcessIntersectionAddFile(p.ctx, 1, true);
        EXPECT_FALSE(p.ctx.Stopped()) << p.LastError();
        EXPECT_EQ(p.Read(p.temp(), "AddBase.tmp"),
                  ScratchProject::Lines({"500", "2", "1", "2", "      0.0      5.0", "      0.0      0.0", "500", "2", "4",
                                         "3", "      0.0      1.0", "      2.0      0.0"}));
        EXPECT_EQ(p.host.readingWarnings, c.named.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.named});
    }
}

TEST(IntersectionAddFile, TimeIntervalRunSkipsAnIntervalWithoutItsFile) {
    ScratchProject p;
    SetUpNetwork(p);
    p.ctx.run.DynamicRun = true;
    p.Write(p.project(), "AddPenalty1.txt",
            ScratchProject::Lines({"Link 3", "Link 4", "END OF LINKS", "0 2.5", "0 0"}));  // the file may just end
    ProcessIntersectionAddFile(p.ctx, 1, false);
    ProcessIntersectionAddFile(p.ctx, 2, false);
    EXPECT_FALSE(p.ctx.Stopped()) << p.LastError();
    EXPECT_EQ(p.Read(p.temp(), "AddPenalty1.tmp"),
              ScratchProject::Lines({"500", "2", "3", "4", "      0.0      2.5", "      0.0      0.0"}));
    EXPECT_FALSE(p.Exists(p.temp(), "AddPenalty2.tmp"));
}

// A "TurnMove.txt" movement line: two labels of 30 characters around a 3-character
// separator, then the volume in 10 characters with 1 decimal.
std::string TurnMoveLine(const std::string& from, const std::string& to, const char* volume) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%-30s ->%-30s%10s", from.c_str(), to.c_str(), volume);
    return buf;
}

// A row of whole volumes 0..9 as the writer puts them: per value a blank, then the
// value in the scientific form of 16 characters (7 digits after the point).
std::string MovementRow(std::initializer_list<int> values) {
    std::string row;
    for (const int v : values) row += "  " + std::to_string(v) + ".0000000E+0000";
    return row;
}

// What the next project of the cascade makes of the writer's file.
void ReadBack(ScratchProject& p, const std::string& written) {
    p.Write(p.project(), "AddBase.txt", written);
    ProcessIntersectionAddFile(p.ctx, 1, true);
    EXPECT_FALSE(p.ctx.Stopped()) << p.LastError();
}

TEST(CascadeBaseVolumes, TurnMovementReportBecomesTwoLinkRecords) {
    ScratchProject p;
    SetUpNetwork(p);
    p.Write(p.reports(), "TurnMove.txt",
            ScratchProject::Lines({"TURNING MOVEMENTS", "", "FROM                              TO", "----",
                                   TurnMoveLine("Link 1", "Link 2", "123.4"), TurnMoveLine("", "Link 2", "9.0"),
                                   // A U-turn names one link twice: its labels cannot tell at which end.
                                   TurnMoveLine("Link 2", "Link 2", "8.0"),
                                   TurnMoveLine("Link 3", "Link 4", "10.0")}));
    WriteAddBaseFromTurnMove(p.ctx);
    const std::string written = p.Read(p.cascade(), "AddBase.txt");
    EXPECT_EQ(written, ScratchProject::Lines({"Link 1", "Link 2", "END OF LINKS", "0.0      123.4", "0.0 0.0",
                                              "Link 3", "Link 4", "END OF LINKS", "0.0       10.0", "0.0 0.0",
                                              "END OF INTERSECTIONS"}));
    ReadBack(p, written);
    EXPECT_EQ(p.Read(p.temp(), "AddBase.tmp"),
              ScratchProject::Lines({"500", "2", "1", "2", "      0.0    123.4", "      0.0      0.0", "500", "2",
                                     "3", "4", "      0.0     10.0", "      0.0      0.0"}));
}

TEST(CascadeBaseVolumes, MovementFileGroupsBecomeRecordsTheReaderTakes) {
    ScratchProject p;
    SetUpNetwork(p);
    // Link 11 has a label but its node's only other link (12) has none.
    p.Write(p.reports(), "LinkLabl.txt", p.Read(p.reports(), "LinkLabl.txt") + LinkLabelLine("Link 11", 11) + "\r\n");
    p.ctx.model.network.LinkCount = 12;
    p.Write(p.temp(), "Move1.tmp",
            ScratchProject::Lines({
                "500 1 0 3 2 4  5.0000000E+0000  6.0000000E+0000  7.0000000E+0000 0 0",
                "500 2 0 0 4 3  1.0000000E+0000  2.0000000E+0000  3.0000000E+0000 0 1",
                "400 9 0 1 0 0  0.0000000E+0000  0.0000000E+0000  0.0000000E+0000 0 0",  // no volume
                "700 11 0 0 0 12  0.0000000E+0000  0.0000000E+0000  5.0000000E+0000 0 0",  // one labelled link
                "600 2 0 10 0 0  0.0000000E+0000  0.0000000E+0000  4.0000000E+0000 0 0",  // the last node
            }));
    WriteAddBaseFromMovements(p.ctx);
    const std::string written = p.Read(p.cascade(), "AddBase.txt");
    EXPECT_EQ(written, ScratchProject::Lines({
                           "Link 1", "Link 2", "Link 3", "Link 4", "END OF LINKS",
                           MovementRow({0, 6, 7, 5}),
                           MovementRow({0, 0, 3, 2}),  // field 4 empty: the through volume goes to link 3
                           MovementRow({0, 0, 0, 0}), MovementRow({0, 0, 0, 0}),
                           "Link 2", "Link 10", "END OF LINKS", MovementRow({0, 4}), MovementRow({0, 0}),
                           "END OF INTERSECTIONS"}));
    ReadBack(p, written);
    const std::string work = p.Read(p.temp(), "AddBase.tmp");
    EXPECT_EQ(work.substr(0, work.find("\r\n")), "500");
    EXPECT_NE(work.find("\r\n600\r\n2\r\n2\r\n10\r\n      0.0      4.0\r\n"), std::string::npos);
}

TEST(CascadeBaseVolumes, TimeIntervalRunWritesOneFilePerInterval) {
    ScratchProject p;
    SetUpNetwork(p);
    p.ctx.run.DynamicRun = true;
    p.ctx.run.IntervalCount = 2;
    p.Write(p.temp(), "Move11.tmp", "500 3 0 4 0 0 0 0 2 0 0\r\n");
    p.Write(p.temp(), "Move12.tmp", "");
    WriteAddBaseFromMovements(p.ctx);
    EXPECT_EQ(p.Read(p.cascade(), "AddBase1.txt"),
              ScratchProject::Lines({"Link 3", "Link 4", "END OF LINKS", MovementRow({0, 2}), MovementRow({0, 0}),
                                     "END OF INTERSECTIONS"}));
    EXPECT_EQ(p.Read(p.cascade(), "AddBase2.txt"), "END OF INTERSECTIONS\r\n");
}

}  // namespace
}  // namespace kez
