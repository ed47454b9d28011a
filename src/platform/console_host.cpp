#include "platform/console_host.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kez {

namespace {

// A text as the C library's "%s" prints it: up to its first NUL.
std::string AsPrinted(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

}  // namespace

ConsoleHost::ConsoleHost(std::FILE* out, std::FILE* err)
    : outFd_(fileno(out)), out_(outFd_), err_(fileno(err)), terminal_(isatty(outFd_) != 0) {
    // Everything goes out through the writers, never through these streams' buffers.
    std::fflush(out);
    std::fflush(err);
}

void ConsoleHost::Put(InterruptibleOutput& output, std::string_view text) {
    const bool standard = &output == &out_;
    if (standard ? outFailed_ : errFailed_) return;
    if (output.Write(text)) return;
    const int error = errno;
    if (output.Closed()) {
        if (toldClosed_) return;
        toldClosed_ = true;
        if (closed_) closed_();
        return;
    }
    // After a stop the outputs drop what they do not take at once: no failure.
    if (output.Interrupted()) return;
    // A full disk, a device error: the output is given up (a log with a hole in it
    // would read as whole), said once on the error output, and the run goes on.
    if (!standard) {
        errFailed_ = true;
        return;
    }
    outFailed_ = true;
    Put(err_, "kez: the screen output could not be written (" + std::string(std::strerror(error)) +
                  "): nothing more is printed there; the run goes on, and its \"History.txt\" holds every line.\n");
}

void ConsoleHost::ClearBar() {
    if (barShown_) {
        // Out before what follows: a message box goes to the error output, which
        // would otherwise land behind the bar on the same row.
        Put(out_, "\r\033[K");
        barShown_ = false;
    }
}

void ConsoleHost::DrawBar() {
    if (!terminal_ || idle_) return;
    constexpr int kWidth = 30;
    const int filled = std::clamp(position_, 0, 100) * kWidth / 100;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '-');
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", std::clamp(position_, 0, 100));
    std::string row = "[" + bar + "] " + percent + " " + AsPrinted(status_);
    // The row must fit the terminal: a wrapped row is never cleared by the next
    // redraw, and the terminal would fill with stale bars.
    winsize size{};
    if (ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) {
        row.resize(std::min<std::size_t>(row.size(), size.ws_col - 1u));
    }
    Put(out_, "\r\033[K" + row);
    barShown_ = true;
}

void ConsoleHost::SetStatusText(std::string_view text) {
    status_.assign(text);
    idle_ = false;
    // Off a terminal the text is kept for Finish: many status texts of a run
    // are also History lines and would be printed twice.
    DrawBar();
}

void ConsoleHost::ShowMessageBox(std::string_view caption, std::string_view text) {
    ClearBar();
    std::string shown = AsPrinted(text);
    // Fatal texts carry a line feed and carriage return before their detail.
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    Put(err_, "[" + AsPrinted(caption) + "] " + shown + "\n");
    DrawBar();
}

void ConsoleHost::ShowStopMessage(std::string_view caption, std::string_view, std::string_view wholeText) {
    ShowMessageBox(caption, wholeText);
}

void ConsoleHost::AppendHistory(std::string_view line, int) {
    ClearBar();
    Put(out_, AsPrinted(line) + "\n");
    DrawBar();
}

void ConsoleHost::ShowReadingWarning(std::string_view line) {
    if (!warned_.emplace(line).second) return;
    PrintError(line);
}

void ConsoleHost::PrintError(std::string_view line) {
    ClearBar();
    Put(err_, AsPrinted(line) + "\n");
    DrawBar();
}

void ConsoleHost::SetWindowIcon(WindowIcon icon) {
    if (icon != WindowIcon::BowArrow) return;
    ClearBar();
    idle_ = true;
}

void ConsoleHost::SetProgress(int position) {
    if (position == position_) return;
    position_ = position;
    DrawBar();
}

void ConsoleHost::Finish(bool withStatus) {
    ClearBar();
    if (!terminal_ && withStatus && !status_.empty()) Put(out_, AsPrinted(status_) + "\n");
    status_.clear();
}

void ConsoleHost::StopWaiting() {
    out_.Interrupt();
    err_.Interrupt();
}

void ConsoleHost::PrintErrorNow(std::string_view line) { err_.WriteNow(AsPrinted(line) + "\n"); }

}  // namespace kez
