// The History plot's axes: which times get a label, and how, for the range
// shown, in the user's local time; which round values mark the value axis.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmon {

struct TimeTick {
    std::int64_t at = 0;  // Unix seconds
    std::string label;    // "09:40", "Mon 14"
};

// Seconds east of UTC at a Unix second; by default the system's local zone.
using ZoneOffset = std::function<long(std::int64_t)>;
long localOffset(std::int64_t at);

// The labelled times from start to end: a step from 1 minute to 1 day, the
// smallest that gives at most maxTicks labels, on round local times (even
// minutes, hours divisible by the step, midnight). Below a day each says
// HH:MM, from a day on the weekday and the day of the month.
std::vector<TimeTick> timeTicks(std::int64_t start, std::int64_t end, int maxTicks,
                                const ZoneOffset& zone = localOffset);

struct ValueTicks {
    std::vector<double> values;  // low to high, within the range given
    double step = 1;
    int decimals = 0;  // what a label needs to tell its neighbours apart
};
// Round values (1, 2 or 5 times a power of ten apart) from lo to hi, at most
// maxTicks of them, at least two where the range allows.
ValueTicks valueTicks(double lo, double hi, int maxTicks);
// "45", "1.25", "-12": a tick's label with the ticks' decimals.
std::string valueTickText(double value, int decimals);

}  // namespace velmon
