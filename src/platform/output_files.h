// The one place through which a run opens, renames and removes its outputs. One
// function (Look) decides, for a name the run is about to open, replace, move or
// remove, what the name means, and every operation acts on its answer:
// - the file it means: of the names in its folder equal to it without regard to
//   case the smallest, or the name as given when none stands (reads resolve names
//   by the same rule, so a run reads the file it wrote and never makes a second
//   file of another case); in a run, a name where nothing stands now but where a
//   file or link stood when the run first touched it (removed or moved away
//   since) is made again in the spelling it stood in, or in that of the link the
//   run set aside there, which gets the text; the work file of a whole-file
//   replacement ("." + name + ".part") only in the exact spelling the run makes;
// - what stands there: a regular file, nothing, a symbolic link and what it leads
//   to, a character device, a folder, a pipe, a socket, a block device, or a loop
//   of links (a chain too long). Only regular files are ever replaced, renamed,
//   made anew or removed, besides symbolic links themselves. A character device is
//   written through (a report thrown away); a folder, pipe, socket, block device
//   or loop at an output's name is refused (the run's start names it first);
// - whether the planner protected it: a regular file whose mode gives the run's
//   user no write permission (for root: no write bit at all) is never written,
//   replaced or removed;
// - what it shares with other names: a file with other hard links is never
//   written through (written from its start it is made anew; appended to or
//   updated it first gets a copy of its own);
// - whether it may be made anew rather than emptied (faster on most file systems):
//   only where no one can tell, a regular file of the owner and group a new file
//   there would get, with no ACL or extended attribute, no mount point, in a folder
//   the run may write;
// - the run's input networks (Protect) are never written, replaced, renamed or
//   removed, whatever name leads to them: the call fails with EPERM.
//
// A symbolic link at an output's name is the planner's, and the file it leads to
// receives what the name holds when the run ends. During a run (BeginRun to
// EndRun) the name holds a file of the run's own: the link is set aside at the
// name's first write, move, replacement or removal (its file's text copied under
// the name when the run adds to it, updates it or moves it away), and EndRun gives
// the file behind the link what the name then holds and puts the link back; where
// the run left nothing at the name the file behind the link is left as it was. So
// a move never puts a link over a planner's file, a link never moves to a work
// name, and the file behind a link never holds a work file's text or an earlier
// pass's output. Each link is recorded on disk before it is set aside
// (set_aside_record.h), so that a killed run's links are put back by the next
// run's start, and a second signal puts them back at once (PutLinksBackAtOnce).
// The file behind the link is given the run's text whole or not at all: the text
// is written to a work name beside it, which is given the file's permissions,
// owner, group, ACL and extended attributes and then takes its name; a file that
// must keep its inode (other hard links, an owner or group the run cannot give, a
// mount point) is written in place once the room for the text is reserved. When
// the file cannot be given the text, it stays as it was, the link is put back,
// and the run's text is kept beside the link as "." + name + ".kept". Outside a
// run (the window's saves and conversions) each operation gives the file behind
// the link its text at once. A file the caller keeps in place (the History) is
// written through its link as it goes.
//
// A regular file at an output's name keeps its permissions, owner, group, ACL
// and extended attributes however the run writes it: written from its start,
// replaced by a file moved to it (which is given them first, or, where the run's
// user may not give them or the name is a mount point, is copied into it in
// place), or removed in a run and made again later in it.
//
// Every name is recorded with what was done to it, for the run's checks.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_attributes.h"
#include "platform/file_identity.h"
#include "platform/positioned_io.h"
#include "platform/set_aside_record.h"

namespace kez {

class FileSystem;

// What stands at a name (behind a symbolic link, what the link leads to).
enum class Standing : std::uint8_t { Nothing, File, CharDevice, Folder, Pipe, Socket, BlockDevice, Loop, Other };

// "a folder", "a pipe", ... for messages.
const char* StandingWord(Standing standing);

// The door's answer for one name.
struct OutputName {
    // The name the operation acts on, as resolved (see above).
    std::string path;
    // A symbolic link stands at `path`; what it says.
    bool link = false;
    std::string linkText;
    // What the name leads to (links followed; Nothing for a link that leads
    // nowhere yet), and the path of that file (`path` itself when it is no link).
    Standing at = Standing::Nothing;
    std::string file;
    struct stat st {};  // the file's status, when one stands
    // One of the run's input networks.
    bool input = false;
    // A regular file the planner protected from writing.
    bool isProtected = false;
    // A regular file with other hard links.
    bool shared = false;
    // A regular file that may be made anew unseen (asked for by a write from its start).
    bool anewUnseen = false;
    // The work file of a whole-file replacement of `path`: "." + its name + ".part".
    std::string work;
};

class OutputFiles {
public:
    // What was done to a name (bits of its record).
    enum Touch : unsigned {
        kWritten = 1u << 0,      // written from its start
        kInPlace = 1u << 1,      // written over in place from its start
        kAppended = 1u << 2,     // written at its end
        kUpdated = 1u << 3,      // read and written where the writer chooses
        kRemoved = 1u << 4,
        kRenamedFrom = 1u << 5,  // moved to another name
        kRenamedTo = 1u << 6,    // replaced by a file moved to it
    };
    // How a C stream is opened: "wb", "w+b" or "ab".
    enum class Stream { Write, WriteAndRead, Append };
    // A file written in place keeps its file whatever the cost: the History, which
    // a planner may follow as it grows (`tail -f`) and whose link is written through.
    enum class Keep { Name, File };

    explicit OutputFiles(FileSystem& files) : files_(files) {}
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    FileSystem& Files() { return files_; }

    // What `path` means to the door (no change is made). `afresh`: the caller
    // asks whether a write from its start may make the file anew. `exactly`: the
    // name in the spelling given, not resolved (a case twin the run deletes too).
    OutputName Look(const std::string& path, bool afresh = false, bool exactly = false);

    // A file opened to be written from its start as `how` (positioned_io.h)
    // says, and for reading too when `readBack`; -1 with errno when it cannot be
    // opened or may not be written. `cut`: the file has a
    // length to cut at its close (not a device).
    int OpenToWriteOver(const std::string& path, Overwrite how, bool& cut, bool readBack = false,
                        Keep keep = Keep::Name);
    // A file opened to be written at its end (created when missing).
    int OpenToAppend(const std::string& path, Keep keep = Keep::Name);
    // A file that is there opened to be read and written in place.
    int OpenToUpdate(const std::string& path);
    // The same as a C stream (a file written afresh, read back, or appended to).
    std::FILE* OpenStream(const std::string& path, Stream how, Keep keep = Keep::Name);

    // A file opened by the door closed: every output is closed so. Where it
    // is the run's file at a name whose link is aside and this is its last
    // descriptor the door opened, the file is synced and its length and
    // modification time recorded (SetAsideRecord::FileAt, whole) before it is
    // closed: an edit after the close is told from the run's file. Close:
    // the close's error, 0 when none. CutAndClose: cut to `length` first when
    // `cut` (positioned_io.h). CloseStream: fclose's answer (0, or EOF with
    // errno), the stream flushed first.
    int Close(int fd);
    int CutAndClose(int fd, bool cut, std::size_t length);
    int CloseStream(std::FILE* stream);

    // What a removal does to a symbolic link at the name.
    enum class Link {
        SetAside,  // in a run, a link to a file is set aside like a written name's
        Delete,    // the link itself goes, whatever it leads to (a stale result, a left work file)
    };
    // Delete the file (any case); true when it is gone afterwards. Nothing but a
    // regular file or a symbolic link is ever removed; a link goes itself, never
    // the file behind it.
    bool Remove(const std::string& path, Link link = Link::SetAside);
    // Move `from` (any case) to `to` (reusing an existing file of another case as
    // the target name); an existing regular file there is replaced. False (errno
    // kept) on failure.
    bool Rename(const std::string& from, const std::string& to);

    // The run's input networks, as the files their paths lead to now; replaces
    // those given before. No output is ever one of them.
    void Protect(const std::vector<std::string>& inputs);

    // A run begins: links at outputs' names are set aside until EndRun, each
    // recorded first in the record kept in `recordFolder` (none: not recorded).
    void BeginRun(const std::optional<std::string>& recordFolder = std::nullopt);
    // The same with the record in the first folder of `held` (the reports
    // folder), each of its entries named by the folder of `held` it lies in
    // (set_aside_record.h).
    void BeginRun(const HeldFolders& held);
    // The run ends: every link set aside is put back, its file given what the name
    // holds. What could not be given, one text each (the file behind the link
    // then as it was, and the run's text kept beside the link as KeptNameBeside
    // names it).
    std::vector<std::string> EndRun();
    // A second signal ends the program: every link set aside is put back at once
    // where the next run's start would put it back (LookAtLinkName: where
    // nothing or the run's own file as the record lists it stands; over that
    // file in one step, as at the run's end; the file behind it as it was) and
    // the work files beside those files removed (RunsWorkFileAt); the door takes
    // no further link aside and changes no name it set a link aside from. What
    // it leaves stays in the record for the next run's start, and so does a
    // file behind a link being written in place (the program ends in the
    // middle of that write: the next start names the file where it holds
    // neither text). Safe to call from another thread while the run goes on.
    void PutLinksBackAtOnce();

    // The start of a run, its folders held and before any output is touched:
    // what a killed run left aside is put back (set_aside_record.h).
    PutBackReport PutBackWhatARunLeft(const HeldFolders& held) { return kez::PutBackWhatARunLeft(held, putBackStep_); }

    // Called before each change the door makes on disk (tests stop the process
    // there to see what a kill at that point leaves).
    void OnEachStep(std::function<void()> step) { step_ = std::move(step); }
    // The same for each change of the put-backs made at once: the start's
    // (PutBackWhatARunLeft) and a second signal's (PutLinksBackAtOnce, which
    // calls it holding the door's lock).
    void OnEachPutBackStep(std::function<void()> step) { putBackStep_ = std::move(step); }
    // Files of the run's at set-aside names are made as on a file system that
    // makes no file without a name (tests see that way's steps).
    void MakeNamedFilesOnly() { namedFilesOnly_ = true; }

    // Every name touched since the context was made (paths as resolved,
    // separators normalised), with what was done to it.
    std::map<std::string, unsigned> Touched() const;

private:
    struct SetAside {
        std::string linkText;
        // The run's file at the name that the record lists as written as the
        // run goes (none: the last it lists took the name whole, or none yet).
        std::optional<RunFile> written;
    };
    // The descriptor `fd` the door opened at `path`, kept when a link is aside
    // there (its close records the file whole); `fd` returned.
    int Opened(const std::string& path, int fd);
    // Before the descriptor `fd` is closed: the run's file it is open on, at a
    // name whose link is aside, recorded whole when no other descriptor the
    // door opened holds it.
    void Closing(int fd);
    // What the door recorded of the open descriptors at set-aside names: the
    // name, and the file.
    struct OpenAtSetAside {
        std::string path;
        FileIdentity file;
    };
    // What was done to the name (its record), and, at the run's first touch of
    // it, the spelling it stood in.
    void Record(const OutputName& name, unsigned what);
    // The spelling `path` stood in when the run first touched it, where a file or
    // link stood then in the same folder; "" otherwise.
    std::string SpeltBefore(const std::string& path);
    void Step() const {
        if (step_) step_();
    }
    bool IsInput(const struct stat& st);
    // The link at `name.path` set aside: removed, remembered, and (when `copy`)
    // the text of its file copied under the name. False (errno kept) on failure.
    bool PutAside(const OutputName& name, bool copy);
    // Whether a link is set aside at `path`.
    bool SetAsideAt(const std::string& path);
    // A file of the run's made at `path`, where a link is set aside and nothing
    // stands, opened as `flags` say (O_WRONLY or O_RDWR, and O_APPEND), with
    // `mode`: recorded before it takes the name, as the next run's start tells
    // the killed run's file from a planner's by it. Made without a name in the
    // name's folder, or where the file system makes none such, under a work
    // name beside it (recorded as such); -1 (errno kept) when it cannot be.
    int MakeRunFile(const std::string& path, int flags, mode_t mode);
    // The run's file `file` about to stand at `path` (a file moved there whole,
    // or one made there), recorded where a link is set aside at `path`; false
    // (errno kept) when that cannot be recorded.
    bool RecordRunFile(const std::string& path, const std::optional<RunFile>& file);
    // The run's file at `path` about to be written in place, recorded as such
    // (once) where a link is set aside at `path`; false (errno kept) when that
    // cannot be recorded.
    bool RecordWrittenInPlace(const std::string& path);
    // The link of `path` put back, the file behind it given what the name holds;
    // "" when done, otherwise why not.
    std::string PutLinkBack(const std::string& path, const SetAside& aside);
    // What the name holds given whole to the file `target` (status `st`, none
    // when `st` is null), or written into it in place once the room is reserved;
    // false (errno kept) with the file as it was, or (`partWay` set) written
    // part-way in place.
    bool GiveTo(const std::string& path, const std::string& target, const struct stat* st, bool* partWay = nullptr);
    // What `path` holds written into the file `target` behind its link in
    // place (WriteInPlace): recorded as being written before its first byte,
    // with the text it holds then and the run's text (their lengths and sums),
    // and whole once synced (or where nothing of it was written), so that a
    // kill between them leaves the next run's start what it needs to tell a
    // file written part-way from one holding either text, and name it.
    // False (errno kept) on failure, `partWay` set when the file was changed.
    bool GiveInPlace(const std::string& path, const std::string& target, bool* partWay);
    // The work file `work`, beside the link set aside at `link` or beside the
    // file that link leads to (or a work file of the run's own, `link` ""),
    // made and opened as `access` (O_WRONLY or O_RDWR, and O_APPEND) with
    // `mode`, only where nothing stands: recorded before it is made and as it
    // was made before anything is written to it (where `unnamedFirst` and the
    // file system can, made without a name and recorded before it takes the
    // work name; otherwise made at a name of the run's own, OwnNameBeside,
    // which `work` then gives, or, `exact`, which gives the file the name
    // `work` once the record holds it there); never once a second signal has
    // put the links back. `synced`: its entries synced (SetAsideRecord::WorkMade).
    // -1 (errno kept) when it cannot be, nothing of it left and the record
    // letting it go.
    int MakeWorkFile(std::string& work, const std::string& link, int access, mode_t mode, bool unnamedFirst,
                     bool synced = true, bool exact = false);
    // Whether a file the run writes at `path` is a work file of its own that
    // the record holds (a run's, a name of a whole replacement's work file
    // form): made by MakeWorkFile, and let go from the record once gone.
    bool RecordsWorkAt(const std::string& path);
    // Whether the file at `path` is the work file the record holds as made there.
    bool RecordedWorkAt(const std::string& path);
    // The work file at `path` gone: the record lets it go (where it holds it).
    void WorkGoneAt(const std::string& path);
    // A file made without a name in the folder of `name` (O_TMPFILE), opened as
    // `access` with `mode`, put in the record by `record` and only then given
    // the name `name` (never over what stands there; `unrecord` takes it out of
    // the record where that fails). Its descriptor, or -1 with errno kept;
    // `otherWay` set where the file system makes no file without a name, or
    // gives it no name by the process's files, and the caller makes it another
    // way.
    int MakeUnnamedFirst(const std::string& name, int access, mode_t mode, const std::function<bool(int)>& record,
                         const std::function<void()>& unrecord, bool& otherWay);
    // A work file beside `target` holding what `from` holds and given
    // `attributes` (none: the permissions of `from`) takes target's name. False
    // (errno kept) with the target as it was and the work file gone.
    // `recorded`: the work file is in the record, with the link set aside at
    // `from` (beside whose file, a planner's in another folder, it lies), and
    // synced before it takes the name.
    bool ReplaceWhole(const std::string& from, const std::string& target, const FileAttributes* attributes,
                      bool recorded);
    // Attributes of the regular file at `path` kept for a file the run makes
    // there later (the first file seen there in the run only).
    void RememberStood(const std::string& path);
    // The attributes kept for `path` given to the file just made there.
    void GiveStood(const std::string& path, int fd);
    // The attributes kept for `path`, copied to `attributes`; null when none.
    const FileAttributes* Stood(const std::string& path, FileAttributes& attributes);
    // A regular file of the run's own in place of the shared file `name.path`,
    // holding its text when `keep`. False (errno kept) when that cannot be done.
    bool MakeOwn(const OutputName& name, bool keep);
    // The open of a file written from its start, acting on `name`.
    int OpenAfresh(const OutputName& name, Overwrite how, bool readBack, bool& cut);
    // The source of a move copied to its target removed (never a link a second
    // signal put back there meanwhile).
    bool RemoveMoved(const std::string& path);
    bool InRun();
    // `call` (one system call on a name a link was set aside from, 0 when done)
    // made unless a second signal put the links back: false with EINTR then.
    // The links are put back (PutLinksBackAtOnce) before or after it, never
    // in its middle.
    bool UnlessClosed(const std::function<int()>& call);

    FileSystem& files_;
    mutable std::mutex mutex_;
    std::vector<FileIdentity> inputs_;
    std::map<std::string, unsigned> touched_;
    bool inRun_ = false;
    bool closed_ = false;  // a second signal came: no link is set aside any more
    std::map<std::string, SetAside> setAside_;
    std::map<int, OpenAtSetAside> openAtSetAside_;
    SetAsideRecord record_;
    std::map<std::string, FileAttributes> stood_;
    // Each name the run touched (lower case) -> the spelling a file or link stood
    // in at its first touch, or the link set aside there; "" where nothing stood
    // (the run's own spelling).
    std::map<std::string, std::string> spelt_;
    std::function<void()> step_;
    std::function<void()> putBackStep_;
    bool namedFilesOnly_ = false;
};

// Whether a file or folder of status `st` is protected from the run's writes:
// its mode gives the run's user no write permission (for root: no write bit at all).
bool ModeProtects(const struct stat& st);

// "protected from writing (mode 0444)": what a protected file is said to be.
std::string ProtectedText(const OutputName& name);

// The work name beside `path` that a whole-file replacement writes first:
// "." + its name + ".part" in the same folder.
std::string WorkNameBeside(const std::string& path);
// Whether `name` (a file name without its folder) has that form.
bool IsReplacementWorkName(std::string_view name);
// The name whose work name `name` is (".Table.txt.part": "Table.txt"), spelled
// as in `name`; "" when `name` is no work name.
std::string_view ReplacedByWorkName(std::string_view name);
// Where the run's text for the file behind the link at `path` is kept when that
// file cannot be given it: "." + its name + ".kept" beside the link.
std::string KeptNameBeside(const std::string& path);

}  // namespace kez
