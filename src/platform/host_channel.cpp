/*
 * Passes each Host call to one owning thread: a call made on that thread runs at once, after
 * whatever other threads queued, and a call from any other thread is wrapped with its text copied
 * and queued under the mutex until the owning thread flushes. Flush and ProcessPendingMessages do
 * nothing off the owning thread.
 */
#include "platform/host_channel.h"

#include <utility>

namespace kez {

// The creating thread owns the channel until AdoptCurrentThread moves it.
HostChannel::HostChannel(Host& host) : host_(host), owner_(std::this_thread::get_id()) {}

void HostChannel::AdoptCurrentThread() { owner_ = std::this_thread::get_id(); }

bool HostChannel::OnOwningThread() const { return std::this_thread::get_id() == owner_; }

void HostChannel::Dispatch(std::function<void(Host&)> call) {
    if (OnOwningThread()) {
        Flush();  // keep the order of what workers posted before this call
        call(host_);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(call));
}

void HostChannel::Flush() {
    if (!OnOwningThread()) return;
    for (;;) {
        std::vector<std::function<void(Host&)>> calls;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (pending_.empty()) return;
            // Swapped out so the calls run without the mutex held; calls posted while they run are
            // taken by the next pass, and the loop ends only when none is left.
            calls.swap(pending_);
        }
        for (auto& call : calls) call(host_);
    }
}

void HostChannel::SetStatusText(std::string_view text) {
    // The text is copied because the view's characters may be gone before the owning thread runs
    // the queued call.
    Dispatch([t = std::string(text)](Host& h) { h.SetStatusText(t); });
}

void HostChannel::ShowMessageBox(std::string_view caption, std::string_view text) {
    Dispatch([c = std::string(caption), t = std::string(text)](Host& h) { h.ShowMessageBox(c, t); });
}

void HostChannel::AppendHistory(std::string_view line, int dropFirst) {
    Dispatch([l = std::string(line), dropFirst](Host& h) { h.AppendHistory(l, dropFirst); });
}

void HostChannel::ClearHistory() {
    Dispatch([](Host& h) { h.ClearHistory(); });
}

void HostChannel::SetProgress(int position) {
    Dispatch([position](Host& h) { h.SetProgress(position); });
}

void HostChannel::SetWindowIcon(WindowIcon icon) {
    Dispatch([icon](Host& h) { h.SetWindowIcon(icon); });
}

void HostChannel::ShowStopMessage(std::string_view caption, std::string_view boxText, std::string_view wholeText) {
    Dispatch([c = std::string(caption), b = std::string(boxText), w = std::string(wholeText)](Host& h) {
        h.ShowStopMessage(c, b, w);
    });
}

void HostChannel::ShowReadingWarning(std::string_view line) {
    Dispatch([l = std::string(line)](Host& h) { h.ShowReadingWarning(l); });
}

void HostChannel::ProcessPendingMessages() {
    if (!OnOwningThread()) return;
    Flush();
    host_.ProcessPendingMessages();
    // Flushed again after the host's turn, for what other threads posted while it processed
    // messages.
    Flush();
}

}  // namespace kez
