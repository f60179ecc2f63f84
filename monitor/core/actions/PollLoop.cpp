#include "PollLoop.h"

#include <poll.h>

#include <cerrno>
#include <vector>

namespace velmon::actions {

void PollLoop::watch(int fd, bool read, bool write) {
    const short events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    if (events == 0) watched_.erase(fd);
    else watched_[fd] = events;
}

void PollLoop::startTimer(std::chrono::milliseconds delay) {
    due_ = Steady::now() + (delay.count() < 0 ? std::chrono::milliseconds(0) : delay);
}

void PollLoop::turn(Steady::time_point until) {
    std::vector<pollfd> fds;
    fds.reserve(watched_.size());
    for (const auto& [fd, events] : watched_) fds.push_back({fd, events, 0});
    Steady::time_point wake = until;
    if (due_ && *due_ < wake) wake = *due_;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - Steady::now());
    const int n = ::poll(fds.data(), fds.size(), static_cast<int>(wait.count() < 0 ? 0 : wait.count()));
    if (n < 0 && errno != EINTR) return;
    for (const pollfd& p : fds) {
        if (p.revents == 0) continue;
        // A watch ended by an earlier call of this turn is not called.
        const auto still = watched_.find(p.fd);
        if (still == watched_.end()) continue;
        const bool failed = (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        if (calls_.ready) calls_.ready(p.fd, failed || (p.revents & POLLIN) != 0, failed || (p.revents & POLLOUT) != 0);
    }
    if (due_ && *due_ <= Steady::now()) {
        due_.reset();
        if (calls_.due) calls_.due();
    }
}

bool PollLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const Steady::time_point until = Steady::now() + limit;
    while (!done()) {
        if (Steady::now() >= until) return false;
        turn(until);
    }
    return true;
}

}  // namespace velmon::actions
