// The files the network read writes beside the node and link tables: the label
// files of the reports folder, the control file "KezContl.txt" of the project folder
// and the work files of the temporary folder through which the later steps of a
// pass see zones, tags, districts, intersections, counts and labels.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "model/network/network_state.h"
#include "model/project_paths.h"
#include "platform/positioned_io.h"

namespace kez {

struct Context;
class OutputFiles;

// One output file: filled in memory, written in one piece when closed, or, once
// SpillAt is set, in pieces of about that many bytes as the lines come (the file's
// bytes are the same either way). A file that is there already is written from its
// start; a work file that no user opens may be written over in place instead and cut
// to the written length at the close, so that a file rewritten on every pass keeps
// its pages in the cache (until the close it may still hold the end of its earlier
// text behind what is written).
class WorkFile {
public:
    WorkFile() = default;
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    ~WorkFile() { Close(); }

    // Create the file, or open it to be written over as `how` says; false (errno
    // kept) when it cannot be opened for writing.
    bool Create(OutputFiles& outputs, const std::string& path, Overwrite how = Overwrite::Afresh);
    bool IsOpen() const { return fd_ >= 0; }
    // Append text, or one line ended with CR LF.
    void Write(std::string_view text) { buffer_.append(text); }
    void WriteLine(std::string_view line) {
        buffer_.append(line);
        buffer_.append("\r\n");
        if (spillAt_ != 0 && buffer_.size() - spilled_ >= spillAt_) Spill();
    }
    // Whole lines, each ended with CR LF already.
    void WriteLines(std::string_view lines) {
        buffer_.append(lines);
        if (spillAt_ != 0 && buffer_.size() - spilled_ >= spillAt_) Spill();
    }
    // Lines ended with CR LF, written after what was appended before them straight
    // from where they are, without a copy (a file that keeps its text copies them).
    void WriteLinesThrough(std::span<const std::string_view> lines);
    // Lines written after this call go to the file whenever `bytes` are held (0:
    // everything at Close). A large file then never holds more than about that much
    // memory, and the memory is reused; a failed write shows at Close.
    void SpillAt(std::size_t bytes) { spillAt_ = bytes; }
    // The whole text stays in memory as it goes to the file, to be taken by
    // TakeKeptText once the file is closed. The memory is taken at once for a text
    // as long as the one being written over, which a pass's text mostly matches.
    void KeepText();
    std::string TakeKeptText() { return std::move(kept_); }
    std::string& Buffer() { return buffer_; }
    // Write what was appended, cut the file there and close; false (errno kept) when
    // a write or the cut failed. Nothing when not open.
    bool Close();
    const std::string& Path() const { return path_; }

private:
    void Spill();

    int fd_ = -1;
    OutputFiles* outputs_ = nullptr;  // the door that opened it, which closes it
    bool cut_ = false;           // a regular file, cut to its length at the close
    std::size_t written_ = 0;    // the bytes in the file so far
    std::string path_;
    std::string buffer_;
    std::size_t spillAt_ = 0;
    bool keep_ = false;
    std::size_t spilled_ = 0;  // the bytes of buffer_ already written, when kept
    std::string kept_;
    // The error of the first write that failed, 0 when none.
    int error_ = 0;
};

// Number forms of the written lines.
// The default real form, 23 characters: " 1.80000000000000E+0003".
void AppendReal(std::string& out, double x);
// The same in 16 characters.
void AppendReal16(std::string& out, double x);
void AppendInt(std::string& out, long long n);
// Right-aligned in `width` characters.
void AppendIntWidth(std::string& out, long long n, int width);

struct NetworkState;
struct NetworkLayout;

// Lines of the node-section work files from the record in AttributeValues.
// "Zonal.tmp": values 1..100 (codes where the centroid class says so), then X and Y.
void AppendZonalLine(std::string& out, const NetworkState& net, int x, int y);
// "External.tmp" and "Tag.tmp", narrow or wide layout.
void AppendExternalLine(std::string& out, const NetworkState& net, const NetworkLayout& layout);
void AppendTagLine(std::string& out, const NetworkState& net, const NetworkLayout& layout);
// "Cycle.tmp": the node number and six signal values.
void AppendCycleLine(std::string& out, int node, const NetworkState& net);
// The same two lines from a record's values held elsewhere (values 1 .. 100).
void AppendZonalValues(std::string& out, const std::array<double, kMaxRecordValues + 1>& values,
                       const std::array<int, kMaxRecordValues + 1>& widths, int x, int y);
void AppendCycleValues(std::string& out, int node, const std::array<double, kMaxRecordValues + 1>& values,
                       bool linkClassExtended, bool linkClassWide);
// The values of a short external-station or tag record move to their long positions:
// 8 := 6, 7 := 0, 6 := 5, 5 := 4, 4 := 3, 3 := 0.
void ShiftShortRecordValues(NetworkState& net);
// Write "KezContl.txt" in the project folder; false when it cannot be written.
bool WriteControlFile(Context& ctx, double areaSizeValue, bool zonesUseIncome);

// The files of the node section (temporary folder, and "IntLabl.txt" and
// "DistLabl.txt" in the reports folder).
struct NodeSectionFiles {
    WorkFile Zonal, External, Tag, Cycle, Demogr, Constrt, IntLabl, DistLabl;
    // Create them all empty; on failure `failed` names the file that could not be created.
    bool Open(Context& ctx, std::string& failed);
    // Close them all; without land-use data "Demogr.tmp" and "Constrt.tmp" are removed.
    // On failure `failed` names the first file not written, and errno holds its error.
    bool Close(Context& ctx, bool landUseData, std::string& failed);
};

// The files of the link section (temporary folder, and "LinkLabl.txt" in the reports
// folder); "Bidirect.tmp" and "GrdTime1.tmp" only at the first pass.
struct LinkSectionFiles {
    WorkFile GrdCountO1, GrdWeight, Bidirect, GrdTime1, BaseVols, Saturate, Dummy, DistSplt, IntTag, LinkLabl;
    bool Open(Context& ctx, bool firstPass, std::string& failed);
    // As NodeSectionFiles::Close.
    bool Close(Context& ctx, std::string& failed);
};

}  // namespace kez
