// The labelled select-link and ground-record conversions on small hand-made
// files: the record groups, the link-to-link matrix in both forms, the folders
// of the ground records, and every refusal with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/scratch_folder.h"
#include "tools/select_records.h"

namespace kez {
namespace {

using fixture::LinkLabelLine;

// Labels stand in a 30-character column in the expected output, so "L1" is followed by 28 blanks
// and "Main 3rd-4th" by 18.
std::string Pad(const std::string& label) { return label + std::string(30 - label.size(), ' '); }

// Each test builds its own project, so files written or removed by one case never reach another.
struct SelectProject : fixture::ScratchProject {
    SelectProject() {
        std::vector<std::string> zones;
        // Six zone labels, so destinations 1 to 6 are valid; the refusal cases use 7 and 0 as the
        // first invalid numbers on either side.
        for (int z = 1; z <= 6; ++z) zones.push_back("C Zone " + std::to_string(z));
        // The labels carry a leading "C " that the expected output leaves out ("C Zone 5" is shown
        // as "Zone 5").
        Write(reports(), "NodeLabl.txt", Lines(zones));
        // Links 1, 2 and 3 and link 17 get labels; link 17 is the one the record tests select, and
        // a record or select link with any other number has no label.
        Write(reports(), "LinkLabl.txt",
              Lines({LinkLabelLine("L1", 1), LinkLabelLine("L2", 2), LinkLabelLine("L3", 3),
                     LinkLabelLine("Main 3rd-4th", 17)}));
    }

    // The select list and the records.
    void Records(const std::string& folder, const std::string& name, const std::vector<std::string>& selectLinks,
                 const std::vector<std::string>& records) {
        // The select links come first, then the "32001000" line, then the records; a file without
        // that line is refused with "Cannot read" in the refusal cases.
        std::vector<std::string> lines = selectLinks;
        lines.push_back("32001000");
        lines.insert(lines.end(), records.begin(), records.end());
        Write(folder, name, Lines(lines));
    }

    // Fills one SelectConversion and returns what ConvertSelectRecords reports; failures are seen
    // through the host's message boxes.
    bool Convert(const std::string& source, bool addSelMatrix, SelectOptions options, int interval = 0) {
        SelectConversion c;
        c.source = source;
        c.AddSelMatrix = addSelMatrix;
        c.options = options;
        c.interval = interval;
        return ConvertSelectRecords(ctx, c);
    }
};

// A record holds link, direction, origin, destination, a field left at 0, and the value; direction
// 0 gives the "A ==> B" heading and 1 "B ==> A", and origins group the destinations beneath them.
TEST(SelectConversion, RecordsAreGroupedByLinkDirectionAndOrigin) {
    SelectProject p;
    p.Records(p.reports(), "Select.txt", {"17"},
              {"17 0 3 5 0 10.5", "17 0 3 6 0 2", "17 0 4 6 0 0.1", "17 1 3 5 0 4", "17 1 2 2 0 0.2"});
    // With the options {false, 1, 0.5} the expected text shows one decimal ("2.0") and leaves out
    // 0.1 and 0.2, both under 0.5, so origin 4 and the second origin 3 group under "B ==> A" have
    // no rows.
    ASSERT_TRUE(p.Convert(p.reports() + "Select.txt", false, {false, 1, 0.5}));
    EXPECT_EQ(p.Read(p.reports(), "SelectL.txt"),
              p.Lines({Pad("Main 3rd-4th") + "  A ==> B", "     Zone 3", "          " + Pad("Zone 5") + "        10.5",
                       "          " + Pad("Zone 6") + "         2.0", Pad("Main 3rd-4th") + "  B ==> A", "     Zone 3",
                       "          " + Pad("Zone 5") + "         4.0"}));
    // A conversion that succeeds shows no message box at all.
    EXPECT_TRUE(p.host.messageBoxes.empty());
}

// The record has three extra fields; the heading names interval 2 and class 1, and the option 2
// gives two decimals ("3.00").
TEST(SelectConversion, RecordsWithIntervalAndClassNameThemInTheHeading) {
    SelectProject p;
    p.Records(p.reports(), "Select2.txt", {"17"}, {"17 1 1 2 0 3 0 2 1"});
    // The source still names Select.txt: the interval 2 makes the conversion read Select2.txt and
    // write SelectL2.txt.
    ASSERT_TRUE(p.Convert(p.reports() + "Select.txt", false, {false, 2, 0}, 2));
    EXPECT_EQ(p.Read(p.reports(), "SelectL2.txt"),
              p.Lines({Pad("Main 3rd-4th") + "  B ==> A  Interval: 2  Class: 1", "     Zone 1",
                       "          " + Pad("Zone 2") + "        3.00"}));
}

// The same ground source converts twice: interval 0 reads Ground.tmp and keeps GroundL.txt in the
// temporary folder, while interval 2 reads Ground2.tmp and writes GroundL2.txt to the reports
// folder.
TEST(SelectConversion, GroundRecordsOfThePeriodStayInTheTemporaryFolder) {
    SelectProject p;
    p.Records(p.temp(), "Ground.tmp", {"1"}, {"1 0 1 2 0 5"});
    p.Records(p.temp(), "Ground2.tmp", {"1"}, {"1 0 1 2 0 6"});
    ASSERT_TRUE(p.Convert(p.temp() + "Ground.tmp", false, {true, 1, 0}, 0));
    ASSERT_TRUE(p.Convert(p.temp() + "Ground.tmp", false, {true, 1, 0}, 2));
    EXPECT_NE(p.Read(p.temp(), "GroundL.txt").find("         5.0"), std::string::npos);
    EXPECT_NE(p.Read(p.reports(), "GroundL2.txt").find("         6.0"), std::string::npos);
    // The period output must not also show up among the reports.
    EXPECT_FALSE(p.Exists(p.reports(), "GroundL.txt"));
}

// Three select links give six indices and fifteen values in row order; index 4 is link 1 "B ==> A".
TEST(SelectConversion, SelMatrixLWritesTheRowsOfTheUpperTriangle) {
    SelectProject p;
    p.Records(p.reports(), "Select.txt", {"1", "2", "3"}, {});
    // Row lengths 5, 4, 3, 2, 1 add up to 15. The 2.5 is the 4th value of row 1, column 5, which
    // is L2 "B ==> A". The 1 opens row 4 and so is also column 5. The -1 is row 3, column 5.
    const double values[15] = {0, 0, 0, 2.5, 0, /*row 2*/ 0, 0, 0, 0, /*row 3*/ 0, -1, 0, /*row 4*/ 1, 0, /*row 5*/ 0};
    std::vector<std::string> matrix;
    // Every line has the same four leading fields, so only its position in the file decides which
    // cell its last field fills.
    for (double v : values) matrix.push_back("1 0 2 0 " + std::to_string(v));
    p.Write(p.reports(), "SelMatrix.txt", p.Lines(matrix));

    // With zeros left out, only rows 1 and 4 hold a positive value, so only their headings and
    // values appear.
    ASSERT_TRUE(p.Convert(p.reports() + "SelMatrix.txt", false, {true, 1, 0}));
    EXPECT_EQ(p.Read(p.reports(), "SelMatrixL.txt"),
              p.Lines({Pad("L1") + " A ==> B", "     " + Pad("L2") + " B ==> A         2.5", Pad("L1") + " B ==> A",
                       "     " + Pad("L2") + " B ==> A         1.0"}));

    // With zeros: every row's heading and every value but the negative one.
    ASSERT_TRUE(p.Convert(p.reports() + "SelMatrix.txt", false, {false, 1, 0}));
    const std::string all = p.Read(p.reports(), "SelMatrixL.txt");
    // Five row headings (the sixth row has no cells) plus 14 values: all 15 but the -1.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 5 + 14);
    EXPECT_EQ(all.find("-1.0"), std::string::npos);
}

// The run's own lines put the pair in columns of 6, 2, 6 and 2; the highest link
// number runs into the direction before it.
TEST(SelectConversion, AMatrixLineOfASixDigitLinkIsReadByItsColumns) {
    SelectProject p;
    p.Records(p.reports(), "Select.txt", {"1", "2", "3"}, {});
    // Read by columns, the second line is "     3", " 0", "100000", " 1": link 100000 is no select
    // link, so only the 5 of the first line reaches the table.
    p.Write(p.reports(), "SelMatrix.txt", p.Lines({"     1 0     2 0 5", "     3 0100000 1 7"}));
    // LastError is printed so that a refusal of the six-digit line shows its message in the
    // failure.
    ASSERT_TRUE(p.Convert(p.reports() + "SelMatrix.txt", true, {true, 2, 0.5})) << p.LastError();
    EXPECT_EQ(p.Read(p.reports(), "AddSelMatrix.txt"),
              p.Lines({Pad("L1"), "END OF ROWS", Pad("L2"), "END OF COLUMNS", "         5.00", "END OF TABLES"}));
}

TEST(SelectConversion, AddSelMatrixWithNoZerosKeepsTheUsedRowsAndColumns) {
    SelectProject p;
    p.Records(p.reports(), "Select.txt", {"1", "2", "3"}, {});
    // The first two lines add up in the L1 row, L2 column, whatever their directions: 5 + 1 = 6.
    // Link 9 is no select link and is dropped. The 0.2 falls under the 0.5 threshold.
    p.Write(p.reports(), "SelMatrix.txt", p.Lines({"1 0 2 0 5", "1 1 2 1 1", "3 0 2 0 0.2", "9 0 1 0 7"}));
    ASSERT_TRUE(p.Convert(p.reports() + "SelMatrix.txt", true, {true, 2, 0.5}));
    // Only the rows and columns that keep a value are listed, each block closed by its END line.
    EXPECT_EQ(p.Read(p.reports(), "AddSelMatrix.txt"),
              p.Lines({Pad("L1"), "END OF ROWS", Pad("L2"), "END OF COLUMNS", "         6.00", "END OF TABLES"}));

    // With zeros kept and no decimals, all three links make rows and columns, and each cell takes
    // 13 characters. The 0.2 of L3 to L2 prints as 0.
    ASSERT_TRUE(p.Convert(p.reports() + "SelMatrix.txt", true, {false, 0, 0}));
    EXPECT_EQ(p.Read(p.reports(), "AddSelMatrix.txt"),
              p.Lines({Pad("L1"), Pad("L2"), Pad("L3"), "END OF ROWS", Pad("L1"), Pad("L2"), Pad("L3"),
                       "END OF COLUMNS", "            0            6            0",
                       "            0            0            0", "            0            0            0",
                       "END OF TABLES"}));
}

// A refusal shows one "File Convert" box and returns false, but leaves the run going.
TEST(SelectConversion, EachRefusalShowsItsMessageAndLeavesTheStopFlag) {
    struct Case {
        const char* what;
        std::function<void(SelectProject&)> prepare;
        std::string source;  // in the reports folder
        bool addSelMatrix;
        int interval;
        const char* message;
    };
    // Builds a prepare step that writes Select.txt with the given links and records.
    const auto select = [](std::vector<std::string> links, std::vector<std::string> records) {
        return [=](SelectProject& p) { p.Records(p.reports(), "Select.txt", links, records); };
    };
    const std::string sixRecords = "17 0 3 6 0 1";
    const Case cases[] = {
        {"no zone labels", [](SelectProject& p) { std::filesystem::remove(p.reports() + "NodeLabl.txt"); },
         "Select.txt", false, 0, "Cannot find NodeLabl.txt."},
        {"no link labels", [](SelectProject& p) { std::filesystem::remove(p.reports() + "LinkLabl.txt"); },
         "Select.txt", false, 0, "Cannot find LinkLabl.txt."},
        {"a link label past 100000",
         [](SelectProject& p) { p.Write(p.reports(), "LinkLabl.txt", p.Lines({LinkLabelLine("Far", 100001)})); },
         "Select.txt", false, 0, "Incompatible files."},
        {"zone labels past 6000",
         [](SelectProject& p) {
             // 6001 zone labels, one past the number the conversion accepts, with an otherwise
             // valid record.
             p.Write(p.reports(), "NodeLabl.txt", p.Lines(std::vector<std::string>(6001, "C Zone")));
             p.Records(p.reports(), "Select.txt", {"17"}, {"17 0 3 6 0 1"});
         },
         "Select.txt", false, 0, "Incompatible files."},
        {"a destination past the zone labels", select({"17"}, {"17 0 3 7 0 1"}), "Select.txt", false, 0,
         "Incompatible files."},
        {"zone 0", select({"17"}, {"17 0 0 6 0 1"}), "Select.txt", false, 0, "Incompatible files."},
        {"a record link without a label", select({"17"}, {"5 0 3 6 0 1"}), "Select.txt", false, 0,
         "Incompatible files."},
        {"a missing interval file", select({"17"}, {sixRecords}), "Select.txt", false, 3, "Cannot find Select3.txt"},
        {"a missing period file", [](SelectProject&) {}, "Select.txt", false, 0, "Cannot find Select.txt"},
        {"no end of the select list",
         [](SelectProject& p) { p.Write(p.reports(), "Select.txt", p.Lines({"17"})); }, "Select.txt", false, 0,
         "Cannot read Select.txt"},
        // A select link no integer holds, and a record link beyond any link.
        {"a select link beyond the 64-bit range", select({"3200100077777777777777777777777"}, {}), "Select.txt", false, 0,
         "Cannot read Select.txt"},
        {"a record link beyond the 64-bit range", select({"17"}, {"1e30 0 3 6 0 1"}), "Select.txt", false, 0,
         "Incompatible files."},
        {"a missing matrix", select({"1"}, {}), "SelMatrix.txt", false, 0, "Cannot find SelMatrix.txt."},
        {"a short matrix",
         [](SelectProject& p) {
             // Three select links need 15 values; 14 lines leave the matrix short.
             p.Records(p.reports(), "Select.txt", {"1", "2", "3"}, {});
             p.Write(p.reports(), "SelMatrix.txt", p.Lines(std::vector<std::string>(14, "1 0 2 0 1")));
         },
         "SelMatrix.txt", false, 0, "Cannot read SelMatrix.txt."},
        {"a matrix select link without a label",
         [](SelectProject& p) {
             // Link 8 is selected but has no label, so the matrix refers to a link the labels
             // cannot name.
             p.Records(p.reports(), "Select.txt", {"1", "8"}, {});
             p.Write(p.reports(), "SelMatrix.txt", p.Lines({"1 0 8 0 1"}));
         },
         "SelMatrix.txt", true, 0, "Incompatible files."},
        {"over 50000 select links for SelMatrixL",
         [](SelectProject& p) {
             // 50001 select links with an empty matrix: the count alone is refused before any
             // value is needed.
             p.Records(p.reports(), "Select.txt", std::vector<std::string>(50001, "1"), {});
             p.Write(p.reports(), "SelMatrix.txt", "");
         },
         "SelMatrix.txt", false, 0, "Incompatible files."},
    };
    // Every case gets a fresh project, so exactly one box is expected each time.
    for (const Case& c : cases) {
        SelectProject p;
        c.prepare(p);
        EXPECT_FALSE(p.Convert(p.reports() + c.source, c.addSelMatrix, {false, 1, 0}, c.interval)) << c.what;
        ASSERT_EQ(p.host.messageBoxes.size(), 1u) << c.what;
        // Messages are compared whole, so a trailing period ("SelMatrix.txt.") or its absence
        // ("Select.txt") matters.
        EXPECT_EQ(p.host.messageBoxes[0].text, c.message) << c.what;
        EXPECT_EQ(p.host.messageBoxes[0].caption, "File Convert") << c.what;
        // The stop flag stays clear even though the conversion failed.
        EXPECT_FALSE(p.ctx.Stopped()) << c.what;
    }
}

}  // namespace
}  // namespace kez
