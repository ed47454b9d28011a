/*
 * Moves whole rows of binary zone-by-zone tables between callers' 1-based double spans and a
 * per-file float buffer padded to whole 60-value records. Each row is one positioned transfer at
 * byte (row - 1) * recordsPerRow * 240. A created file tracks end_, the end of the rows written so
 * far: reads past it fail, and skipped rows read as zeros even when an old file is written over in
 * place. Close hands the descriptor back to the OutputFiles that opened it, with created_ and
 * end_. The free functions pick a file from the run's ODRowState by kind or source and pass the
 * run's geometry.
 */
#include "model/tables/od_rows.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "platform/input_open.h"
#include "platform/positioned_io.h"

namespace kez {

// Floats are transferred as raw bytes, so the file's byte order is the host's.
static_assert(std::endian::native == std::endian::little, "OD-row files hold little-endian singles");
// A record is exactly 60 floats, so a buffer of B * 60 floats fills B records.
static_assert(sizeof(float) * kValuesPerRecord == kRecordBytes);

namespace {

// Values in the last record of a row of an N-zone table.
int LastRecordCount(int zones) {
    // 130 zones: 130 mod 60 = 10 values in the last record; 120 zones: 0, so the last record is
    // full with 60.
    const int c = zones % kValuesPerRecord;
    return c == 0 ? kValuesPerRecord : c;
}

int RowValueCount(int recordsPerRow, int zones) {
    // 130 zones, B = 3: 2 * 60 + 10 = 130 values.
    return (recordsPerRow - 1) * kValuesPerRecord + LastRecordCount(zones);
}

void CheckGeometry(std::size_t valuesSize, int row, int recordsPerRow, int zones, const std::string& path) {
    // Bad geometry is a FileError naming the file; a span too short is std::out_of_range instead.
    if (row < 1 || recordsPerRow < 1 || zones < 1) throw FileError(path, "Bad row of a binary table!");
    // Values are 1-based with slot 0 unused, so the span needs count + 1 elements.
    if (valuesSize < static_cast<std::size_t>(RowValueCount(recordsPerRow, zones)) + 1) {
        throw std::out_of_range("OD row buffer shorter than the row");
    }
}

off_t RowOffset(int row, int recordsPerRow) {
    // Widened to off_t before multiplying so a large table's offset cannot overflow int; row 3
    // with B = 3 starts at 2 * 3 * 240 = 1440.
    return static_cast<off_t>(row - 1) * recordsPerRow * kRecordBytes;
}

}  // namespace

ODRowFile::~ODRowFile() { Close(); }

ODRowFile::ODRowFile(ODRowFile&& other) noexcept
    : fd_(other.fd_),
      outputs_(other.outputs_),
      created_(other.created_),
      end_(other.end_),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)) {
    // The moved-from object holds no descriptor, so its destructor and Close do nothing.
    other.fd_ = -1;
    other.created_ = false;
}

ODRowFile& ODRowFile::operator=(ODRowFile&& other) noexcept {
    if (this != &other) {
        // Releases this object's own file before taking the other's.
        Close();
        fd_ = other.fd_;
        outputs_ = other.outputs_;
        created_ = other.created_;
        end_ = other.end_;
        path_ = std::move(other.path_);
        buffer_ = std::move(other.buffer_);
        other.fd_ = -1;
        other.created_ = false;
    }
    return *this;
}

void ODRowFile::Take(const std::string& path, int fd, OutputFiles* outputs) {
    // path_ is set before the throw so the error names the file; a failed open leaves fd_ at -1
    // and no OutputFiles.
    path_ = path;
    created_ = false;
    fd_ = fd;
    outputs_ = fd >= 0 ? outputs : nullptr;
    if (fd_ < 0) throw FileError(path, "Cannot open a binary table!");
}

void ODRowFile::Open(OutputFiles& outputs, const std::string& path) {
    Close();
    Take(path, outputs.OpenToUpdate(path), &outputs);
}

void ODRowFile::OpenReadOnly(const std::string& path) {
    Close();
    Take(path, OpenInput(path), nullptr);
}

void ODRowFile::Create(OutputFiles& outputs, const std::string& path, Overwrite how) {
    Close();
    bool regular = false;
    Take(path, outputs.OpenToWriteOver(path, how, regular, true), &outputs);
    // Set after Take, so from now on the table reads and sizes as empty: with end_ 0, any row read
    // fails until written.
    created_ = true;
    end_ = 0;
}

void ODRowFile::Close() {
    if (fd_ >= 0 && outputs_ != nullptr) {
        // The door that opened the file is told whether it was created and where its rows end; a
        // read-only file is closed directly.
        outputs_->CutAndClose(fd_, created_, static_cast<std::size_t>(end_));
    } else if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    outputs_ = nullptr;
    created_ = false;
}

std::int64_t ODRowFile::SizeInBytes() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) throw FileError(path_, "Cannot read a binary table!");
    // A created table reports end_, not the file's size, since an in-place file may still hold old
    // bytes beyond its rows.
    return created_ ? end_ : st.st_size;
}

std::vector<float>& ODRowFile::Buffer(int recordsPerRow) {
    const std::size_t size = static_cast<std::size_t>(recordsPerRow) * kValuesPerRecord;
    // Reassigned and zeroed only when B changes; otherwise the previous row's floats remain.
    if (buffer_.size() != size) buffer_.assign(size, 0.0f);
    return buffer_;
}

void ODRowFile::ReadRow(std::span<double> values, int row, int recordsPerRow, int zones) {
    CheckGeometry(values.size(), row, recordsPerRow, zones, path_);
    if (fd_ < 0) throw FileError(path_, "Binary table not open!");
    std::vector<float>& buffer = Buffer(recordsPerRow);
    const std::int64_t at = RowOffset(row, recordsPerRow);
    const auto bytes = static_cast<std::int64_t>(buffer.size() * sizeof(float));
    // A short read is a row beyond the end of the table; a created table ends at
    // its last row written, whatever the file held before.
    if ((created_ && at + bytes > end_) ||
        !ReadFullyAt(fd_, buffer.data(), static_cast<std::size_t>(bytes), static_cast<std::uint64_t>(at))) {
        throw FileError(path_, "Cannot read a binary table!");
    }
    const int count = RowValueCount(recordsPerRow, zones);
    // The whole padded row was read, but only the count real values are copied; values[0] and
    // slots past count keep what they held.
    for (int k = 0; k < count; ++k) values[k + 1] = buffer[k];
}

void ODRowFile::WriteRow(std::span<const double> values, int row, int recordsPerRow, int zones) {
    CheckGeometry(values.size(), row, recordsPerRow, zones, path_);
    if (fd_ < 0) throw FileError(path_, "Binary table not open!");
    std::vector<float>& buffer = Buffer(recordsPerRow);
    const int count = RowValueCount(recordsPerRow, zones);
    for (int k = 0; k < count; ++k) buffer[k] = static_cast<float>(values[k + 1]);
    // The reused buffer may still hold the previous row's values, so the filler is cleared.
    std::fill(buffer.begin() + count, buffer.end(), 0.0f);
    const std::int64_t at = RowOffset(row, recordsPerRow);
    const auto bytes = static_cast<std::int64_t>(buffer.size() * sizeof(float));
    // A created table's rows skipped so far read as zeros, not as what the file held.
    if (created_ && at > end_ && ::ftruncate(fd_, static_cast<off_t>(end_)) != 0) {
        throw WriteFailure(path_, "Cannot write a binary table!", errno);
    }
    if (!WriteFullyAt(fd_, buffer.data(), static_cast<std::size_t>(bytes), static_cast<std::uint64_t>(at))) {
        throw WriteFailure(path_, "Cannot write a binary table!", errno);
    }
    // end_ only grows: rewriting an earlier row never shortens the table.
    if (created_) end_ = std::max(end_, at + bytes);
}

namespace {

ODRowFile* FileOfKind(ODRowState& s, int kind) {
    // Kinds 2..7 index ModeODFiles directly, so slots 0 and 1 are never reached; any other kind
    // gives nullptr and the callers do nothing.
    if (kind == 0) return &s.ODFile;
    if (kind == 1) return &s.TransitODFile;
    if (kind >= 2 && kind <= 7) return &s.ModeODFiles[kind];
    return nullptr;
}

ODRowFile* FileOfSource(ODRowState& s, int source) {
    switch (source) {
        case 0: return &s.AverageODFileB;
        case 1: return &s.ODFile;
        case 2: return &s.AverageODFileA;
        default: return nullptr;
    }
}

}  // namespace

void ReadODRow(Context& ctx, std::span<double> values, int row, int kind) {
    ODRowState& s = ctx.model.odRows;
    // Uses the network's zone count with the shared RecordsPerRow.
    if (ODRowFile* f = FileOfKind(s, kind)) f->ReadRow(values, row, s.RecordsPerRow, ctx.model.network.ZoneCount);
}

void WriteODRow(Context& ctx, std::span<const double> values, int row, int kind) {
    ODRowState& s = ctx.model.odRows;
    if (ODRowFile* f = FileOfKind(s, kind)) f->WriteRow(values, row, s.RecordsPerRow, ctx.model.network.ZoneCount);
}

void ReadTableRow(Context& ctx, std::span<double> values, int row, int source) {
    ODRowState& s = ctx.model.odRows;
    // Uses AveragedZoneCount rather than the network's zone count.
    if (ODRowFile* f = FileOfSource(s, source)) f->ReadRow(values, row, s.RecordsPerRow, s.AveragedZoneCount);
}

void CloseODFiles(Context& ctx) {
    // The transit table is closed only while TransitModelled; ODFile always.
    if (ctx.run.TransitModelled) ctx.model.odRows.TransitODFile.Close();
    ctx.model.odRows.ODFile.Close();
}

void CloseODFilesWithFatalError(Context& ctx, std::string_view text, std::string_view detail, int number) {
    constexpr std::size_t kCut = 70;
    const std::string shortText(text.substr(0, std::min(text.size(), kCut)));
    // The detail is shortened by folder first, then cut, so a long path keeps its file name where
    // possible.
    const std::string fitted = ShortenFolder(detail, kCut);  // a file's name outlasts its folder
    const std::string shortDetail = fitted.substr(0, std::min(fitted.size(), kCut));
    // Files are closed before the box is shown.
    CloseODFiles(ctx);
    // The box keeps the step's cuts; the History and the error output get the whole.
    ShowFatalErrorBox(ctx, ComposeFatalText(shortText, shortDetail, number), text, detail, number);
}

double SafePower(double a, double b) {
    // The negated test sends zero, negative and NaN bases to 0, since their logarithm is undefined
    // or infinite.
    if (!(a > 0)) return 0.0;
    // The exponent is capped at 80, so the result is at most e^80, about 5.5e34, finite even in
    // single precision; a = 10, b = 100 gives 230, capped to 80.
    return std::exp(std::min(b * std::log(a), 80.0));
}

}  // namespace kez
