// The door's promises about links set aside, as the system sees its calls.
// This test program puts its own unlink, symlink, link, rename, write and sync
// calls in front of the system's, so that what is on disk can be looked at
// between any two calls the door makes, whatever steps it reports itself:
// - a put-back (the run's end, a second signal, the next run's start) never
//   leaves a name that held something empty;
// - a power cut before any call of a run or of the next run's start (the
//   record on disk as last synced, its name as its folder was last synced,
//   every other name as it stands) leaves what the next run's start needs to
//   put every link back and remove every work file;
// - the folder of a link put back, or of a work file removed, is on disk
//   before the record lets its entry go;
// - a copy that a link's setting aside cannot finish (a full disk) puts the
//   link back at once, or, where even that fails, lets the link come back with
//   its file as it was.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/positioned_io.h"
#include "platform/set_aside_record.h"
#include "support/scratch_folder.h"
#include "support/small_disk.h"

namespace {

// A call the door made on disk.
struct Call {
    enum class Kind { Unlink, Symlink, Link, Rename, Write, Sync } kind;
    std::string path;  // the name made, removed or given (a write or sync: the file's path)
    std::string from;  // a link or rename: the name it came from
    bool made = false;         // the call succeeded
    bool linkStands = false;   // a symbolic link stood at `path` after it
    bool folder = false;       // a sync: of a folder
    std::uint64_t device = 0;  // a sync: the file or folder synced
    std::uint64_t inode = 0;
};

using Identity = std::pair<std::uint64_t, std::uint64_t>;

// What the test does at each call: nothing, note it (and look at the names that
// must never stand empty), or count it and cut the power at the chosen one.
enum class Mode { Off, Watch, Cut };

// The child of a power cut ends with this status.
constexpr int kCutStatus = 3;

struct Watch {
    std::mutex mutex;
    std::atomic<Mode> mode{Mode::Off};
    // Watch: the calls, and the names that must never stand empty.
    std::vector<Call> calls;
    std::vector<std::string> neverEmpty;
    std::string emptied;
    // Cut: the calls counted, the one before which the power goes, the folder
    // whose records a power cut finds as on disk.
    long counted = 0;
    long cutAt = 0;
    std::string root;
    std::map<Identity, std::string> synced;                  // a record's file -> its text at its last sync
    std::map<std::string, std::optional<Identity>> durable;  // a record's name -> the file its folder holds on disk
    // Files are made only with a name, as on a file system that refuses
    // O_TMPFILE (NFS, many FUSE file systems).
    std::atomic<bool> namedOnly{false};
    // A call made to fail once: its kind, how its name ends, the error.
    std::optional<Call::Kind> failKind;
    std::string failEnding;
    int failError = 0;
    std::string failBegins;  // a write: only one whose bytes begin so fails
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

// The test's own calls made while it notes one pass through.
thread_local bool inside = false;
// The bytes of the write being made.
thread_local std::string_view writing;

std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string OwnName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PathOf(int fd) {
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    return n <= 0 ? std::string() : std::string(path, static_cast<std::size_t>(n));
}

// A name of the record (its file, or one written anew beside it).
bool IsRecordName(const std::string& path) { return OwnName(path).starts_with(kez::SetAsideRecord::kName); }

// The folders under `root` (itself included), links not followed.
void FoldersUnder(const std::string& root, std::vector<std::string>& folders) {
    folders.push_back(root);
    DIR* dir = ::opendir(root.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::lstat((root + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) FoldersUnder(root + name + "/", folders);
    }
    ::closedir(dir);
}

std::optional<Identity> IdentityAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

// What the file open as `fd` holds (opened anew to be read: the door may
// write it only).
std::string TextOf(int fd) {
    const int in = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    std::string text;
    char block[4096];
    for (off_t at = 0; in >= 0;) {
        const ssize_t got = ::pread(in, block, sizeof block, at);
        if (got <= 0) break;
        text.append(block, static_cast<std::size_t>(got));
        at += got;
    }
    if (in >= 0) ::close(in);
    return text;
}

// The power goes: each record under the watch's folder is as the disk holds
// it (its name as its folder was last synced, its text as it was last synced);
// everything else is taken to be on disk as it stands.
[[noreturn]] void CutThePower(Watch& w, int status = kCutStatus) {
    std::vector<std::string> folders;
    FoldersUnder(w.root, folders);
    for (const std::string& folder : folders) {
        const std::string record = folder + std::string(kez::SetAsideRecord::kName);
        const auto it = w.durable.find(record);
        const std::optional<Identity> onDisk = it == w.durable.end() ? std::nullopt : it->second;
        (void)::syscall(SYS_unlinkat, AT_FDCWD, record.c_str(), 0);
        if (!onDisk) continue;
        const auto text = w.synced.find(*onDisk);
        const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0 && text != w.synced.end()) (void)!::syscall(SYS_write, fd, text->second.data(), text->second.size());
        if (fd >= 0) ::close(fd);
    }
    ::_exit(status);
}

void LookAtTheNames(Watch& w, const std::string& when) {
    for (const std::string& name : w.neverEmpty) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 && w.emptied.find(name + " ") == std::string::npos) {
            w.emptied += name + " (empty " + when + ") ";
        }
    }
}

std::string Described(const Call& call) {
    static const char* const kinds[] = {"unlink", "symlink", "link", "rename", "write", "sync"};
    std::string said = kinds[static_cast<int>(call.kind)];
    said += "(" + (call.from.empty() ? "" : call.from + ", ") + call.path + ")";
    return said;
}

// Before a call: counted and cut, or looked at; false (errno set) when the
// call is to fail.
bool Before(const Call& call) {
    if (inside) return true;
    inside = true;
    Watch& w = TheWatch();
    bool go = true;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (w.mode == Mode::Cut && ++w.counted == w.cutAt) CutThePower(w);
        if (w.mode == Mode::Watch) LookAtTheNames(w, "before " + Described(call));
        if (w.failKind == call.kind && call.path.ends_with(w.failEnding) &&
            (call.kind != Call::Kind::Write || writing.starts_with(w.failBegins))) {
            w.failKind.reset();
            errno = w.failError;
            go = false;
        }
    }
    inside = false;
    return go;
}

void After(Call call, long result, int fd = -1) {
    if (inside) return;
    inside = true;
    const int error = errno;
    Watch& w = TheWatch();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        call.made = result >= 0;
        struct stat st {};
        if (call.kind == Call::Kind::Sync && ::fstat(fd, &st) == 0) {
            call.folder = S_ISDIR(st.st_mode);
            call.device = st.st_dev;
            call.inode = st.st_ino;
            if (w.mode == Mode::Cut && call.made) {
                if (call.folder) {
                    const std::string record = call.path + "/" + std::string(kez::SetAsideRecord::kName);
                    w.durable[record] = IdentityAt(record);
                } else if (IsRecordName(call.path)) {
                    w.synced[{st.st_dev, st.st_ino}] = TextOf(fd);
                }
            }
        }
        if (w.mode == Mode::Watch) {
            call.linkStands = ::lstat(call.path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
            w.calls.push_back(std::move(call));
        }
    }
    errno = error;
    inside = false;
}

long Sync(int fd, long number) {
    Call call{Call::Kind::Sync, PathOf(fd), {}};
    if (!Before(call)) return -1;
    const long result = ::syscall(number, fd);
    After(std::move(call), result, fd);
    return result;
}

}  // namespace

extern "C" {

int unlink(const char* path) noexcept {
    Call call{Call::Kind::Unlink, path, {}};
    if (!Before(call)) return -1;
    const long result = ::syscall(SYS_unlinkat, AT_FDCWD, path, 0);
    After(std::move(call), result);
    return static_cast<int>(result);
}

int symlink(const char* text, const char* path) noexcept {
    Call call{Call::Kind::Symlink, path, {}};
    if (!Before(call)) return -1;
    const long result = ::syscall(SYS_symlinkat, text, AT_FDCWD, path);
    After(std::move(call), result);
    return static_cast<int>(result);
}

int link(const char* from, const char* to) noexcept {
    Call call{Call::Kind::Link, to, from};
    if (!Before(call)) return -1;
    const long result = ::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0);
    After(std::move(call), result);
    return static_cast<int>(result);
}

int rename(const char* from, const char* to) noexcept {
    Call call{Call::Kind::Rename, to, from};
    if (!Before(call)) return -1;
    const long result = ::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to);
    After(std::move(call), result);
    return static_cast<int>(result);
}

ssize_t write(int fd, const void* data, size_t n) {
    // Only the record's writes are looked at closely; every write is a call a
    // power cut may come before.
    Call call{Call::Kind::Write, {}, {}};
    if (!inside && TheWatch().mode != Mode::Off) call.path = PathOf(fd);
    writing = std::string_view(static_cast<const char*>(data), n);
    if (!Before(call)) return -1;
    const long result = ::syscall(SYS_write, fd, data, n);
    After(std::move(call), result);
    return static_cast<ssize_t>(result);
}

int fsync(int fd) { return static_cast<int>(Sync(fd, SYS_fsync)); }

// An open of a file without a name refused where the watch says so; every
// other open as the system makes it.
int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && TheWatch().namedOnly) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

int fdatasync(int fd) { return static_cast<int>(Sync(fd, SYS_fdatasync)); }

}  // extern "C"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;
using fixture::ScratchFolder;
using fixture::Snapshot;
using fixture::WriteFile;

// The calls noted from now on; `neverEmpty` must hold something before each.
void StartWatching(const std::vector<std::string>& neverEmpty = {}) {
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.calls.clear();
    w.neverEmpty = neverEmpty;
    w.emptied.clear();
    w.mode = Mode::Watch;
}

// The calls noted, and the names found empty (the last look after the last
// call); a failure not come yet is called off.
std::vector<Call> StopWatching(std::string& emptied) {
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    LookAtTheNames(w, "at the end");
    w.mode = Mode::Off;
    w.failKind.reset();
    emptied = w.emptied;
    return std::move(w.calls);
}

// The power cut before the door's call `at` (counted from now), or after its
// last (CutThePowerNow), with the records under `root` as on disk.
void CutThePowerAt(const std::string& root, long at) {
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    // As the system names it, as the paths of the synced folders name it.
    std::error_code ec;
    w.root = fs::canonical(root, ec).string() + "/";
    std::vector<std::string> folders;
    FoldersUnder(w.root, folders);
    for (const std::string& folder : folders) {
        const std::string record = folder + std::string(SetAsideRecord::kName);
        w.durable[record] = IdentityAt(record);
        if (w.durable[record]) w.synced[*w.durable[record]] = ReadFile(record);
    }
    w.counted = 0;
    w.cutAt = at;
    w.mode = Mode::Cut;
}

// The power cut after the last call (the process ends).
[[noreturn]] void CutThePowerNow() {
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    CutThePower(w, 0);
}

// The next call of `kind` on a name ending with `ending` (a write: whose bytes
// begin with `begins`) fails with `error`.
void FailNext(Call::Kind kind, const std::string& ending, int error, const std::string& begins = {}) {
    Watch& w = TheWatch();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.failKind = kind;
    w.failEnding = ending;
    w.failError = error;
    w.failBegins = begins;
}

// Whether the call changed the record: wrote to it, or gave, moved or removed its name.
bool ChangesTheRecord(const Call& call) {
    return call.made && (call.kind == Call::Kind::Write || call.kind == Call::Kind::Unlink ||
                         call.kind == Call::Kind::Rename) &&
           (IsRecordName(call.path) || IsRecordName(call.from));
}

// Each name the calls gave back (a link taking its name, or a work file beside
// a planner's file going: one outside the run's reports folder `reports`)
// whose folder was not synced after it before the record was next changed,
// which may let its entry go.
std::string GivenBackBeforeItsFolderIsOnDisk(const std::vector<Call>& calls, const std::string& reports) {
    std::string wrong;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        if (!call.made) continue;
        std::string name;
        if (call.kind == Call::Kind::Rename && call.linkStands) name = call.path;
        const bool workGoes = call.kind == Call::Kind::Unlink || call.kind == Call::Kind::Rename;
        const std::string& gone = call.kind == Call::Kind::Rename ? call.from : call.path;
        if (workGoes && IsReplacementWorkName(OwnName(gone)) && IdentityAt(FolderPart(gone)) != IdentityAt(reports)) {
            name = gone;
        }
        if (name.empty()) continue;
        struct stat folder {};
        if (::stat(FolderPart(name).c_str(), &folder) != 0) continue;
        std::size_t next = i + 1;
        while (next < calls.size() && !ChangesTheRecord(calls[next])) ++next;
        if (next == calls.size()) continue;
        bool synced = false;
        for (std::size_t j = i + 1; j < next; ++j) {
            const Call& sync = calls[j];
            synced = synced || (sync.kind == Call::Kind::Sync && sync.made && sync.folder &&
                                sync.device == folder.st_dev && sync.inode == folder.st_ino);
        }
        if (!synced) wrong += name + " given back by " + Described(call) + ", then " + Described(calls[next]) + "; ";
    }
    return wrong;
}

bool WriteOver(OutputFiles& outputs, const std::string& path, const std::string& text) {
    bool cut = false;
    const int fd = outputs.OpenToWriteOver(path, Overwrite::Afresh, cut);
    if (fd < 0) return false;
    std::size_t written = 0;
    const bool ok = WriteFully(fd, text.data(), text.size(), written) == 0;
    return outputs.CutAndClose(fd, cut, written) == 0 && ok;
}

// A project whose outputs' names are links to files of the planner's: in its
// reports folder, and one in the project folder itself.
struct Project {
    std::string root;  // the project folder
    std::string reports;
    std::string planner;
    HeldFolders held;
};

// The planner's links, by their names under the project folder, with their texts.
const std::vector<std::pair<std::string, std::string>>& PlannersLinks() {
    static const std::vector<std::pair<std::string, std::string>> links = {
        {"Reports/Output.dta", "../planner/Output.dta"}, {"Reports/LinkVols.txt", "../planner/LinkVols.txt"},
        {"Reports/Trips.tmp", "../planner/Trips.tmp"},   {"Reports/Summary.txt", "../planner/Summary.txt"},
        {"Reports/Table.txt", "../planner/Table.txt"},   {"Reports/Dangling.txt", "../planner/not-yet.txt"},
        {"Proj.txt", "planner/Proj.txt"},
    };
    return links;
}

Project MakeProject(const std::string& root) {
    Project p{root, root + "Reports/", root + "planner/", {}};
    p.held = HeldFolders{{"reports", p.reports}, {"project", p.root}};
    fs::create_directories(p.reports);
    fs::create_directories(p.planner);
    for (const char* name : {"Output.dta", "LinkVols.txt", "Trips.tmp", "Summary.txt", "Table.txt", "Proj.txt"}) {
        WriteFile(p.planner + name, std::string("the planner's ") + name);
    }
    for (const auto& [name, text] : PlannersLinks()) fs::create_symlink(text, root + name);
    return p;
}

// The run, but for its end: every way the door takes a link aside.
void RunWithoutItsEnd(OutputFiles& outputs, const Project& p) {
    outputs.BeginRun(p.held);
    WriteOver(outputs, p.reports + "Output.dta", "the run's network");
    if (const int fd = outputs.OpenToAppend(p.reports + "LinkVols.txt"); fd >= 0) {
        std::size_t written = 0;
        (void)WriteFully(fd, " and the run's volumes", 22, written);
        outputs.Close(fd);
    }
    outputs.Rename(p.reports + "Trips.tmp", p.reports + "Trips.bak");
    outputs.Remove(p.reports + "Summary.txt");
    {
        FileReplacement table(outputs, p.reports + "Table.txt");
        if (std::FILE* f = table.OpenWork()) {
            std::fputs("the run's table", f);
            std::fclose(f);
            table.Commit();
        }
    }
    WriteOver(outputs, p.reports + "Dangling.txt", "the run's report");
    WriteOver(outputs, p.root + "Proj.txt", "the run's project file");
}

// The next run's start: what the record lists.
void Start(const Project& p) { PutBackWhatARunLeft(p.held); }

// A work file stands beside a file of the planner's: the run's end is giving it the run's text.
bool GivingAFileItsText(const Project& p) {
    for (const std::string& name : fixture::FileNames(p.planner)) {
        if (IsReplacementWorkName(name)) return true;
    }
    return false;
}

// The run killed at its end while it gives a file of the planner's its text.
bool KilledWhileGivingAFileItsText(const Project& p) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        FileSystem files;
        OutputFiles outputs(files);
        outputs.OnEachStep([&p] {
            if (GivingAFileItsText(p)) ::raise(SIGKILL);
        });
        RunWithoutItsEnd(outputs, p);
        outputs.EndRun();
        ::_exit(0);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The names of the planner's links at which something stands.
std::vector<std::string> NamesStanding(const Project& p) {
    std::vector<std::string> names;
    for (const auto& [name, text] : PlannersLinks()) {
        struct stat st {};
        if (::lstat((p.root + name).c_str(), &st) == 0) names.push_back(p.root + name);
    }
    return names;
}

// The names under a project at which `now` holds neither what stood there
// before the run (`before`) nor what a plain run leaves (`plain`).
std::string NeitherBeforeNorPlain(const std::map<std::string, std::string>& before,
                                  const std::map<std::string, std::string>& plain,
                                  const std::map<std::string, std::string>& now) {
    const auto at = [](const std::map<std::string, std::string>& names, const std::string& name) {
        const auto it = names.find(name);
        return it == names.end() ? std::string("(nothing)") : it->second;
    };
    std::set<std::string> names;
    for (const auto* names0 : {&before, &plain, &now}) {
        for (const auto& [name, what] : *names0) names.insert(name);
    }
    std::string wrong;
    for (const std::string& name : names) {
        const std::string holds = at(now, name);
        if (holds == at(before, name) || holds == at(plain, name)) continue;
        wrong += name + " holds " + (holds.size() > 80 ? std::to_string(holds.size()) + " bytes" : holds) + "; ";
    }
    return wrong;
}

// The project's names before a run and after a plain run.
struct Reference {
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> plain;
};

Reference PlainRun() {
    ScratchFolder folder;
    const Project p = MakeProject(folder.SubFolder("T"));
    Reference reference{Snapshot(p.root), {}};
    FileSystem files;
    OutputFiles outputs(files);
    RunWithoutItsEnd(outputs, p);
    EXPECT_EQ(outputs.EndRun(), std::vector<std::string>{});
    reference.plain = Snapshot(p.root);
    return reference;
}

// A put-back: what a run did before it (laid in `p`), then the put-back
// itself, the calls of which are watched between StartWatching and
// StopWatching.
struct PutBack {
    const char* what;
    std::function<void(const Project& p, std::vector<Call>& calls, std::string& emptied)> run;
};

std::vector<PutBack> PutBacks() {
    return {
        {"the run's end",
         [](const Project& p, std::vector<Call>& calls, std::string& emptied) {
             FileSystem files;
             OutputFiles outputs(files);
             RunWithoutItsEnd(outputs, p);
             StartWatching(NamesStanding(p));
             EXPECT_EQ(outputs.EndRun(), std::vector<std::string>{});
             calls = StopWatching(emptied);
         }},
        {"a second signal while the run's end gives a file of the planner's its text",
         [](const Project& p, std::vector<Call>& calls, std::string& emptied) {
             FileSystem files;
             OutputFiles outputs(files);
             bool signalled = false;
             outputs.OnEachStep([&] {
                 if (signalled || !GivingAFileItsText(p)) return;
                 signalled = true;
                 StartWatching(NamesStanding(p));
                 // The watch of the signals puts the links back from its own thread.
                 std::thread([&outputs] { outputs.PutLinksBackAtOnce(); }).join();
                 calls = StopWatching(emptied);
             });
             RunWithoutItsEnd(outputs, p);
             (void)outputs.EndRun();
             EXPECT_TRUE(signalled);
         }},
        {"the next run's start after a kill while the run's end gives a file of the planner's its text",
         [](const Project& p, std::vector<Call>& calls, std::string& emptied) {
             ASSERT_TRUE(KilledWhileGivingAFileItsText(p));
             StartWatching(NamesStanding(p));
             const PutBackReport report = PutBackWhatARunLeft(p.held);
             calls = StopWatching(emptied);
             EXPECT_EQ(report.notPutBack, std::vector<std::string>{});
         }},
    };
}

// Each link goes back over what stands at its name in one step (made beside the
// name, then moved over it): between any two calls of a put-back every name that
// held something holds something, so that a kill or a power cut never leaves a
// planner's name empty (a "Param.txt" there is always read). After it, and the
// next start, every name holds what it held before the run or what a plain
// run leaves.
TEST(DoorCalls, APutBackLeavesNoNameEmptyBetweenAnyTwoCalls) {
    const Reference reference = PlainRun();
    ASSERT_NE(reference.before, reference.plain);
    for (const PutBack& putBack : PutBacks()) {
        SCOPED_TRACE(putBack.what);
        ScratchFolder folder;
        const Project p = MakeProject(folder.SubFolder("T"));
        std::vector<Call> calls;
        std::string emptied;
        putBack.run(p, calls, emptied);
        if (HasFatalFailure()) return;
        EXPECT_EQ(emptied, "");
        const auto linkMade = [](const Call& c) { return c.kind == Call::Kind::Symlink && c.made; };
        EXPECT_GE(std::count_if(calls.begin(), calls.end(), linkMade), 2) << "the watch saw no links put back";
        Start(p);
        EXPECT_EQ(NeitherBeforeNorPlain(reference.before, reference.plain, Snapshot(p.root)), "");
    }
}

// A power cut finds on disk only what was synced: each link put back (and each
// work file beside a planner's file removed) is on disk, its folder synced,
// before the record is changed in a way that may let its entry go, whichever
// put-back it is; so too a work file removed because the file beside it could
// not take its name (the run's text then kept beside the link).
TEST(DoorCalls, TheFolderOfANameGivenBackIsOnDiskBeforeTheRecordLetsItGo) {
    const std::string shm = "/dev/shm/kez-calls-" + std::to_string(::getpid()) + "/";
    fs::create_directories(shm);
    std::vector<PutBack> putBacks = PutBacks();
    putBacks.push_back({"the run's end, a file of the planner's refusing its new name",
                        [](const Project& p, std::vector<Call>& calls, std::string& emptied) {
                            FileSystem files;
                            OutputFiles outputs(files);
                            RunWithoutItsEnd(outputs, p);
                            FailNext(Call::Kind::Rename, "planner/Output.dta", EIO);
                            StartWatching();
                            EXPECT_EQ(outputs.EndRun().size(), 1u);
                            calls = StopWatching(emptied);
                        }});
    putBacks.push_back({"the run's end, a file of the planner's on another file system refusing its new name",
                        [&shm](const Project& p, std::vector<Call>& calls, std::string& emptied) {
                            if (IdentityAt(shm)->first == IdentityAt(p.root)->first) {
                                std::printf("no other file system at hand: the row is passed over\n");
                                return;
                            }
                            WriteFile(shm + "Moe.txt", "the planner's measures");
                            fs::create_symlink(shm + "Moe.txt", p.reports + "MOE.txt");
                            FileSystem files;
                            OutputFiles outputs(files);
                            RunWithoutItsEnd(outputs, p);
                            WriteOver(outputs, p.reports + "MOE.txt", "the run's measures");
                            FailNext(Call::Kind::Rename, "/Moe.txt", EIO);
                            StartWatching();
                            EXPECT_EQ(outputs.EndRun().size(), 1u);
                            calls = StopWatching(emptied);
                            EXPECT_EQ(ReadFile(shm + "Moe.txt"), "the planner's measures");
                        }});
    for (const PutBack& putBack : putBacks) {
        SCOPED_TRACE(putBack.what);
        ScratchFolder folder;
        const Project p = MakeProject(folder.SubFolder("T"));
        std::vector<Call> calls;
        std::string emptied;
        putBack.run(p, calls, emptied);
        if (HasFatalFailure()) break;
        if (calls.empty()) continue;  // passed over
        EXPECT_EQ(GivenBackBeforeItsFolderIsOnDisk(calls, p.reports), "");
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), ChangesTheRecord)) << "the record was changed";
    }
    fs::remove_all(shm);
}

// A power cut before any call the door makes, in a run or in the next run's
// start: the record on disk holds each entry synced before the name it is
// about was touched, so that the next start puts every link back and removes
// every work file beside a link: every name then holds what it held before the
// run or what a plain run leaves, but for a replacement's own work file, whose
// entries are not synced, which may be left unlisted (the run's start names it). An entry the start keeps (a folder stands at a link's name)
// is kept on disk too, and put back by a later start once the name is free.
TEST(DoorCalls, APowerCutBeforeAnyCallLeavesWhatTheNextStartPutsBack) {
    const Reference reference = PlainRun();
    struct Row {
        const char* what;
        std::function<void(const Project&)> lay;  // before the calls of `run`
        std::function<void(const Project&)> run;  // cut at each of its calls
        std::function<void(const Project&)> then;  // after the cut, before the next start
    };
    const auto aFolderAtALinksName = [](const Project& p) { fs::create_directory(p.reports + "Summary.txt"); };
    const Row rows[] = {
        {"a run", [](const Project&) {},
         [](const Project& p) {
             FileSystem files;
             OutputFiles outputs(files);
             RunWithoutItsEnd(outputs, p);
             outputs.EndRun();
         },
         [](const Project&) {}},
        {"the next start, an entry kept",
         [&](const Project& p) {
             ASSERT_TRUE(KilledWhileGivingAFileItsText(p));
             aFolderAtALinksName(p);
         },
         [](const Project& p) { PutBackWhatARunLeft(p.held); },
         [](const Project& p) {
             Start(p);
             fs::remove(p.reports + "Summary.txt");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int cuts = 0;
        int unlisted = 0;
        for (long at = 1; at < 2000; ++at) {
            SCOPED_TRACE("the power cut before call " + std::to_string(at) + ", or after the last call");
            ScratchFolder folder;
            const Project p = MakeProject(folder.SubFolder("T"));
            row.lay(p);
            if (HasFatalFailure()) return;
            const pid_t pid = ::fork();
            if (pid == 0) {
                CutThePowerAt(p.root, at);
                row.run(p);
                CutThePowerNow();
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            const bool cut = WEXITSTATUS(status) == kCutStatus;
            row.then(p);
            Start(p);
            // The work file of a replacement of the run's own (no link's) is
            // recorded without a sync: a power cut may leave it unlisted, for
            // the run's start to refuse, naming it. Never anything else.
            std::map<std::string, std::string> now = Snapshot(p.root);
            unlisted += std::erase_if(now, [](const auto& name) {
                return name.first.rfind("Reports/", 0) == 0 && IsReplacementWorkName(OwnName(name.first));
            });
            EXPECT_EQ(NeitherBeforeNorPlain(reference.before, reference.plain, now), "");
            if (!cut) break;
            ++cuts;
        }
        EXPECT_GT(cuts, 10) << "each call was cut before";
        std::printf("%s: cut before each of %d calls (%d left a replacement's work file unlisted)\n", row.what, cuts,
                    unlisted);
    }
}

// A link whose file's text the run adds to is set aside with a copy of that text
// under its name. When the copy cannot be finished (the disk is full), the call
// fails as the disk says and the link is back at once, over the copy in one
// step, its folder on disk before the record says so; when even the link cannot
// be made beside the name, the copy goes and the link comes back at the run's
// end. Either way the file behind it is as it was, whether the run ends or is
// killed (the next start then finds what to do in the record), and nothing of
// the run's is left.
TEST(DoorCalls, ASetAsideCopyThatFailsLeavesTheLinkAndItsFileAsTheyWere) {
    const std::string big(256 * 1024, 'v');
    struct Row {
        const char* what;
        bool noRoomForTheLink;
        bool runEnds;
    } rows[] = {
        {"the disk full, the run ends", false, true},
        {"the disk full, the run killed", false, false},
        {"the disk full and no room for the link beside the name, the run ends", true, true},
        {"the disk full and no room for the link beside the name, the run killed", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder folder;
        const std::string reports = folder.SubFolder("Reports");
        const std::string planner = folder.SubFolder("planner");
        const fixture::SmallDisk disk(reports, 64);
        if (!disk.Mounted()) GTEST_SKIP() << "a small disk cannot be mounted here (not root)";
        WriteFile(planner + "Volumes.txt", big);
        const std::string name = reports + "LinkVols.txt";
        fs::create_symlink("../planner/Volumes.txt", name);
        const HeldFolders held{{"reports", reports}, {"project", folder.Folder()}};
        const std::map<std::string, std::string> before = Snapshot(folder.Folder());
        {
            FileSystem files;
            OutputFiles outputs(files);
            outputs.BeginRun(held);
            if (row.noRoomForTheLink) FailNext(Call::Kind::Symlink, ".link", ENOSPC);
            StartWatching();
            errno = 0;
            const int fd = outputs.OpenToAppend(name);
            const int error = errno;
            std::string emptied;
            const std::vector<Call> calls = StopWatching(emptied);
            if (fd >= 0) ::close(fd);
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, ENOSPC);
            std::error_code ec;
            if (row.noRoomForTheLink) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(name, ec))) << "the copy is left at the name";
            } else {
                EXPECT_TRUE(fs::is_symlink(name, ec) && fs::read_symlink(name, ec) == "../planner/Volumes.txt")
                    << "the link is not back at once";
                EXPECT_EQ(GivenBackBeforeItsFolderIsOnDisk(calls, reports), "");
            }
            if (row.runEnds) {
                EXPECT_EQ(outputs.EndRun(), std::vector<std::string>{});
            }
        }
        if (!row.runEnds) PutBackWhatARunLeft(held);
        EXPECT_EQ(NeitherBeforeNorPlain(before, before, Snapshot(folder.Folder())), "");
    }
}

// A file of the run's takes a name whose link is aside only once its entry is
// in the record: where that entry cannot be appended (the disk full), the file
// never takes the name, and the write fails as the disk says. Nothing of the
// run's then stands at the name, so the link goes back at the run's end, or,
// the run killed there, at the next start: the planner's file as it was, with
// the file made without a name and under a work name beside the name alike.
TEST(DoorCalls, AFileWhoseEntryCannotBeAppendedNeverTakesItsName) {
    struct Row {
        const char* what;
        bool namedFilesOnly;
        bool killed;
    } rows[] = {
        {"made without a name, the run ends", false, false},
        {"made without a name, the run killed", false, true},
        {"made under a work name, the run ends", true, false},
        {"made under a work name, the run killed", true, true},
    };
    // What the run found at the name, as its status says.
    enum Found { kAsPromised = 0, kWritten = 10, kOtherError, kNameTaken, kPutBackSaid };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder folder;
        const std::string reports = folder.SubFolder("Reports");
        const std::string planner = folder.SubFolder("planner");
        WriteFile(planner + "Output.dta", "the planner's network");
        const std::string name = reports + "Output.dta";
        fs::create_symlink("../planner/Output.dta", name);
        const HeldFolders held{{"reports", reports}, {"project", folder.Folder()}};
        const std::map<std::string, std::string> before = Snapshot(folder.Folder());
        const pid_t pid = ::fork();
        if (pid == 0) {
            FileSystem files;
            OutputFiles outputs(files);
            if (row.namedFilesOnly) outputs.MakeNamedFilesOnly();
            outputs.BeginRun(held);
            StartWatching();
            FailNext(Call::Kind::Write, std::string(SetAsideRecord::kName), ENOSPC, "file\t");
            errno = 0;
            const bool wrote = WriteOver(outputs, name, "the run's network");
            const int error = errno;
            std::string emptied;
            (void)StopWatching(emptied);
            struct stat st {};
            const bool taken = ::lstat(name.c_str(), &st) == 0 && !S_ISLNK(st.st_mode);
            int found = wrote ? kWritten : taken ? kNameTaken : error != ENOSPC ? kOtherError : kAsPromised;
            if (row.killed) ::_exit(found);  // as a kill: nothing more of the run's
            if (!outputs.EndRun().empty() && found == kAsPromised) found = kPutBackSaid;
            ::_exit(found);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), kWritten) << "the write went through";
        EXPECT_NE(WEXITSTATUS(status), kNameTaken) << "the run's file took the name without its entry";
        EXPECT_EQ(WEXITSTATUS(status), kAsPromised);
        if (row.killed) {
            EXPECT_EQ(PutBackWhatARunLeft(held).notPutBack, std::vector<std::string>{});
        }
        EXPECT_EQ(NeitherBeforeNorPlain(before, before, Snapshot(folder.Folder())), "");
    }
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// Where the file system makes no file without a name (O_TMPFILE refused), the
// run's file at a name whose link is aside is made first beside it at a name
// of the run's own (".Output.dta.<digits>.new"), in the record before it is
// made and made only where nothing stands: a file of the planner's beside the
// name (at ".Output.dta.new", which earlier versions made) is never taken nor
// removed; the file takes the name, its own name goes, and the link comes back
// at the run's end with the run's text behind it.
TEST(DoorCalls, WhereNoFileIsMadeWithoutANameTheRunsFileIsMadeBesideItsNameAtANameOfItsOwn) {
    for (const bool planners : {false, true}) {
        SCOPED_TRACE(planners ? "a file of the planner's at .Output.dta.new" : "nothing at .Output.dta.new");
        ScratchFolder folder;
        const Project p = MakeProject(folder.SubFolder("T"));
        const std::string beside = p.reports + ".Output.dta.new";
        if (planners) WriteFile(beside, "the planner's own");
        FileSystem files;
        OutputFiles outputs(files);
        outputs.BeginRun(p.held);
        TheWatch().namedOnly = true;
        StartWatching();
        const bool written = WriteOver(outputs, p.reports + "Output.dta", "the run's network");
        std::string emptied;
        const std::vector<Call> calls = StopWatching(emptied);
        TheWatch().namedOnly = false;
        EXPECT_EQ(outputs.EndRun(), std::vector<std::string>{});
        const auto madeBeside = [&](const Call& c) {
            return c.kind == Call::Kind::Link && c.made && FolderPart(c.from) == p.reports &&
                   IsOwnName(OwnName(c.from)) && OwnName(c.from).starts_with(".Output.dta.");
        };
        const auto touched = [&](const Call& c) { return c.path == beside || c.from == beside; };
        EXPECT_TRUE(written);
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), madeBeside), 1) << "not made beside its name first";
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), touched), 0) << ".Output.dta.new was touched";
        EXPECT_EQ(fs::read_symlink(p.reports + "Output.dta"), fs::path("../planner/Output.dta"));
        EXPECT_EQ(ReadFile(p.planner + "Output.dta"), "the run's network");
        std::vector<std::string> left{"Dangling.txt", "LinkVols.txt", "Output.dta", "Summary.txt", "Table.txt",
                                      "Trips.tmp"};
        if (planners) left.insert(left.begin(), ".Output.dta.new");
        EXPECT_EQ(fixture::FileNames(p.reports), left);
        if (planners) {
            EXPECT_EQ(ReadFile(beside), "the planner's own");
        }
    }
}

}  // namespace
}  // namespace kez
