// The host of the command-line front end. On a terminal, History lines are
// printed as they come under a progress bar that carries the status text. When
// the output is a file or a pipe, History lines are printed as they come and
// the status text only once, as it stands at the end: a script's log is the
// run's History and its final status, not every passing status text. Message
// boxes go to the error output and do not wait for a key. Both outputs are
// written without the C library's buffers (InterruptibleOutput): a signal that
// stops the run lets it end whatever the terminal or pipe does (StopWaiting).
// An output whose reader has gone (`kez | head -1`) is told once (OnClosedOutput);
// an output that fails otherwise (a full disk) is given up (OutputFailed).
#pragma once

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "platform/host.h"
#include "platform/interruptible_output.h"

namespace kez {

class ConsoleHost : public Host {
public:
    explicit ConsoleHost(std::FILE* out = stdout, std::FILE* err = stderr);

    void SetStatusText(std::string_view text) override;
    void ShowMessageBox(std::string_view caption, std::string_view text) override;
    void AppendHistory(std::string_view line, int dropFirst) override;
    void ClearHistory() override {}
    void SetProgress(int position) override;
    // The idle icon (a run's "Terminated" line, the end of a stopped Run command):
    // the bar goes, and comes back with the next status text, so that it never
    // shows a step of a run that has ended.
    void SetWindowIcon(WindowIcon icon) override;
    void ProcessPendingMessages() override {}
    // The line goes to the error output as well, the first time it comes: a
    // script that keeps only the error output still sees what was misread.
    void ShowReadingWarning(std::string_view line) override;
    // The whole text: a log's paths are pasted, not read off a box.
    void ShowStopMessage(std::string_view caption, std::string_view boxText, std::string_view wholeText) override;

    // The end of the output: on a terminal the bar is cleared; otherwise the
    // final status text is printed (when there is one and `withStatus`).
    void Finish(bool withStatus = true);

    // A line of the front end's own on the error output (the bar kept off its row).
    void PrintError(std::string_view line);
    // From any thread, when a signal stops the run: from now on neither output
    // holds the run up for more than a moment; what they do not take is dropped.
    void StopWaiting();
    // From any thread, right before the program ends at once: the line goes to
    // the error output if it takes it without waiting, and is dropped otherwise.
    void PrintErrorNow(std::string_view line);
    // `closed` is called once, on the thread that wrote, when a write finds either
    // output closed (a pipe whose reader has gone, with SIGPIPE ignored).
    void OnClosedOutput(std::function<void()> closed) { closed_ = std::move(closed); }
    // A write to either output failed otherwise (a full disk, a device error): the
    // standard output's failure was said once on the error output, and nothing more
    // was printed on the output that failed. A closed output, or one that dropped
    // lines after StopWaiting, is no failure.
    bool OutputFailed() const { return outFailed_ || errFailed_; }

private:
    void ClearBar();
    void DrawBar();
    // `text` to `output`; the first write that finds an output closed calls closed_.
    void Put(InterruptibleOutput& output, std::string_view text);

    int outFd_;
    InterruptibleOutput out_;
    InterruptibleOutput err_;
    bool terminal_;
    bool barShown_ = false;
    bool idle_ = false;  // the idle icon came after the last status text: no bar
    int position_ = 0;
    std::string status_;
    std::set<std::string, std::less<>> warned_;  // the warning lines already on the error output
    std::function<void()> closed_;
    bool toldClosed_ = false;
    bool outFailed_ = false;  // the standard output failed: given up
    bool errFailed_ = false;  // the error output failed: given up
};

}  // namespace kez
