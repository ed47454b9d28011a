// The files of path building: the tree header "LkHead.tmp", the per-worker
// tree, slice and smear records, the text skims ("HTimes", "CTimes",
// "Distance", node-spread files), the "HighDis" disutility rows, and the
// buffered, checked output file through which every one of them is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/work_file_names.h"
#include "platform/positioned_io.h"

namespace kez {

struct Context;
class OutputFiles;

// Times at or beyond this are "not reachable" in the skims.
inline constexpr double kUnreachableSkim = 7200.0;

// One output file of path building, written in blocks from its start. A file that
// is there already is written afresh; the work files (a path worker's own
// files, the tree header) are overwritten in place instead and cut to the length
// written when they are closed (or destroyed open), so that refilling the same
// files pass after pass does not give their pages back and take them again. Every
// open, write, cut and close is checked; a failure throws FileError naming the
// file. A file that is destroyed open is cut and closed without a check.
class PathOutput {
public:
    PathOutput() = default;
    ~PathOutput();
    PathOutput(const PathOutput&) = delete;
    PathOutput& operator=(const PathOutput&) = delete;

    void Open(OutputFiles& outputs, const std::string& path, Overwrite how = Overwrite::Afresh);
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }
    // The pending bytes; append to it and call Commit, which writes once the
    // buffer is large.
    std::string& Buffer() { return buffer_; }
    void Commit() {
        if (buffer_.size() >= kBlock) Flush();
    }
    void Flush();
    void Close();
    // Closes the file, if open, as destroying it would: cut to what was written, unchecked.
    void Abandon();

private:
    // 64 KiB: a worker writes up to eleven files at once, and the buffers of all
    // workers stand in the path building's peak; a larger block saves only a few
    // write calls a tree. A buffer grows to what its file needs (a small file's
    // stays small), at most a block and the records committed last.
    static constexpr std::size_t kBlock = std::size_t{1} << 16;
    int fd_ = -1;
    OutputFiles* outputs_ = nullptr;  // the door that opened it, which closes it
    bool cut_ = false;           // a regular file: cut to what was written at the close
    std::uint64_t written_ = 0;  // bytes written since the file was opened
    std::string path_;
    std::string buffer_;
};

// A 24-bit little-endian unsigned record at `p`; returns the byte after it.
inline char* PutRecord3(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
    p[2] = static_cast<char>((v >> 16) & 0xFF);
    return p + 3;
}
// The same appended to `out`.
inline void AppendRecord3(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>((v >> 16) & 0xFF));
}
// An integer in decimal without padding.
void AppendDecimal(std::string& out, std::int64_t v);

// The whole-minute skim time of "HTimes" and "CTimes": Round(min(t + 1e-9, 7200))
// in centroid mode, Round(min(t, 7200)) in zone-spread mode, halves to even.
std::int64_t SkimMinutes(double t, bool centroidMode);
// The width of a "Distance" field.
inline constexpr std::size_t kDistanceFieldWidth = 10;
// One "Distance" line's field: the distance capped at 9999.99, right-aligned in
// 10 characters with 3 (centroid mode) or 2 decimals.
void AppendDistanceField(std::string& out, double distance, bool centroidMode);
// x with two decimals as the node-spread files write it (3.5 gives "3.50", 0.04 "0.04").
std::string FormatHundredths(double x);
// One "HighDis" row: the zones' times (values[1..zones]) capped at 7200 as 4-byte
// reals, then zeros up to the next multiple of 60 values.
void AppendDisutilityRow(std::string& out, const std::vector<double>& values, int zones);

// Creates "LkHead.tmp" in the temporary folder (setting ZoneCount := CentroidCount
// and the OD rows' RecordsPerRow) and writes L, M, Z, the end nodes of links 1..L
// and the centroid node of zones 1..Z as 3-byte records. Throws FileError when it cannot.
void WriteTreeHeader(Context& ctx);


}  // namespace kez
