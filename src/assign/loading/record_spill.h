// The select-link and ground-count record lines: their text, and those of one
// loading worker kept by origin so that the driver writes every origin's records
// together in ascending origin order, whichever worker loaded it. Lines beyond a
// few megabytes go to a spill file of the temporary folder; every file failure
// throws FileError.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kez {

class OutputFiles;

// One record line: link, direction, origin, destination, later pass, trips, slice,
// interval, class.
struct RecordLine {
    int link = 0, direction = 0, origin = 0, destination = 0, later = 0, slice = 0, interval = 0, vehicleClass = 0;
    double trips = 0;
};

// A record file's head: each listed link in 8 characters on a line of its own,
// then the end mark "   32001000".
void AppendRecordHead(std::string& out, const std::vector<int>& links);
// The record line, its fields parted by one blank and ended by CR LF; the trips in
// the long real form (`longForm`, select-link records) or with 7 decimals in 11
// characters (ground-count records).
void AppendRecordLine(std::string& out, const RecordLine& r, bool longForm);

class RecordSpill {
public:
    // `spillPath` names the spill file when the first lines go to it: a worker that
    // spills nothing never looks for the file.
    RecordSpill(OutputFiles& outputs, std::function<std::string()> spillPath,
                std::size_t memoryLimit = std::size_t{8} << 20)
        : outputs_(outputs), spillPathOf_(std::move(spillPath)), limit_(memoryLimit) {}
    ~RecordSpill();
    RecordSpill(const RecordSpill&) = delete;
    RecordSpill& operator=(const RecordSpill&) = delete;

    // The lines of the origin in hand; EndOrigin files them under the origin.
    std::string& Select() { return select_; }
    std::string& Ground() { return ground_; }
    void EndOrigin(int origin);

    // After the worker: the blocks in the order they were filed.
    void Finish();
    bool NextBlock(int& origin) const;
    // The next block's select and ground lines.
    void TakeBlock(std::string& select, std::string& ground);
    // Removes the spill file, if any.
    void Discard();

private:
    struct Block {
        int origin = 0;
        std::size_t selectBytes = 0, groundBytes = 0;
    };
    void Spill();
    void Read(std::string& out, std::size_t n);

    OutputFiles& outputs_;
    std::function<std::string()> spillPathOf_;
    std::string spillPath_;
    std::size_t limit_;
    std::string select_, ground_, data_;
    std::vector<Block> blocks_;
    std::size_t next_ = 0, offset_ = 0;
    std::FILE* file_ = nullptr;
    bool spilled_ = false;
};

}  // namespace kez
