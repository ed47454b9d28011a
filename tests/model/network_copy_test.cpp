// The network copy kit: a copy with nothing replaced differs from its source only by
// the documented reformatting and reads back as the same network; the number forms;
// an old-format record written out in full; the paired input; the failures that
// stop the run naming the file; and the copy by the run's workers, which finds the
// lines a reading from the start finds and writes the bytes of a copy without them,
// its index of the lines gone with it.
#include "model/network/network_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

#include "model/network/network_lines.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "model/network/network_reader.h"
#include "model/network/network_text.h"
#include "platform/line_scan.h"
#include "support/network_fixture.h"

namespace kez {
namespace {

using fixture::ReadFile;
using fixture::ScratchFolder;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// A walk through the whole file that replaces nothing: every link value after the
// code and every shape point is taken and written back.
// With `passText` the source is the pass's network text (ctx.model.network.NetworkFile),
// taken from memory as the loaded-network writer takes it.
bool CopyReplacingNothing(Context& ctx, const std::string& source, const std::string& target, bool workers = false,
                          std::string* kept = nullptr, bool passText = false) {
    NetworkCopy copy(ctx);
    if (workers) copy.UseWorkers();
    const bool opened = passText ? copy.OpenShared(ctx.model.network.NetworkFile.Data(), source, target)
                                 : copy.Open(source, target);
    if (!opened) return false;
    copy.KeepTarget(kept);
    NetworkHeader header;
    copy.CopyHeader(header);
    NodeRecordLine node;
    while (copy.NextNode(node)) copy.CopyLines(node.valueCount + 1);
    LinkRecordLine link;
    std::array<double, 101> values{};
    std::vector<ShapePointLine> shapes;
    while (copy.NextLink(link)) {
        copy.CopyLine();                         // label
        if (link.valueCount > 0) copy.CopyLine();  // code
        copy.TakeValues(2, link.valueCount, values.data());
        for (int k = 2; k <= link.valueCount; ++k) copy.WriteValue(values[static_cast<std::size_t>(k)]);
        copy.TakeShapePoints(link.shapeCount, shapes);
        copy.WriteShapePoints(shapes);
    }
    copy.CopyRest();
    const bool closed = copy.Close();
    copy.KeepTarget(nullptr);
    return closed;
}

// MaxThreads of a run on eight processors.
void UseThreads(Context& ctx, int maxThreads) {
    ctx.params.MaxThreads = maxThreads;
    ctx.run.ProcessorCount = 8;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

std::string Blanks(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string token, out;
    while (in >> token) out += (out.empty() ? "" : " ") + token;
    return out;
}

// Each line of the copy is its source line, or the source line reformatted as the kit
// documents: a header value in the long real form, a record line with single blanks,
// a value line as a number in the attribute form ("0.0", or 23 characters).
void ExpectOnlyDocumentedReformatting(const std::string& sourceText, const std::string& copyText, int version) {
    const auto source = Lines(sourceText);
    const auto copy = Lines(copyText);
    ASSERT_EQ(source.size(), copy.size());
    const std::size_t caption = version == 9 ? 40 : 30;
    // Header lines 1-10 (1-14 from version 1.06); lines 1-9 end with their count of
    // note lines, which follow them (count + 1 of them).
    std::vector<bool> header(source.size(), false);
    for (std::size_t entry = 1, i = 1; entry <= (version >= 6 ? 14u : 10u) && i < source.size(); ++entry) {
        header[i] = true;
        const int notes = entry <= 9 ? std::stoi(source[i].substr(source[i].find_last_of(' '))) : 0;
        i += 1 + (notes > 0 ? static_cast<std::size_t>(notes) + 1 : 0);
    }
    for (std::size_t i = 0; i < source.size(); ++i) {
        const std::string& s = source[i];
        const std::string& c = copy[i];
        if (s == c) continue;
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": '" + s + "' -> '" + c + "'");
        if (header[i]) {
            // Caption, two blanks, the value in 23 characters, then the source's rest.
            ASSERT_EQ(c.substr(0, caption), s.substr(0, caption));
            ASSERT_EQ(c.substr(caption, 2), "  ");
            double a = 0, b = 0;
            std::istringstream(s.substr(caption)) >> a;
            ASSERT_TRUE(ConvertValueLine(c.substr(caption + 2, 23), b));
            EXPECT_EQ(a, b);
            const std::size_t valueEnd = s.find_first_of(" ", s.find_first_not_of(' ', caption));
            EXPECT_EQ(c.substr(caption + 25), s.substr(valueEnd));
        } else if (double a = 0, b = 0; ConvertValueLine(s, a) && ConvertValueLine(c, b)) {
            EXPECT_EQ(a, b);
            EXPECT_TRUE(c == "0.0" ? a == 0 : c.size() == 23);
        } else if (c == "0.0") {
            EXPECT_FALSE(ConvertValueLine(s, a));  // a value line that is no number reads 0
        } else if (version < 6 && (s.rfind(" TRUE", 0) == 0 || s.rfind("FALSE", 0) == 0)) {
            EXPECT_EQ(c, s.substr(0, 5) + " " + Blanks(s.substr(5)));  // the flag keeps its five characters
        } else {
            EXPECT_EQ(c, Blanks(s));
        }
    }
}

TEST(NetworkCopy, CopiesReplacingNothingDifferOnlyByTheDocumentedReformatting) {
    ScratchFolder folder;
    // The sample project's network, and an old-format network (text flags, no shape
    // counts) with padded record lines, a value that is no number and a count of note lines.
    std::string old = fixture::SmallNetwork("Vux 1.05").Text();
    Replace(old, " TRUE 0 0 0 1 2 6", " TRUE   0     0 0  1 2 6  ");
    Replace(old, PadRight("Scale", 30) + "100 units   0", PadRight("Scale", 30) + "100 units   1\r\nnote\r\nnote");
    Replace(old, "\r\n2.5\r\n", "\r\n  2.50 \r\n");
    Replace(old, "\r\nFirst St <T>\r\n42\r\n30\r\n", "\r\nFirst St <T>\r\n42\r\nx\r\n");
    struct Case {
        const char* name;
        std::string text;
        int version;
    };
    const Case cases[] = {{"sample", ReadFile(fixture::SampleFolder() + "Town.dta"), 9}, {"version 1.05", old, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Project p;
        p.ReadText(c.text, "Source.dta");
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
        const NetworkState read = p.ctx.model.network;
        const std::string saturate = p.FileText("Saturate.tmp");
        ASSERT_TRUE(CopyReplacingNothing(p.ctx, p.folder + "Source.dta", p.folder + "Copy.dta")) << p.LastBox();
        const std::string copy = p.FileText("Copy.dta");
        ExpectOnlyDocumentedReformatting(c.text, copy, c.version);
        // The copy reads back as the same network.
        p.ReadText(copy, "Copy.dta");
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
        const NetworkState& again = p.ctx.model.network;
        EXPECT_EQ(again.LinkCount, read.LinkCount);
        EXPECT_EQ(again.NodeCount, read.NodeCount);
        EXPECT_EQ(again.Scale, read.Scale);
        EXPECT_EQ(again.HighwayEndHour, read.HighwayEndHour);
        for (int k = 1; k <= read.LinkCount; ++k) {
            EXPECT_EQ(again.NetworkLinks[k].TimeAB, read.NetworkLinks[k].TimeAB);
            EXPECT_EQ(again.NetworkLinks[k].LLength, read.NetworkLinks[k].LLength);
        }
        EXPECT_EQ(p.FileText("Saturate.tmp"), saturate);
    }
}

// The lines the workers find are those of a reading from the start, whatever the
// line ends and wherever the workers' stretches of text begin.
TEST(NetworkCopy, TheWorkersFindTheLinesOfAReadingFromTheStart) {
    std::string mixed;
    const char* const ends[] = {"\r\n", "\n", "\r", "\r\n", "\n\r", "\r\r\n"};
    for (int k = 0; k < 9000; ++k) {
        mixed += k % 7 == 0 ? std::string("  ") + std::to_string(k) + ".5 " : std::to_string(k * 37);
        if (k % 11 == 0) mixed += " label";
        mixed += ends[k % 6];
    }
    const std::string longLine = "1\r\n" + std::string(40000, 'x') + "\r\n2.5";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {{"mixed line ends", mixed},
                          {"no end on the last line", mixed + "12"},
                          {"a line longer than a stretch", longLine},
                          {"line ends only", std::string(20000, '\r') + std::string(20000, '\n')},
                          {"empty", ""}};
    for (const Case& c : cases) {
        // What a reading from the start finds.
        std::vector<std::string_view> expected;
        std::vector<double> values;
        std::int64_t count = 0;
        for (std::size_t pos = 0; pos < c.text.size();) {
            expected.push_back(TakeLine(c.text, pos, count));
            double x = 0;
            values.push_back(ConvertValueLine(expected.back(), x) ? x : 0.0);
        }
        for (const int maxThreads : {1, 2, 3, 8}) {
            SCOPED_TRACE(std::string(c.name) + ", MaxThreads " + std::to_string(maxThreads));
            fixture::Project p;
            UseThreads(p.ctx, maxThreads);
            NetworkLines lines;
            lines.Build(p.ctx, c.text);
            ASSERT_EQ(lines.Count(), expected.size());
            for (std::size_t k = 0; k < expected.size(); ++k) {
                ASSERT_EQ(lines.Line(c.text, k).data(), expected[k].data()) << k;
                ASSERT_EQ(lines.Line(c.text, k), expected[k]) << k;
                ASSERT_EQ(lines.Value(k), values[k]) << k;
            }
        }
    }
}

// A copy whose lines the workers read and write has the bytes of a copy without
// them, in the file and in the text kept beside it, for any number of workers.
TEST(NetworkCopy, ACopyByTheWorkersHasTheBytesOfACopyWithoutThem) {
    std::string old = fixture::SmallNetwork("Vux 1.05").Text();
    Replace(old, " TRUE 0 0 0 1 2 6", " TRUE   0     0 0  1 2 6  ");
    Replace(old, "\r\n2.5\r\n", "\r\n  2.50 \r\n");
    const std::pair<const char*, std::string> sources[] = {
        {"sample", ReadFile(fixture::SampleFolder() + "Town.dta")}, {"version 1.05", old}};
    for (const auto& [name, text] : sources) {
        ScratchFolder folder;
        const std::string source = folder.Write("Source.dta", text);
        fixture::Project alone;
        ASSERT_TRUE(CopyReplacingNothing(alone.ctx, source, folder.Path("Alone.dta")));
        const std::string expected = ReadFile(folder.Path("Alone.dta"));
        for (const int maxThreads : {1, 2, 3, 8}) {
            SCOPED_TRACE(std::string(name) + ", MaxThreads " + std::to_string(maxThreads));
            fixture::Project p;
            UseThreads(p.ctx, maxThreads);
            std::string kept;
            ASSERT_TRUE(CopyReplacingNothing(p.ctx, source, folder.Path("Copy.dta"), true, &kept)) << p.LastBox();
            EXPECT_TRUE(ReadFile(folder.Path("Copy.dta")) == expected);
            EXPECT_TRUE(kept == expected);
        }
    }
}

// The workers' index of the source's lines (24 bytes a line, several times the
// text) is made for each copy and lives as long as it: the pass's network text,
// which stays open for the pass, is copied again with the same bytes.
TEST(NetworkCopy, ThePassNetworkTextCopiedAgainGivesTheSameBytes) {
    ScratchFolder folder;
    const std::string source = folder.Write("Town.dta", ReadFile(fixture::SampleFolder() + "Town.dta"));
    fixture::Project alone;
    ASSERT_TRUE(CopyReplacingNothing(alone.ctx, source, folder.Path("Alone.dta")));
    const std::string expected = ReadFile(folder.Path("Alone.dta"));
    for (const int maxThreads : {2, 8}) {
        fixture::Project p;
        UseThreads(p.ctx, maxThreads);
        TextReader& pass = p.ctx.model.network.NetworkFile;
        ASSERT_TRUE(pass.Open(source));
        for (const char* copy : {"first copy", "second copy"}) {
            SCOPED_TRACE(std::string(copy) + ", MaxThreads " + std::to_string(maxThreads));
            ASSERT_TRUE(CopyReplacingNothing(p.ctx, source, folder.Path("Copy.dta"), true, nullptr, true)) << p.LastBox();
            EXPECT_TRUE(ReadFile(folder.Path("Copy.dta")) == expected);
            EXPECT_TRUE(pass.IsOpen());
        }
    }
}

TEST(NetworkCopy, OldFormatLinesAsTheCopyWritesThem) {
    ScratchFolder folder;
    std::string text = fixture::SmallNetwork("Vux 1.05").Text();
    Replace(text, " TRUE 0 0 0 1 2 6", " TRUE   0     0 0  1 2 6  ");
    fixture::Project p;
    const std::string source = folder.Write("Old.dta", text);
    ASSERT_TRUE(CopyReplacingNothing(p.ctx, source, folder.Path("Copy.dta")));
    const std::string copy = ReadFile(folder.Path("Copy.dta"));
    const std::string scale = "\r\n" + PadRight("Scale", 30) + "   1.00000000000000E+0002 units   0\r\n";
    const std::string end = "\r\n" + PadRight("End hour", 30) + "   9.00000000000000E+0000 0\r\n";
    for (const std::string& line : {scale, end, std::string("\r\n TRUE 0 0 0 1 2 6\r\n"), std::string("\r\nFALSE\r\n"),
                                     std::string("\r\n TRUE 500 0 500 400 2 4 5 10\r\nMain St <S>\r\n11\r\n "
                                                 "2.50000000000000E+0001\r\n 1.50000000000000E+0000\r\n0.0\r\n")}) {
        EXPECT_NE(copy.find(line), std::string::npos) << line;
    }
}

TEST(NetworkCopy, NumberForms) {
    struct Case {
        void (*append)(std::string&, double);
        double x;
        const char* text;
    };
    const Case cases[] = {
        {AppendShortReal, 1.5, " 1.5000000E+0000"},
        {AppendShortReal, -0.25, "-2.5000000E-0001"},
        {AppendLongReal, 1800, " 1.80000000000000E+0003"},
        {AppendLongReal, 0, " 0.00000000000000E+0000"},
        {AppendAttributeValue, 0, "0.0"},
        {AppendAttributeValue, 12.5, " 1.25000000000000E+0001"},
    };
    for (const Case& c : cases) {
        std::string out;
        c.append(out, c.x);
        EXPECT_EQ(out, c.text);
    }
}

TEST(NetworkCopy, PairedInputGivesItsValuesBesideTheSource) {
    ScratchFolder folder;
    const std::string text = fixture::SmallNetwork("Vux 1.09").Text();
    std::string work = text;
    Replace(work, "\r\n1.5\r\n", "\r\n7.25\r\n");
    fixture::Project p;
    NetworkCopy copy(p.ctx);
    ASSERT_TRUE(copy.Open(folder.Write("New.dta", text), folder.Path("Out.dta"), folder.Write("Work.dta", work)));
    NetworkHeader header;
    ASSERT_TRUE(copy.CopyHeader(header));
    EXPECT_EQ(header.version, 9);
    EXPECT_EQ(header.Scale(), 100);
    NodeRecordLine node;
    while (copy.NextNode(node)) copy.CopyLines(node.valueCount + 1);
    LinkRecordLine link;
    ASSERT_TRUE(copy.NextLink(link));  // the connector
    copy.CopyLines(1 + link.valueCount + link.shapeCount);
    ASSERT_TRUE(copy.NextLink(link));  // First St
    copy.CopyLines(1 + link.valueCount + link.shapeCount);
    ASSERT_TRUE(copy.NextLink(link));  // Main St: code 11, speed 25, time 1.5
    copy.CopyLines(2);
    std::array<double, 4> values{}, paired{};
    copy.TakeValues(2, 3, values.data(), paired.data());
    EXPECT_EQ(values[2], 25);
    EXPECT_EQ(paired[2], 25);
    EXPECT_EQ(values[3], 1.5);
    EXPECT_EQ(paired[3], 7.25);
    EXPECT_TRUE(copy.Ok());
}

TEST(NetworkCopy, FailuresStopTheRunNamingTheFile) {
    const std::string good = fixture::SmallNetwork("Vux 1.09").Text();
    auto cut = [&](const char* at) { return good.substr(0, good.find(at)); };
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        Replace(s, from, to);
        return s;
    };
    // " line N" of the line of `text` that holds `at` (the line after the text when
    // it is not there).
    auto lineOf = [](const std::string& text, const std::string& at) {
        const std::size_t pos = std::min(text.find(at), text.size());
        const auto before = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n');
        return " line " + std::to_string(before + 1);
    };
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // after the file name
    };
    const std::string letter = replaced("1 100 0 500 0 1 3 4 8 1", "1 100 0 5OO 0 1 3 4 8 1");
    const std::string shape = replaced("300 0 100 200", "300");
    const Case cases[] = {
        {"unknown version tag", replaced("Vux 1.09", "Vux 1.02"), " line 1: not a valid version tag"},
        {"cut in the node section", cut("Main & Third"), lineOf(cut("Main & Third"), "\x01") + ": the file ends early"},
        {"letter in a link record", letter, lineOf(letter, "5OO") + ": B-end X not a 32-bit integer"},
        {"shape point of one integer", shape,
         lineOf(good, "300 0 100 200") + ": shape-point line ends before the shape y"},
        {"header value not a number", replaced(PadRight("Scale", 40) + "100", PadRight("Scale", 40) + "x00"),
         " line 6: header value not a number"},
        // The marker must be the line exactly; the copy names the line that nearly is.
        {"marker with a TAB after it", replaced("END OF APPLICATION\r\n", "END OF APPLICATION\t\r\n"),
         lineOf(good, "END OF APPLICATION") + ": \"END OF APPLICATION\" has blanks or TABs after it"},
        {"marker with blanks after it", replaced("END OF APPLICATION\r\n", "END OF APPLICATION  \r\n"),
         lineOf(good, "END OF APPLICATION") + ": \"END OF APPLICATION\" has blanks or TABs after it"},
    };
    // The same message, line number included, whether workers read the source or not.
    for (const Case& c : cases) {
        std::string alone;
        ScratchFolder folder;
        const std::string source = folder.Write("Bad.dta", c.text);
        for (const int workers : {0, 2, 8}) {
            SCOPED_TRACE(std::string(c.name) + ", MaxThreads " + std::to_string(workers));
            fixture::Project p;
            if (workers > 0) UseThreads(p.ctx, workers);
            EXPECT_FALSE(CopyReplacingNothing(p.ctx, source, folder.Path("Out.dta"), workers > 0));
            EXPECT_TRUE(p.ctx.Stopped());
            ASSERT_EQ(p.host.messageBoxes.size(), 1u);
            // The detail names the file once, the line and what of it could not be read.
            const std::string expected = "Problem reading network file.\n\r" + source + c.expected;
            EXPECT_EQ(p.LastBox(), expected);
            if (workers == 0) alone = p.LastBox();
            EXPECT_EQ(p.LastBox(), alone);
            EXPECT_FALSE(fixture::FileExists(folder.Path("Out.dta")));  // no half-written copy is left
        }
    }
}

TEST(NetworkCopy, ATargetThatCannotBeWrittenOrIsTheSourceStopsTheRun) {
    ScratchFolder folder;
    const std::string source = folder.Write("Net.dta", fixture::SmallNetwork("Vux 1.09").Text());
    struct Case {
        const char* name;
        std::string target;
        std::string box;
    };
    // A full disk: a name that leads to /dev/full.
    const std::string full = folder.Path("Full.dta");
    const bool devFull = std::filesystem::exists("/dev/full");
    if (devFull) std::filesystem::create_symlink("/dev/full", full);
    const Case cases[] = {
        {"folder missing", folder.Path("missing/Out.dta"),
         "Cannot write file!\n\r" + folder.Path("missing/Out.dta") + ": not written: its folder does not exist"},
        {"the source itself", source, "A network file cannot be written over itself!\n\r" + source},
        {"a full disk", full, "Cannot write file!\n\r" + full + ": not written: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.target == full && !devFull) continue;
        fixture::Project p;
        EXPECT_FALSE(CopyReplacingNothing(p.ctx, source, c.target));
        EXPECT_EQ(p.LastBox(), c.box.substr(0, 150));
        EXPECT_EQ(ReadFile(source), fixture::SmallNetwork("Vux 1.09").Text());
    }
}

// An output written over a longer file of an earlier run ends where its own text
// ends, whether its text went through the buffer, straight through, or not at all;
// a discarded one is gone.
TEST(NetworkCopy, AnOutputWrittenOverALongerFileEndsAtItsOwnText) {
    FileSystem files;
    OutputFiles outputs(files);
    ScratchFolder folder;
    const std::string path = folder.Path("Output.dta");
    const std::string block(300000, 'b');  // more than the buffer holds: written through
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        bool discard;
    };
    const Case cases[] = {
        {"lines", {"first line", "second line"}, false},
        {"a block written through", {"head", block, "tail"}, false},
        {"nothing", {}, false},
        {"discarded", {"first line"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("Output.dta", std::string(700000, 'o'));
        std::string expected;
        BufferedOutput out;
        ASSERT_TRUE(out.Create(outputs, path));
        for (const std::string& w : c.writes) {
            out.Write(w);
            expected += w;
        }
        if (c.discard) {
            out.Discard();
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        ASSERT_TRUE(out.Close());
        EXPECT_EQ(ReadFile(path), expected);
    }
    // The loaded network copied over a longer file has the bytes of a copy to a new one.
    const std::string source = folder.Write("Net.dta", fixture::SmallNetwork("Vux 1.09").Text());
    fixture::Project fresh;
    ASSERT_TRUE(CopyReplacingNothing(fresh.ctx, source, folder.Path("Fresh.dta")));
    folder.Write("Over.dta", std::string(700000, 'o'));
    fixture::Project over;
    ASSERT_TRUE(CopyReplacingNothing(over.ctx, source, folder.Path("Over.dta")));
    EXPECT_EQ(ReadFile(folder.Path("Over.dta")), ReadFile(folder.Path("Fresh.dta")));
}

// An output stopped on the way (a killed run: no close, no cut) holds the start of
// its own text and nothing of the longer file it replaces; a work file written
// over in place still holds the end of the earlier text behind it until its close.
TEST(NetworkCopy, AnOutputStoppedOnTheWayHoldsNothingOfTheFileItReplaces) {
    FileSystem files;
    OutputFiles outputs(files);
    ScratchFolder folder;
    const std::string old(700000, 'o');
    const std::string block(300000, 'b');  // more than the buffer holds: written through
    for (const Overwrite how : {Overwrite::Afresh, Overwrite::InPlace}) {
        SCOPED_TRACE(how == Overwrite::Afresh ? "afresh" : "in place");
        const std::string path = folder.Write("Output.dta", old);
        BufferedOutput out;
        ASSERT_TRUE(how == Overwrite::Afresh ? out.Create(outputs, path) : out.Create(outputs, path, how));
        out.Write("head");
        out.Write(block);
        out.Write("pending");
        const std::string written = "head" + block;
        EXPECT_EQ(ReadFile(path), how == Overwrite::Afresh ? written : written + old.substr(written.size()));
        ASSERT_TRUE(out.Close());
        EXPECT_EQ(ReadFile(path), written + "pending");
    }
}

TEST(NetworkCopy, PolylineRunsFromTheAEndThroughTheShapePointsToTheBEnd) {
    std::vector<ShapePointLine> points(1);
    points[0].values = {300, 400, 0, 0, 0};
    points[0].count = 2;
    EXPECT_EQ(PolylineLength(0, 0, points, 300, 0), 500 + 400);
    EXPECT_EQ(PolylineLength(0, 0, {}, 300, 400), 500);
}

}  // namespace
}  // namespace kez
