// The zone-to-zone distance table of a vehicle class, joined from the
// per-worker distance files of path building.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_files.h"
#include "model/project_paths.h"
#include "platform/positioned_io.h"
#include "platform/text_reader.h"
#include "reports/reports_services.h"

namespace kez {
namespace {

constexpr std::size_t kDistanceField = 10;

[[noreturn]] void Unreadable(const Context& ctx, const std::string& path) {
    throw FileError(path, LoadMessage(ctx, 119) + path);  // "Unable to read file: "
}

// The line at `pos` (without its end) and the position after its end.
std::string_view NextLine(std::string_view data, std::size_t& pos) {
    std::size_t end = data.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = data.size();
    const std::string_view line = data.substr(pos, end - pos);
    pos = end;
    if (pos < data.size() && data[pos] == '\r') ++pos;
    if (pos < data.size() && data[pos] == '\n') ++pos;
    return line;
}

std::string TablePath(Context& ctx, char classLetter) {
    const std::string letter = classLetter == '-' ? std::string() : std::string(1, classLetter);
    return ctx.files.Resolve(ReportsPath(ctx, "Distance" + letter + ".txt"));
}

}  // namespace

DistanceTableRows::DistanceTableRows(Context& ctx, char classLetter, int zones)
    : ctx_(ctx),
      path_(TablePath(ctx, classLetter)),
      zones_(zones),
      width_(static_cast<std::size_t>(zones) * kDistanceField) {
    std::error_code ec;
    existed_ = std::filesystem::exists(path_, ec);
}

DistanceTableRows::~DistanceTableRows() { Abandon(); }

void DistanceTableRows::Put(int origin, std::string_view line) {
    if (origin < 1 || origin > zones_) return;
    std::call_once(opened_, [&] {
        fd_ = ctx_.outputs.OpenToWriteOver(path_, Overwrite::Afresh, cut_);
    });
    if (fd_ < 0) return;
    const std::size_t size = width_ + 2;
    const auto at = static_cast<std::uint64_t>(origin - 1) * size;
    bool ok = line.size() >= size && line.substr(line.size() - 2) == "\r\n";
    if (ok && line.size() == size) {
        ok = WriteFullyAt(fd_, line.data(), size, at);
    } else if (ok) {
        std::string cut(line.substr(0, width_));
        cut += "\r\n";
        ok = WriteFullyAt(fd_, cut.data(), size, at);
    }
    if (!ok) failed_.store(true, std::memory_order_relaxed);
    put_.fetch_add(1, std::memory_order_relaxed);
}

bool DistanceTableRows::Complete() const {
    return fd_ >= 0 && !failed_.load() && put_.load() == zones_;
}

bool DistanceTableRows::Finish() {
    const int error = ctx_.outputs.CutAndClose(fd_, cut_, static_cast<std::size_t>(zones_) * (width_ + 2));
    fd_ = -1;
    if (error != 0) errno = error;
    return error == 0;
}

void DistanceTableRows::Abandon() {
    if (fd_ < 0) return;
    // A table some rows went into is neither the old one nor the new one: it is
    // left empty, never with new rows among old ones.
    ctx_.outputs.CutAndClose(fd_, cut_ && put_.load() > 0, 0);
    fd_ = -1;
    // A table the opening created is no table at all: the run start removed the
    // last one, and a run stopped in path building leaves none.
    if (!existed_ && cut_) ctx_.outputs.Remove(path_);
}

void MergeDistanceFiles(Context& ctx, char ClassLetter, const std::vector<std::string>* held,
                        DistanceTableRows* written) {
    // A stopped path building leaves its files unfinished (or not files at all).
    if (ctx.Stopped()) return;
    GuardStep(ctx, [&] {
        const int n = ctx.model.network.NetworkZoneCount;
        const std::string letter = ClassLetter == '-' ? std::string() : std::string(1, ClassLetter);
        const std::size_t width = static_cast<std::size_t>(n) * kDistanceField;
        // Rows in memory serve when there is one of the table's width for every zone;
        // otherwise the files say what is wrong.
        const bool fromMemory =
            held != nullptr && held->size() == static_cast<std::size_t>(n) + 1 &&
            std::all_of(held->begin() + 1, held->end(), [&](const std::string& row) { return row.size() >= width; });
        // The rows as the workers wrote them, by origin; an origin no worker handled stays empty.
        std::vector<std::string> rows(fromMemory ? 0 : static_cast<std::size_t>(n) + 1);
        for (int t = 0; !fromMemory && t <= ctx.run.ThreadCount; ++t) {
            const std::string number = std::to_string(t);
            const std::string timesPath = ctx.files.Resolve(TemporaryPath(ctx, "HTimes" + number + letter + ".tmp"));
            TextReader times;
            if (!times.Open(timesPath)) Unreadable(ctx, timesPath);
            const std::string distancePath = ctx.files.Resolve(ReportsPath(ctx, "Distance" + number + letter + ".txt"));
            TextReader distances;
            if (!distances.Open(distancePath)) Unreadable(ctx, distancePath);
            const std::string_view data = distances.Data();
            std::size_t pos = 0;
            for (;;) {
                std::int64_t origin = 0;
                const TextReader::Status status = times.ReadInteger(origin);
                if (status == TextReader::Status::End) break;
                if (status != TextReader::Status::Ok || origin < 1 || origin > n) Unreadable(ctx, timesPath);
                times.ReadLn();
                if (pos >= data.size()) Unreadable(ctx, distancePath);
                const std::string_view line = NextLine(data, pos);
                if (line.size() < width) Unreadable(ctx, distancePath);
                rows[static_cast<std::size_t>(origin)].assign(line.substr(0, width));
            }
        }
        if (fromMemory && written != nullptr && written->Zones() == n && written->Complete()) {
            // The rows are in the table already.
            if (!written->Finish()) throw WriteFailure(written->Path(), "Cannot write file!", errno);
            return;
        }
        if (written != nullptr) written->Abandon();
        const std::string zero = std::string(kDistanceField - 5, ' ') + "0.000";
        WorkFile out;
        const std::string path = TablePath(ctx, ClassLetter);
        if (!out.Create(ctx.outputs, path)) throw WriteFailure(path, "Cannot write file!", errno);
        if (fromMemory) {
            // The rows go to the file from where they are held.
            std::vector<std::string_view> lines;
            lines.reserve(static_cast<std::size_t>(n));
            for (int i = 1; i <= n; ++i) lines.push_back(std::string_view((*held)[static_cast<std::size_t>(i)]).substr(0, width));
            out.WriteLinesThrough(lines);
        }
        for (int i = 1; !fromMemory && i <= n; ++i) {
            const std::string& row = rows[static_cast<std::size_t>(i)];
            if (row.empty()) {
                for (int j = 1; j <= n; ++j) out.Write(zero);
                out.WriteLine("");
            } else {
                out.WriteLine(row);
            }
        }
        if (!out.Close()) throw WriteFailure(path, "Cannot write file!", errno);
    });
}

}  // namespace kez
