// Many deadlines over the loop's one timer: the actions' retries, the
// heartbeat, curl's timer and each command's time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace velmon::actions {

using Steady = std::chrono::steady_clock;

class Deadlines {
public:
    using Id = std::uint64_t;
    // Runs what at when (in the order of their times, equal times in the
    // order they were set). Ids are never 0.
    Id at(Steady::time_point when, std::function<void()> what);
    void cancel(Id& id);  // and sets id to 0; 0 is no deadline
    // Runs every deadline due by now; those it sets meanwhile for now or
    // earlier run too.
    void runDue(Steady::time_point now);
    [[nodiscard]] std::optional<Steady::time_point> next() const;
    [[nodiscard]] bool empty() const { return byTime_.empty(); }

private:
    Id last_ = 0;
    std::multimap<Steady::time_point, Id> byTime_;
    std::map<Id, std::pair<Steady::time_point, std::function<void()>>> byId_;
};

}  // namespace velmon::actions
