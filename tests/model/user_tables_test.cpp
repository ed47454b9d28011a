// Labelled user tables: the grammar of keywords, labels and class marks, the
// user trip tables with their format errors, and the workers' highway time tables.
#include <gtest/gtest.h>

#include "model/tables/labelled_table.h"
#include "model/tables/user_tables.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

class UserTripTable : public ::testing::Test {
protected:
    void SetUp() override {
        p.Write(p.reports(), "NodeLabl.txt", ScratchProject::Lines({"C Alpha", "C Beta", "E Gamma"}));
        p.ctx.model.network.NetworkZoneCount = 3;
        p.ctx.model.network.ZoneCount = 3;
        p.ctx.params.ClassList[2] = 'A';
        p.ctx.params.ClassList[3] = 'B';
        p.ctx.params.ClassList[4] = 'C';
        zones.Load(p.ctx, 3);
        table.Resize(3, 0);
    }
    void Read(const std::string& text, int classIndex = 1, double factor = 1.0, const std::string& code = "") {
        p.Write(p.project(), "AddVTrips" + code + ".txt", text);
        ReadUserTripTable(p.ctx, factor, classIndex, code, table, zones);
    }

    ScratchProject p;
    UserTableZones zones;
    ODTableArray table;
};

TEST(LabelledTableGrammar, KeywordsLabelsAndClassMarks) {
    EXPECT_EQ(KeywordOf("END OF ROWS B"), TableKeyword::EndOfRows);
    EXPECT_EQ(KeywordOf("END OF COLUMNSxyz"), TableKeyword::EndOfColumns);
    EXPECT_EQ(KeywordOf("END OF TABLES"), TableKeyword::EndOfTables);
    EXPECT_EQ(KeywordOf(" END OF TABLES"), TableKeyword::None);
    EXPECT_EQ(KeywordOf("end of tables"), TableKeyword::None);
    EXPECT_EQ(TrimLabel("  Zone 1   "), "  Zone 1");
    EXPECT_EQ(TrimLabel("     "), "");
    EXPECT_EQ(TrimLabel(std::string(30, 'x') + "tail"), std::string(30, 'x'));

    std::array<char, 11> classes{};
    classes.fill('-');
    classes[2] = 'A';
    classes[3] = 'B';
    classes[4] = 'C';
    struct Case {
        std::string line;
        int cls;
    } cases[] = {
        {"END OF ROWS", 1},
        {"END OF ROWS B", 3},
        {"END OF ROWS A B", 2},
        {"END OF ROWS C", 4},
        {"END OF ROWSB", 3},                               // the marks start at character 12
        {"END OF ROWS" + std::string(18, ' ') + "C", 4},   // character 30 is the last mark
        {"END OF ROWS" + std::string(19, ' ') + "C", 1},   // character 31 is beyond the marks
        {"END OF ROWS -", 1},                              // '-' names no class
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(TableClassOf(c.line, classes), c.cls);
    }
}

TEST_F(UserTripTable, EachFormatErrorStopsWithItsMessage) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string box;  // the fatal error's text: message, line break, detail (file and line first), number
    } cases[] = {
        {"unknown row label", {"Alpha", "Delta"}, "Unknown name in user trip table!\n\rAddVTrips.txt line 2: Delta"},
        {"unknown column label", {"Alpha", "END OF ROWS", "Gamma  x"}, "Unknown name in user trip table!\n\rAddVTrips.txt line 3: Gamma  x"},
        // A TAB or another control character is shown: the label does not look like one that matches.
        {"a label with a TAB", {"Alpha\t", "END OF ROWS"}, "Unknown name in user trip table!\n\rAddVTrips.txt line 1: Alpha<TAB>"},
        {"a label with a control character", {"Al\x01pha"},
         "Unknown name in user trip table!\n\rAddVTrips.txt line 1: Al<0x01>pha"},
        {"end among the rows", {"Alpha"}, "Unexpected end of user trip table!\n\rAddVTrips.txt line 2"},
        {"end among the columns", {"Alpha", "END OF ROWS", "Beta"}, "Unexpected end of user trip table!\n\rAddVTrips.txt line 4"},
        {"end where the next table starts", {"Alpha", "END OF ROWS", "Beta", "END OF COLUMNS", "1"},
         "Unexpected end of user trip table!\n\rAddVTrips.txt line 6"},
        {"END OF TABLES after a row", {"Alpha", "END OF TABLES"},
         "Unexpected END OF TABLES in user trip table!\n\rAddVTrips.txt line 2"},
        {"END OF TABLES among the columns", {"Alpha", "END OF ROWS", "END OF TABLES"},
         "Unexpected END OF TABLES in user trip table!\n\rAddVTrips.txt line 3"},
        {"END OF COLUMNS among the rows", {"Alpha", "END OF COLUMNS"},
         "Unexpected END OF COLUMNS in user trip table!\n\rAddVTrips.txt line 2"},
        {"END OF ROWS among the columns", {"Alpha", "END OF ROWS", "Beta", "END OF ROWS"},
         "Unexpected END OF ROWS in user trip table!\n\rAddVTrips.txt line 4"},
        {"no rows", {"END OF ROWS", "Alpha", "END OF COLUMNS"},
         "Zero rows or zero columns in a trip table!\n\rAddVTrips.txt line 3"},
        {"no columns", {"Alpha", "END OF ROWS", "END OF COLUMNS"},
         "Zero rows or zero columns in a trip table!\n\rAddVTrips.txt line 3"},
        {"more rows than zones", {"Alpha", "Beta", "Gamma", "Alpha", "END OF ROWS"},
         "Zero rows or zero columns in a trip table!\n\rAddVTrips.txt line 4: Alpha 4"},
        {"more columns than zones", {"Alpha", "END OF ROWS", "Alpha", "Beta", "Gamma", "Beta"},
         "Zero rows or zero columns in a trip table!\n\rAddVTrips.txt line 6: Beta 4"},
        {"unreadable number",
         {"Alpha", "Beta", "END OF ROWS", "Gamma", "END OF COLUMNS", "1", "1-2", "END OF TABLES"},
          "Unable to read numbers in user trip table!\n\rAddVTrips.txt line 7 field 1: \"1-2\" is not a number"},
        {"unreadable number in a table of another class",
         {"Alpha", "END OF ROWS B", "Gamma", "END OF COLUMNS", "--", "END OF TABLES"},
          "Unable to read numbers in user trip table!\n\rAddVTrips.txt line 5 field 1: \"--\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchProject q;
        q.Write(q.reports(), "NodeLabl.txt", ScratchProject::Lines({"C Alpha", "C Beta", "E Gamma"}));
        q.ctx.model.network.NetworkZoneCount = q.ctx.model.network.ZoneCount = 3;
        q.ctx.params.ClassList[3] = 'B';
        UserTableZones z;
        z.Load(q.ctx, 3);
        ODTableArray t;
        t.Resize(3, 0);
        const std::string text = ScratchProject::Lines(c.lines);
        q.Write(q.project(), "AddVTrips.txt", text);
        ReadUserTripTable(q.ctx, 1, 1, "", t, z);
        EXPECT_TRUE(q.ctx.Stopped());
        EXPECT_EQ(q.LastError(), c.box);
        EXPECT_EQ(q.Read(q.project(), "AddVTrips.txt"), text);
    }
}

TEST_F(UserTripTable, StoresTheTablesOfItsClassTimesTheFactor) {
    Read(ScratchProject::Lines({
        "Alpha",
        "Beta   ",                                         // trailing blanks match
        "END OF ROWS A",
        "Gamma" + std::string(25, ' ') + "ignored",       // a label is its first 30 characters
        "Alpha",
        "END OF COLUMNS",
        "1, 2 extra text",
        "3",                                              // the missing column reads 0
        "Alpha",
        "END OF ROWS",                                    // class 1: read and dropped
        "Beta",
        "END OF COLUMNS",
        "99",
        "Alpha",
        "END OF ROWS B A",                                // class 2 (A) wins over class 3 (B)
        "Gamma",
        "END OF COLUMNS",
        "7",                                              // the later value stands
        "END OF TABLES",
    }), 2, 0.5);
    EXPECT_FALSE(p.ctx.Stopped()) << p.LastError();
    EXPECT_FLOAT_EQ(table(1, 3), 3.5f);
    EXPECT_FLOAT_EQ(table(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(table(2, 3), 1.5f);
    EXPECT_FLOAT_EQ(table(2, 1), 0.0f);
    EXPECT_FLOAT_EQ(table(1, 2), 0.0f);  // the class 1 table stored nothing
    EXPECT_TRUE(zones.used[1] && zones.used[2] && zones.used[3]);
    EXPECT_TRUE(p.ctx.model.TableColumnsRead);
}

// A character after "END OF ROWS" that is no letter of a class in use marks
// nothing: the table goes where its other marks (or none) send it, and the History
// and the error output name the file, the line, the character and that class.
TEST(LabelledTableGrammar, MarksThatNameNoClassAreNamedAndTheTableKeepsItsClass) {
    const std::string inUse = " (letters in use: A, B, C); the table was read as class ";
    struct Case {
        std::string endOfRows;
        int cls;              // the class whose table holds the value
        std::string warning;  // the line of the History and the error output; empty: none
        const char* letters = "ABC";  // ClassList 2..4
    } cases[] = {
        {"END OF ROWS", 1, ""},
        {"END OF ROWS\tB  ", 3, ""},                                 // blanks and TABs mark nothing
        {"END OF ROWS" + std::string(19, ' ') + "x", 1, ""},          // character 31 is beyond the marks
        {"END OF ROWSa", 1, "AddVTrips.txt line 2: \"a\" after END OF ROWS names no class in use" + inUse + "1"},
        {"END OF ROWS D", 1, "AddVTrips.txt line 2: \"D\" after END OF ROWS names no class in use" + inUse + "1"},
        {"END OF ROWS b x B x", 3,
         "AddVTrips.txt line 2: \"b\", \"x\" after END OF ROWS name no class in use" + inUse + "B"},
        {"END OF ROWS -\x01" "C", 4,
         "AddVTrips.txt line 2: \"-\", \"<0x01>\" after END OF ROWS name no class in use" + inUse + "C"},
        {"END OF ROWS A", 1,
         "AddVTrips.txt line 2: \"A\" after END OF ROWS names no class in use (no class has a letter); the table "
         "was read as class 1",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endOfRows);
        ScratchProject q;
        q.Write(q.reports(), "NodeLabl.txt", ScratchProject::Lines({"C Alpha", "C Beta"}));
        q.ctx.model.network.NetworkZoneCount = q.ctx.model.network.ZoneCount = 2;
        for (int k = 2; k <= 4; ++k) q.ctx.params.ClassList[k] = c.letters[0] != 0 ? c.letters[k - 2] : '-';
        UserTableZones z;
        z.Load(q.ctx, 2);
        const std::string text =
            ScratchProject::Lines({"Alpha", c.endOfRows, "Beta", "END OF COLUMNS", "7", "END OF TABLES"});
        q.Write(q.project(), "AddVTrips.txt", text);
        // Each class in use reads the file, as a pass does; the finding is said once.
        for (int k = 1; k <= 4; ++k) {
            ODTableArray t;
            t.Resize(2, 0);
            ReadUserTripTable(q.ctx, 1, k, "", t, z);
            EXPECT_FLOAT_EQ(t(1, 2), k == c.cls ? 7.0f : 0.0f) << "class " << k;
        }
        EXPECT_FALSE(q.ctx.Stopped()) << q.LastError();
        const std::vector<std::string> said = c.warning.empty() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{c.warning};
        EXPECT_EQ(q.host.readingWarnings, said);
        EXPECT_EQ(q.host.historyLines, said);
        EXPECT_EQ(q.Read(q.project(), "AddVTrips.txt"), text);
    }
}

// A labelled table's rows end where a label stands: a row label of the next
// table that is a number ("1") is no row of this one, so the empty last row
// before it is a row of empty cells. A line of commas after a table's last row
// holds no value, as a line of TABs there does, and is passed over; among the
// rows it is a row of empty cells.
TEST(UserTripTableRows, LabelsThatAreNumbersAndLinesOfCommasAfterTheRows) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<float> cells;  // (1,3), (2,3), (1,1), (2,1)
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"an empty last row before a numeric label",
         {"1", "2", "END OF ROWS", "3", "END OF COLUMNS", "5", "\t", "1", "2", "END OF ROWS", "1", "END OF COLUMNS", "7",
          "8", "END OF TABLES"},
         {5, 0, 7, 8},
         {"AddVTrips.txt line 7: a row of empty cells (a line of TABs) read as 0"}},
        {"a line of commas after the last row",
         {"1", "2", "END OF ROWS", "3", "END OF COLUMNS", "5", "6", ",,,", "END OF TABLES"}, {5, 6, 0, 0}, {}},
        {"a line of commas among the rows",
         {"1", "2", "END OF ROWS", "3", "1", "END OF COLUMNS", ",,", "6,4", "END OF TABLES"}, {0, 6, 0, 4},
         {"AddVTrips.txt line 7: a row of empty cells (a line of commas) read as 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchProject q;
        q.Write(q.reports(), "NodeLabl.txt", ScratchProject::Lines({"C 1", "C 2", "E 3"}));
        q.ctx.model.network.NetworkZoneCount = q.ctx.model.network.ZoneCount = 3;
        UserTableZones z;
        z.Load(q.ctx, 3);
        ODTableArray t;
        t.Resize(3, 0);
        q.Write(q.project(), "AddVTrips.txt", ScratchProject::Lines(c.lines));
        ReadUserTripTable(q.ctx, 1, 1, "", t, z);
        EXPECT_FALSE(q.ctx.Stopped()) << q.LastError();
        EXPECT_EQ((std::vector<float>{t(1, 3), t(2, 3), t(1, 1), t(2, 1)}), c.cells);
        EXPECT_EQ(q.host.readingWarnings, c.named);
    }
}

TEST_F(UserTripTable, LabelsMatchOnlyAsWrittenAndWithinTheZonesInHand) {
    struct Case {
        const char* label;
        int zoneCount;
        bool matches;
    } cases[] = {
        {"Beta", 3, true}, {" Beta", 3, false}, {"beta", 3, false}, {"Gamma", 2, false}, {"Gamma", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MatchZoneLabel(zones, c.label, c.zoneCount).has_value(), c.matches);
    }
}

TEST_F(UserTripTable, OnlyEndOfTablesOrNoFileStoresNothing) {
    Read(ScratchProject::Lines({"END OF TABLES"}));
    ReadUserTripTable(p.ctx, 1, 1, "Z", table, zones);  // no "AddVTripsZ.txt"
    EXPECT_FALSE(p.ctx.Stopped());
    EXPECT_TRUE(p.host.messageBoxes.empty());
    EXPECT_FALSE(zones.used[1] || zones.used[2] || zones.used[3]);
}

TEST_F(UserTripTable, PerIntervalFilesCarryTheIntervalNumber) {
    p.ctx.params.IntervalAddVTrips = 'M';
    p.ctx.run.CurrentInterval = 3;
    p.Write(p.project(), "AddVTripsA3.txt",
            ScratchProject::Lines({"Beta", "END OF ROWS", "Beta", "END OF COLUMNS", "4", "END OF TABLES"}));
    p.Write(p.project(), "AddVTripsA.txt",
            ScratchProject::Lines({"Beta", "END OF ROWS", "Beta", "END OF COLUMNS", "9", "END OF TABLES"}));
    ReadUserTripTable(p.ctx, 1, 1, "A", table, zones);
    EXPECT_FLOAT_EQ(table(2, 2), 4.0f);
}

TEST(HighwayTimeTables, ReadsEveryWorkersFileOfTheClassCode) {
    ScratchProject p;
    p.ctx.model.network.NetworkZoneCount = 3;
    p.ctx.run.ThreadCount = 1;
    p.ctx.params.ClassList[2] = 'K';
    // Class 2 shares class 1's files until it differs from class 1.
    EXPECT_EQ(HighwayTimeCode(p.ctx, 2), "");
    p.ctx.params.ClassTimeWeight[2] = 2.0;
    EXPECT_EQ(HighwayTimeCode(p.ctx, 2), "K");
    p.Write(p.temp(), "HTimes0K.tmp", ScratchProject::Lines({"2 5 6 7", "9 1 1 1", "0 8 8 8"}));
    p.Write(p.temp(), "HTimes1K.tmp", ScratchProject::Lines({"1 1 2", "3"}));  // a row may run over lines
    TimeTableArray times;
    times.Resize(3, 0);
    ReadHighwayTimeTables(p.ctx, 2, times);
    EXPECT_EQ(times(2, 3), 7);
    EXPECT_EQ(times(1, 2), 2);
    EXPECT_EQ(times(1, 3), 3);
    EXPECT_EQ(times(0, 1), 0);  // origins outside 1..zones are passed over
}

}  // namespace
}  // namespace kez
