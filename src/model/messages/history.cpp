#include "model/messages/history.h"

#include <cerrno>
#include <cstdio>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"

namespace kez {

namespace {

// "Reports folder not found!"
constexpr std::uint16_t kReportsFolderNotFound = 663;

// A memo line counts its text and its line break.
std::size_t MemoCost(std::size_t length) { return length + 2; }

}  // namespace

void ClearHistoryMemo(Context& ctx) {
    ctx.run.HistoryMemo.clear();
    ctx.run.HistoryMemoLength = 0;
    ctx.host.ClearHistory();
}

void AddHistoryLine(Context& ctx, std::string_view line) {
    RunState& run = ctx.run;
    // Drop the oldest lines until the memo, the new line and one more character
    // stay below the memo's limit; stop when nothing is left to drop.
    int dropped = 0;
    while (!run.HistoryMemo.empty() && run.HistoryMemoLength + line.size() + 1 >= kHistoryMemoMax) {
        run.HistoryMemoLength -= MemoCost(run.HistoryMemo.front().size());
        run.HistoryMemo.pop_front();
        ++dropped;
    }
    std::string shown(line);
    if (shown.size() + 1 >= kHistoryMemoMax) {
        // A line that alone does not fit: the memo gets a shortened copy, the file the whole line.
        shown.resize(kHistoryMemoMax - 8);
        shown += "...";
    }
    run.HistoryMemoLength += MemoCost(shown.size());
    run.HistoryMemo.push_back(shown);
    ctx.host.AppendHistory(shown, dropped);

    AddHistoryFileLine(ctx, line);
}

void AddHistoryLineOnce(Context& ctx, std::string_view line) {
    if (!ctx.run.HistoryLinesOnce.emplace(line).second) return;
    AddHistoryLine(ctx, line);
}

void AddReadingWarning(Context& ctx, std::string_view line) {
    AddHistoryLine(ctx, line);
    ctx.host.ShowReadingWarning(line);
}

void AddReadingWarningOnce(Context& ctx, std::string_view line) {
    if (!ctx.run.HistoryLinesOnce.emplace(line).second) return;
    AddReadingWarning(ctx, line);
}

void AddHistoryFileLine(Context& ctx, std::string_view line) {
    RunState& run = ctx.run;
    if (run.HistoryFile.empty()) return;
    std::FILE* f = ctx.outputs.OpenStream(run.HistoryFile, OutputFiles::Stream::Append);
    bool ok = f != nullptr;
    int error = ok ? 0 : errno;
    if (ok) {
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputs("\r\n", f) >= 0;
        if (!ok) error = errno;
        if (std::fclose(f) != 0) {
            if (ok) error = errno;
            ok = false;
        }
    }
    if (!ok) {
        // The log was created at the start of the run, so it or its folder was taken
        // away, or the disk is full: end the run rather than go on without a record.
        const std::string file = run.HistoryFile;
        run.HistoryFile.clear();  // one box, not one per line
        ShowFatalError(ctx, LoadMessage(ctx, kReportsFolderNotFound), NotWritten(file, error), 0);
    }
}

void ShowStatusText(Context& ctx, std::string_view text) {
    ctx.host.SetStatusText(text.substr(0, std::min(text.size(), kStatusTextMax)));
    ctx.host.ProcessPendingMessages();
}

void ShowStatus(Context& ctx, std::uint16_t number) { ShowStatusText(ctx, LoadMessage(ctx, number)); }

}  // namespace kez
