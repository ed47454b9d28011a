// A host that records every call, for tests: what was shown, in which order,
// and on which thread.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"

namespace kez {

class RecordingHost : public Host {
public:
    struct MessageBox {
        std::string caption;
        std::string text;
        std::thread::id thread;
    };

    void SetStatusText(std::string_view text) override;
    void ShowMessageBox(std::string_view caption, std::string_view text) override;
    void AppendHistory(std::string_view line, int dropFirst) override;
    void ClearHistory() override;
    void SetProgress(int position) override;
    void SetWindowIcon(WindowIcon icon) override;
    void ProcessPendingMessages() override;
    void ShowTransitUse(bool used) override { transitUse.push_back(used); }
    void ShowReadingWarning(std::string_view line) override { readingWarnings.emplace_back(line); }
    // The box as a window shows it, and the whole text kept as well.
    void ShowStopMessage(std::string_view caption, std::string_view boxText, std::string_view wholeText) override;

    std::vector<std::string> statusTexts;
    std::vector<MessageBox> messageBoxes;
    std::vector<std::string> historyMemo;    // what the History box holds now
    std::vector<std::string> historyLines;   // every line ever appended
    std::vector<int> progress;
    std::vector<WindowIcon> icons;
    std::vector<bool> transitUse;
    std::vector<std::string> readingWarnings;  // every ShowReadingWarning line, in order
    std::vector<std::string> stopTexts;        // the whole text of every stop message, in order
    int processCalls = 0;
    // Called from ProcessPendingMessages, e.g. to press Stop in the middle of a run.
    std::function<void()> onProcessMessages;
};

}  // namespace kez
