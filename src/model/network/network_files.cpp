// Creating, filling and closing the files of the network read.
#include "model/network/network_files.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <initializer_list>

#include "model/context.h"
#include "model/network/network_format.h"
#include "model/network/network_state.h"
#include "model/tables/held_work_texts.h"
#include "model/text/text_format.h"
#include "platform/output_files.h"
#include "platform/positioned_io.h"

namespace kez {

// Resets every field so a reused WorkFile starts empty; Close runs first so a file still open is
// flushed and cut. cut_ goes to OpenToWriteOver and later to CutAndClose. On failure path_ is
// still set, so a caller can name it.
bool WorkFile::Create(OutputFiles& outputs, const std::string& path, Overwrite how) {
    Close();
    path_ = path;
    buffer_.clear();
    spillAt_ = 0;
    keep_ = false;
    spilled_ = 0;
    kept_.clear();
    error_ = 0;
    written_ = 0;
    fd_ = outputs.OpenToWriteOver(path, how, cut_);
    outputs_ = &outputs;
    return fd_ >= 0;
}

void WorkFile::WriteLinesThrough(std::span<const std::string_view> lines) {
    // A kept text must hold every line in the buffer, so lines go through WriteLine instead of
    // straight to the descriptor.
    if (keep_) {
        for (const std::string_view line : lines) WriteLine(line);
        return;
    }
    // Buffered bytes go first so the file keeps the order in which lines were given.
    if (!buffer_.empty()) Spill();
    if (fd_ < 0 || error_ != 0) return;
    static constexpr char kEnd[] = "\r\n";
    // Up to 512 lines a call, each a piece and its end.
    constexpr std::size_t kBatch = 512;
    // Two iovecs a line, 1024 on the stack.
    iovec pieces[2 * kBatch];
    for (std::size_t first = 0; first < lines.size() && error_ == 0; first += kBatch) {
        const std::size_t count = std::min(kBatch, lines.size() - first);
        std::size_t left = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const std::string_view line = lines[first + k];
            pieces[2 * k] = {const_cast<char*>(line.data()), line.size()};
            pieces[2 * k + 1] = {const_cast<char*>(kEnd), 2};
            left += line.size() + 2;
        }
        iovec* piece = pieces;
        int pieceCount = static_cast<int>(2 * count);
        // writev may write only part of a batch, so the loop repeats until the batch's bytes are
        // all out or an error is kept.
        while (left > 0) {
            const ssize_t w = ::writev(fd_, piece, pieceCount);
            // An interrupted call is retried without counting anything.
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                // A zero write, or an errno of 0, is kept as EIO, so error_ is never left 0 after
                // a failed write.
                error_ = w < 0 && errno != 0 ? errno : EIO;
                break;
            }
            written_ += static_cast<std::size_t>(w);
            left -= static_cast<std::size_t>(w);
            // Past the pieces written whole, into the one written in part.
            auto done = static_cast<std::size_t>(w);
            // E.g. pieces of 5, 2 and 5 bytes with w = 6: the first is skipped (done 1), the
            // second keeps base + 1 and length 1.
            while (pieceCount > 0 && done >= piece->iov_len) {
                done -= piece->iov_len;
                ++piece;
                --pieceCount;
            }
            if (pieceCount > 0) {
                piece->iov_base = static_cast<char*>(piece->iov_base) + done;
                piece->iov_len -= done;
            }
        }
    }
}

// Reserves the old file's size plus a sixteenth on top of what the buffer holds, only when the old
// file is a regular, non-empty file.
void WorkFile::KeepText() {
    keep_ = true;
    struct stat old {};
    if (fd_ >= 0 && fstat(fd_, &old) == 0 && S_ISREG(old.st_mode) && old.st_size > 0) {
        const auto size = static_cast<std::size_t>(old.st_size);
        buffer_.reserve(buffer_.size() + size + size / 16);
    }
}

void WorkFile::Spill() {
    // A kept text is written from where the last piece ended and stays whole.
    const std::size_t from = keep_ ? spilled_ : 0;
    // error_ keeps the first error; once set, no later spill writes.
    if (fd_ >= 0 && error_ == 0) error_ = WriteFully(fd_, buffer_.data() + from, buffer_.size() - from, written_);
    if (keep_) {
        // The buffer is not cleared, so it still holds the whole text for kept_ at Close.
        spilled_ = buffer_.size();
    } else {
        buffer_.clear();
    }
}

bool WorkFile::Close() {
    if (fd_ < 0) return true;
    // Spills only when bytes remain unwritten: past spilled_ for a kept text, any bytes otherwise.
    if (error_ == 0 && buffer_.size() > (keep_ ? spilled_ : 0)) Spill();
    // The end of an earlier, longer text goes, also behind a failed write.
    const int closing = outputs_->CutAndClose(fd_, cut_, written_);
    // A write error wins over an error from closing.
    const int error = error_ != 0 ? error_ : closing;
    fd_ = -1;
    // The text is kept only when every write and the close succeeded.
    if (keep_ && error == 0) kept_ = std::move(buffer_);
    buffer_.clear();
    spillAt_ = 0;
    keep_ = false;
    spilled_ = 0;
    error_ = 0;
    if (error != 0) {
        // errno carries the error so a caller can report it after false.
        errno = error;
        return false;
    }
    return true;
}

namespace {

// The bytes a file of the read holds before they go to disk: a large network's
// link files are written as they fill, from memory that stays in the cache.
constexpr std::size_t kSpillBytes = std::size_t{1} << 18;

// Resolves the path in the folder, opens it and sets its spill threshold of 1 << 18 bytes
// (262144); on failure `failed` gets the path.
bool CreateIn(Context& ctx, WorkFile& file, const std::string& folder, const char* name, Overwrite how,
              std::string& failed) {
    const std::string path = ctx.files.Resolve(folder, name);
    if (file.Create(ctx.outputs, path, how)) {
        file.SpillAt(kSpillBytes);
        return true;
    }
    failed = path;
    return false;
}

// A work file of the temporary folder, rewritten every pass: written over in place.
bool CreateWork(Context& ctx, WorkFile& file, const std::string& temp, const char* name, std::string& failed) {
    return CreateIn(ctx, file, temp, name, Overwrite::InPlace, failed);
}

// A label file of the reports folder, which the user opens: written from its start.
bool CreateReport(Context& ctx, WorkFile& file, const std::string& reports, const char* name, std::string& failed) {
    return CreateIn(ctx, file, reports, name, Overwrite::Afresh, failed);
}

}  // namespace

void AppendReal(std::string& out, double x) { AppendDefaultReal(out, x); }
void AppendReal16(std::string& out, double x) { AppendDefaultReal(out, x, 16); }

void AppendInt(std::string& out, long long n) {
    char buf[24];
    // A long long needs at most 20 characters, so a 24-byte buffer never makes to_chars fail and
    // ec is ignored.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    (void)ec;
    out.append(buf, end);
}

void AppendIntWidth(std::string& out, long long n, int width) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    (void)ec;
    const auto len = static_cast<int>(end - buf);
    // Pads on the left: 42 at width 5 gives "   42"; a longer number is written whole, not cut.
    if (len < width) out.append(static_cast<std::size_t>(width - len), ' ');
    out.append(buf, end);
}

namespace {

void AppendValues(std::string& out, const NetworkState& net, int first, int last) {
    // The range is inclusive, and each value is preceded by a space.
    for (int k = first; k <= last; ++k) {
        out += ' ';
        AppendReal(out, net.AttributeValues[static_cast<std::size_t>(k)]);
    }
}

constexpr std::string_view kFourZeros = " 0.0 0.0 0.0 0.0";

}  // namespace

void AppendZonalLine(std::string& out, const NetworkState& net, int x, int y) {
    AppendZonalValues(out, net.AttributeValues, net.ZoneAttributeWidths, x, y);
}

void AppendZonalValues(std::string& out, const std::array<double, kMaxRecordValues + 1>& values,
                       const std::array<int, kMaxRecordValues + 1>& widths, int x, int y) {
    // Index 0 is not written; a value whose width is non-zero goes through DoubleToString8, the
    // others through AppendReal, then x and y follow.
    for (int k = 1; k <= kMaxRecordValues; ++k) {
        out += ' ';
        const double v = values[static_cast<std::size_t>(k)];
        if (widths[static_cast<std::size_t>(k)] != 0) {
            out += DoubleToString8(v);
        } else {
            AppendReal(out, v);
        }
    }
    out += ' ';
    AppendInt(out, x);
    out += ' ';
    AppendInt(out, y);
}

void AppendExternalLine(std::string& out, const NetworkState& net, const NetworkLayout& layout) {
    // Either layout writes 16 values and then 2 district values: the narrow one puts four zeros
    // where the wide one puts values 12 to 15 and 16 to 19.
    if (layout.ExternalClassWide) {
        AppendValues(out, net, 1, 4);
        AppendValues(out, net, 12, 15);
        AppendValues(out, net, 5, 8);
        AppendValues(out, net, 16, 19);
    } else {
        AppendValues(out, net, 1, 4);
        out += kFourZeros;
        AppendValues(out, net, 5, 8);
        out += kFourZeros;
    }
    if (net.DistrictAttributePresent) {
        AppendValues(out, net, 10, 11);
    } else {
        out += " 0 0";
    }
}

void AppendTagLine(std::string& out, const NetworkState& net, const NetworkLayout& layout) {
    // Like the external line, but the wide groups are values 9 to 12 and 13 to 16, and no district
    // values follow.
    if (layout.ExternalClassWide) {
        AppendValues(out, net, 1, 4);
        AppendValues(out, net, 9, 12);
        AppendValues(out, net, 5, 8);
        AppendValues(out, net, 13, 16);
    } else {
        AppendValues(out, net, 1, 4);
        out += kFourZeros;
        AppendValues(out, net, 5, 8);
        out += kFourZeros;
    }
}

void AppendCycleLine(std::string& out, int node, const NetworkState& net) {
    AppendCycleValues(out, node, net.AttributeValues, net.LinkClassExtended, net.LinkClassWide);
}

void AppendCycleValues(std::string& out, int node, const std::array<double, kMaxRecordValues + 1>& v,
                       bool linkClassExtended, bool linkClassWide) {
    // Always six values after the node: values 5 and 6, then 11 only when extended and 12 to 14
    // only when wide, zeros otherwise.
    const double values[6] = {v[5],
                              v[6],
                              linkClassExtended ? v[11] : 0.0,
                              linkClassWide ? v[12] : 0.0,
                              linkClassWide ? v[13] : 0.0,
                              linkClassWide ? v[14] : 0.0};
    AppendInt(out, node);
    for (const double x : values) {
        out += ' ';
        AppendReal(out, x);
    }
}

void ShiftShortRecordValues(NetworkState& net) {
    auto& v = net.AttributeValues;
    // The order matters: value 6 moves to 8 before it is written over. Values a, b, c, d at 3 to 6
    // become 0, a, b, c, 0, d at 3 to 8.
    v[8] = v[6];
    v[7] = 0;
    v[6] = v[5];
    v[5] = v[4];
    v[4] = v[3];
    v[3] = 0;
}

bool WriteControlFile(Context& ctx, double areaSizeValue, bool zonesUseIncome) {
    const NetworkState& net = ctx.model.network;
    const std::string folder = NormaliseFolder(ctx.run.ProjectFolder);
    WorkFile file;
    // No spill threshold is set, so the whole text stays in the buffer until Close writes it.
    if (!file.Create(ctx.outputs, ctx.files.Resolve(folder, "KezContl.txt"))) return false;
    std::string& out = file.Buffer();
    AppendReal(out, areaSizeValue);
    out += "\r\n";
    out += zonesUseIncome ? "TRUE\r\n" : "FALSE\r\n";
    AppendReal(out, net.HighwayStartHour);
    out += "\r\n";
    AppendReal(out, net.HighwayEndHour);
    out += "\r\n";
    // The lines are the area size, TRUE or FALSE, the start and end hours, the file name, the four
    // counts and a closing Y, each ended by CRLF.
    out += net.NetworkFileName + "\r\n";
    for (const int n : {net.CentroidCount, net.ExternalCount, net.PATagCount, net.EmploymentTagCount}) {
        AppendInt(out, n);
        out += "\r\n";
    }
    out += "Y\r\n";
    // The result is Close's, so a failed write or close returns false.
    const bool ok = file.Close();
    return ok;
}

bool NodeSectionFiles::Open(Context& ctx, std::string& failed) {
    const std::string temp = TempFolder(ctx);
    const std::string reports = ReportsFolder(ctx);
    // && stops at the first file that fails, leaving `failed` naming it and the files after it
    // unopened.
    const bool ok = CreateWork(ctx, Zonal, temp, "Zonal.tmp", failed) &&
                    CreateWork(ctx, External, temp, "External.tmp", failed) &&
                    CreateWork(ctx, Tag, temp, "Tag.tmp", failed) && CreateWork(ctx, Cycle, temp, "Cycle.tmp", failed) &&
                    CreateWork(ctx, Demogr, temp, "Demogr.tmp", failed) &&
                    CreateWork(ctx, Constrt, temp, "Constrt.tmp", failed) &&
                    CreateReport(ctx, IntLabl, reports, "IntLabl.txt", failed) &&
                    CreateReport(ctx, DistLabl, reports, "DistLabl.txt", failed);
    // The loaded-network writers read the timing file in memory.
    DropWorkText(ctx, ctx.files.Resolve(temp, "Cycle.tmp"));
    // The timing text is kept only when every file opened.
    if (ok) Cycle.KeepText();
    return ok;
}

// Close each file; the first that fails is named in `failed`, and errno is its error.
bool CloseAll(std::initializer_list<WorkFile*> files, std::string& failed) {
    bool ok = true;
    int error = 0;
    for (WorkFile* f : files) {
        const std::string path = f->Path();
        // Close runs for every file; only the first failure sets `failed` and the saved errno.
        if (f->Close() || !ok) continue;
        ok = false;
        error = errno;
        failed = path;
    }
    if (!ok) errno = error;
    return ok;
}

bool NodeSectionFiles::Close(Context& ctx, bool landUseData, std::string& failed) {
    // On success errno goes back to its value before the closes.
    const int saved = errno;
    // Whether Cycle is open must be read before closing, since Close sets the descriptor to -1.
    const bool cycle = Cycle.IsOpen();
    const bool ok = CloseAll({&Zonal, &External, &Tag, &Cycle, &Demogr, &Constrt, &IntLabl, &DistLabl}, failed);
    const int error = errno;
    // The kept timing text goes to HoldWorkText only when every file closed.
    if (ok && cycle) HoldWorkText(ctx, Cycle.Path(), Cycle.TakeKeptText());
    // Without land-use data the demographic and construction files are removed after closing.
    if (!landUseData) {
        const std::string temp = TempFolder(ctx);
        ctx.outputs.Remove(temp + "Demogr.tmp");
        ctx.outputs.Remove(temp + "Constrt.tmp");
    }
    errno = ok ? saved : error;
    return ok;
}

bool LinkSectionFiles::Open(Context& ctx, bool firstPass, std::string& failed) {
    const std::string temp = TempFolder(ctx);
    const std::string reports = ReportsFolder(ctx);
    bool ok = CreateWork(ctx, GrdCountO1, temp, "GrdCountO1.tmp", failed) &&
              CreateWork(ctx, GrdWeight, temp, "GrdWeight.tmp", failed) &&
              CreateWork(ctx, BaseVols, temp, "BaseVols.tmp", failed) &&
              CreateWork(ctx, Saturate, temp, "Saturate.tmp", failed) &&
              CreateWork(ctx, Dummy, temp, "Dummy.tmp", failed) &&
              CreateWork(ctx, DistSplt, temp, "DistSplt.tmp", failed) &&
              CreateWork(ctx, IntTag, temp, "IntTag.tmp", failed) &&
              CreateReport(ctx, LinkLabl, reports, "LinkLabl.txt", failed);
    // Bidirect and GrdTime1 open only on the first pass; on a later pass CloseAll finds them
    // unopened, and Close returns true for them.
    if (ok && firstPass) {
        ok = CreateWork(ctx, Bidirect, temp, "Bidirect.tmp", failed) &&
             CreateWork(ctx, GrdTime1, temp, "GrdTime1.tmp", failed);
    }
    // The loaded-network writers read the saturation file in memory.
    DropWorkText(ctx, ctx.files.Resolve(temp, "Saturate.tmp"));
    if (ok) Saturate.KeepText();
    return ok;
}

bool LinkSectionFiles::Close(Context& ctx, std::string& failed) {
    // Read before the close, as with Cycle in the node files.
    const bool saturate = Saturate.IsOpen();
    const bool ok = CloseAll({&GrdCountO1, &GrdWeight, &Bidirect, &GrdTime1, &BaseVols, &Saturate, &Dummy, &DistSplt,
                              &IntTag, &LinkLabl},
                             failed);
    const int error = errno;
    // The saturation text is held only when every file closed, and errno is then put back to the
    // close's value.
    if (ok && saturate) HoldWorkText(ctx, Saturate.Path(), Saturate.TakeKeptText());
    errno = error;
    return ok;
}

}  // namespace kez
