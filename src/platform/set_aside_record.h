// The record on disk of what a run has set aside at its outputs' names: the
// symbolic links it took away for the run's length, and the work files it made
// beside the files those links lead to. Each entry is written and synced (the
// folder too, when the record is made) before the name it is about is touched,
// and the record goes once every link is back; so a run killed at any point
// leaves what the next run's start needs to put every link back and to remove
// the work files (PutBackWhatARunLeft). The record is a file of the run's own in
// its reports folder, ".kez-set-aside"; it is made only by a run that sets a
// link aside.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kez {

class SetAsideRecord {
public:
    static constexpr std::string_view kName = ".kez-set-aside";

    SetAsideRecord() = default;
    ~SetAsideRecord();
    SetAsideRecord(const SetAsideRecord&) = delete;
    SetAsideRecord& operator=(const SetAsideRecord&) = delete;

    // The record is kept in `folder` ("" is the current folder) from now on; no
    // file is made before the first entry.
    void Place(const std::string& folder);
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

    // The record's file removed, whatever it lists (everything was put back).
    void Forget();
    // The record's file removed when nothing is aside any more (kept otherwise,
    // for the next run); the record is no longer placed.
    void Close();

private:
    bool Append(std::string_view kind, const std::string& path, const std::string& text);
    std::string Absolute(const std::string& path) const;

    bool placed_ = false;
    std::string file_;
    std::string folder_;
    std::string current_;  // the working folder when placed, for relative paths
    int fd_ = -1;
    std::map<std::string, std::string> links_;
    std::set<std::string> works_;
};

// What the record in `folder` says is still aside; `found` false when there is
// no record there.
struct LeftAside {
    bool found = false;
    std::map<std::string, std::string> links;  // path -> link text
    std::set<std::string> works;
};
LeftAside ReadSetAsideRecord(const std::string& folder);

// The start of a run, its folder held: every link a killed run left aside (as
// the record in `folder` lists them) is put back, the run's own file there
// going, and the work files it lists are removed; then the record goes. One
// line for the History of each thing done or left (empty when there was no
// record).
std::vector<std::string> PutBackWhatARunLeft(const std::string& folder);

}  // namespace kez
