// Wall-clock time as the warning log and the tray say it, and the clock they
// read it from (a port, so tests set the time).
#pragma once

#include <chrono>
#include <string>

namespace velmon {

using WallTime = std::chrono::system_clock::time_point;

// Time that is never set: it runs on through a step of the wall clock (and
// through a suspend), so spans measured on it are the spans that passed.
using Elapsed = std::chrono::nanoseconds;

class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual WallTime now() const = 0;
    // Elapsed time since some fixed moment. By default the wall clock's: a
    // clock that only tells the wall time is one that is never stepped.
    [[nodiscard]] virtual Elapsed elapsed() const { return now().time_since_epoch(); }
};

class SystemClock final : public Clock {
public:
    [[nodiscard]] WallTime now() const override { return std::chrono::system_clock::now(); }
    // The boot clock: monotonic, and counting a suspend as the time it was.
    [[nodiscard]] Elapsed elapsed() const override;
};

// "2026-12-13T09:10:11+01:00": local time, ISO 8601 with the offset.
std::string isoLocalTime(WallTime when);
// "09:10": the local time of day, as the tray's tooltip says it.
std::string localClockTime(WallTime when);
// "45 s", "2 min 10 s", "1 h 5 min", "3 d 2 h": a span rounded down to the second.
std::string spanText(std::chrono::seconds span);

}  // namespace velmon
