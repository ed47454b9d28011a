// The files the network read writes, byte for byte against golden copies, for a plain
// network and for an extended one with counts, districts, tags and dummy links.
// KEZ_UPDATE_GOLDEN=1 rewrites the golden copies (review the difference before committing).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/network/network_files.h"
#include "support/network_fixture.h"

namespace kez {
namespace {

using fixture::Network;
using fixture::Project;
using fixture::Values;

const char* const kWrittenFiles[] = {"NodeLabl.txt", "LinkLabl.txt", "IntLabl.txt",   "DistLabl.txt", "KezContl.txt",
                                     "Zonal.tmp",    "External.tmp", "Tag.tmp",       "Cycle.tmp",    "Demogr.tmp",
                                     "Constrt.tmp",  "GrdCount1.tmp", "GrdWeight.tmp", "Bidirect.tmp", "GrdTime1.tmp",
                                     "BaseVols.tmp", "Saturate.tmp", "Dummy.tmp",     "DistSplt.tmp", "IntTag.tmp"};

Network ExtendedNetwork() {
    Network net = fixture::SmallNetwork("Vux 1.09");
    fixture::UseExtendedClasses(net);
    net.startTime = "07:30:00";
    net.baseHVProportion = 0.05;
    // Intersections: 14 values; zones: 12 values with a district number; the external: 19.
    for (auto& n : net.nodes) {
        if (n.type == 1) n.values = Values({0.1, 0.2, 0.3, 0.4, 1, 90, 1, 2, 3, 4, 60, 5, 6, 7});
        if (n.type == 2 || n.type == 6) n.values = Values({1, 2, 3, 4, 5, 2.5, 7, 8, 9, 10, 11, 12});
        if (n.type == 5) {
            n.values.clear();
            for (int k = 1; k <= 19; ++k) n.values.push_back(fixture::Num(k * 10));
        }
    }
    net.nodes.push_back({8, 50, 50, 7, Values({1, 2, 3, 4, 5}), "Tag"});
    net.nodes.push_back({9, 60, 60, 8, Values({1, 2, 3, 4, 5, 6}), "North district"});
    net.nodes.push_back({10, 70, 70, 9, Values({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), "Split"});
    net.nodes.push_back({11, 80, 80, 3, Values({1}), "Seed"});
    std::vector<std::string> oneWay = Values({0, 30, 2, 120, 1700, 0, 0.5, 4.5, 0, 11, 12, 13, 2, 4, 300, 444, 0.8, 18, 19});
    oneWay[0] = "3MRM   D";
    net.links[1].values = oneWay;
    net.links[4].values = oneWay;
    net.links[4].values[0] = "4  F   e";
    std::vector<std::string> twoWay;
    for (int k = 1; k <= 31; ++k) twoWay.push_back(fixture::Num(k));
    twoWay[0] = "1MmYyEmb";
    net.links[2].values = twoWay;
    twoWay[0] = "2  c   D";
    net.links[3].values = twoWay;
    twoWay[0] = "5 1A   B";
    net.links[6].values = twoWay;
    net.links[0].values = {"Y", "30", "0", "0", "0", "0.5", "0.25"};
    net.links.push_back({3, 5, 5, {"1  F    "}, "", {}});
    net.links.push_back({4, 5, 6, {"2  E    "}, "", {}});
    net.links.push_back({3, 5, 8, {}, "", {}});
    net.links.push_back({9, 1, 9, Values({1, 2, 3, 4, 5, 6}), "", {}});
    return net;
}

std::string Golden(const std::string& set, const std::string& file) {
    return std::string(KEZ_SOURCE_DIR) + "/tests/model/golden/" + set + "/" + file;
}

void CompareWithGolden(const Project& p, const std::string& set) {
    const bool update = std::getenv("KEZ_UPDATE_GOLDEN") != nullptr;
    for (const char* file : kWrittenFiles) {
        SCOPED_TRACE(std::string(set) + "/" + file);
        const bool exists = p.Has(file);
        const std::string path = Golden(set, file);
        if (update) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            if (exists) {
                std::ofstream(path, std::ios::binary) << p.FileText(file);
            } else {
                std::filesystem::remove(path);
            }
            continue;
        }
        ASSERT_EQ(exists, std::filesystem::exists(path));
        if (!exists) continue;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(p.FileText(file), golden.str());
    }
}

TEST(NetworkFiles, PlainNetworkMatchesGoldenCopies) {
    Project p;
    p.ctx.model.network.NetworkFileName = "";
    p.ReadText(fixture::SmallNetwork("Vux 1.09").Text(), "Plain.dta");
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
    // The control file names the network by its path; compare from line 6 on.
    std::string control = p.FileText("KezContl.txt");
    EXPECT_NE(control.find(p.folder + "Plain.dta\r\n"), std::string::npos);
    {
        std::ofstream(p.folder + "KezContl.txt", std::ios::binary)
            << control.replace(control.find(p.folder), p.folder.size(), "");
    }
    CompareWithGolden(p, "plain");
}

TEST(NetworkFiles, ExtendedNetworkWithCountsMatchesGoldenCopies) {
    Project p;
    p.ctx.run.DynamicRun = true;
    p.ctx.params.LinksInclude = 'A';
    p.ReadText(ExtendedNetwork().Text(), "Extended.dta");
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
    const NetworkState& net = p.ctx.model.network;
    EXPECT_TRUE(net.LinkClassExtended);
    EXPECT_TRUE(net.CapacityChangePresent);
    EXPECT_TRUE(net.FunctionalClassPresent);
    EXPECT_TRUE(net.LandUseData);
    EXPECT_TRUE(net.MeteredRampsPresent);
    EXPECT_EQ(net.ClockStartHour, 7);
    EXPECT_EQ(net.ClockStartMinute, 30);
    std::string control = p.FileText("KezContl.txt");
    {
        std::ofstream(p.folder + "KezContl.txt", std::ios::binary)
            << control.replace(control.find(p.folder), p.folder.size(), "");
    }
    CompareWithGolden(p, "extended");
}

TEST(NetworkFiles, LaterPassKeepsBidirectAndTimeFilesAndRenamesTheCounts) {
    Project p;
    std::ofstream(p.folder + "Bidirect.tmp") << "kept";
    std::ofstream(p.folder + "GrdTime1.tmp") << "kept too";
    std::ofstream(p.folder + "GrdCount1.tmp") << "old";
    p.ctx.run.DynamicRun = true;
    p.ctx.params.LinksInclude = 'A';
    p.ctx.params.EquilibriumIter = 2;
    p.ctx.run.RemainingPasses = 1;
    p.Read(ExtendedNetwork());
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
    EXPECT_EQ(p.FileText("Bidirect.tmp"), "kept");
    EXPECT_EQ(p.FileText("GrdTime1.tmp"), "kept too");
    // The counts of this read replace the old file under its name.
    EXPECT_FALSE(p.Has("GrdCountO1.tmp"));
    std::ifstream golden(Golden("extended", "GrdCount1.tmp"), std::ios::binary);
    std::ostringstream counts;
    counts << golden.rdbuf();
    EXPECT_EQ(p.FileText("GrdCount1.tmp"), counts.str());
}

// With reports and temporary folders of their own, the label files go to the reports
// folder, the control file to the project folder and the work files to the temporary one.
TEST(NetworkFiles, EachFileInItsFolder) {
    Project p;
    std::filesystem::create_directories(p.folder + "reports");
    std::filesystem::create_directories(p.folder + "temp");
    p.ctx.params.Mask = p.folder + "reports/";
    p.ctx.params.IntermediateMask = p.folder + "temp/";
    p.Read(ExtendedNetwork());
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
    for (const char* file : kWrittenFiles) {
        SCOPED_TRACE(file);
        const std::string name(file);
        const std::string folder = name == "KezContl.txt"                     ? ""
                                   : name.substr(name.size() - 4) == ".txt" ? "reports/"
                                                                              : "temp/";
        EXPECT_TRUE(p.Has(folder + name));
        for (const char* other : {"", "reports/", "temp/"}) {
            if (other != folder) {
                EXPECT_FALSE(p.Has(other + name)) << other;
            }
        }
    }
}

// A file written as it fills holds the same bytes as one written whole at its close,
// whatever the size of the pieces, and pieces that end inside a line; a file that
// keeps its text gives those bytes after its close.
TEST(NetworkFiles, FileWrittenAsItFillsHoldsEveryLineInOrder) {
    FileSystem files;
    OutputFiles outputs(files);
    fixture::ScratchFolder scratch;
    std::string expected;
    std::vector<std::string> lines;
    for (int k = 0; k < 40000; ++k) {
        std::string line = std::to_string(k);
        line.append(static_cast<std::size_t>(k % 37), k % 2 ? 'x' : ' ');
        lines.push_back(line);
        expected += line + "\r\n";
    }
    // The second half of the lines written straight from where they are.
    const std::vector<std::string_view> secondHalf(lines.begin() + 20000, lines.end());
    for (const bool through : {false, true}) {
        for (const bool keep : {false, true}) {
            for (const std::size_t spill : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 18}) {
                SCOPED_TRACE(std::to_string(spill) + (keep ? ", text kept" : "") + (through ? ", lines through" : ""));
                const std::string path = scratch.Folder() + "piece.tmp";
                WorkFile file;
                ASSERT_TRUE(file.Create(outputs, path));
                file.SpillAt(spill);
                if (keep) file.KeepText();
                for (std::size_t k = 0; k < (through ? 20000 : lines.size()); ++k) file.WriteLine(lines[k]);
                if (through) file.WriteLinesThrough(secondHalf);
                // What is appended to the buffer itself follows the lines written before it.
                file.Buffer() += "end";
                ASSERT_TRUE(file.Close());
                std::ifstream in(path, std::ios::binary);
                std::ostringstream written;
                written << in.rdbuf();
                EXPECT_EQ(written.str(), expected + "end");
                EXPECT_EQ(file.TakeKeptText(), keep ? expected + "end" : "");
            }
        }
    }
}

// A file written over one that was longer ends exactly where its new text ends,
// however it was written, and when it is closed by going out of scope.
TEST(NetworkFiles, FileWrittenOverALongerOneEndsAtItsNewText) {
    FileSystem files;
    OutputFiles outputs(files);
    fixture::ScratchFolder scratch;
    const std::string path = scratch.Folder() + "over.tmp";
    struct Case {
        const char* name;
        std::size_t spill;
        bool keep;
        int lines;
        bool closedByScope;
    };
    const Case cases[] = {
        {"written whole", 0, false, 3, false},   {"in pieces", 7, false, 3, false},
        {"kept text", 7, true, 3, false},        {"nothing written", 0, false, 0, false},
        {"closed by its scope", 0, false, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream old(path, std::ios::binary | std::ios::trunc);
            old << std::string(100000, 'o');
        }
        std::string expected;
        {
            WorkFile file;
            ASSERT_TRUE(file.Create(outputs, path));
            file.SpillAt(c.spill);
            if (c.keep) file.KeepText();
            for (int k = 0; k < c.lines; ++k) {
                file.WriteLine("line " + std::to_string(k));
                expected += "line " + std::to_string(k) + "\r\n";
            }
            if (!c.closedByScope) {
                ASSERT_TRUE(file.Close());
            }
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream written;
        written << in.rdbuf();
        EXPECT_EQ(written.str(), expected);
        EXPECT_EQ(std::filesystem::file_size(path), expected.size());
    }
}

// A file stopped on the way (a killed run: no close, no cut) holds the start of its
// own text and nothing of the longer file it replaces; a work file written over in
// place still holds the end of the earlier text behind it until its close.
TEST(NetworkFiles, FileStoppedOnTheWayHoldsNothingOfTheFileItReplaces) {
    FileSystem files;
    OutputFiles outputs(files);
    fixture::ScratchFolder scratch;
    const std::string path = scratch.Folder() + "LinkLabl.txt";
    const std::string old(100000, 'o');
    for (const Overwrite how : {Overwrite::Afresh, Overwrite::InPlace}) {
        SCOPED_TRACE(how == Overwrite::Afresh ? "afresh" : "in place");
        fixture::WriteFile(path, old);
        WorkFile file;
        ASSERT_TRUE(how == Overwrite::Afresh ? file.Create(outputs, path) : file.Create(outputs, path, how));
        file.SpillAt(8);
        file.WriteLine("line one");
        file.WriteLine("line two");
        const std::string written = "line one\r\nline two\r\n";
        EXPECT_EQ(fixture::ReadFile(path), how == Overwrite::Afresh ? written : written + old.substr(written.size()));
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(fixture::ReadFile(path), written);
    }
}

// A write that fails on the way is reported by the close, with its error, also when
// the lines went straight to the file.
TEST(NetworkFiles, WriteFailingOnTheWayShowsAtTheClose) {
    FileSystem files;
    OutputFiles outputs(files);
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    struct Case {
        std::size_t spill;
        bool keep;
        bool through;
    };
    for (const Case c : {Case{0, true, false}, Case{64, true, false}, Case{0, false, true}, Case{0, true, true}}) {
        SCOPED_TRACE(std::to_string(c.spill) + (c.keep ? ", text kept" : "") + (c.through ? ", lines through" : ""));
        WorkFile file;
        ASSERT_TRUE(file.Create(outputs, "/dev/full"));
        file.SpillAt(c.spill);
        if (c.keep) file.KeepText();
        const std::vector<std::string_view> lines(10000, "a line of the file");
        if (c.through) {
            file.WriteLinesThrough(lines);
        } else {
            for (const std::string_view line : lines) file.WriteLine(line);
        }
        errno = 0;
        EXPECT_FALSE(file.Close());
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.TakeKeptText(), "");  // no text of a file not written
    }
}

}  // namespace
}  // namespace kez
