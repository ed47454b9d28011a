// Thread-safe access to the Host. The thread that created the channel (the
// thread that runs the model, the "owning" thread) calls the host directly;
// any other thread only posts, and the owning thread shows the posted calls,
// in order, the next time it processes pending messages.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/host.h"

namespace kez {

class HostChannel {
public:
    explicit HostChannel(Host& host);

    HostChannel(const HostChannel&) = delete;
    HostChannel& operator=(const HostChannel&) = delete;

    // Make the calling thread the owning thread (a front end that creates the
    // context on one thread and runs on another calls this once).
    void AdoptCurrentThread();
    bool OnOwningThread() const;

    void SetStatusText(std::string_view text);
    void ShowMessageBox(std::string_view caption, std::string_view text);
    void AppendHistory(std::string_view line, int dropFirst);
    void ClearHistory();
    void SetProgress(int position);
    void SetWindowIcon(WindowIcon icon);
    void ShowReadingWarning(std::string_view line);
    void ShowStopMessage(std::string_view caption, std::string_view boxText, std::string_view wholeText);
    // On the owning thread: show everything posted so far, then let the host
    // process its window messages. From a worker thread: nothing.
    void ProcessPendingMessages();
    // On the owning thread: show everything posted so far.
    void Flush();

    Host& host() { return host_; }

private:
    void Dispatch(std::function<void(Host&)> call);

    Host& host_;
    std::atomic<std::thread::id> owner_;
    std::mutex mutex_;
    std::vector<std::function<void(Host&)>> pending_;
};

}  // namespace kez
