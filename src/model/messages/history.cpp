#include "model/messages/history.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history_time_lines.h"
#include "model/messages/messages.h"

namespace kez {

namespace {

// "Reports folder not found!"
constexpr std::uint16_t kReportsFolderNotFound = 663;

// A memo line counts its text and its line break.
std::size_t MemoCost(std::size_t length) { return length + 2; }

// `line` and CR LF appended to `file`, opened and closed for it; false, with
// the errno of the failure in `error`, when it could not be.
bool AppendLine(OutputFiles& outputs, const std::string& file, std::string_view line, int& error) {
    // The History keeps its file: a planner may be following it as it grows.
    std::FILE* f = outputs.OpenStream(file, OutputFiles::Stream::Append, OutputFiles::Keep::File);
    if (f == nullptr) {
        error = errno;
        return false;
    }
    bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputs("\r\n", f) >= 0;
    if (!ok) error = errno;
    if (std::fclose(f) != 0) {
        if (ok) error = errno;
        ok = false;
    }
    return ok;
}

// A line that could not be appended: the file and why (no file: nothing failed).
struct FailedAppend {
    std::string file;
    int error = 0;
};

// Lines appended by a thread about to end the program: a failure is not told.
void AppendLineAtOnce(OutputFiles& outputs, const std::string& file, std::string_view line) {
    int error = 0;
    AppendLine(outputs, file, line, error);
}

// The line to "History.txt", under the lock of its appends: nothing when the
// Run command has no History (or it was ended at once). A failure lets go of the
// file, so that the failure is told once, not once per line.
FailedAppend AppendToHistoryFile(Context& ctx, std::string_view line, HistoryLineKind kind) {
    RunState& run = ctx.run;
    HistoryAppends& appends = run.Appends;
    const std::lock_guard<std::mutex> guard(appends.Lock);
    if (kind == HistoryLineKind::End && run.Outside.Asked.load(std::memory_order_acquire)) run.Outside.Ended = true;
    if (run.HistoryFile.empty() || appends.AtOnce) return {};
    int error = 0;
    if (!AppendLine(ctx.outputs, run.HistoryFile, line, error)) {
        FailedAppend failed{run.HistoryFile, error};
        run.HistoryFile.clear();
        return failed;
    }
    appends.Last = kind;
    return {};
}

void TellFailedAppend(Context& ctx, const FailedAppend& failed) {
    if (failed.file.empty()) return;
    // The log was created at the start of the run, so it or its folder was taken
    // away, or the disk is full: end the run rather than go on without a record.
    ShowFatalError(ctx, LoadMessage(ctx, kReportsFolderNotFound), NotWritten(failed.file, failed.error), 0);
}

}  // namespace

void ClearHistoryMemo(Context& ctx) {
    ctx.run.HistoryMemo.clear();
    ctx.run.HistoryMemoLength = 0;
    ctx.host.ClearHistory();
}

void AddHistoryLine(Context& ctx, std::string_view line) { AddHistoryLine(ctx, line, HistoryLineKind::Other); }

void AddHistoryLine(Context& ctx, std::string_view line, HistoryLineKind kind) {
    // The file first: the run's record never waits for the screen.
    const FailedAppend failed = AppendToHistoryFile(ctx, line, kind);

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

    TellFailedAppend(ctx, failed);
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

void AddNotDoneWarningOnce(Context& ctx, std::string_view line) {
    if (!ctx.run.HistoryLinesOnce.emplace(line).second) return;
    AddReadingWarning(ctx, line);
    ctx.run.SwitchesNotDone.emplace_back(line);
}

void AddReadOtherwiseFinding(Context& ctx, std::string_view line) {
    if (!ctx.run.HistoryLinesOnce.emplace(line).second) return;
    AddReadingWarning(ctx, line);
    ctx.run.ReadOtherwise.push_back(std::string(line) + " (" + ctx.run.ProjectFolder + ")");
}

void AddHistoryFileLine(Context& ctx, std::string_view line) {
    TellFailedAppend(ctx, AppendToHistoryFile(ctx, line, HistoryLineKind::Other));
}

void ForgetHistoryFile(Context& ctx) {
    const std::lock_guard<std::mutex> guard(ctx.run.Appends.Lock);
    ctx.run.HistoryFile.clear();
    ctx.run.Appends.Made = false;
    ctx.run.Appends.Last = HistoryLineKind::Other;
}

int MakeHistoryFile(Context& ctx, const std::string& path) {
    HistoryAppends& appends = ctx.run.Appends;
    const std::lock_guard<std::mutex> guard(appends.Lock);
    if (appends.AtOnce) return 0;  // the program ends now: the previous History stays as it is
    std::FILE* f = ctx.outputs.OpenStream(path, OutputFiles::Stream::Write, OutputFiles::Keep::File);
    if (f == nullptr) return errno;
    std::fclose(f);  // an error on closing an empty file changes nothing
    ctx.run.HistoryFile = path;
    appends.Made = true;
    appends.Last = HistoryLineKind::Other;
    return 0;
}

void LetGoOfHistoryFile(Context& ctx) {
    const std::lock_guard<std::mutex> guard(ctx.run.Appends.Lock);
    ctx.run.HistoryFile.clear();
}

bool EndHistoryAtOnce(Context& ctx) {
    RunState& run = ctx.run;
    // The line the run's end would write before "Terminated": the reason its
    // record kept (the stop's, or a fatal error that came first), else the stop's.
    FatalRecord& record = run.FirstFatal;
    const std::lock_guard<std::mutex> recordGuard(record.Lock);
    std::string reason;
    {
        const std::lock_guard<std::mutex> outsideGuard(run.Outside.Lock);
        reason = record.Open && record.Kept ? record.Line : run.Outside.Reason;
    }
    HistoryAppends& appends = run.Appends;
    const std::lock_guard<std::mutex> guard(appends.Lock);
    appends.AtOnce = true;
    if (run.HistoryFile.empty()) return !appends.Made;
    if (run.Outside.Ended) return false;
    // The reason may be out already, right before its "Terminated".
    if (appends.Last != HistoryLineKind::EndReason && !reason.empty()) AppendLineAtOnce(ctx.outputs, run.HistoryFile, reason);
    AppendLineAtOnce(ctx.outputs, run.HistoryFile, TerminatedLine());
    return false;
}

void ShowStatusText(Context& ctx, std::string_view text) {
    const std::string_view shown = text.substr(0, std::min(text.size(), kStatusTextMax));
    {
        StatusLine& status = ctx.run.Status;
        const std::lock_guard<std::mutex> guard(status.Lock);
        status.Text.assign(shown);
    }
    ctx.host.SetStatusText(shown);
    ctx.host.ProcessPendingMessages();
}

void ShowStatus(Context& ctx, std::uint16_t number) { ShowStatusText(ctx, LoadMessage(ctx, number)); }

}  // namespace kez
