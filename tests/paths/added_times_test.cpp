// Added link times: values by class letter and direction summed over tables, the
// slots of per-interval files, one case per message 629-636 (the clock-time file
// reported with the same texts), and "UpNodes.tmp".
#include "paths/preparation/added_times.h"

#include <gtest/gtest.h>

#include "support/file_location.h"

#include "support/memory_network.h"

namespace kez {
namespace {

using fixture::MemoryNetwork;

std::string Lines(const std::vector<std::string>& lines) { return fixture::CrLfLines(lines); }

// Links 1 "Main 1", 2 "Main 2", 3 "Oak"; class 3 has the letter C.
void Labelled(MemoryNetwork& m) {
    m.ctx.params.ClassList = {'-', '-', '-', 'C', '-', '-', '-', '-', '-', '-', '-'};
    for (int n = 1; n <= 4; ++n) m.Node(n, n, 0);
    m.Link(1, 2);
    m.Link(2, 3);
    m.Link(3, 4);
    m.Ready();
    m.Write(m.reports(), "LinkLabl.txt",
            Lines({fixture::LinkLabelLine("Main 1", 1), fixture::LinkLabelLine("Main 2", 2),
                   fixture::LinkLabelLine("Oak", 3)}));
}

const std::vector<double>& Times(MemoryNetwork& m, int c, int direction, int slot = 0) {
    return m.ctx.model.LinkExtraTimes[static_cast<std::size_t>(c)][static_cast<std::size_t>(direction)]
                                     [static_cast<std::size_t>(slot)];
}

TEST(AddedTimes, ValuesByClassLetterAndDirectionSummedOverTables) {
    MemoryNetwork m;
    Labelled(m);
    m.Write(m.project(), "AddETime.txt",
            Lines({"Main 1     ", "Oak", "END OF ROWS", "A==>B", "B==>A C", "A==>B -", "END OF COLUMNS",
                   "1.5 2 3", "4 5 6", "Main 1", "END OF ROWS", "A==>B", "END OF COLUMNS", "0.25",
                   "END OF TABLES"}));
    ReadLinkTimeTable(m.ctx, -1, true);
    ASSERT_FALSE(m.ctx.Stopped()) << m.LastError();
    // '-' is the letter of the classes not in use: the column is class 1's.
    EXPECT_EQ(Times(m, 1, 0), (std::vector<double>{0, 4.75, 0, 10}));
    EXPECT_EQ(Times(m, 3, 1), (std::vector<double>{0, 2, 0, 5}));
    EXPECT_TRUE(Times(m, 2, 0).empty());
    EXPECT_TRUE(m.ctx.run.ClassOwnTimes[1]);
    EXPECT_FALSE(m.ctx.run.ClassOwnTimes[2]);
    EXPECT_TRUE(m.ctx.run.ClassOwnTimes[3]);
}

// Characters 6-9 of a column label that name no class in use (a lower-case
// letter, a letter no class has, '-') mark nothing: the times go to the class a
// letter beside them names, else to class 1, and the History and the error
// output name the file, the line, the characters and that class, once a run, as
// read otherwise than written (the command's status 5).
TEST(AddedTimes, ClassMarksThatNameNoClassAreNamedAndTheColumnKeepsItsClass) {
    const std::string inUse = " no class in use (letters in use: C); the column was read as class ";
    const struct Case {
        bool extra;
        const char* label;
        int vehicleClass;     // whose times hold the value
        std::string finding;  // empty: none
    } cases[] = {
        {true, "A==>B", 1, ""},
        {true, "A==>B   C", 3, ""},
        {true, "A==>B   t", 1, "AddETime.txt line 3: \"t\" in the column label \"A==>B   t\" names" + inUse + "1"},
        {false, "A==>B   t", 1, "AddCTime.txt line 3: \"t\" in the column label \"A==>B   t\" names" + inUse + "1"},
        {true, "A==>B x C", 3, "AddETime.txt line 3: \"x\" in the column label \"A==>B x C\" names" + inUse + "C"},
        {true, "A==>BQ-  D", 1,
         "AddETime.txt line 3: \"Q\", \"-\" in the column label \"A==>BQ-  D\" name" + inUse + "1"},  // D is char 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extra ? "AddETime " : "AddCTime ") + c.label);
        MemoryNetwork m;
        Labelled(m);
        m.Write(m.project(), c.extra ? "AddETime.txt" : "AddCTime.txt",
                Lines({"Oak", "END OF ROWS", c.label, "END OF COLUMNS", "2", "END OF TABLES"}));
        for (int pass = 1; pass <= 2; ++pass) ReadLinkTimeTable(m.ctx, -1, c.extra);  // said once
        ASSERT_FALSE(m.ctx.Stopped()) << m.LastError();
        const auto& table = c.extra ? m.ctx.model.LinkExtraTimes : m.ctx.model.LinkClockTimes;
        EXPECT_EQ(table[static_cast<std::size_t>(c.vehicleClass)][0][0], (std::vector<double>{0, 0, 0, 4}));
        const std::vector<std::string> said =
            c.finding.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.finding};
        EXPECT_EQ(m.host.readingWarnings, said);
        EXPECT_EQ(m.host.historyLines, said);
        EXPECT_EQ(m.ctx.run.ReadOtherwise.size(), said.size());
    }
}

TEST(AddedTimes, IntervalFilesFillTheSlotsFromTheCurrentInterval) {
    MemoryNetwork m;
    Labelled(m);
    m.ctx.run.DynamicRun = true;
    m.ctx.run.IntervalCount = 4;
    m.ctx.run.CurrentInterval = 2;
    const std::string table = "Oak\r\nEND OF ROWS\r\nA==>B\r\nEND OF COLUMNS\r\n";
    m.Write(m.project(), "AddETime2.txt", table + "2\r\nEND OF TABLES\r\n");
    m.Write(m.project(), "AddETime4.txt", table + "4\r\nEND OF TABLES\r\n");
    for (int slot = 0; slot <= 3; ++slot) ReadLinkTimeTable(m.ctx, slot, true);
    ASSERT_FALSE(m.ctx.Stopped()) << m.LastError();
    EXPECT_EQ(Times(m, 1, 0, 0), (std::vector<double>{0, 0, 0, 2}));
    EXPECT_TRUE(Times(m, 1, 0, 1).empty());  // file 3 is missing: nothing, no message
    EXPECT_EQ(Times(m, 1, 0, 2), (std::vector<double>{0, 0, 0, 4}));
    EXPECT_TRUE(m.host.messageBoxes.empty());
}

TEST(AddedTimes, FormatErrorsStopWithTheirMessages) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // empty: no file
        std::string box;
    };
    const std::string cols = "A==>B";
    std::vector<std::string> wide{"Oak", "END OF ROWS"};
    for (int i = 0; i < 21; ++i) wide.push_back(i % 2 == 0 ? "A==>B" : "B==>A");
    const Case cases[] = {
        {"no file", {}, "Cannot find AddETime.txt!"},
        {"unknown row", {"Nowhere", "END OF ROWS"}, "Unknown name in Add Extra Times file!\n\rNowhere"},
        {"unknown column", {"Oak", "END OF ROWS", "C==>D"}, "Unknown name in Add Extra Times file!\n\rC==>D"},
        {"end among rows", {"Oak"}, "Unexpected end of Add Extra Times file!"},
        {"end among columns", {"Oak", "END OF ROWS", cols}, "Unexpected end of Add Extra Times file!"},
        {"tables among rows", {"Oak", "END OF TABLES"}, "Unexpected END OF TABLES in AddETime.txt"},
        {"tables among columns", {"Oak", "END OF ROWS", "END OF TABLES"}, "Unexpected END OF TABLES in AddETime.txt"},
        {"columns among rows", {"Oak", "END OF COLUMNS"}, "Unexpected END OF COLUMNS in AddETime.txt!"},
        {"rows among columns", {"Oak", "END OF ROWS", "END OF ROWS"}, "Unexpected END OF ROWS in AddETime.txt!"},
        {"no rows", {"END OF ROWS", cols, "END OF COLUMNS"}, "Zero rows or zero columns in AddETime.txt!"},
        {"no columns", {"Oak", "END OF ROWS", "END OF COLUMNS"}, "Zero rows or zero columns in AddETime.txt!"},
        {"21 columns", wide, "Zero rows or zero columns in AddETime.txt!\n\rA==>B 21"},
        {"bad number", {"Oak", "Main 2", "END OF ROWS", cols, "END OF COLUMNS", "1", "1.2.3"},
         "Unable to read numbers in AddETime.txt!\n\rfield 1: \"1.2.3\" is not a number"},
    };
    for (const bool extra : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << (extra ? " extra" : " clock"));
            MemoryNetwork m;
            Labelled(m);
            if (!c.lines.empty()) m.Write(m.project(), extra ? "AddETime.txt" : "AddCTime.txt", Lines(c.lines));
            ReadLinkTimeTable(m.ctx, -1, extra);
            EXPECT_TRUE(m.ctx.Stopped());
            // A table error's detail begins with the file and line of the fault.
            const fixture::FileLocation shown = fixture::SplitFileLocation(m.LastError());
            // No file: the detail names it and its switch.
            const std::string box = c.lines.empty() ? c.box + "\n\rnot found; " + (extra ? "AddETimes" : "AddCTimes") +
                                                          " = Y reads it"
                                                    : c.box;
            EXPECT_EQ(shown.box, box) << m.LastError();
            if (!c.lines.empty()) {
                EXPECT_FALSE(shown.line.empty()) << m.LastError();
            }
        }
    }
}

TEST(AddedTimes, UpNodesOfTwoStreetLinks) {
    MemoryNetwork m;
    m.Node(1, 0, 0, 4);  // two street links and a connector
    m.Node(2, 10, 0, 4); // three street links
    m.Node(3, -10, 0);
    m.Node(4, 0, 10, 2);
    m.Node(5, 10, 10);
    m.Node(6, 20, 0);
    m.Link(3, 1, 2).LLength = 1.5;
    m.Link(4, 1, 3);
    m.Link(1, 2, 1).LLength = 2;  // one-way, starting at node 1
    m.Link(2, 5);
    m.Link(2, 6);
    m.Prepare();
    WriteUpNodes(m.ctx);
    EXPECT_EQ(m.TempFile("UpNodes.tmp"), "1 3 2  1.50000000000000E+0000  2.00000000000000E+0000 1 0 1 3\r\n");
}

}  // namespace
}  // namespace kez
