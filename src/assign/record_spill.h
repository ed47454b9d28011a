// The select-link and ground-count record lines of one loading worker, kept by
// origin so that the driver writes every origin's records together in ascending
// origin order, whichever worker loaded it. Lines beyond a few megabytes go to a
// spill file of the temporary folder; every file failure throws FileError.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kez {

class RecordSpill {
public:
    explicit RecordSpill(std::string spillPath, std::size_t memoryLimit = std::size_t{8} << 20)
        : spillPath_(std::move(spillPath)), limit_(memoryLimit) {}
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

    std::string spillPath_;
    std::size_t limit_;
    std::string select_, ground_, data_;
    std::vector<Block> blocks_;
    std::size_t next_ = 0, offset_ = 0;
    std::FILE* file_ = nullptr;
    bool spilled_ = false;
};

}  // namespace kez
