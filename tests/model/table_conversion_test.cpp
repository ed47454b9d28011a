// Binary table conversion: value format, whole tables, the per-worker join of
// the class disutility tables, the transit transpose, destinations, failures
// (message 589) and the stop flag, which the conversion never clears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/tables/od_rows.h"
#include "model/tables/table_conversion.h"
#include "platform/recording_host.h"
#include "platform/text_reader.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ReadFile;
using fixture::WriteFile;

using Cell = std::function<double(int, int)>;

double Whole(int r, int c) { return r * 1000 + c; }

// An OD-row file as the writers lay it out: per row the values as singles,
// then zeros up to the next multiple of 60.
std::string TableBytes(const std::vector<int>& rowZones, int zones, const Cell& cell) {
    const int perRow = RecordsPerRowFor(zones) * kValuesPerRecord;
    std::string bytes;
    for (int r : rowZones) {
        std::vector<float> row(perRow, 0.0f);
        for (int c = 1; c <= zones; ++c) row[c - 1] = static_cast<float>(cell(r, c));
        bytes.append(reinterpret_cast<const char*>(row.data()), row.size() * sizeof(float));
    }
    return bytes;
}

std::vector<int> ZonesFromTo(int first, int last) {
    std::vector<int> zones;
    for (int z = first; z <= last; ++z) zones.push_back(z);
    return zones;
}

std::string Label(int zone) { return "Zone " + std::to_string(zone); }

// The text the conversion must write for integral values.
std::string ExpectedText(int zones, const std::string& rowsLine, const Cell& cell) {
    std::string text;
    for (int z = 1; z <= zones; ++z) text += Label(z) + "\r\n";
    text += rowsLine + "\r\n";
    for (int z = 1; z <= zones; ++z) text += Label(z) + "\r\n";
    text += "END OF COLUMNS\r\n";
    for (int r = 1; r <= zones; ++r) {
        for (int c = 1; c <= zones; ++c) {
            const std::string v = std::to_string(static_cast<long long>(cell(r, c)));
            text += " " + std::string(10 - v.size(), ' ') + v;
        }
        text += "\r\n";
    }
    return text + "END OF TABLES\r\n";
}

struct Project : fixture::ScratchProject {
    Project() {
        ctx.params.CascadeClass = '-';
        ctx.params.AddVTripsPlace = 'C';
    }

    // "NodeLabl.txt" as the network read writes it: kind letter, blank, label.
    void WriteLabels(int zones) {
        std::string text;
        for (int z = 1; z <= zones; ++z) text += std::string(z % 7 == 0 ? "E " : "C ") + Label(z) + "\r\n";
        WriteFile(reports() + "NodeLabl.txt", text);
    }

    void WriteTable(const std::string& path, int zones, const Cell& cell = Whole) {
        WriteFile(path, TableBytes(ZonesFromTo(1, zones), zones, cell));
    }

    std::string Output(const std::string& folder, const std::string& name = "Out.txt") const {
        return ReadFile(folder + name);
    }

    // Message 589 stopped the run; its detail (after the line break) names `file`.
    bool Failed589(const std::string& file = "") const {
        if (!ctx.Stopped() || host.messageBoxes.size() != 1 || host.messageBoxes[0].caption != "Terminating") return false;
        const std::string head = "Cannot cascade table!\n\r";
        // File names are matched without regard to case, as the run finds them.
        const auto lower = [](std::string t) {
            for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return t;
        };
        const std::string text = lower(host.messageBoxes[0].text);
        return text.rfind(lower(head), 0) == 0 && text.find(lower(file), head.size()) != std::string::npos;
    }
};

// Half a unit of the last digit a value's text shows: how far the text may lie
// from the value it was rounded from.
double HalfLastPlace(const std::string& text) {
    const std::size_t e = text.find('E');
    const std::string mantissa = text.substr(0, e);
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
    return 0.5 * std::pow(10.0, exponent - decimals);
}

TEST(TableConversion, ValuesTakeTenCharactersRoundedToTheDigitsThatFit) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        // Shown exactly in fixed notation.
        {0, "         0"},
        {0.25, "      0.25"},
        {1.5, "       1.5"},
        {100, "       100"},
        {1234567.5, " 1234567.5"},
        {-2.5, "      -2.5"},
        {-0.0, "         0"},
        // Longer: rounded to the decimals that fit (where cutting gave the same digits, the same text).
        {static_cast<float>(0.1), "0.10000000"},
        {0.123456789, "0.12345679"},
        {1e-7, "0.00000010"},
        {-0.0000012345, "-0.0000012"},
        {9.9999999999, "10.0000000"},  // rounding up adds an integral digit
        {1234567890.5, "1234567890"},  // halves to the even neighbour
        {-123456789.5, "-123456790"},
        // No significant digit left in fixed notation: the scientific form.
        {1.5e-9, "1.5000E-09"},
        {-4e-9, "-4.000E-09"},
        {-4.9e-324, "-4.94E-324"},
        // Beyond 10 integral characters the magnitude must survive.
        {1e10, "1.0000E+10"},
        {9999999999.7, "1.0000E+10"},
        {12345678901.0, "1.2346E+10"},
        {-1.5e10, "-1.500E+10"},
        {-1234567890.0, "-1.235E+09"},
        {2.5e100, "2.500E+100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = FormatTableValue(c.value);
        EXPECT_EQ(text, c.text);
        const std::string shown = text.substr(text.find_first_not_of(' '));
        double back = 0;
        ASSERT_TRUE(ParseReal(shown, back));
        EXPECT_LE(std::abs(back - c.value), HalfLastPlace(shown) * (1 + 1e-9)) << back;
    }
}

// 120 zones: two records a row. The rows are rows of N values whatever
// ZoneCount holds, and the class letter follows "END OF ROWS".
TEST(TableConversion, WholeTableInZoneOrder) {
    struct Case {
        char cascadeClass;
        const char* rowsLine;
    } cases[] = {{'-', "END OF ROWS"}, {'B', "END OF ROWS B"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowsLine);
        Project p;
        p.WriteLabels(120);
        p.WriteTable(p.temp() + "AutoTrip.tmp", 120);
        p.ctx.params.CascadeClass = c.cascadeClass;
        p.ctx.model.network.ZoneCount = 5;
        ConvertBinaryTable(p.ctx, p.temp() + "AutoTrip.tmp", "Out.txt", kReportsDestination, false, 0);
        EXPECT_FALSE(p.ctx.Stopped());
        EXPECT_EQ(p.Output(p.reports()), ExpectedText(120, c.rowsLine, Whole));
    }
}

TEST(TableConversion, IntervalFileNameAndDestinations) {
    struct Case {
        int destination;
        char addVTripsPlace;
        bool addXTimes;
        std::string (Project::*folder)() const;
        const char* subFolder;  // when the folder is not one of the project's
    } cases[] = {
        {kCascadeDestination, 'C', false, &Project::cascade, nullptr},
        {kAddVTripsDestination, 'C', false, &Project::cascade, nullptr},
        {kAddVTripsDestination, 'A', false, nullptr, "addv"},
        {kProjectDestination, 'C', false, &Project::project, nullptr},
        {kReportsDestination, 'C', false, &Project::reports, nullptr},
        {kAddXTimesDestination, 'C', false, &Project::cascade, nullptr},
        {kAddXTimesDestination, 'C', true, nullptr, "addx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.destination << c.addVTripsPlace << c.addXTimes);
        Project p;
        p.WriteLabels(3);
        // Interval 3 of "Table.bin" is "Table3.bin".
        p.WriteTable(p.temp() + "Table3.bin", 3);
        p.ctx.params.AddVTripsPlace = c.addVTripsPlace;
        p.ctx.params.AddVTripsDirectory = p.folder.SubFolder("addv");
        if (c.addXTimes) p.ctx.params.AddXTimesDirectory = p.folder.SubFolder("addx");
        ConvertBinaryTable(p.ctx, p.temp() + "Table.bin", "Out.txt", c.destination, false, 3);
        const std::string folder = c.folder != nullptr ? (p.*c.folder)() : p.folder.Folder() + c.subFolder + "/";
        EXPECT_EQ(p.Output(folder), ExpectedText(3, "END OF ROWS", Whole));
    }
}

// The path workers write a class disutility table as one piece per worker, its
// rows in the worker's origin order; the join must equal the table written in
// zone order, whichever worker handled which zones.
TEST(TableConversion, PerWorkerJoinEqualsZoneOrder) {
    constexpr int kZones = 100;
    std::mt19937 random(7);
    std::vector<int> low = ZonesFromTo(1, 50), high = ZonesFromTo(51, 100);
    std::shuffle(low.begin(), low.end(), random);
    std::shuffle(high.begin(), high.end(), random);
    const Cell cell = [](int r, int c) { return r * 100.0 + c + 0.25; };
    struct Case {
        std::vector<int> worker0, worker1;
        char letter;
        int interval;
    } cases[] = {{low, high, 'A', 0}, {high, low, 'A', 2}, {low, high, '-', 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.worker0[0] << c.letter << c.interval);
        Project p;
        p.WriteLabels(kZones);
        p.WriteTable(p.temp() + "whole.bin", kZones, cell);
        ConvertBinaryTable(p.ctx, p.temp() + "whole.bin", "Zone order.txt", kReportsDestination, false, 0);
        const std::string name = std::string(1, c.letter) + (c.interval ? std::to_string(c.interval) : "");
        const std::vector<int>* lists[] = {&c.worker0, &c.worker1};
        for (int w = 0; w < 2; ++w) {
            std::string list;
            for (int o : *lists[w]) list += std::to_string(o) + "\r\n";
            WriteFile(p.temp() + "PathThread" + std::to_string(w) + name + ".tmp", list);
            WriteFile(p.reports() + "HighDis" + std::to_string(w) + name + ".bin", TableBytes(*lists[w], kZones, cell));
        }
        ConvertBinaryTable(p.ctx, p.reports() + "HighDis" + c.letter + ".bin", "Joined.txt", kReportsDestination, true,
                           c.interval);
        EXPECT_FALSE(p.ctx.Stopped());
        const std::string joined = p.Output(p.reports(), "Joined.txt");
        EXPECT_EQ(joined, p.Output(p.reports(), "Zone order.txt"));
        EXPECT_NE(joined.find("    5001.25"), std::string::npos);
    }
}

// "splits.tmp" as the transit step writes it: eleven numbers of 10 characters
// with 4 decimals; the first is the zone's factor.
TEST(TableConversion, TransitTableIsTransposedWithBothZonesFactors) {
    Project p;
    p.WriteLabels(3);
    const double factors[] = {0, 1.0, 2.0, 4.0};
    std::string splits;
    for (int z = 1; z <= 3; ++z) {
        char field[16];
        std::snprintf(field, sizeof field, "%10.4f", factors[z]);
        splits += field;
        for (int k = 2; k <= 11; ++k) splits += "    0.0000";
        splits += "\r\n";
    }
    WriteFile(p.temp() + "Splits.tmp", splits);
    p.WriteTable(p.temp() + "TranTrip.tmp", 3);
    // PerWorker and the interval are ignored for the transit table.
    ConvertBinaryTable(p.ctx, p.temp() + "TranTrip.tmp", "Out.txt", kReportsDestination, true, 4);
    EXPECT_FALSE(p.ctx.Stopped());
    const Cell transposed = [&](int i, int j) { return Whole(j, i) * factors[i] * factors[j]; };
    EXPECT_EQ(p.Output(p.reports()), ExpectedText(3, "END OF ROWS", transposed));
}

// The file's own name decides whether a source is the transit trip table, never
// the folders it lies in: a table under a folder whose name holds "TranTrip"
// converts as the same table elsewhere, and a file named ...TranTrip... is the
// transit table wherever it lies.
TEST(TableConversion, TheFileNameAloneMakesTheTransitTable) {
    constexpr int kZones = 30;
    const double factors[] = {1.0, 2.0, 4.0};  // zone z's factor: factors[z % 3]
    const auto factor = [&](int z) { return factors[z % 3]; };
    struct Case {
        const char* folder;  // under the scratch folder, holding the source
        const char* source;
        bool perWorker;
        bool transit;
    } cases[] = {
        {"TranTrip", "Table.bin", false, false},
        {"x-TranTrip", "Table.bin", false, false},
        {"TranTrip.tmp-2", "Table.bin", false, false},
        {"TranTrip", "HighDisA.bin", true, false},
        {"x-TranTrip", "HighDis-.bin", true, false},
        {"plain", "TranTrip.tmp", false, true},
        {"TranTrip", "TranTrip.tmp", false, true},
        {"plain", "MyTranTrip.bin", true, true},  // the transit table is never joined from pieces
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "/" + c.source);
        Project p;
        p.WriteLabels(kZones);
        std::string splits;
        for (int z = 1; z <= kZones; ++z) {
            char field[16];
            std::snprintf(field, sizeof field, "%10.4f", factor(z));
            splits += std::string(field) + "\r\n";
        }
        WriteFile(p.temp() + "Splits.tmp", splits);
        const std::string folder = p.folder.SubFolder(c.folder);
        const std::string source = folder + c.source;
        if (c.perWorker && !c.transit) {
            // Two workers, the odd and the even origins, each piece in its worker's order.
            const std::string letter(1, source[source.size() - 5]);
            std::vector<int> odd, even;
            for (int z = kZones; z >= 1; --z) (z % 2 ? odd : even).push_back(z);
            const std::vector<int>* lists[] = {&odd, &even};
            for (int w = 0; w < 2; ++w) {
                std::string list;
                for (int o : *lists[w]) list += std::to_string(o) + "\r\n";
                WriteFile(p.temp() + "PathThread" + std::to_string(w) + letter + ".tmp", list);
                WriteFile(folder + "HighDis" + std::to_string(w) + letter + ".bin", TableBytes(*lists[w], kZones, Whole));
            }
        } else {
            p.WriteTable(source, kZones);
        }
        ConvertBinaryTable(p.ctx, source, "Out.txt", kReportsDestination, c.perWorker, 0);
        ASSERT_FALSE(p.ctx.Stopped()) << p.host.messageBoxes.front().text;
        const Cell transposed = [&](int i, int j) { return Whole(j, i) * factor(i) * factor(j); };
        EXPECT_EQ(p.Output(p.reports()), ExpectedText(kZones, "END OF ROWS", c.transit ? transposed : Cell(Whole)));
    }
}

// Every failure stops the run with message 589 naming the file at fault, and
// leaves the target as it was: a table the next project reads (a cascade's
// "AddVTrips.txt") is never replaced by labels without values, and no work
// file is left beside it.
TEST(TableConversion, FailuresShowMessage589StopAndLeaveTheTargetAsItWas) {
    struct Case {
        const char* what;
        std::function<void(Project&)> arrange;
        std::string source;  // in the temporary folder
        bool perWorker;
        std::string fault;  // the file the message names
        int destination = kReportsDestination;
    } cases[] = {
        {"no labels", [](Project& p) { std::filesystem::remove(p.reports() + "NodeLabl.txt"); }, "T.bin", false, "NodeLabl.txt"},
        {"empty labels", [](Project& p) { WriteFile(p.reports() + "NodeLabl.txt", ""); }, "T.bin", false, "NodeLabl.txt"},
        {"no zone factors", [](Project& p) { p.WriteTable(p.temp() + "TranTrip.tmp", 120); }, "TranTrip.tmp", false, "splits.tmp"},
        {"too few zone factors",
         [](Project& p) {
             p.WriteTable(p.temp() + "TranTrip.tmp", 120);
             WriteFile(p.temp() + "splits.tmp", "    1.0000\r\n");
         },
         "TranTrip.tmp", false, "splits.tmp"},
        {"output folder missing", [](Project& p) { p.ctx.params.CascadeDirectory = p.folder.Path("gone/"); },
         "T.bin", false, "gone/Out.txt", kCascadeDestination},
        {"table missing", [](Project& p) { std::filesystem::remove(p.temp() + "T.bin"); }, "T.bin", false, "T.bin"},
        {"241 records for 120 zones",
         [](Project& p) { WriteFile(p.temp() + "T.bin", ReadFile(p.temp() + "T.bin") + std::string(240, '\0')); },
         "T.bin", false, "T.bin"},
        {"table of 60 zones", [](Project& p) { p.WriteTable(p.temp() + "T.bin", 60); }, "T.bin", false, "T.bin"},
        {"size not whole records",
         [](Project& p) { WriteFile(p.temp() + "T.bin", ReadFile(p.temp() + "T.bin") + "x"); }, "T.bin", false, "T.bin"},
        {"origin list of worker 1 missing",
         [](Project& p) { WriteFile(p.temp() + "paththread0A.tmp", "1\r\n2\r\n"); }, "HighDisA.bin", true, "paththread1A.tmp"},
        {"origin outside the zones", [](Project& p) { WriteFile(p.temp() + "paththread0A.tmp", "121\r\n"); },
         "HighDisA.bin", true, "paththread0A.tmp"},
        {"origin listed twice",
         [](Project& p) {
             WriteFile(p.temp() + "paththread0A.tmp", "1\r\n");
             WriteFile(p.temp() + "paththread1A.tmp", "1\r\n");
         },
         "HighDisA.bin", true, "paththread1A.tmp"},
        {"piece missing",
         [](Project& p) {
             std::string all;
             for (int z = 1; z <= 120; ++z) all += std::to_string(z) + "\r\n";
             WriteFile(p.temp() + "paththread0A.tmp", all);
         },
         "HighDisA.bin", true, "HighDis0A.bin"},
        {"piece shorter than its rows",
         [](Project& p) {
             std::string all;
             for (int z = 1; z <= 120; ++z) all += std::to_string(z) + "\r\n";
             WriteFile(p.temp() + "paththread0A.tmp", all);
             WriteFile(p.temp() + "HighDis0A.bin", TableBytes(ZonesFromTo(1, 119), 120, Whole));
         },
         "HighDisA.bin", true, "HighDis0A.bin"},
    };
    for (const Case& c : cases) {
        for (const bool targetExists : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (targetExists ? ", over an existing target" : ", no target"));
            Project p;
            p.WriteLabels(120);
            p.WriteTable(p.temp() + "T.bin", 120);
            c.arrange(p);
            const std::string folder =
                c.destination == kCascadeDestination ? p.ctx.params.CascadeDirectory : p.ctx.params.Mask;
            const std::string previous = "Z1\r\nEND OF ROWS\r\nZ1\r\nEND OF COLUMNS\r\n 5\r\nEND OF TABLES\r\n";
            if (targetExists && std::filesystem::is_directory(folder)) WriteFile(folder + "Out.txt", previous);
            const std::vector<std::string> before = fixture::FileNames(folder);
            const std::string tableBefore = ReadFile(p.temp() + c.source);
            ConvertBinaryTable(p.ctx, p.temp() + c.source, "Out.txt", c.destination, c.perWorker, 0);
            EXPECT_TRUE(p.Failed589(c.fault)) << (p.host.messageBoxes.empty() ? "" : p.host.messageBoxes[0].text);
            if (targetExists && std::filesystem::is_directory(folder)) {
                EXPECT_EQ(ReadFile(folder + "Out.txt"), previous);
            } else {
                EXPECT_FALSE(std::filesystem::exists(folder + "Out.txt"));
            }
            EXPECT_EQ(fixture::FileNames(folder), before);              // no work file left behind
            EXPECT_EQ(ReadFile(p.temp() + c.source), tableBefore);  // the input is never changed
        }
    }
}

// A failed conversion is not wiped by the next one: the flag stays set, the next
// conversion does nothing, and the run cannot end as if all went well.
TEST(TableConversion, NeverClearsTheStopFlag) {
    Project p;
    p.WriteLabels(3);
    p.WriteTable(p.temp() + "Good.bin", 3);
    ConvertBinaryTable(p.ctx, p.temp() + "Missing.bin", "First.txt", kReportsDestination, false, 0);
    ASSERT_TRUE(p.Failed589());
    ConvertBinaryTable(p.ctx, p.temp() + "Good.bin", "Second.txt", kReportsDestination, false, 0);
    EXPECT_TRUE(p.ctx.Stopped());
    EXPECT_FALSE(std::filesystem::exists(p.reports() + "Second.txt"));
    EXPECT_EQ(p.host.messageBoxes.size(), 1u);
    // The file tools clear the flag themselves before they convert.
    p.ctx.run.RunStopped = false;
    ConvertBinaryTable(p.ctx, p.temp() + "Good.bin", "Second.txt", kReportsDestination, false, 0);
    EXPECT_EQ(p.Output(p.reports(), "Second.txt"), ExpectedText(3, "END OF ROWS", Whole));
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// The file tools' form: it converts while a Stop is pending, and a failure shows
// message 589 in the tool's box without stopping the run.
TEST(TableConversion, TheToolFormNeitherWaitsOnNorRaisesTheStopFlag) {
    Project p;
    p.WriteLabels(3);
    p.WriteTable(p.temp() + "Good.bin", 3);
    // An earlier conversion's files: one is replaced, the other kept by the failure below.
    WriteFile(p.reports() + "second.TXT", "an earlier table\r\n");
    WriteFile(p.reports() + "First.txt", "the table before\r\n");
    const std::vector<std::string> names = fixture::FileNames(p.reports());
    p.ctx.StopRun();
    EXPECT_TRUE(ConvertTableFile(p.ctx, p.temp() + "Good.bin", "Second.txt", kReportsDestination, false, 0));
    EXPECT_EQ(p.Output(p.reports(), "second.TXT"), ExpectedText(3, "END OF ROWS", Whole));
    EXPECT_TRUE(p.ctx.Stopped());  // the user's Stop stays

    p.ctx.run.RunStopped = false;
    EXPECT_FALSE(ConvertTableFile(p.ctx, p.temp() + "Missing.bin", "First.txt", kReportsDestination, false, 0));
    EXPECT_EQ(p.Output(p.reports(), "First.txt"), "the table before\r\n");
    EXPECT_EQ(fixture::FileNames(p.reports()), names);  // the names the folder had, no work file
    EXPECT_FALSE(p.ctx.Stopped());
    ASSERT_EQ(p.host.messageBoxes.size(), 1u);
    EXPECT_EQ(p.host.messageBoxes[0].caption, "File Convert");
    EXPECT_EQ(p.host.messageBoxes[0].text, "Cannot cascade table!\nCannot find " + p.temp() + "Missing.bin");
}

}  // namespace
}  // namespace kez
