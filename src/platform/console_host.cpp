#include "platform/console_host.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace kez {

ConsoleHost::ConsoleHost(std::FILE* out, std::FILE* err)
    : out_(out), err_(err), terminal_(isatty(fileno(out)) != 0) {}

void ConsoleHost::ClearBar() {
    if (barShown_) {
        std::fputs("\r\033[K", out_);
        // Out now: a message box goes to the error output, which is not buffered
        // and would otherwise land behind the bar on the same row.
        std::fflush(out_);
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
    std::string row = "[" + bar + "] " + percent + " " + status_;
    // The row must fit the terminal: a wrapped row is never cleared by the next
    // redraw, and the terminal would fill with stale bars.
    winsize size{};
    if (ioctl(fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_col > 1) {
        row.resize(std::min<std::size_t>(row.size(), size.ws_col - 1u));
    }
    std::fprintf(out_, "\r\033[K%s", row.c_str());
    std::fflush(out_);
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
    std::string shown(text);
    // Fatal texts carry a line feed and carriage return before their detail.
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    std::fprintf(err_, "[%.*s] %s\n", static_cast<int>(caption.size()), caption.data(), shown.c_str());
    std::fflush(err_);
    DrawBar();
}

void ConsoleHost::AppendHistory(std::string_view line, int) {
    ClearBar();
    std::fprintf(out_, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(out_);
    DrawBar();
}

void ConsoleHost::ShowReadingWarning(std::string_view line) {
    if (!warned_.emplace(line).second) return;
    ClearBar();
    std::fprintf(err_, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(err_);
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
    if (!terminal_ && withStatus && !status_.empty()) {
        std::fprintf(out_, "%s\n", status_.c_str());
        std::fflush(out_);
    }
    status_.clear();
}

}  // namespace kez
