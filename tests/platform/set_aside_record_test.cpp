// The record of a run's set-aside links, as the next run's start reads it: each
// folder keeps the record of the names in it, so that a start acts on no name of
// another project's, nor on another project's behalf; the start puts a link back
// only over the file the killed run left at its name, as it left it; and a
// record of an earlier version changes nothing in a folder that may be another
// project's.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/positioned_io.h"
#include "platform/set_aside_record.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;
using fixture::Snapshot;
using fixture::ScratchFolder;
using fixture::WriteFile;

constexpr auto kCopy = fs::copy_options::recursive | fs::copy_options::copy_symlinks;

// A project of these tests: its folder, its temporary folder and a folder of the
// planner's in it, and its reports folder (in it, or shared with another).
struct Project {
    std::string root;
    std::string reports;
    std::string temp;
    std::string keep;
    HeldFolders Held() const { return {{"reports", reports}, {"temporary", temp}, {"project", root}}; }
};

Project ProjectAt(const std::string& root, const std::string& reports) {
    return Project{root, reports, root + "Temp/", root + "keep/"};
}

Project MakeProject(const std::string& root, const std::string& reports) {
    const Project p = ProjectAt(root, reports);
    fs::create_directories(p.reports);
    fs::create_directories(p.temp);
    fs::create_directories(p.keep);
    return p;
}

// The planner's link at `name` (in `folder`) to the file `behind` (by `text`),
// which holds `planners`.
void Link(const std::string& folder, const std::string& name, const std::string& text, const std::string& behind,
          const std::string& planners) {
    WriteFile(behind, planners);
    fs::create_symlink(text, folder + name);
}

bool WriteOver(OutputFiles& outputs, const std::string& path, const std::string& text) {
    bool cut = false;
    const int fd = outputs.OpenToWriteOver(path, Overwrite::Afresh, cut);
    if (fd < 0) return false;
    std::size_t written = 0;
    const bool ok = WriteFully(fd, text.data(), text.size(), written) == 0;
    return outputs.CutAndClose(fd, cut, written) == 0 && ok;
}

// The file opened to be appended to, left open when `close` is false (the run
// killed while it writes it).
bool Append(OutputFiles& outputs, const std::string& path, const std::string& text, bool close = true) {
    const int fd = outputs.OpenToAppend(path);
    if (fd < 0) return false;
    std::size_t written = 0;
    const bool ok = WriteFully(fd, text.data(), text.size(), written) == 0;
    return (!close || outputs.Close(fd) == 0) && ok;
}

// The planner's edits in place of a file (its inode kept): a line appended, the
// file cut short, another file copied over it.
void AppendALine(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr) return;
    std::fputs("my added line\r\n", f);
    std::fclose(f);
}
void CutShort(const std::string& path) { (void)::truncate(path.c_str(), 7); }
void CopyOver(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fputs("another file of the planner's, copied over this one\r\n", f);
    std::fclose(f);
}

// The text given the name whole, as the parameters' save gives it.
bool Replace(OutputFiles& outputs, const std::string& path, const std::string& text) {
    FileReplacement replacement(outputs, path);
    std::FILE* f = replacement.OpenWork();
    if (f == nullptr) return false;
    const bool written = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && written && replacement.Commit();
}

// `body` run on the door of a run of `p`, killed at its end: what a run
// killed there leaves (nothing of it is put back).
void RunKilled(const Project& p, const std::function<bool(OutputFiles&)>& body) {
    fixture::InChild([&] {
        FileSystem files;
        OutputFiles outputs(files);
        outputs.BeginRun(p.Held());
        if (!body(outputs)) return 1;
        ::raise(SIGKILL);
        return 0;
    });
}

std::string LinkIs(const std::string& path, const std::string& text) {
    std::error_code ec;
    if (fs::is_symlink(path, ec) && fs::read_symlink(path, ec) == fs::path(text)) return {};
    return path + " is not the link to " + text + "; ";
}

std::string Holds(const std::string& path, const std::string& text) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec) && fixture::FileExists(path) && ReadFile(path) == text) return {};
    return path + " does not hold \"" + text + "\" of its own; ";
}

// A file as a record's entry gives it made: its inode, and its birth time or
// its handle where the file system gives either.
std::string MadeField(const RunFile& file) {
    if (file.born) return std::to_string(file.inode) + "/" + std::to_string(file.bornSeconds) + "." +
                          std::to_string(file.bornNanoseconds);
    return std::to_string(file.inode) + (file.handle.empty() ? "/-" : "/-/" + file.handle);
}

// A record's text with each line's check made anew, as a run would have
// written it (a test that changes what a line says, not a damaged record).
std::string Rechecked(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.rfind('\t');
        if (tab != std::string::npos && line.size() - tab == 18 && line[tab + 1] == '#') {
            line = line.substr(0, tab);
            line += "\t#" + SumText(SumOf(line).sum);
        }
        out += line + "\n";
    }
    return out;
}

// The records left in `folders`.
std::string RecordsLeft(const std::vector<std::string>& folders) {
    std::string left;
    for (const std::string& folder : folders) {
        if (fixture::FileExists(folder + std::string(SetAsideRecord::kName))) left += folder + " keeps a record; ";
    }
    return left;
}

// Two projects keep their reports in one folder (an absolute Mask, as a
// scenario copy keeps it), and a run of the first is killed with links aside
// in each of its folders; a third project is a copy of the first made after
// the kill. Each folder keeps the record of its own names: the second
// project's start puts back the link of the shared folder (a name of it, as
// much that project's) and changes nothing else of either project; the copy's
// start puts the copy's links back in the copy alone; and the first project's
// start then puts back its own, the files behind them never given the run's
// text, and no record is left.
TEST(SetAsideRecord, EachFolderKeepsTheRecordOfItsOwnNames) {
    ScratchFolder scratch;
    const std::string shared = scratch.SubFolder("shared/Reports");
    const Project x = MakeProject(scratch.SubFolder("X"), shared);
    const Project y = MakeProject(scratch.SubFolder("Y"), shared);
    Link(x.temp, "Turns.tmp", "../keep/Turns.planner", x.keep + "Turns.planner", "the planner's turns");
    Link(x.root, "Param.txt", "keep/Param.txt", x.keep + "Param.txt", "the planner's parameters");
    Link(shared, "Output.dta", x.keep + "Output.planner", x.keep + "Output.planner", "the planner's network");
    WriteFile(y.temp + "Turns.tmp", "Y's own turns");
    WriteFile(y.root + "Param.txt", "Y's own parameters");
    RunKilled(x, [&](OutputFiles& outputs) {
        return WriteOver(outputs, x.temp + "Turns.tmp", "X's run's turns") &&
               Replace(outputs, x.root + "Param.txt", "X's run's parameters") &&
               WriteOver(outputs, shared + "Output.dta", "X's run's network");
    });
    ASSERT_EQ(Holds(x.temp + "Turns.tmp", "X's run's turns") + Holds(x.root + "Param.txt", "X's run's parameters") +
                  Holds(shared + "Output.dta", "X's run's network"),
              "")
        << "the kill left the links aside";
    const Project q = ProjectAt(scratch.Path("Q/"), shared);
    fs::copy(x.root, q.root, kCopy);
    const std::map<std::string, std::string> xLeft = Snapshot(x.root);
    const std::map<std::string, std::string> yLeft = Snapshot(y.root);

    const PutBackReport atY = PutBackWhatARunLeft(y.Held());
    EXPECT_EQ(Snapshot(y.root), yLeft) << "the second project's start changed its own names";
    EXPECT_EQ(Snapshot(x.root), xLeft) << "the second project's start changed the first's";
    EXPECT_EQ(LinkIs(shared + "Output.dta", x.keep + "Output.planner"), "");
    EXPECT_EQ(atY.notPutBack, std::vector<std::string>{});

    const PutBackReport atQ = PutBackWhatARunLeft(q.Held());
    EXPECT_EQ(LinkIs(q.temp + "Turns.tmp", "../keep/Turns.planner") + LinkIs(q.root + "Param.txt", "keep/Param.txt"),
              "");
    EXPECT_EQ(Snapshot(x.root), xLeft) << "the copy's start changed the project it was copied from";
    EXPECT_EQ(atQ.notPutBack, std::vector<std::string>{});

    const PutBackReport atX = PutBackWhatARunLeft(x.Held());
    EXPECT_EQ(LinkIs(x.temp + "Turns.tmp", "../keep/Turns.planner") + LinkIs(x.root + "Param.txt", "keep/Param.txt") +
                  Holds(x.keep + "Turns.planner", "the planner's turns") +
                  Holds(x.keep + "Param.txt", "the planner's parameters") +
                  Holds(x.keep + "Output.planner", "the planner's network"),
              "");
    EXPECT_EQ(atX.notPutBack, std::vector<std::string>{});
    EXPECT_EQ(RecordsLeft({shared, x.root, x.temp, y.root, y.temp, q.root, q.temp}), "");
}

// The start puts a link back only over the file the killed run left at its
// name, as it left it: made there as the run went or moved there whole, and
// written by the run since (killed while it wrote it too). A file of the
// planner's there (another file, or the run's moved there whole, or written as
// the run went and closed, and changed since: appended to, cut short, copied
// over; or one made at an inode the run's file had, born later) is kept: the
// entry stays in its record, named with what to do, and once the planner has
// moved the file away a later start puts the link back. "Param.txt" is given its text whole, "Turns.tmp" written as the
// run goes. A record written anew in its folder (by an editor) is no copy of
// the folder: it tells the files apart all the same.
TEST(SetAsideRecord, TheStartPutsALinkBackOnlyOverTheKilledRunsOwnFile) {
    struct Row {
        const char* what;
        // The killed run's writes at the two names.
        std::function<bool(OutputFiles&, const Project&)> run;
        // What the planner does after the kill; the name whose file is theirs then ("": none).
        std::function<std::string(const Project&)> after;
    };
    const auto plainRun = [](OutputFiles& outputs, const Project& p) {
        return Replace(outputs, p.root + "Param.txt", "the run's parameters") &&
               WriteOver(outputs, p.temp + "Turns.tmp", "the run's turns");
    };
    const std::vector<Row> rows = {
        {"the run's files as it left them", plainRun, [](const Project&) { return std::string(); }},
        {"a file the run moved there whole and wrote since",
         [&](OutputFiles& outputs, const Project& p) {
             return plainRun(outputs, p) && Append(outputs, p.root + "Param.txt", " and more");
         },
         [](const Project&) { return std::string(); }},
        {"a file the run made anew at the name",
         [&](OutputFiles& outputs, const Project& p) {
             return plainRun(outputs, p) && outputs.Remove(p.temp + "Turns.tmp") &&
                    Append(outputs, p.temp + "Turns.tmp", "the run's turns again");
         },
         [](const Project&) { return std::string(); }},
        {"nothing at a name: the planner moved the run's file away",
         plainRun,
         [](const Project& p) {
             fs::rename(p.root + "Param.txt", p.keep + "run's Param.txt");
             return std::string();
         }},
        {"a file of the planner's put at the name",
         plainRun,
         [](const Project& p) {
             WriteFile(p.root + "mine", "the planner's new parameters");
             fs::rename(p.root + "mine", p.root + "Param.txt");
             return std::string("Param.txt");
         }},
        {"a file of the planner's put at the name, the record since written anew by an editor",
         plainRun,
         [](const Project& p) {
             WriteFile(p.root + "Param.txt.mine", "the planner's new parameters");
             fs::rename(p.root + "Param.txt.mine", p.root + "Param.txt");
             const std::string record = p.root + std::string(SetAsideRecord::kName);
             WriteFile(record + ".edited", ReadFile(record));
             fs::rename(record + ".edited", record);
             return std::string("Param.txt");
         }},
        {"the file moved there whole, edited in place",
         plainRun,
         [](const Project& p) {
             std::FILE* f = std::fopen((p.root + "Param.txt").c_str(), "ab");
             if (f != nullptr) {
                 std::fputs("MyNote[1]\tplanner edit\r\n", f);
                 std::fclose(f);
             }
             return std::string("Param.txt");
         }},
        {"the run's file written as it went, appended to since by the run, killed while it was open",
         [&](OutputFiles& outputs, const Project& p) {
             return plainRun(outputs, p) && Append(outputs, p.temp + "Turns.tmp", " and more", false);
         },
         [](const Project&) { return std::string(); }},
        {"the run's file written as it went and closed, a line appended since",
         plainRun,
         [](const Project& p) {
             AppendALine(p.temp + "Turns.tmp");
             return std::string("Temp/Turns.tmp");
         }},
        {"the run's file written as it went and closed, cut short since",
         plainRun,
         [](const Project& p) {
             CutShort(p.temp + "Turns.tmp");
             return std::string("Temp/Turns.tmp");
         }},
        {"the run's file written as it went and closed, another file copied over it since",
         plainRun,
         [](const Project& p) {
             CopyOver(p.temp + "Turns.tmp");
             return std::string("Temp/Turns.tmp");
         }},
        {"the run's file appended to by the run after its first close, and closed, then a line appended",
         [&](OutputFiles& outputs, const Project& p) {
             return plainRun(outputs, p) && Append(outputs, p.temp + "Turns.tmp", " and more");
         },
         [](const Project& p) {
             AppendALine(p.temp + "Turns.tmp");
             return std::string("Temp/Turns.tmp");
         }},
        {"a file of the planner's made at the inode the run's file had, born later",
         plainRun,
         [](const Project& p) {
             // The run's file goes and the planner's is made; the record is
             // given the planner's file's inode, as a file system that gives
             // the freed inode to the next file would.
             const std::string turns = p.temp + "Turns.tmp";
             const std::string record = p.temp + std::string(SetAsideRecord::kName);
             const std::optional<RunFile> run = RunFileAt(turns, false);
             fs::remove(turns);
             WriteFile(turns, "the planner's turns of their own");
             const std::optional<RunFile> mine = RunFileAt(turns, false);
             if (!run || !mine || !run->born) return std::string("(no birth times here)");
             std::string text = ReadFile(record);
             const std::string was = "\t" + std::to_string(run->inode) + "/";
             const std::size_t at = text.find(was);
             if (at == std::string::npos) return std::string("(the run's file is not in the record)");
             text.replace(at, was.size(), "\t" + std::to_string(mine->inode) + "/");
             WriteFile(record, Rechecked(text));
             return std::string("Temp/Turns.tmp");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        const Project p = MakeProject(scratch.SubFolder("T"), scratch.SubFolder("T/Reports"));
        Link(p.root, "Param.txt", "keep/Param.txt", p.keep + "Param.txt", "the planner's parameters");
        Link(p.temp, "Turns.tmp", "../keep/Turns.planner", p.keep + "Turns.planner", "the planner's turns");
        RunKilled(p, [&](OutputFiles& outputs) { return row.run(outputs, p); });
        ASSERT_FALSE(fs::is_symlink(p.root + "Param.txt")) << "the kill left the link aside";
        const std::string planners = row.after(p);
        ASSERT_NE(planners.front(), '(') << planners;
        const std::string theirs = planners.empty() ? "" : ReadFile(p.root + planners);
        const PutBackReport report = PutBackWhatARunLeft(p.Held());
        std::string wrong = Holds(p.keep + "Param.txt", "the planner's parameters") +
                            Holds(p.keep + "Turns.planner", "the planner's turns");
        for (const auto& [name, text] : {std::pair<std::string, std::string>{"Param.txt", "keep/Param.txt"},
                                         {"Temp/Turns.tmp", "../keep/Turns.planner"}}) {
            wrong += name == planners ? Holds(p.root + name, theirs) : LinkIs(p.root + name, text);
        }
        EXPECT_EQ(wrong, "");
        if (planners.empty()) {
            EXPECT_EQ(report.notPutBack, std::vector<std::string>{});
            EXPECT_TRUE(report.filesLeft.empty());
            EXPECT_EQ(RecordsLeft({p.root, p.temp, p.reports}), "");
            continue;
        }
        // The file left at the name, for the run to stop at.
        ASSERT_EQ(report.filesLeft.size(), 1u);
        EXPECT_EQ(report.filesLeft[0].path, p.root + planners);
        EXPECT_EQ(report.filesLeft[0].linkText, planners == "Param.txt" ? "keep/Param.txt" : "../keep/Turns.planner");
        // Named, with its record and what to do; the record keeps it.
        ASSERT_EQ(report.notPutBack.size(), 1u);
        const std::string& said = report.notPutBack[0];
        EXPECT_NE(said.find(p.root + planners), std::string::npos) << said;
        const std::string record = (planners == "Param.txt" ? p.root : p.temp) + std::string(SetAsideRecord::kName);
        EXPECT_NE(said.find(record), std::string::npos) << said;
        EXPECT_NE(said.find("move that file away"), std::string::npos) << said;
        EXPECT_EQ(PutBackWhatARunLeft(p.Held()).notPutBack, report.notPutBack) << "a later start kept it alike";
        EXPECT_EQ(Holds(p.root + planners, theirs), "");
        fs::rename(p.root + planners, p.keep + "moved away");
        EXPECT_EQ(PutBackWhatARunLeft(p.Held()).notPutBack, std::vector<std::string>{});
        EXPECT_EQ(LinkIs(p.root + "Param.txt", "keep/Param.txt") +
                      LinkIs(p.temp + "Turns.tmp", "../keep/Turns.planner") + RecordsLeft({p.root, p.temp, p.reports}),
                  "");
    }
}

// A record changed since the killed run wrote it: a line whose check does not
// hold (a letter of a link's text, a digit of the first line) makes the start
// act on nothing of it, every link it lists left aside with the run's file at
// its name, and name the record, which stays as it is. A record as an earlier version wrote it (no checks, nor the file a link led
// to) is read as it was.
TEST(SetAsideRecord, ARecordThatNoLongerTellsTheTruthIsNotActedOn) {
    enum class Then { PutBack, Damaged };
    const auto otherFile = [](std::string text) {
        text.replace(text.find("keep/MOE.txt"), 12, "keep/MOF.txt");
        return text;
    };
    const auto earlier = [](const std::string& text) {
        std::string out;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            line = line.substr(0, line.rfind('\t'));  // its check
            if (line.starts_with("link\t")) line = line.substr(0, line.rfind('\t'));  // the file it led to
            out += line + "\n";
        }
        return out;
    };
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> change;
        Then then;
    } rows[] = {
        {"as the run wrote it", [](const std::string& text) { return text; }, Then::PutBack},
        {"a letter of the link's text changed", otherFile, Then::Damaged},
        {"a digit of the first line changed",
         [](std::string text) {
             char& digit = text[text.find_first_of("0123456789")];
             digit = digit == '9' ? '8' : static_cast<char>(digit + 1);
             return text;
         },
         Then::Damaged},
        {"as an earlier version wrote it", earlier, Then::PutBack},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        const Project p = MakeProject(scratch.SubFolder("T"), scratch.SubFolder("T/Reports"));
        Link(p.reports, "MOE.txt", "../keep/MOE.txt", p.keep + "MOE.txt", "the planner's measures");
        WriteFile(p.keep + "MOF.txt", "the planner's other measures");
        RunKilled(p, [&](OutputFiles& outputs) { return WriteOver(outputs, p.reports + "MOE.txt", "the run's measures"); });
        ASSERT_FALSE(fs::is_symlink(p.reports + "MOE.txt")) << "the kill left the link aside";
        const std::string record = p.reports + std::string(SetAsideRecord::kName);
        const std::string changed = row.change(ReadFile(record));
        WriteFile(record, changed);

        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            const PutBackReport report = PutBackWhatARunLeft(p.Held());
            EXPECT_EQ(Holds(p.keep + "MOE.txt", "the planner's measures") +
                          Holds(p.keep + "MOF.txt", "the planner's other measures"),
                      "");
            if (row.then == Then::PutBack) {
                EXPECT_EQ(LinkIs(p.reports + "MOE.txt", "../keep/MOE.txt") + RecordsLeft({p.root, p.reports, p.temp}),
                          "");
                EXPECT_EQ(report.notPutBack, std::vector<std::string>{});
                break;
            }
            EXPECT_EQ(Holds(p.reports + "MOE.txt", "the run's measures"), "");
            ASSERT_EQ(report.notPutBack.size(), 1u);
            EXPECT_NE(report.notPutBack[0].find(record), std::string::npos) << report.notPutBack[0];
            EXPECT_EQ(report.linksNotBack.size(), 1u) << "the run is made";
            EXPECT_EQ(report.damaged.size(), 1u);
            EXPECT_NE(report.notPutBack[0].find("is damaged"), std::string::npos) << report.notPutBack[0];
            EXPECT_EQ(ReadFile(record), changed) << "the record was not kept as it is";
        }
    }
}

// A record of an earlier version kept every entry in the reports folder, named
// by its folder's word or by its whole path, and without the run's files at the
// names. Now: an entry of a name in the record's own folder, or in any of the
// run's folders where the record lies in the project's folder (it went with the
// project), is acted on where nothing stands at the name; a file there is kept
// (the record cannot tell the killed run's file from the planner's); and an
// entry by another folder's word in a reports folder outside the project's
// folder, which two projects may share, changes nothing: it is kept and named.
TEST(SetAsideRecord, ARecordOfAnEarlierVersionChangesNothingThatMayBeAnothers) {
    struct Row {
        const char* what;
        bool outside;      // the reports folder lies outside the project's folder
        const char* line;  // the record's line, "@" standing for the project's folder
        const char* name;  // the name it is about, in the project's folder
        bool fileThere;    // a file stands at the name
        bool back;         // the link is put back
    };
    const Row rows[] = {
        {"the reports folder's word", true, "link\treports\tOutput.dta\t../keep/Output.dta\n", "Reports/Output.dta",
         false, true},
        {"another folder's word, the record in the project", false, "link\ttemporary\tTurns.tmp\t../keep/Turns\n",
         "Temp/Turns.tmp", false, true},
        {"another folder's word, the record outside the project", true,
         "link\ttemporary\tTurns.tmp\t../keep/Turns\n", "Temp/Turns.tmp", false, false},
        {"a work file by another folder's word, the record outside the project", true,
         "work\ttemporary\t.Turns.tmp.part\n", "Temp/.Turns.tmp.part", true, false},
        {"a whole path in the run's folders", true, "link\t@Param.txt\tkeep/Param.txt\n", "Param.txt", false, true},
        {"a file at the name", false, "link\tproject\tParam.txt\tkeep/Param.txt\n", "Param.txt", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        const std::string root = scratch.SubFolder("T");
        const Project p =
            MakeProject(root, row.outside ? scratch.SubFolder("shared/Reports") : scratch.SubFolder("T/Reports"));
        fs::create_directories(p.root + "Reports");
        std::string line = row.line;
        if (const std::size_t at = line.find('@'); at != std::string::npos) line.replace(at, 1, p.root);
        WriteFile(p.reports + std::string(SetAsideRecord::kName), line);
        const std::string path = row.outside && std::string(row.name).starts_with("Reports/")
                                     ? p.reports + std::string(row.name).substr(8)
                                     : p.root + row.name;
        if (row.fileThere) WriteFile(path, "a file at the name");
        // What stands in the project's folder but the record (written anew with what it keeps).
        const auto names = [&] {
            std::map<std::string, std::string> all = Snapshot(p.root);
            all.erase("Reports/" + std::string(SetAsideRecord::kName));
            return all;
        };
        const std::map<std::string, std::string> before = names();
        const PutBackReport report = PutBackWhatARunLeft(p.Held());
        if (row.back) {
            EXPECT_TRUE(fs::is_symlink(path));
            EXPECT_EQ(report.notPutBack, std::vector<std::string>{});
            EXPECT_FALSE(fixture::FileExists(p.reports + std::string(SetAsideRecord::kName)));
            continue;
        }
        EXPECT_EQ(names(), before);
        ASSERT_EQ(report.notPutBack.size(), 1u);
        EXPECT_NE(report.notPutBack[0].find(p.reports + std::string(SetAsideRecord::kName)), std::string::npos);
        // As it was, its check added.
        EXPECT_NE(ReadFile(p.reports + std::string(SetAsideRecord::kName)).find(line.substr(0, line.size() - 1) + "\t#"),
                  std::string::npos)
            << "the record keeps the line";
    }
}

// A run of `p` (`run` on its door) killed in a child at the first step of its
// end at which `now` holds; true when it was killed there.
bool EndKilledWhen(const Project& p, const std::function<void(OutputFiles&)>& run, const std::function<bool()>& now) {
    return fixture::InChild([&] {
               FileSystem files;
               OutputFiles outputs(files);
               outputs.BeginRun(p.Held());
               run(outputs);
               outputs.OnEachStep([&] {
                   if (now()) ::raise(SIGKILL);
               });
               (void)outputs.EndRun();
               return 0;
           }) != fixture::Child::Passed;
}

// The same held still (SIGSTOP) there: the child's pid (-1 when it never got
// there); let go, it ends 0 when its end gave every file its text.
pid_t EndHeldWhen(const Project& p, const std::function<void(OutputFiles&)>& run, const std::function<bool()>& now) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        FileSystem files;
        OutputFiles outputs(files);
        outputs.BeginRun(p.Held());
        run(outputs);
        bool held = false;
        outputs.OnEachStep([&] {
            if (held || !now()) return;
            held = true;
            ::raise(SIGSTOP);
        });
        ::_exit(outputs.EndRun().empty() && held ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return -1;
    return pid;
}

// A work name of a run's (".MOE.txt.part" beside the file a link leads to,
// ".MOE.txt.new" beside the link) is removed by the next run's start only
// where the file there is the one the record holds as the killed run made it,
// and no entry of a record removes any other name: a file of the planner's at
// the work name that the killed run's record names as its work file though
// the run never made it (killed at its first step on the name), another
// project's run's live work file beside the file the links of both lead to,
// and the names a corrupted or hand-edited record gives as work files (the
// input network, a trip table) stay as they are; the start says so. The
// killed run's own work file goes, and the file behind the link is as it was.
TEST(SetAsideRecord, TheStartRemovesOnlyTheWorkFileTheKilledRunMadeThere) {
    enum class Then { Nothing, AnotherRunLive };
    struct Row {
        const char* what;
        bool plannersWork;  // a file of the planner's stands at ".MOE.txt.part" beside the file behind the link
        bool workMade;      // the kill comes once the run's file stands at the work name too (else before)
        Then then;
        bool removed;  // the file at the work name goes
    };
    const Row rows[] = {
        {"a file of the planner's at the work name, the run killed at its first step on it", true, false,
         Then::Nothing, false},
        {"the killed run's record names the work name, another project's run live there", false, false,
         Then::AnotherRunLive, false},
        {"the killed run's own work file", false, true, Then::Nothing, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        const Project p = MakeProject(scratch.SubFolder("A"), scratch.SubFolder("A/Reports"));
        const std::string d = scratch.SubFolder("d");  // a folder neither run holds
        const std::string work = d + ".MOE.txt.part";
        Link(p.reports, "MOE.txt", d + "MOE.txt", d + "MOE.txt", "the planner's measures");
        if (row.plannersWork) WriteFile(work, "the planner's notes");
        const std::string record = p.reports + std::string(SetAsideRecord::kName);
        const auto named = [&] {
            return fixture::FileExists(record) && ReadFile(record).find("work\t" + work + "\t") != std::string::npos;
        };
        const auto write = [&](const std::string& text) {
            return [&p, text](OutputFiles& outputs) { (void)WriteOver(outputs, p.reports + "MOE.txt", text); };
        };
        ASSERT_TRUE(EndKilledWhen(p, write("the run's measures"), [&] {
            struct stat st {};
            return named() && (!row.workMade || (::lstat(work.c_str(), &st) == 0 && st.st_nlink > 1));
        }));
        ASSERT_TRUE(named()) << "killed before the record named the work file";
        pid_t other = -1;
        if (row.then == Then::AnotherRunLive) {
            const Project q = MakeProject(scratch.SubFolder("B"), scratch.SubFolder("B/Reports"));
            fs::create_symlink(d + "MOE.txt", q.reports + "MOE.txt");
            other = EndHeldWhen(q, [&q](OutputFiles& outputs) {
                (void)WriteOver(outputs, q.reports + "MOE.txt", "the other run's measures");
            }, [&] { return fixture::FileExists(work); });
            ASSERT_GT(other, 0) << "the other run never made its work file";
        }
        const std::string there = fixture::FileExists(work) ? ReadFile(work) : "";

        const PutBackReport report = PutBackWhatARunLeft(p.Held());

        EXPECT_EQ(LinkIs(p.reports + "MOE.txt", d + "MOE.txt"), "");
        EXPECT_EQ(report.notPutBack, std::vector<std::string>{});
        if (row.removed) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(work)));
        } else {
            EXPECT_EQ(Holds(work, there), "") << "the start removed a file it never made";
            const auto says = [&](const std::string& line) {
                return line.find(work) != std::string::npos && line.find("is not removed") != std::string::npos;
            };
            EXPECT_TRUE(std::any_of(report.lines.begin(), report.lines.end(), says)) << "the start said nothing of it";
        }
        if (other > 0) {
            // The other run goes on and gives the file its text whole.
            ::kill(other, SIGCONT);
            int status = 0;
            ASSERT_EQ(::waitpid(other, &status, 0), other);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other run could not give its text";
            EXPECT_EQ(Holds(d + "MOE.txt", "the other run's measures"), "");
        } else {
            EXPECT_EQ(Holds(d + "MOE.txt", "the planner's measures"), "");
        }
        if (row.plannersWork) {
            EXPECT_EQ(Holds(work, "the planner's notes"), "");
        }
        EXPECT_EQ(RecordsLeft({p.root, p.reports, p.temp}), "");
    }
}

// A record whose lines name as work files what no run makes a work file of
// (a corrupted or hand-edited record: the input network and a trip table,
// each with the true identity of the file at its name, a work name beside no
// link the record names) or a work file the record holds
// not as made (a file of the planner's at ".MOE.txt.new" beside the link it
// names): the start removes none of them and says so, puts the link back, and
// lets the record go.
TEST(SetAsideRecord, ARecordNamingAnythingButTheRunsOwnWorkFileRemovesNothing) {
    ScratchFolder scratch;
    const Project p = MakeProject(scratch.SubFolder("T"), scratch.SubFolder("T/Reports"));
    WriteFile(p.root + "Town.dta", "the input network");
    WriteFile(p.root + "AddVTrips.txt", "the planner's trips");
    WriteFile(p.root + ".Summary.txt.part", "the planner's notes");
    WriteFile(p.keep + "MOE.txt", "the planner's measures");
    WriteFile(p.reports + ".MOE.txt.new", "the planner's own");
    // Each given as made with the true identity of the file at its name: no
    // run makes a work file there all the same.
    std::string works;
    for (const char* name : {"Town.dta", "AddVTrips.txt"}) {
        const std::optional<RunFile> file = RunFileAt(p.root + name, false);
        ASSERT_TRUE(file);
        works += std::string("work\t.\t") + name + "\nfile\t.\t" + name + "\t" + MadeField(*file) + "\n";
    }
    WriteFile(p.root + std::string(SetAsideRecord::kName), works + "work\t.\t.Summary.txt.part\n");
    WriteFile(p.reports + std::string(SetAsideRecord::kName),
              "link\t.\tMOE.txt\t../keep/MOE.txt\nwork\t.\t.MOE.txt.new\n");
    std::map<std::string, std::string> before = Snapshot(p.root);
    for (const char* record : {"", "Reports/"}) before.erase(record + std::string(SetAsideRecord::kName));

    const PutBackReport report = PutBackWhatARunLeft(p.Held());

    EXPECT_EQ(LinkIs(p.reports + "MOE.txt", "../keep/MOE.txt"), "");
    std::map<std::string, std::string> after = Snapshot(p.root);
    after.erase("Reports/MOE.txt");
    EXPECT_EQ(after, before);
    EXPECT_EQ(report.notPutBack, std::vector<std::string>{});
    for (const std::string& name : {p.root + "Town.dta", p.root + "AddVTrips.txt", p.root + ".Summary.txt.part",
                                   p.reports + ".MOE.txt.new"}) {
        const auto says = [&](const std::string& line) {
            return line.find(name + ",") != std::string::npos && line.find("is not removed") != std::string::npos;
        };
        EXPECT_EQ(std::count_if(report.lines.begin(), report.lines.end(), says), 1) << name;
    }
    EXPECT_EQ(RecordsLeft({p.root, p.reports, p.temp}), "");
}


// A run's whole replacement of a file ("Table.txt" given its text through
// ".Table.txt.part", as the run saves "Param.txt" and writes its converted
// tables) is the run's own work: its work file is in the record of its folder
// before it is made, made only where nothing stands, and let go once it took
// the table's name. A run killed at any step of it leaves the next start what
// it needs: the start removes the killed run's work file, made first without
// a name or, where the file system makes none such, at a name of the run's own
// first, and nothing is left beside the table, which holds what it held or the
// run's whole text. A file of the planner's at the work name is never taken:
// the replacement fails, and the file stays through the run and the start.
TEST(SetAsideRecord, AReplacementsWorkFileIsTheRunsOwnAndNothingElseAtItsName) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "no file made without a name" : "made without a name first");
        int kills = 0;
        bool ranThrough = false;
        for (int at = 1; at < 100 && !ranThrough; ++at) {
            SCOPED_TRACE("killed at the door's step " + std::to_string(at));
            ScratchFolder scratch;
            const Project p = MakeProject(scratch.SubFolder("T"), scratch.SubFolder("T/Reports"));
            WriteFile(p.reports + "Table.txt", "the table before");
            const fixture::Child child = fixture::InChild([&] {
                FileSystem files;
                OutputFiles outputs(files);
                if (named) outputs.MakeNamedFilesOnly();
                int step = 0;
                outputs.OnEachStep([&] {
                    if (++step == at) ::raise(SIGKILL);
                });
                outputs.BeginRun(p.Held());
                if (!Replace(outputs, p.reports + "Table.txt", "the run's table")) return 1;
                (void)outputs.EndRun();
                return 0;
            });
            ranThrough = child == fixture::Child::Passed;
            kills += ranThrough ? 0 : 1;
            (void)PutBackWhatARunLeft(p.Held());
            EXPECT_EQ(fixture::FileNames(p.reports), std::vector<std::string>{"Table.txt"});
            const std::string table = ReadFile(p.reports + "Table.txt");
            EXPECT_TRUE(table == (ranThrough ? "the run's table" : "the table before") || table == "the run's table")
                << table;
        }
        EXPECT_TRUE(ranThrough);
        EXPECT_GE(kills, 3) << "the replacement took its steps";

        ScratchFolder scratch;
        const Project p = MakeProject(scratch.SubFolder("T"), scratch.SubFolder("T/Reports"));
        WriteFile(p.reports + "Table.txt", "the table before");
        WriteFile(p.reports + ".Table.txt.part", "the planner's notes");
        FileSystem files;
        OutputFiles outputs(files);
        if (named) outputs.MakeNamedFilesOnly();
        outputs.BeginRun(p.Held());
        EXPECT_FALSE(Replace(outputs, p.reports + "Table.txt", "the run's table"));
        EXPECT_EQ(outputs.EndRun(), std::vector<std::string>{});
        (void)PutBackWhatARunLeft(p.Held());
        EXPECT_EQ(ReadFile(p.reports + ".Table.txt.part"), "the planner's notes");
        EXPECT_EQ(ReadFile(p.reports + "Table.txt"), "the table before");
        EXPECT_EQ(RecordsLeft({p.root, p.reports, p.temp}), "");
    }
}

// A file system that keeps no birth time may give a freed inode to the next
// file at once (ext2, ext4 made with 128-byte inodes): a file of the planner's
// saved at a name after the kill may have the inode of the run's file the
// record lists. The start takes a file for the killed run's only where the
// record tells it: by the file's handle, recorded where no birth time is kept,
// or, for a file given its text whole, by its length and modification time;
// a bare inode tells nothing, and the file is kept and named. So too a work
// file the record lists.
TEST(SetAsideRecord, WithoutABirthTimeTheStartTakesAFileForTheRunsOnlyWhereTheRecordTellsIt) {
    enum class Told { Inode, Handle, AnotherHandle, Whole, WholeChangedSince };
    const struct {
        const char* what;
        Told told;
        bool work;   // the file stands at a work name the record lists, not at a link's name
        bool runs;   // the start takes it for the killed run's
    } rows[] = {
        {"its inode alone", Told::Inode, false, false},
        {"its handle", Told::Handle, false, true},
        {"its inode, another file's handle", Told::AnotherHandle, false, false},
        {"its inode, written whole: its length and time", Told::Whole, false, true},
        {"its inode, written whole: its length, another time", Told::WholeChangedSince, false, false},
        {"a work file by its inode alone", Told::Inode, true, false},
        {"a work file by its handle", Told::Handle, true, true},
        {"a work file by its inode, another file's handle", Told::AnotherHandle, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch;
        const Project p = MakeProject(scratch.SubFolder("T"), scratch.SubFolder("T/Reports"));
        WriteFile(p.keep + "MOE.txt", "the planner's measures");
        const std::string name = p.reports + (row.work ? ".Table.txt.part" : "MOE.txt");
        WriteFile(name, "the planner's own file");
        WriteFile(p.keep + "other", "another file");
        const std::optional<RunFile> file = RunFileAt(name, true);
        const std::optional<RunFile> other = RunFileAt(p.keep + "other", false);
        ASSERT_TRUE(file && other);
        if (row.told != Told::Inode && row.told != Told::Whole && row.told != Told::WholeChangedSince &&
            (file->handle.empty() || other->handle.empty())) {
            GTEST_SKIP() << "the file system gives no handles";
        }
        std::string made = std::to_string(file->inode) + "/-";
        if (row.told == Told::Handle) made += "/" + file->handle;
        if (row.told == Told::AnotherHandle) made += "/" + other->handle;
        const bool whole = row.told == Told::Whole || row.told == Told::WholeChangedSince;
        std::string entry = (whole ? "whole\t.\t" : "file\t.\t") + fs::path(name).filename().string() + "\t" + made;
        if (whole) {
            entry += "\t" + std::to_string(file->size) + "\t" +
                     std::to_string(file->modifiedSeconds + (row.told == Told::WholeChangedSince ? 1 : 0)) + "." +
                     std::to_string(file->modifiedNanoseconds);
        }
        WriteFile(p.reports + std::string(SetAsideRecord::kName),
                  (row.work ? std::string("work\t.\t.Table.txt.part\n") : "link\t.\tMOE.txt\t../keep/MOE.txt\n") +
                      entry + "\n");

        const PutBackReport report = PutBackWhatARunLeft(p.Held());

        EXPECT_EQ(ReadFile(p.keep + "MOE.txt"), "the planner's measures");
        if (row.runs) {
            EXPECT_FALSE(fixture::FileExists(name) && !fs::is_symlink(name)) << "the killed run's file is left";
            if (!row.work) {
                EXPECT_EQ(LinkIs(name, "../keep/MOE.txt"), "");
            }
            EXPECT_EQ(report.notPutBack, std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(Holds(name, "the planner's own file"), "") << "the planner's file was not kept";
        if (row.work) {
            const auto says = [&](const std::string& line) {
                return line.find(name + ",") != std::string::npos && line.find("is not removed") != std::string::npos;
            };
            EXPECT_TRUE(std::any_of(report.lines.begin(), report.lines.end(), says)) << "the start said nothing of it";
        } else {
            ASSERT_EQ(report.filesLeft.size(), 1u);
            EXPECT_EQ(report.filesLeft[0].path, name);
            ASSERT_EQ(report.notPutBack.size(), 1u);
            EXPECT_NE(report.notPutBack[0].find(kMoveYourFile), std::string::npos) << report.notPutBack[0];
        }
    }
}

// A start that keeps an entry (a folder stands at the link's name) writes what
// stays of the record anew beside it, at a name of its own the record names
// first, and moves it over the record. A file of the planner's beside the
// record, at ".kez-set-aside.new", is never touched; a start killed at any of
// its steps leaves nothing the next start does not clear, and the entry stays
// in the record until the name is free.
TEST(SetAsideRecord, TheRecordWrittenAnewTakesNothingOfThePlannersBesideIt) {
    int kills = 0;
    for (int at = 1; at < 50; ++at) {
        SCOPED_TRACE("the start killed at its step " + std::to_string(at));
        ScratchFolder scratch;
        const Project p = MakeProject(scratch.SubFolder("T"), scratch.SubFolder("T/Reports"));
        WriteFile(p.keep + "MOE.txt", "the planner's measures");
        fs::create_directory(p.reports + "MOE.txt");
        const std::string record = p.reports + std::string(SetAsideRecord::kName);
        WriteFile(record, "link\t.\tMOE.txt\t../keep/MOE.txt\n");
        WriteFile(record + ".new", "the planner's notes");
        const fixture::Child child = fixture::InChild([&] {
            int step = 0;
            (void)PutBackWhatARunLeft(p.Held(), [&] {
                if (++step == at) ::raise(SIGKILL);
            });
            return 0;
        });
        const bool killed = child != fixture::Child::Passed;
        kills += killed ? 1 : 0;
        const PutBackReport report = PutBackWhatARunLeft(p.Held());
        EXPECT_EQ(ReadFile(record + ".new"), "the planner's notes");
        EXPECT_EQ(fixture::FileNames(p.reports),
                  (std::vector<std::string>{std::string(SetAsideRecord::kName), ".kez-set-aside.new", "MOE.txt"}));
        EXPECT_EQ(report.notPutBack.size(), 1u);
        EXPECT_NE(ReadFile(record).find("link\t.\tMOE.txt\t../keep/MOE.txt\t"), std::string::npos);
        if (killed) continue;
        // The name free again: the next start puts the link back, and the record goes.
        fs::remove(p.reports + "MOE.txt");
        EXPECT_EQ(PutBackWhatARunLeft(p.Held()).notPutBack, std::vector<std::string>{});
        EXPECT_EQ(LinkIs(p.reports + "MOE.txt", "../keep/MOE.txt"), "");
        EXPECT_EQ(fixture::FileNames(p.reports), (std::vector<std::string>{".kez-set-aside.new", "MOE.txt"}));
        break;
    }
    EXPECT_GE(kills, 2) << "the start took its steps";
}

// The start puts a link back by making it beside its name (".MOE.txt.link")
// and moving it over the name. What stands there beside it is cleared only
// where it is the same link a killed run left: a file or another link of the
// planner's stays as it was, and the link stays aside, the start naming what
// stands in its way and the run not made (a run would write its file at the
// link's name).
TEST(SetAsideRecord, TheLinkIsMadeAgainBesideItsNameOnlyOverTheSameLinkLeftThere) {
    struct Case {
        const char* name;
        const char* linkBeside;  // a link's text there, or nullptr
        const char* fileBeside;  // a file's text there, or nullptr
        bool putBack;
        const char* what = "";  // what the start says stands there
    } cases[] = {
        {"the same link a killed run left", "../keep/MOE.txt", nullptr, true},
        {"a file of the planner's", nullptr, "the planner's notes", false, "a file"},
        {"another link of the planner's", "../keep/Notes.txt", nullptr, false, "a symbolic link (../keep/Notes.txt)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const Project p = MakeProject(scratch.SubFolder("T"), scratch.SubFolder("T/Reports"));
        WriteFile(p.keep + "MOE.txt", "the planner's measures");
        const std::string beside = p.reports + ".MOE.txt.link";
        if (c.linkBeside != nullptr) fs::create_symlink(c.linkBeside, beside);
        if (c.fileBeside != nullptr) WriteFile(beside, c.fileBeside);
        WriteFile(p.reports + std::string(SetAsideRecord::kName), "link\t.\tMOE.txt\t../keep/MOE.txt\n");

        const PutBackReport report = PutBackWhatARunLeft(p.Held());

        EXPECT_EQ(ReadFile(p.keep + "MOE.txt"), "the planner's measures");
        if (c.putBack) {
            EXPECT_EQ(LinkIs(p.reports + "MOE.txt", "../keep/MOE.txt"), "");
            EXPECT_FALSE(fs::exists(fs::symlink_status(beside)));
            EXPECT_EQ(report.notPutBack, std::vector<std::string>{});
            continue;
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(p.reports + "MOE.txt")));
        if (c.linkBeside != nullptr) {
            EXPECT_EQ(LinkIs(beside, c.linkBeside), "");
        }
        if (c.fileBeside != nullptr) {
            EXPECT_EQ(Holds(beside, c.fileBeside), "");
        }
        // Named, what stands there with it, and the run not made.
        ASSERT_EQ(report.notPutBack.size(), 1u);
        EXPECT_NE(report.notPutBack[0].find(std::string(c.what) + " stands at " + beside), std::string::npos)
            << report.notPutBack[0];
        ASSERT_EQ(report.linksNotBack.size(), 1u);
        EXPECT_NE(report.linksNotBack[0].find(beside), std::string::npos) << report.linksNotBack[0];
    }
}

// A run whose end writes the planner's file behind the link at "MOE.txt" in
// place (it has a second hard link), ended at the door's step `at`: killed
// there (a kill -9, a crash), or (`atOnce`) by a second signal, which puts the
// links back from the signals' thread and ends the program there, wherever
// the run's own thread is. False when the run got to its end first.
bool InPlaceRunEndedAt(const Project& p, const std::string& runs, int at, bool atOnce) {
    return fixture::InChild([&] {
               FileSystem files;
               OutputFiles outputs(files);
               int step = 0;
               std::promise<void> done;
               std::future<void> ended = done.get_future();
               outputs.OnEachStep([&] {
                   if (++step < at) return;
                   if (!atOnce) ::raise(SIGKILL);
                   if (step == at) {
                       std::thread([&outputs] {
                           outputs.PutLinksBackAtOnce();
                           ::_exit(9);
                       }).detach();
                   }
                   // The run's thread goes on only where it holds what the
                   // signal's put-back waits for (a step inside the door's
                   // lock), as far as its next step.
                   (void)ended.wait_for(std::chrono::seconds(2));
               });
               outputs.BeginRun(p.Held());
               (void)WriteOver(outputs, p.reports + "MOE.txt", runs);
               (void)outputs.EndRun();
               return 0;
           }) != fixture::Child::Passed;
}

// A file of the planner's behind a link, with a second hard link, keeps its
// inode: the run's end writes the run's text into it in place. A run killed at
// any step of its own, or ended there by a second signal (the link then put
// back at once), leaves that file holding the planner's text, the run's whole,
// or neither (the room reserved for a longer text after the planner's): the
// next run's start names it exactly when it holds neither, the link back
// either way, and so does every later start until the file is changed (the
// planner puts a text back), which no start does; one holding either text is
// as a run leaves the name. No record stays once nothing is named.
TEST(SetAsideRecord, AFileWrittenInPlaceIsNamedExactlyWhenItHoldsNeitherText) {
    struct Row {
        const char* what;
        const char* planners;
        const char* runs;
        bool someNeither;  // a kill at some step leaves neither text
    } rows[] = {
        {"the run's text longer", "the planner's measures", "the run's measures, longer than the planner's", true},
        {"the run's text shorter", "the planner's measures, longer than the run's", "the run's measures", false},
        {"the same text", "the same measures", "the same measures", false},
    };
    for (const Row& row : rows) {
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (atOnce ? ", a second signal" : ", killed"));
            int steps = 0;
            int neither = 0;
            for (int at = 1; at < 100; ++at) {
                SCOPED_TRACE((atOnce ? "a second signal at step " : "killed at step ") + std::to_string(at));
                ScratchFolder scratch;
                const Project p = MakeProject(scratch.SubFolder("T"), scratch.SubFolder("T/Reports"));
                const std::string behind = p.keep + "Measures.txt";
                Link(p.reports, "MOE.txt", "../keep/Measures.txt", behind, row.planners);
                fs::create_hard_link(behind, p.keep + "Measures of May.txt");
                const bool ended = InPlaceRunEndedAt(p, row.runs, at, atOnce);
                if (atOnce) {
                    EXPECT_EQ(LinkIs(p.reports + "MOE.txt", "../keep/Measures.txt"), "") << "not put back at once";
                }
                const std::string left = ReadFile(behind);
                const bool holdsNeither = left != row.planners && left != row.runs;

                const PutBackReport report = PutBackWhatARunLeft(p.Held());

                EXPECT_EQ(LinkIs(p.reports + "MOE.txt", "../keep/Measures.txt"), "");
                EXPECT_EQ(ReadFile(behind), left) << "the start changed the file";
                EXPECT_EQ(report.writtenPartWay.size(), holdsNeither ? 1u : 0u) << "the file holds " << left;
                for (int later = 1; later <= 2; ++later) {
                    EXPECT_EQ(PutBackWhatARunLeft(p.Held()).writtenPartWay.size(), holdsNeither ? 1u : 0u)
                        << "start " << later << " after the next";
                }
                EXPECT_EQ(ReadFile(behind), left) << "a start changed the file";
                if (holdsNeither) {
                    CopyOver(behind);
                    EXPECT_EQ(PutBackWhatARunLeft(p.Held()).writtenPartWay.size(), 0u) << "the file changed since";
                }
                EXPECT_EQ(RecordsLeft({p.root, p.reports, p.temp}), "");
                if (!ended) break;
                ++steps;
                if (holdsNeither) ++neither;
            }
            EXPECT_GT(steps, 4) << "the run took its steps";
            EXPECT_EQ(neither > 0, row.someNeither);
        }
    }
}

// A write in place that fails after it began (the room reserved, then no more
// bytes taken: here the limit of a file's length, as a disk failing or filling
// under the write would refuse them) leaves the file holding the start of the
// run's text over the planner's. The run ends: its link is back, and the
// record keeps the file's entry, so that the next start names the file.
TEST(SetAsideRecord, AWriteInPlaceThatFailsPartWayIsNamedByTheNextStart) {
    ScratchFolder scratch;
    const Project p = MakeProject(scratch.SubFolder("T"), scratch.SubFolder("T/Reports"));
    const std::string behind = p.keep + "Measures.txt";
    const std::string planners = "the planner's measures\r\n";
    const std::string runs(64 * 1024, 'r');
    Link(p.reports, "MOE.txt", "../keep/Measures.txt", behind, planners);
    fs::create_hard_link(behind, p.keep + "Measures of May.txt");
    const fixture::Child child = fixture::InChild([&] {
        FileSystem files;
        OutputFiles outputs(files);
        bool limited = false;
        outputs.OnEachStep([&] {
            // The room reserved: the file is as long as the run's text.
            struct stat st {};
            if (limited || ::stat(behind.c_str(), &st) != 0 || static_cast<std::size_t>(st.st_size) != runs.size()) return;
            limited = true;
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{16 * 1024, 16 * 1024};
            (void)::setrlimit(RLIMIT_FSIZE, &limit);
        });
        outputs.BeginRun(p.Held());
        (void)WriteOver(outputs, p.reports + "MOE.txt", runs);
        (void)outputs.EndRun();
        return limited ? 0 : 1;
    });
    ASSERT_EQ(child, fixture::Child::Passed) << "the write in place did not begin";
    const std::string left = ReadFile(behind);
    ASSERT_NE(left, planners);
    ASSERT_NE(left, runs);
    EXPECT_EQ(LinkIs(p.reports + "MOE.txt", "../keep/Measures.txt"), "");

    const PutBackReport report = PutBackWhatARunLeft(p.Held());
    ASSERT_EQ(report.writtenPartWay.size(), 1u) << "the record did not keep the file's entry";
    EXPECT_NE(report.writtenPartWay[0].find(behind), std::string::npos) << report.writtenPartWay[0];
    EXPECT_EQ(ReadFile(behind), left);
}

}  // namespace
}  // namespace kez
