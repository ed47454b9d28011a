// The host of a window that lives on one thread (the window thread). Calls made
// on that thread reach the window's own host at once. Calls from any other
// thread (the run) are queued, in order, and shown when the window thread
// drains the queue; the status text and the progress position keep only their
// latest values, so a fast run costs one repaint per drain; History lines are
// all kept. A message box blocks the calling thread until the window thread
// has shown it and the user has closed it.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"

namespace kez {

class ForwardingHost : public Host {
public:
    // `window` is only ever called on the window thread, the thread that creates this host.
    explicit ForwardingHost(Host& window);

    bool OnWindowThread() const { return std::this_thread::get_id() == windowThread_; }
    // On the window thread: show what other threads queued, then the latest
    // status text and progress. Elsewhere: nothing.
    void Drain();
    // Called on the posting thread when a message box waits to be shown, so that
    // the window thread can drain at once instead of at its next tick.
    std::function<void()> onBoxWaiting;

    void SetStatusText(std::string_view text) override;
    void ShowMessageBox(std::string_view caption, std::string_view text) override;
    void AppendHistory(std::string_view line, int dropFirst) override;
    void ClearHistory() override;
    void SetProgress(int position) override;
    void SetWindowIcon(WindowIcon icon) override;
    // On the window thread: drain, then the window's own processing. Elsewhere nothing.
    void ProcessPendingMessages() override;
    void SetWindowTitle(std::string_view title) override;
    void ShowProjectFolder(std::string_view folder, bool cascading) override;
    void ShowNetworkFiles(std::string_view highway, std::string_view transit) override;
    void SetRunActive(bool active) override;
    void EnableRunMenus(bool enable) override;
    void SetProgressTextBold(bool bold) override;
    void ShowTransitUse(bool used) override;

private:
    // Run `call` now on the window thread, else queue it.
    void Forward(std::function<void(Host&)> call);

    Host& window_;
    const std::thread::id windowThread_;
    std::mutex mutex_;
    std::condition_variable boxClosed_;
    std::vector<std::function<void(Host&)>> queue_;
    std::optional<std::string> status_;
    std::optional<int> progress_;
};

}  // namespace kez
