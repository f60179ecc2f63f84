// Wall-clock time as the warning log and the tray say it, and the clock they
// read it from (a port, so tests set the time).
#pragma once

#include <chrono>
#include <string>

namespace velmon {

using WallTime = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual WallTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    [[nodiscard]] WallTime now() const override { return std::chrono::system_clock::now(); }
};

// "2026-12-13T09:10:11+01:00": local time, ISO 8601 with the offset.
std::string isoLocalTime(WallTime when);
// "09:10": the local time of day, as the tray's tooltip says it.
std::string localClockTime(WallTime when);
// "45 s", "2 min 10 s", "1 h 5 min", "3 d 2 h": a span rounded down to the second.
std::string spanText(std::chrono::seconds span);

}  // namespace velmon
