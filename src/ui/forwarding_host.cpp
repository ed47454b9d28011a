/*
 * Lets a run thread drive the window's host while widgets are touched only on the window thread.
 * Each call checks the thread first. On the window thread it drains what is pending and then calls
 * the window directly, so earlier queued work is shown first. On any other thread it stores a
 * closure in queue_, or overwrites the single pending status or progress value, under mutex_.
 * Drain empties all three under the lock and replays them on the window thread. A message box
 * posted from elsewhere is queued, and its thread waits on boxClosed_ until the window thread has
 * run it.
 */
#include "ui/forwarding_host.h"

#include <utility>

namespace kez {

// The creating thread's id is fixed here, so the host must be constructed on the window thread.
ForwardingHost::ForwardingHost(Host& window) : window_(window), windowThread_(std::this_thread::get_id()) {}

void ForwardingHost::Forward(std::function<void(Host&)> call) {
    if (OnWindowThread()) {
        Drain();  // what the run queued before comes first
        call(window_);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The forwarding methods capture owned strings rather than the caller's views, so the queued
    // closure stays valid after the caller returns.
    queue_.push_back(std::move(call));
}

void ForwardingHost::Drain() {
    if (!OnWindowThread()) return;
    for (;;) {
        // Each pass swaps out everything pending under the lock and runs it with the lock
        // released. A queued message-box closure takes mutex_ itself. The loop repeats until a
        // pass finds nothing, which covers work posted while a pass was running.
        std::vector<std::function<void(Host&)>> calls;
        std::optional<std::string> status;
        std::optional<int> progress;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls.swap(queue_);
            status.swap(status_);
            progress.swap(progress_);
        }
        if (calls.empty() && !status && !progress) return;
        // The run is held while its box is open: what it showed before comes first.
        if (status) window_.SetStatusText(*status);
        if (progress) window_.SetProgress(*progress);
        for (auto& call : calls) call(window_);
    }
}

void ForwardingHost::SetStatusText(std::string_view text) {
    if (OnWindowThread()) {
        Drain();
        window_.SetStatusText(text);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the latest text is kept: a text still pending is overwritten, not queued.
    status_ = std::string(text);
}

void ForwardingHost::SetProgress(int position) {
    if (OnWindowThread()) {
        Drain();
        window_.SetProgress(position);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the latest position is kept; earlier pending positions are lost.
    progress_ = position;
}

void ForwardingHost::ShowMessageBox(std::string_view caption, std::string_view text) {
    if (OnWindowThread()) {
        Drain();
        window_.ShowMessageBox(caption, text);
        return;
    }
    // closed lives on this thread's stack and is captured by reference; the wait below does not
    // return until the closure has set it.
    bool closed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back([this, &closed, c = std::string(caption), t = std::string(text)](Host& h) {
            h.ShowMessageBox(c, t);
            // The flag is set under mutex_, so the waiter cannot check the predicate between the
            // set and the notify and miss the wake-up.
            std::lock_guard<std::mutex> boxLock(mutex_);
            closed = true;
            boxClosed_.notify_all();
        });
    }
    // Without a handler, the box waits for the window thread's next drain.
    if (onBoxWaiting) onBoxWaiting();
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait releases mutex_ while blocked, which lets Drain take the queue; the predicate
    // covers spurious wake-ups.
    boxClosed_.wait(lock, [&closed] { return closed; });
}

void ForwardingHost::AppendHistory(std::string_view line, int dropFirst) {
    Forward([l = std::string(line), dropFirst](Host& h) { h.AppendHistory(l, dropFirst); });
}

void ForwardingHost::ClearHistory() {
    Forward([](Host& h) { h.ClearHistory(); });
}

void ForwardingHost::SetWindowIcon(WindowIcon icon) {
    Forward([icon](Host& h) { h.SetWindowIcon(icon); });
}

void ForwardingHost::ProcessPendingMessages() {
    // Off the window thread nothing happens, and nothing is queued.
    if (!OnWindowThread()) return;
    Drain();
    window_.ProcessPendingMessages();
}

void ForwardingHost::SetWindowTitle(std::string_view title) {
    Forward([t = std::string(title)](Host& h) { h.SetWindowTitle(t); });
}

void ForwardingHost::ShowProjectFolder(std::string_view folder, bool cascading) {
    Forward([f = std::string(folder), cascading](Host& h) { h.ShowProjectFolder(f, cascading); });
}

void ForwardingHost::ShowNetworkFiles(std::string_view highway, std::string_view transit) {
    Forward([hw = std::string(highway), tr = std::string(transit)](Host& h) { h.ShowNetworkFiles(hw, tr); });
}

void ForwardingHost::SetRunActive(bool active) {
    Forward([active](Host& h) { h.SetRunActive(active); });
}

void ForwardingHost::EnableRunMenus(bool enable) {
    Forward([enable](Host& h) { h.EnableRunMenus(enable); });
}

void ForwardingHost::SetProgressTextBold(bool bold) {
    Forward([bold](Host& h) { h.SetProgressTextBold(bold); });
}

void ForwardingHost::ShowTransitUse(bool used) {
    Forward([used](Host& h) { h.ShowTransitUse(used); });
}

}  // namespace kez
