// The record on disk of what a run has set aside at its outputs' names: the
// symbolic links it took away for the run's length, the files of its own it
// put at their names, and the work files it made beside the files those links
// lead to. Each entry is written and synced (the folder too, when the record is
// made) before the name it is about is touched, and the record goes once every
// link is back; so a run killed at any point leaves what the next run's start
// needs to put every link back and to remove the work files
// (PutBackWhatARunLeft). The record is a file of the run's own, ".kez-set-aside";
// it is made by a run that sets a link aside, and by one that replaces a file
// whole through a work name (".NAME.part"): that work file is recorded as well,
// its entries written but not synced (a kill loses nothing written; after a
// power cut the next start may find the work file unlisted, and keeps it).
//
// Each folder of the run (the reports, the temporary, the project folder, ...)
// keeps the record of the names in it, in a file of its own there, each entry
// naming its name relative to that folder: a record goes with its folder, so
// that the next run finds the names where the folder stands then (renamed,
// copied, or reached by another path); a copy of a project carries its own
// entries; and a folder two projects share (an absolute reports folder) holds
// only entries of names in it, which either project's run may act on. A work
// file in none of the run's folders (beside a planner's file elsewhere) is
// recorded by its whole path, in the record of the folder of the link whose
// file it lies beside.
//
// A work file is recorded before it is made, and once made (before it takes
// its work name where the file system makes files without a name) as it was
// made: the next run's start removes only that file, at a name of a work
// file's form (".NAME.part", ".NAME.new"); any other file standing there is
// never the run's. Where the file system makes no file without a name, a work
// file is made first at a name of the run's own (OwnNameBeside), so that a
// kill before the record says which file it is leaves nothing the start could
// take for a file of the planner's. A file of the planner's behind
// a link that the run writes in place (it must keep its inode) is recorded as
// being written before its first byte and whole once synced, so that the next
// run's start names one a kill left written part-way.
//
// Each file of the run's that is to stand at a name whose link is aside is
// recorded before it takes the name, as it was made (its inode and, where the
// file system keeps one, its birth time; an inode freed and given to a later
// file has another birth), and a file moved to the name whole with its length
// and modification time too. The next run's start puts a link back only over
// such a file of the killed run's, as the run left it: any other file standing
// at the name is the planner's. A record names first its folder as that was
// made: in a copy of the folder, whose files are all new, any regular file at
// a name is taken for the copy of the run's.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_sum.h"

namespace kez {

// A folder of a run: the word its record names it by ("reports", "project",
// ...) and its path, ending with the separator ("" is the current folder).
struct HeldFolder {
    std::string word;
    std::string path;
};
// The folders of a run; the first is its reports folder.
using HeldFolders = std::vector<HeldFolder>;

// A name as a record gives it: "." (the folder the record lies in) or, in a
// record of an earlier version, the word of the run's folder it lies in, and the
// name relative to that folder; or no word and the whole path.
struct RecordedName {
    std::string folder;
    std::string name;
    auto operator<=>(const RecordedName&) const = default;
};

// A file of the run's at a name whose link is set aside, as the record keeps it:
// the file as it was made, and, for a file moved to the name whole (its text
// written before), its length and modification time then. A file system that
// keeps no birth time may give a freed inode to the next file at once (ext2,
// ext3 or ext4 made with 128-byte inodes): there the file's handle, which the
// file system gives no later file of the inode, tells the file (the record
// keeps it only where no birth time is kept).
struct RunFile {
    std::uint64_t inode = 0;
    bool born = false;  // the file system keeps birth times
    std::int64_t bornSeconds = 0;
    std::uint32_t bornNanoseconds = 0;
    std::string handle;  // "type:hexadecimal bytes"; "" where the file system gives none
    bool whole = false;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;
};
// The file open as `fd`, or standing at `path` (a link not followed); none when
// it cannot be looked at. `whole`: its length and modification time kept too.
std::optional<RunFile> RunFileOf(int fd, bool whole);
std::optional<RunFile> RunFileAt(const std::string& path, bool whole);
// Whether `now` may be the file `made` was made as: the same inode, born at
// the same time where both know a birth, of the same handle where both know one.
bool MadeAs(const RunFile& made, const RunFile& now);
// Whether `now` is known to be that file: MadeAs, by a birth time or a handle
// both know. (Neither known: the inode may have been given to a later file.)
bool KnownAs(const RunFile& made, const RunFile& now);

// A link set aside as a record lists it: its text, and the run's files at its
// name, in the order recorded.
struct LeftLink {
    std::string text;
    std::vector<RunFile> files;
    // The file it led to when it was set aside (TargetField); none in a record
    // of an earlier version.
    std::optional<std::string> target;
};

class SetAsideRecord {
public:
    static constexpr std::string_view kName = ".kez-set-aside";

    SetAsideRecord() = default;
    ~SetAsideRecord();
    SetAsideRecord(const SetAsideRecord&) = delete;
    SetAsideRecord& operator=(const SetAsideRecord&) = delete;

    // Entries are recorded from now on, each in the record of the folder of
    // `held` its name lies in (the innermost; a record is made at its first
    // entry). A record already there (what an earlier run's start could not
    // put back) is added to and kept.
    void Place(const HeldFolders& held);
    // The same with the reports folder `folder` alone.
    void Place(const std::string& folder) { Place(HeldFolders{{"reports", folder}}); }
    // Whether a folder was given (entries are recorded).
    bool Placed() const { return placed_; }

    // The link `text` at `path` is about to be set aside; false (errno kept, the
    // name not to be touched) when that cannot be recorded.
    bool LinkAside(const std::string& path, const std::string& text);
    // The link at `path` is back (or was never taken away).
    void LinkBack(const std::string& path);
    // The file `file` of the run's is about to stand at `path`, whose link is
    // aside (nothing is recorded for another name); false (errno kept, the file
    // not to take the name) when that cannot be recorded.
    bool FileAt(const std::string& path, const RunFile& file);
    // The work file `path` is about to be made, beside the link set aside at
    // `link` or beside the file that link leads to; `made`: the file it is,
    // made already without a name (recorded as WorkIs records it).
    // `synced`: each of its entries is synced (a work file beside a link);
    // otherwise only written (a kill loses no written entry; a power cut may,
    // and then the next start keeps a work file it finds unlisted).
    bool WorkMade(const std::string& path, const std::string& link = {},
                  const std::optional<RunFile>& made = std::nullopt, bool synced = true);
    // The work file `path` recorded as made is `made` (RunFileOf, not whole):
    // the next run's start removes no other file there.
    bool WorkIs(const std::string& path, const RunFile& made);
    // The work file `path` is gone (or was never made).
    void WorkGone(const std::string& path);
    // The file `file` at `path`, behind the link set aside at `link`, is about
    // to be written in place (it keeps its inode), before its first byte: the
    // text it holds then (`before`) and the text it is to hold (`given`),
    // none where either cannot be read, so that the next run's start tells
    // each of them from a file a kill left written part-way.
    bool WritingInPlace(const std::string& path, const std::string& link, const RunFile& file,
                        const std::optional<TextSum>& before, const std::optional<TextSum>& given);
    // That file once synced, whole (`whole`: its length and modification
    // time), or where nothing of it was written.
    bool WrittenInPlace(const std::string& path, const std::string& link, const RunFile& whole);

    // The link recorded as aside at `path` (none: not recorded, or back).
    const LeftLink* LinkAt(const std::string& path) const;
    // The work files recorded as still there, each with the file it is once
    // recorded as made.
    const std::map<std::string, std::optional<RunFile>>& Works() const { return works_; }

    // Each record made since Place removed, whatever it lists (everything was
    // put back); one that holds what an earlier run left is kept, and so is
    // one that lists a file whose write in place is under way (the program
    // may end in its middle: the next run's start tells what it holds).
    void Forget();
    // Each record removed when nothing of it is aside any more and no file it
    // lists is being written in place (a write that failed part-way: the next
    // run's start names the file); kept otherwise, for the next run. The
    // record is no longer placed.
    void Close();

private:
    // The record of one folder.
    struct File {
        std::string folder;    // as the run names it
        std::string resolved;  // as the system finds it
        std::string path;      // the record's file
        bool earlier = false;  // the file holds entries an earlier run left
        bool durable = false;  // its name is on disk (its folder synced)
        int fd = -1;
    };
    // Where an entry lies: its record, and its name there.
    struct Entry {
        std::size_t record = 0;
        RecordedName name;
        bool synced = true;
    };
    // The record an entry of `path` goes to, and its name there.
    std::size_t RecordOf(const std::string& path, const std::string& link, RecordedName& name) const;
    // Whole lines (each ended) written to the record, and synced when `sync`.
    bool Append(std::size_t record, std::string lines, bool sync = true);
    // Whether the record `record` lists something still aside.
    bool Holds(std::size_t record) const;

    bool placed_ = false;
    std::vector<File> files_;
    std::vector<std::size_t> fileOfHeld_;  // the record of each folder of `held_`
    std::vector<std::string> heldResolved_;
    std::map<std::string, LeftLink> links_;
    std::map<std::string, Entry> linkEntry_;
    std::map<std::string, std::optional<RunFile>> works_;
    std::map<std::string, Entry> workEntry_;
    // The files recorded as about to be written in place, not yet whole.
    std::map<std::string, Entry> writingInPlace_;
};

// A file of the planner's behind a link that a run writes in place, as the
// record last lists it: the file (whole once the run's text is synced), what
// it held before the run's first byte and the run's text (none: a record of an
// earlier version, or a text that could not be read), and, once a start has
// named it as written part-way, the file as that start found it: a later
// start names it again only while it is so.
struct InPlaceFile {
    struct Found {
        TextSum text;
        std::int64_t modifiedSeconds = 0;
        std::uint32_t modifiedNanoseconds = 0;
        bool operator==(const Found&) const = default;
    };
    RunFile file;
    std::optional<TextSum> before;
    std::optional<TextSum> given;
    std::optional<Found> found;
};

// What one record says is still aside; `found` false when there is no record
// there. A line a kill cut short (no line end) was never acted on and is
// passed over.
struct LeftAside {
    bool found = false;
    // The first line (1 on) that is not as a run wrote it (its check does not
    // hold), 0 where none: the record tells nothing then, and nothing else of
    // it is read.
    std::size_t damagedLine = 0;
    // The record's folder as its first line says it was made, and whether it
    // is another now (a copy of the folder, which copied the run's files at its
    // names too: their inodes are new).
    std::optional<RunFile> self;
    bool copied = false;
    std::map<RecordedName, LeftLink> links;     // still aside
    // Work files still there, each with the file it was made as once that
    // was recorded (none: the kill came before; an earlier version's record).
    std::map<RecordedName, std::optional<RunFile>> works;
    std::map<RecordedName, std::string> named;  // every link the record names, back or not
    // Files behind links written in place, each as last recorded: not whole
    // while being written.
    std::map<RecordedName, InPlaceFile> inPlace;
    // Every file the record lists as made by the run (at a link's name, at a
    // work name), removed since or not.
    std::vector<RunFile> runsFiles;
};
// The record kept in `folder`.
LeftAside ReadSetAsideRecord(const std::string& folder);
// The same from the record's text; `self` is the record's folder as the system
// finds it (none: not known, never taken for a copy).
LeftAside ReadSetAsideText(std::string_view text, const std::optional<RunFile>& self);

// What to do where a file stands at a link's name that the start leaves (at
// "Param.txt" too: the run puts the project folder's links back before it reads it).
inline constexpr const char* kMoveYourFile =
    "move that file away and the next run puts the link back, or put the link back yourself";

// What the start of a run did with the records a run left.
struct PutBackReport {
    // One line for the History of each thing done or left.
    std::vector<std::string> lines;
    // Each entry not acted on, which its record keeps for the next run: the
    // planner's link it names is not back (one text each, without a full stop).
    std::vector<std::string> notPutBack;
    // The regular files left standing at names whose links stay aside (what
    // the planner does about each: kMoveYourFile), each
    // not the one the killed run left there (a file of the planner's, or the
    // run's file changed since): a run that wrote the name would write over it.
    struct FileLeft {
        std::string path;
        std::string linkText;
    };
    std::vector<FileLeft> filesLeft;
    // Each link the start could not put back over the killed run's own file at
    // its name (something stands in the way at the name beside it where the
    // link is made again, or the change failed), one text each without a full
    // stop: a run would write its file at that name in the link's place.
    std::vector<std::string> linksNotBack;
    // Each record whose text is damaged (LeftAside::damagedLine), one text
    // each without a full stop: nothing of it is acted on, it is kept, and no
    // run is made (it would write at the names of the links it lists).
    std::vector<std::string> damaged;
    // The files behind links that a killed run was writing in place when it
    // ended (one text each, without a full stop): each holds part of the run's
    // text over its own.
    std::vector<std::string> writtenPartWay;
    // Those files as they stand now, in the same order.
    std::vector<std::string> writtenPartWayFiles;
    // Each link a record names that was not back before the start: where its
    // name stands now ("" where it lies in none of the run's folders), what it
    // leads to, the record that names it, and the entry of notPutBack that
    // keeps it ("" when the start put it back).
    struct Link {
        std::string path;
        std::string text;
        std::string record;
        std::string kept;
    };
    std::vector<Link> links;
};

// What a put-back (the start's, a second signal's) finds at the name `path` of
// the link `link` set aside (`st`: what stands there, when anything does):
// nothing; the same link (back already); the run's own file as the record
// lists it, as the run left it (its text given whole unchanged since); a
// regular file that is not that one (a file of the planner's, or the run's
// file changed since); or anything else (another link, a folder, a pipe...).
// The link goes back only where nothing or the run's own file stands.
// `anyFile`: any regular file there is taken for the run's (in a copy of the
// folder, which copied the run's files as new ones).
enum class AtLinkName { Nothing, Back, RunsFile, AnotherFile, Other };
AtLinkName LookAtLinkName(const std::string& path, const LeftLink& link, bool anyFile, struct stat& st);
// Whether the file at `path` is the run's work file `made` (as the record
// holds it made; none: not yet recorded as made, which only a name of the
// run's own tells, OwnNameBeside), at a name of a work file's form
// (".NAME.part", ".NAME.new"): the one file a put-back removes there.
// `anyFile`: any regular file at such a name (in a copy of the folder).
bool RunsWorkFileAt(const std::string& path, const std::optional<RunFile>& made, bool anyFile);

// The start of a run, its folders held: every link a killed run left aside, as
// the records in the folders of `held` list them, is put back where the name
// stands now, over the killed run's own file there, and the work files they
// list are removed where the file at the name is the one recorded as made
// there, at a name of a work file's form (any other file stays, said: the
// run's start refuses what stands at a work name it uses). A name where anything else stands now (a
// file of the planner's too), and what lies outside the folders of `held`, is
// left: those entries stay in their record, and the rest goes (the record with
// it when nothing stays). A file behind a link that the record lists as being
// written in place is named (PutBackReport::writtenPartWay) where it holds
// neither the text it held before the run's first byte nor the run's whole
// text, and its entry stays, with the file as found, for each later start to
// name it again until it is changed (its length, modification time or text);
// holding either text, or changed since, nothing is said of it and its entry
// goes. `step` is called
// before each change on disk (tests stop the process there).
PutBackReport PutBackWhatARunLeft(const HeldFolders& held, const std::function<void()>& step = {});

// Where a link is made before it takes its name: "." + name + ".link" beside it.
std::string LinkNameBeside(const std::string& path);
// A name of the run's own beside `path`, where a file is made first on a file
// system that makes no file without a name (the run's file at a name whose
// link is aside, a copy beside a file on another file system, a work file):
// "." + the name + "." + sixteen hexadecimal digits drawn at random + ".new"
// (".MOE.txt.3f09a1c4d2b7e658.new"; a name's own leading "." and a work
// name's ".part" left out). Recorded as the run's work file before it is made, and made only where
// nothing stands: a file a record lists at such a name is the killed run's
// whether or not the kill let the record say which file it is.
std::string OwnNameBeside(const std::string& path);
// Whether `name` (without its folder) has that form; `of` given, as a name of
// the run's own beside the file of that name.
bool IsOwnName(std::string_view name, std::string_view of = {});
// The link `text` put at `path` in one step, so that the name never stands
// empty: made beside it (LinkNameBeside; the same link a killed run left there
// goes first, and anything else there stays, the call failing with EEXIST) and
// moved over what stands at the name by rename(2). `step` is called
// before each change. Each change on disk (a call returning 0 or -1 with
// errno) is made through `guarded` when given, which returns whether it was
// made: a thread that may put the same link back meanwhile uses the name
// beside it too, and the guard keeps their changes apart. False (errno kept)
// with nothing of this call's left beside the name.
bool PutLinkOver(const std::string& path, const std::string& text, const std::function<void()>& step,
                 const std::function<bool(const std::function<int()>& change)>& guarded = {});

}  // namespace kez
