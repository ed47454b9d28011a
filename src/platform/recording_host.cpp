/*
 * Keeps each host call in public containers instead of showing anything: status texts, message
 * boxes with the calling thread's id, stop texts, history lines, progress positions and icons.
 * ShowStopMessage keeps its whole text and then goes through ShowMessageBox, so every stop also
 * shows up among the message boxes. historyMemo follows the visible history and drops its leading
 * lines, while historyLines keeps every line ever appended.
 */
#include "platform/recording_host.h"

#include <algorithm>

namespace kez {

void RecordingHost::SetStatusText(std::string_view text) { statusTexts.emplace_back(text); }

void RecordingHost::ShowMessageBox(std::string_view caption, std::string_view text) {
    messageBoxes.push_back({std::string(caption), std::string(text), std::this_thread::get_id()});
}

void RecordingHost::ShowStopMessage(std::string_view caption, std::string_view boxText, std::string_view wholeText) {
    stopTexts.emplace_back(wholeText);
    ShowMessageBox(caption, boxText);
}

void RecordingHost::AppendHistory(std::string_view line, int dropFirst) {
    // dropFirst is clamped to the range from 0 to the memo's size: with 3 memo lines, 5 drops all
    // 3 and -1 drops none.
    const auto drop = std::min<std::size_t>(static_cast<std::size_t>(std::max(dropFirst, 0)), historyMemo.size());
    historyMemo.erase(historyMemo.begin(), historyMemo.begin() + static_cast<std::ptrdiff_t>(drop));
    historyMemo.emplace_back(line);
    historyLines.emplace_back(line);
}

void RecordingHost::ClearHistory() { historyMemo.clear(); }

void RecordingHost::SetProgress(int position) { progress.push_back(position); }

void RecordingHost::SetWindowIcon(WindowIcon icon) { icons.push_back(icon); }

void RecordingHost::ProcessPendingMessages() {
    ++processCalls;
    if (onProcessMessages) onProcessMessages();
}

}  // namespace kez
