#include "model/messages/messages.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/message_table.h"
#include "platform/memory_shortage.h"

namespace kez {

namespace {

constexpr std::size_t kShortStringMax = 255;
constexpr std::size_t kLoadedMax = 253;
constexpr std::size_t kFatalCut = 150;
constexpr std::size_t kBoxCut = 80;
constexpr std::uint16_t kInsufficientMemory = 354;  // "Insufficient memory to proceed!"

std::string Cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// In automatic mode nobody is there to close a box: its text goes into
// "History.txt" as well (one line, the caption in brackets), and the host shows
// it without waiting. Workers never write the History: their boxes reach the
// terminal only (a worker's fatal error reaches the History at the run's end).
void RecordInAutomaticRun(Context& ctx, const std::string& line) {
    if (ctx.run.AutoRun && ctx.host.OnOwningThread()) AddHistoryFileLine(ctx, line);
}

// Every box but the fatal error's goes through here.
void Present(Context& ctx, std::string_view caption, std::string_view text) {
    RecordInAutomaticRun(ctx, "[" + std::string(caption) + "] " + OneLine(text));
    ctx.host.ShowMessageBox(caption, text);
}

// The reason a write failure's detail gives ("<file>: not written: <reason>"),
// the text from its ": not written: " on; empty for any other detail.
std::string_view WriteFailureReason(std::string_view detail) {
    constexpr std::string_view kNotWritten = ": not written: ";
    const std::size_t at = detail.find(kNotWritten);
    return at == std::string_view::npos ? std::string_view() : detail.substr(at);
}

// A full disk fails every write that follows the first: once the run's first
// fatal error is a write that failed, a later write that fails for the same
// reason gives no new one.
bool RepeatsTheFirstWriteFailure(Context& ctx, std::string_view detail) {
    const std::string_view reason = WriteFailureReason(detail);
    if (reason.empty()) return false;
    FatalRecord& record = ctx.run.FirstFatal;
    const std::lock_guard<std::mutex> guard(record.Lock);
    return record.Open && record.Kept && record.Line.ends_with(reason);
}

// Keep the line when it is the first fatal error of an open record.
bool KeepFatalLine(Context& ctx, const std::string& line) {
    FatalRecord& record = ctx.run.FirstFatal;
    const std::lock_guard<std::mutex> guard(record.Lock);
    if (!record.Open || record.Kept) return false;
    record.Kept = true;
    record.Line = line;
    return true;
}

}  // namespace

std::string OneLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        if (c == '\r') continue;
        line.push_back(c == '\n' ? ' ' : c);
    }
    return line;
}

std::string_view MessageText(std::uint16_t number) {
    const MessageEntry* begin = kMessageTable;
    const MessageEntry* end = kMessageTable + kMessageTableSize;
    const MessageEntry* it =
        std::lower_bound(begin, end, number, [](const MessageEntry& e, std::uint16_t n) { return e.number < n; });
    if (it == end || it->number != number) return {};
    return it->text;
}

std::string ReplacePurposeTokens(std::string text, const std::array<std::string, 9>& PurpName) {
    static constexpr std::array<std::string_view, 8> kTokens = {"HBW", "HBNW", "HB?", "NHB",
                                                                 "HB4", "HB5",  "HB6", "HB7"};
    for (std::size_t k = 0; k < kTokens.size(); ++k) {
        const auto pos = text.find(kTokens[k]);
        if (pos == std::string::npos) continue;
        text = Cut(text.substr(0, pos) + PurpName[k + 1] + text.substr(pos + kTokens[k].size()), kShortStringMax);
    }
    return text;
}

std::string LoadMessageRaw(const Context& ctx, std::uint16_t number) {
    std::string text = Cut(MessageText(number), kLoadedMax);
    text.push_back('\0');
    return ReplacePurposeTokens(std::move(text), ctx.params.PurpName);
}

std::string LoadMessage(const Context& ctx, std::uint16_t number) {
    std::string text = LoadMessageRaw(ctx, number);
    // The terminating NUL is normally last; a text that grew past 255 characters
    // with long purpose names has lost it to the cut, and keeps its last character.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

void ShowMessageBoxById(Context& ctx, std::uint16_t captionNumber, std::uint16_t textNumber) {
    Present(ctx, Cut(LoadMessage(ctx, captionNumber), kBoxCut), Cut(LoadMessage(ctx, textNumber), kBoxCut));
}

void ShowMessageBox(Context& ctx, std::string_view text, std::string_view caption) {
    Present(ctx, caption, text);
}

void StopRun(Context& ctx) { ctx.StopRun(); }

std::string ComposeFatalText(std::string_view text, std::string_view detail, int number) {
    std::string m = Cut(text, kFatalCut);
    const std::string shownNumber = number > 0 ? " " + std::to_string(number) : std::string();
    if (!detail.empty()) {
        // The detail keeps its file's name (and the number its place) where it can.
        const std::size_t used = m.size() + 2 + shownNumber.size();
        const std::string fitted = used < kFatalCut ? ShortenFolder(detail, kFatalCut - used) : std::string(detail);
        m = Cut(m, kFatalCut) + "\n\r" + fitted;
    }
    if (number > 0) {
        m = Cut(m, kFatalCut) + shownNumber;
    }
    return Cut(m, kFatalCut);
}

std::string FatalHistoryLine(std::string_view text, std::string_view detail, int number) {
    std::string m(text);
    if (!detail.empty()) m += " " + std::string(detail);
    if (number > 0) m += " " + std::to_string(number);
    return "[Terminating] " + OneLine(m);
}

void OpenFatalRecord(Context& ctx) {
    FatalRecord& record = ctx.run.FirstFatal;
    const std::lock_guard<std::mutex> guard(record.Lock);
    record.Open = true;
    record.Kept = false;
    record.Line.clear();
    // A stop asked from outside before holds for this run too, and is its reason.
    // Looked at under the record's lock: a stop asked while this runs either is
    // seen here or finds the record open.
    OutsideStop& outside = ctx.run.Outside;
    const std::lock_guard<std::mutex> outsideGuard(outside.Lock);
    if (outside.Asked.load()) {
        record.Kept = true;
        record.Line = outside.Reason;
    }
}

void WriteFatalRecord(Context& ctx) {
    FatalRecord& record = ctx.run.FirstFatal;
    std::string line;
    {
        const std::lock_guard<std::mutex> guard(record.Lock);
        if (record.Kept) line = record.Line;
        if (line.empty()) {
            record.Open = false;
            record.Kept = false;
            record.Line.clear();
            return;
        }
    }
    // The record stays as it is until its line is in the History: a History
    // ended at once from another thread meanwhile (EndHistoryAtOnce) finds the
    // line either in the record or as the file's last.
    AddHistoryLine(ctx, line, HistoryLineKind::EndReason);
    const std::lock_guard<std::mutex> guard(record.Lock);
    record.Open = false;
    record.Kept = false;
    record.Line.clear();
}

std::string ComposeWholeFatalText(std::string_view text, std::string_view detail, int number) {
    std::string m(text);
    if (!detail.empty()) m += "\n\r" + std::string(detail);
    if (number > 0) m += " " + std::to_string(number);
    return m;
}

void ShowFatalErrorBox(Context& ctx, std::string_view boxText, std::string_view text, std::string_view detail,
                       int number) {
    // Raise the flag first, so that a worker that posts the box and goes on
    // (or waits) never runs another item of a stopped run.
    ctx.StopRun();
    if (number == 0 && RepeatsTheFirstWriteFailure(ctx, detail)) return;
    const std::string line = FatalHistoryLine(text, detail, number);
    if (!KeepFatalLine(ctx, line)) RecordInAutomaticRun(ctx, line);
    ctx.host.ShowStopMessage("Terminating", boxText, ComposeWholeFatalText(text, detail, number));
}

void ShowFatalError(Context& ctx, std::string_view text, std::string_view detail, int number) {
    ShowFatalErrorBox(ctx, ComposeFatalText(text, detail, number), text, detail, number);
}

void ShowFatalErrorById(Context& ctx, std::uint16_t textNumber, std::uint16_t detailNumber, int number) {
    ShowFatalError(ctx, LoadMessage(ctx, textNumber), LoadMessage(ctx, detailNumber), number);
}

std::string StepUnderWay(Context& ctx) {
    std::string step;
    {
        StatusLine& status = ctx.run.Status;
        const std::lock_guard<std::mutex> guard(status.Lock);
        step = status.Text;
    }
    // "Computing intersection delays." without its full stop, for what follows it.
    while (!step.empty() && (step.back() == '.' || step.back() == ' ')) step.pop_back();
    if (step.empty()) step = "before the first step";
    return step;
}

std::string MemoryShortageDetail(Context& ctx, const std::bad_alloc& e) {
    const std::string step = StepUnderWay(ctx);
    const std::size_t bytes = BytesAskedFor(e);
    return step + "; " +
           (bytes > 0 ? std::to_string(bytes) + " bytes asked for" : std::string("size asked for not known"));
}

std::string UnforeseenFailureDetail(Context& ctx) {
    return StepUnderWay(ctx) + "; a failure inside the program, not in the project's files: please report it";
}

void ShowMemoryShortage(Context& ctx, const std::bad_alloc& e) {
    ShowFatalError(ctx, LoadMessage(ctx, kInsufficientMemory), MemoryShortageDetail(ctx, e), 0);
}

}  // namespace kez
