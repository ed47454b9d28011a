// Path files: the checked output file, the record and number forms, and the tree header.
#include "paths/search/path_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/network/network_files.h"
#include "model/tables/od_rows.h"
#include "model/text/text_format.h"
#include "params/parameter_questions.h"
#include "platform/output_files.h"
#include "platform/positioned_io.h"

namespace kez {

// Destroying an open file cuts and closes it without looking at the result.
PathOutput::~PathOutput() { Abandon(); }

void PathOutput::Abandon() {
    if (fd_ < 0) return;
    // What was written stays; the rest of an older, longer file goes.
    outputs_->CutAndClose(fd_, cut_, written_);
    fd_ = -1;
}

void PathOutput::Open(OutputFiles& outputs, const std::string& path, Overwrite how) {
    // A file already open is closed first with the usual checks, which may throw.
    if (fd_ >= 0) Close();
    path_ = path;
    buffer_.clear();
    written_ = 0;
    fd_ = outputs.OpenToWriteOver(path, how, cut_);
    outputs_ = &outputs;
    // OpenToWriteOver sets cut_; a failed open throws with errno.
    if (fd_ < 0) throw WriteFailure(path, "Cannot write file!", errno);
}

void PathOutput::Flush() {
    const int error = WriteFully(fd_, buffer_.data(), buffer_.size(), written_);
    // The buffer is emptied whether or not the write succeeded.
    buffer_.clear();
    if (error != 0) throw WriteFailure(path_, "Cannot write file!", error);
}

void PathOutput::Close() {
    if (fd_ < 0) return;
    try {
        Flush();
    } catch (...) {
        outputs_->CutAndClose(fd_, cut_, written_);
        fd_ = -1;
        throw;
    }
    const int error = outputs_->CutAndClose(fd_, cut_, written_);
    fd_ = -1;
    if (error != 0) throw WriteFailure(path_, "Cannot write file!", error);
}

void AppendDecimal(std::string& out, std::int64_t v) {
    // 24 characters hold any int64: at most 19 digits and a sign.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

std::int64_t SkimMinutes(double t, bool centroidMode) {
    // In centroid mode the 1e-9 lift rounds exact halves up. For example, 2.5 gives 3 there and 2
    // in zone-spread mode, and 9000 gives 7200 in both.
    const double lifted = centroidMode ? t + 0.000000001 : t;
    return RoundHalfEven(std::min(lifted, kUnreachableSkim));
}

void AppendDistanceField(std::string& out, double distance, bool centroidMode) {
    char buf[400];
    const double capped = std::min(distance, 9999.99);
    // Example: 12.5 in centroid mode gives "12.500", padded with 4 spaces to 10 characters.
    const auto r = std::to_chars(buf, buf + sizeof buf, capped, std::chars_format::fixed, centroidMode ? 3 : 2);
    const auto length = static_cast<std::size_t>(r.ptr - buf);
    if (length < 10) out.append(10 - length, ' ');
    out.append(buf, length);
}

std::string FormatHundredths(double x) {
    // Rounds to hundredths, then splits the result into the whole part a and the hundredths h. For
    // example, 3.5 gives a 3 and h 50, written "3.50"; 0.04 gives a 0 and h 4, padded to "0.04".
    const double r = static_cast<double>(RoundHalfEven(x * 100)) / 100;
    const std::int64_t a = RoundHalfEven(std::trunc(r));
    const std::int64_t h = RoundHalfEven((r - static_cast<double>(a)) * 100);
    std::string text;
    AppendDecimal(text, a);
    text += '.';
    if (h < 10) text += '0';
    AppendDecimal(text, h);
    if (text.size() > 30) text.resize(30);
    return text;
}

void AppendDisutilityRow(std::string& out, const std::vector<double>& values, int zones) {
    const int padded = RecordsPerRowFor(zones) * kValuesPerRecord;
    const std::size_t start = out.size();
    // The padding tail stays zero from the resize. Each value is stored as a 4-byte float in the
    // machine's byte order at slot j - 1, so values[0] is unused.
    out.resize(start + static_cast<std::size_t>(padded) * 4, '\0');
    char* p = out.data() + start;
    for (int j = 1; j <= zones; ++j) {
        const auto v = static_cast<float>(std::min(values[static_cast<std::size_t>(j)], kUnreachableSkim));
        std::memcpy(p + static_cast<std::size_t>(j - 1) * 4, &v, 4);
    }
}

void WriteTreeHeader(Context& ctx) {
    NetworkState& net = ctx.model.network;
    // ZoneCount and the OD rows' RecordsPerRow are set here, before the file is opened.
    net.ZoneCount = net.CentroidCount;
    ctx.model.odRows.RecordsPerRow = RecordsPerRowFor(net.ZoneCount);
    PathOutput file;
    file.Open(ctx.outputs, ctx.files.Resolve(TempFolder(ctx), "LkHead.tmp"), Overwrite::InPlace);
    std::string& out = file.Buffer();
    // Three-byte records keep only the low 24 bits, so counts and node numbers above 16777215 are
    // not kept whole.
    AppendRecord3(out, static_cast<std::uint32_t>(net.LinksRead));
    AppendRecord3(out, static_cast<std::uint32_t>(net.NodesRead));
    AppendRecord3(out, static_cast<std::uint32_t>(net.CentroidCount));
    for (int l = 1; l <= net.LinksRead; ++l) {
        const LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(l)];
        AppendRecord3(out, static_cast<std::uint32_t>(link.ANode));
        AppendRecord3(out, static_cast<std::uint32_t>(link.BNode));
        // Committing after each link keeps the buffer near one block on large networks; Close
        // flushes the centroid records.
        file.Commit();
    }
    for (int k = 1; k <= net.CentroidCount; ++k) {
        AppendRecord3(out, static_cast<std::uint32_t>(net.ZoneNodeIndex[static_cast<std::size_t>(k - 1)]));
    }
    file.Close();
}

}  // namespace kez
