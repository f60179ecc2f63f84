#include "LoopHub.h"

#include <algorithm>

namespace velmon::actions {

std::chrono::milliseconds retryDelay(int n, const ActionTiming& timing) {
    std::chrono::milliseconds d = timing.firstRetry;
    for (int i = 0; i < n && d < timing.longestRetry; ++i) d *= 2;
    return std::min(d, timing.longestRetry);
}

LoopHub::LoopHub(ActionLoop& loop) : loop_(loop) {
    loop_.setCalls({[this](int fd, bool r, bool w) { ready(fd, r, w); }, [this] { due(); }});
}

LoopHub::~LoopHub() {
    for (const auto& [fd, ready] : watched_) loop_.watch(fd, false, false);
    loop_.stopTimer();
    loop_.setCalls({});
}

void LoopHub::watch(int fd, bool read, bool write, Ready ready) {
    if (!read && !write) {
        unwatch(fd);
        return;
    }
    watched_[fd] = std::move(ready);
    loop_.watch(fd, read, write);
}

void LoopHub::unwatch(int fd) {
    if (watched_.erase(fd) > 0) loop_.watch(fd, false, false);
}

Deadlines::Id LoopHub::after(std::chrono::milliseconds delay, std::function<void()> what) {
    const Deadlines::Id id = deadlines_.at(now() + delay, std::move(what));
    rearm();
    return id;
}

void LoopHub::cancel(Deadlines::Id& id) {
    if (id == 0) return;
    deadlines_.cancel(id);
    rearm();
}

void LoopHub::ready(int fd, bool readable, bool writable) {
    const auto found = watched_.find(fd);
    if (found == watched_.end()) return;
    // The call may end its own watch.
    const Ready call = found->second;
    call(readable, writable);
}

void LoopHub::due() {
    running_ = true;
    deadlines_.runDue(now());
    running_ = false;
    rearm();
}

void LoopHub::rearm() {
    if (running_) return;
    const auto next = deadlines_.next();
    if (!next) {
        loop_.stopTimer();
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now());
    loop_.startTimer(std::max(wait, std::chrono::milliseconds(0)));
}

}  // namespace velmon::actions
