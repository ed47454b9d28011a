// The host of the command-line front end: status texts and History lines are
// printed as they come, message boxes are printed and do not wait for a key,
// and a progress bar is drawn only when the output is a terminal.
#pragma once

#include <cstdio>
#include <string>

#include "platform/host.h"

namespace kez {

class ConsoleHost : public Host {
public:
    explicit ConsoleHost(std::FILE* out = stdout, std::FILE* err = stderr);

    void SetStatusText(std::string_view text) override;
    void ShowMessageBox(std::string_view caption, std::string_view text) override;
    void AppendHistory(std::string_view line, int dropFirst) override;
    void ClearHistory() override {}
    void SetProgress(int position) override;
    void SetWindowIcon(WindowIcon) override {}
    void ProcessPendingMessages() override {}

    // The final newline after a drawn progress bar.
    void Finish();

private:
    void ClearBar();
    void DrawBar();

    std::FILE* out_;
    std::FILE* err_;
    bool terminal_;
    bool barShown_ = false;
    int position_ = 0;
    std::string status_;
};

}  // namespace kez
