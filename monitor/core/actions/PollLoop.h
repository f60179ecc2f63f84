// A minimal loop of its own over poll(2), for a program that runs the actions
// and nothing else (velmon --test-actions without the tray) and for tests.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>

#include "ActionLoop.h"

namespace velmon::actions {

class PollLoop final : public ActionLoop {
public:
    void setCalls(Calls calls) override { calls_ = std::move(calls); }
    void watch(int fd, bool read, bool write) override;
    void startTimer(std::chrono::milliseconds delay) override;
    void stopTimer() override { due_.reset(); }

    // Turns the loop until done() says so or the time is up; false when the
    // time ran out first.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

private:
    using Steady = std::chrono::steady_clock;
    void turn(Steady::time_point until);

    Calls calls_;
    std::map<int, short> watched_;  // fd -> poll events
    std::optional<Steady::time_point> due_;
};

}  // namespace velmon::actions
