// Binary OD-row files: every zone x zone table of the run (trip tables, mode
// tables, the averaged table, class disutilities) is stored as 240-byte records
// of 60 little-endian singles, row r of an N-zone table in records
// (r - 1) * B .. (r - 1) * B + B - 1 with B = (N - 1) div 60 + 1.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/network/network_state.h"
#include "platform/positioned_io.h"

namespace kez {

struct Context;
class OutputFiles;

inline constexpr int kValuesPerRecord = 60;
inline constexpr int kRecordBytes = 240;

// Records of one row of an N-zone table.
constexpr int RecordsPerRowFor(int zones) { return (zones - 1) / kValuesPerRecord + 1; }
// Records of a complete N-zone table.
constexpr std::int64_t TableRecordsFor(int zones) {
    return static_cast<std::int64_t>(zones) * RecordsPerRowFor(zones);
}

// One OD-row file. A row moves in one transfer (all its records at once); a
// failed open, read or write throws FileError naming the file.
class ODRowFile {
public:
    ODRowFile() = default;
    ~ODRowFile();
    ODRowFile(const ODRowFile&) = delete;
    ODRowFile& operator=(const ODRowFile&) = delete;
    ODRowFile(ODRowFile&& other) noexcept;
    ODRowFile& operator=(ODRowFile&& other) noexcept;

    // Open an existing table for reading and writing (read only when it may not be written).
    void Open(OutputFiles& outputs, const std::string& path);
    void OpenReadOnly(const std::string& path);
    // Create a new, empty table. An existing file is written from its start, or, for a
    // work table rewritten every pass (Overwrite::InPlace), written over in place
    // and cut at the close to the end of the last row written, so that it keeps its
    // cached pages; until then the table reads, and reports its size, as if it had
    // been emptied.
    void Create(OutputFiles& outputs, const std::string& path, Overwrite how = Overwrite::Afresh);
    // Close; errors of the close (and of the cut of a created table) are ignored.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }
    // Size of the file in bytes.
    std::int64_t SizeInBytes() const;

    // Row `row` (1-based) of a table of `recordsPerRow` records a row into
    // values[1..count], count = (recordsPerRow - 1) * 60 + (zones mod 60, or 60
    // when that is 0); values beyond count are not touched.
    void ReadRow(std::span<double> values, int row, int recordsPerRow, int zones);
    // values[1..count] rounded to single precision as row `row`; the filler
    // slots behind the last value are written as zeros.
    void WriteRow(std::span<const double> values, int row, int recordsPerRow, int zones);

private:
    // The open file `fd` (or -1, errno kept) taken as the table `path`.
    void Take(const std::string& path, int fd, OutputFiles* outputs);
    std::vector<float>& Buffer(int recordsPerRow);

    int fd_ = -1;
    OutputFiles* outputs_ = nullptr;  // the door that opened it (none: read only), which closes it
    bool created_ = false;   // by Create: nothing at or past end_ is the table's
    std::int64_t end_ = 0;   // of a created table, the end of its rows written so far
    std::string path_;
    std::vector<float> buffer_;
};

// The open tables of the run and their geometry.
struct ODRowState {
    ODRowFile ODFile;                      // kind 0: the table in hand
    ODRowFile TransitODFile;               // kind 1: "TranTrip.tmp", while TransitModelled
    std::array<ODRowFile, 8> ModeODFiles;  // kinds 2..7: modes 3..8 (slots 0 and 1 unused)
    ODRowFile AverageODFileA;              // the further tables of the averaging step
    ODRowFile AverageODFileB;
    int RecordsPerRow = 1;      // B of the table in hand
    int AveragedZoneCount = 0;  // N for ReadTableRow
    // The shared one-row buffer, [1..6000].
    std::vector<double> ODRow = std::vector<double>(kMaxZones + 1, 0.0);
};

// Row `row` of the table of `kind` (0 ODFile, 1 TransitODFile, 2..7 ModeODFiles)
// into values[1..ZoneCount]; any other kind reads nothing.
void ReadODRow(Context& ctx, std::span<double> values, int row, int kind);
// values[1..ZoneCount] as row `row` of the table of `kind`; any other kind writes nothing.
void WriteODRow(Context& ctx, std::span<const double> values, int row, int kind);
// As ReadODRow from source 0 AverageODFileB, 1 ODFile, 2 AverageODFileA, with
// AveragedZoneCount values a row.
void ReadTableRow(Context& ctx, std::span<double> values, int row, int source);
// Close the transit table (when TransitModelled) and ODFile; errors are ignored.
void CloseODFiles(Context& ctx);
// CloseODFiles, then the fatal error, its box with text and detail cut to 70
// characters (the History and the command line's error output get them whole).
void CloseODFilesWithFatalError(Context& ctx, std::string_view text, std::string_view detail, int number);

// A power that cannot overflow: exp(min(b * ln a, 80)) for a > 0, else 0.
double SafePower(double a, double b);

}  // namespace kez
