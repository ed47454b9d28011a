// The record on disk of what a run has set aside at its outputs' names: the
// symbolic links it took away for the run's length, and the work files it made
// beside the files those links lead to. Each entry is written and synced (the
// folder too, when the record is made) before the name it is about is touched,
// and the record goes once every link is back; so a run killed at any point
// leaves what the next run's start needs to put every link back and to remove
// the work files (PutBackWhatARunLeft). The record is a file of the run's own in
// its reports folder, ".kez-set-aside"; it is made only by a run that sets a
// link aside.
//
// Each entry names the folder of the run its name lies in (the reports, the
// temporary or the project folder) and the name relative to it, so that the
// record goes with its folders: the next run finds the names where those folders
// stand then (renamed, copied, or reached by another path), and touches no name
// in a folder it does not hold. A name in none of them (a work file beside a
// planner's file elsewhere) is recorded by its whole path, as a release before
// recorded every name.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kez {

// A folder of a run: the word its record names it by ("reports", "project",
// ...) and its path, ending with the separator ("" is the current folder).
struct HeldFolder {
    std::string word;
    std::string path;
};
// The folders of a run; the record lies in the first, its reports folder.
using HeldFolders = std::vector<HeldFolder>;

// A name as the record gives it: the word of the run's folder it lies in (the
// innermost, where one lies in another) and the name relative to that folder;
// or no word and the whole path.
struct RecordedName {
    std::string folder;
    std::string name;
    auto operator<=>(const RecordedName&) const = default;
};

class SetAsideRecord {
public:
    static constexpr std::string_view kName = ".kez-set-aside";

    SetAsideRecord() = default;
    ~SetAsideRecord();
    SetAsideRecord(const SetAsideRecord&) = delete;
    SetAsideRecord& operator=(const SetAsideRecord&) = delete;

    // The record is kept in the first folder of `held` from now on, its entries
    // named by the folders of `held`; no file is made before the first entry. A
    // record already there (what an earlier run's start could not put back) is
    // added to and kept.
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
    // The work file `path` is about to be made.
    bool WorkMade(const std::string& path);
    // The work file `path` is gone (or was never made).
    void WorkGone(const std::string& path);

    // What is recorded as still aside.
    const std::map<std::string, std::string>& Links() const { return links_; }
    const std::set<std::string>& Works() const { return works_; }

    // The record's file removed, whatever it lists (everything was put back),
    // unless it holds what an earlier run left.
    void Forget();
    // The record's file removed when nothing is aside any more (kept otherwise,
    // for the next run); the record is no longer placed.
    void Close();

private:
    bool Append(std::string_view kind, const std::string& path, const std::string& text);

    bool placed_ = false;
    bool earlier_ = false;  // the file holds entries an earlier run left
    std::string file_;
    std::string folder_;
    HeldFolders held_;  // as the system finds them
    int fd_ = -1;
    std::map<std::string, std::string> links_;
    std::set<std::string> works_;
};

// What the record in `folder` says is still aside; `found` false when there is
// no record there. A line a kill cut short (no line end) was never acted on and
// is passed over.
struct LeftAside {
    bool found = false;
    std::map<RecordedName, std::string> links;  // still aside: name -> link text
    std::set<RecordedName> works;               // still there
    std::map<RecordedName, std::string> named;  // every link the record names, back or not
};
LeftAside ReadSetAsideRecord(const std::string& folder);

// What the start of a run did with the record a run left.
struct PutBackReport {
    // One line for the History of each thing done or left.
    std::vector<std::string> lines;
    // Each entry not acted on, which the record keeps for the next run: the
    // planner's link it names is not back (one text each, without a full stop).
    std::vector<std::string> notPutBack;
};

// The start of a run, its folders held: every link a killed run left aside (as
// the record in the first folder of `held` lists them) is put back where the name stands now
// in the folders of `held`, the run's own file there going, and the work files
// it lists are removed. What lies outside those folders is left, and so is a
// name where something else stands now: those entries stay in the record, and
// the rest goes (the record with it when nothing stays). `step` is called before
// each change on disk (tests stop the process there).
PutBackReport PutBackWhatARunLeft(const HeldFolders& held, const std::function<void()>& step = {});

// Where a link is made before it takes its name: "." + name + ".link" beside it.
std::string LinkNameBeside(const std::string& path);
// The link `text` put at `path` in one step, so that the name never stands
// empty: made beside it (LinkNameBeside; one a killed run left there goes
// first) and moved over what stands at the name by rename(2). `step` is called
// before each change. Each change on disk (a call returning 0 or -1 with
// errno) is made through `guarded` when given, which returns whether it was
// made: a thread that may put the same link back meanwhile uses the name
// beside it too, and the guard keeps their changes apart. False (errno kept)
// with nothing of this call's left beside the name.
bool PutLinkOver(const std::string& path, const std::string& text, const std::function<void()>& step,
                 const std::function<bool(const std::function<int()>& change)>& guarded = {});

}  // namespace kez
