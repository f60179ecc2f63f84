// The actions' side of the loop: hands each ready descriptor to whoever
// watches it and keeps the deadlines on the loop's one timer.
#pragma once

#include <chrono>
#include <functional>
#include <map>

#include "ActionLoop.h"
#include "Deadlines.h"

namespace velmon::actions {

// How long the actions wait for what. The defaults are the program's; tests
// shorten them (the user-facing bounds of the settings stay as they are).
struct ActionTiming {
    std::chrono::milliseconds tryTimeout{10'000};    // one try of a push or a heartbeat
    std::chrono::milliseconds mailTimeout{30'000};   // one try of a mail
    std::chrono::milliseconds firstRetry{5'000};     // then doubling, up to longestRetry
    std::chrono::milliseconds longestRetry{300'000};
    std::chrono::milliseconds retryWindow{600'000};  // a message not delivered by then is dropped
    std::chrono::milliseconds commandLimit{30'000};  // then SIGTERM
    std::chrono::milliseconds killGrace{5'000};      // then SIGKILL
    std::chrono::milliseconds heartbeatFloor{10'000};
};

// The wait before retry number n (from 0): firstRetry doubled n times, at
// most longestRetry.
std::chrono::milliseconds retryDelay(int n, const ActionTiming& timing);

class LoopHub {
public:
    using Ready = std::function<void(bool readable, bool writable)>;

    explicit LoopHub(ActionLoop& loop);
    ~LoopHub();
    LoopHub(const LoopHub&) = delete;
    LoopHub& operator=(const LoopHub&) = delete;

    void watch(int fd, bool read, bool write, Ready ready);
    void unwatch(int fd);
    Deadlines::Id after(std::chrono::milliseconds delay, std::function<void()> what);
    void cancel(Deadlines::Id& id);
    [[nodiscard]] static Steady::time_point now() { return Steady::now(); }

private:
    void ready(int fd, bool readable, bool writable);
    void due();
    void rearm();

    ActionLoop& loop_;
    std::map<int, Ready> watched_;
    Deadlines deadlines_;
    bool running_ = false;  // inside due(): it sets the timer once at its end
};

}  // namespace velmon::actions
