/*
 * Picks and labels the ticks of the History plot's two axes. timeTicks takes the smallest step in
 * kSteps that keeps the span within maxTicks. It walks round multiples of that step in local
 * seconds (a Unix second plus the zone's offset), maps each one back through fromLocal and names
 * it with label. valueTicks finds a step of 1, 2 or 5 times a power of ten and the decimals its
 * labels need; valueTickText prints each value with those decimals.
 */
#include "PlotAxes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace velmon {
namespace {

constexpr std::int64_t kDay = 86400;
// Candidate steps in seconds, smallest first. When even the last one gives more than maxTicks
// labels, timeTicks still uses it.
constexpr std::array<std::int64_t, 13> kSteps{60,   120,   300,   600,   900,   1800, 3600,
                                              7200, 10800, 21600, 43200, kDay, 2 * kDay};

// Division that rounds toward minus infinity, so times before 1970 land on the right day:
// floorDiv(-7, 2) is -4, where -7 / 2 is -3.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The Unix second whose local time is local: the offset taken where it lands,
// so a tick past a change of summer time keeps its round local time.
std::int64_t fromLocal(std::int64_t local, const ZoneOffset& zone) {
    // The first pass reads local as a Unix second to get an offset, and the second pass takes the
    // offset at that guess. With a steady +3600 zone, local 36000 gives 32400 both times.
    std::int64_t at = local - zone(local);
    at = local - zone(at);
    return at;
}

std::string label(std::int64_t local, std::int64_t step) {
    const std::int64_t days = floorDiv(local, kDay);
    const std::int64_t ofDay = local - days * kDay;
    char text[32];
    if (step < kDay) {
        std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60));
        return text;
    }
    static constexpr std::array<const char*, 7> kWeekdays{"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    // Days since 1970-01-01 (a Thursday) to a civil date.
    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    // Index 0 is Thursday, so the day count modulo 7, made non-negative, picks the weekday.
    std::snprintf(text, sizeof text, "%s %d", kWeekdays[static_cast<std::size_t>(floorDiv(days, 1) % 7 + 7) % 7],
                  static_cast<int>(day));
    return text;
}

}  // namespace

long localOffset(std::int64_t at) {
    const std::time_t t = static_cast<std::time_t>(at);
    std::tm parts{};
    // A time localtime_r cannot convert is treated as UTC.
    if (::localtime_r(&t, &parts) == nullptr) return 0;
    return parts.tm_gmtoff;
}

std::vector<TimeTick> timeTicks(std::int64_t start, std::int64_t end, int maxTicks, const ZoneOffset& zone) {
    std::vector<TimeTick> ticks;
    if (end <= start || maxTicks < 1) return ticks;
    const std::int64_t span = end - start;
    std::int64_t step = kSteps.back();
    // A one-hour span with maxTicks 6 skips 60, 120 and 300 (60, 30 and 12 labels) and takes 600,
    // which gives 6.
    for (const std::int64_t s : kSteps)
        if (span / s <= maxTicks) {
            step = s;
            break;
        }
    const std::int64_t startLocal = start + zone(start);
    // Starts at the first multiple of step at or after the start's local time and stops once a
    // tick passes end. A tick that maps back before start is skipped.
    for (std::int64_t local = floorDiv(startLocal + step - 1, step) * step;; local += step) {
        const std::int64_t at = fromLocal(local, zone);
        if (at > end) break;
        if (at < start) continue;
        ticks.push_back({at, label(local, step)});
        if (ticks.size() > static_cast<std::size_t>(maxTicks) + 2) break;  // a zone that jumps about
    }
    return ticks;
}

ValueTicks valueTicks(double lo, double hi, int maxTicks) {
    ValueTicks out;
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi <= lo || maxTicks < 2) return out;
    const double rough = (hi - lo) / (maxTicks - 1);
    // The steps 1, 2 and 5 times a power of ten, the smallest that keeps to
    // maxTicks first; a narrower one when that leaves fewer than two.
    int exponent = static_cast<int>(std::floor(std::log10(rough)));
    int multiple = 0;  // index into 1, 2, 5
    constexpr std::array<double, 3> kMultiples{1, 2, 5};
    // Climbs 1, 2, 5, 10, 20 and so on from the power of ten below rough; the 1e-9 lets a step
    // equal to rough count. For lo 0, hi 47 and maxTicks 6, rough is 9.4 and the step is 10,
    // giving ticks 0 to 40.
    while (kMultiples[static_cast<std::size_t>(multiple)] * std::pow(10.0, exponent) < rough * (1 - 1e-9)) {
        if (++multiple == 3) multiple = 0, ++exponent;
    }
    for (int tries = 0; tries < 4; ++tries) {
        const double step = kMultiples[static_cast<std::size_t>(multiple)] * std::pow(10.0, exponent);
        out.values.clear();
        // The integer k keeps each value an exact multiple of step. A value within step times 1e-9
        // of zero is stored as 0, so no -0 appears.
        for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; k += 1) {
            const double v = k * step;
            out.values.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
        }
        out.step = step;
        out.decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
        if (out.values.size() >= 2) break;
        // Too few ticks, so the loop moves one step down the ladder. For lo 0.1, hi 0.9 and
        // maxTicks 2, a step of 1 gives none, 0.5 gives one, and 0.2 gives 0.2 to 0.8; the cut
        // below keeps 0.2 and 0.4.
        if (--multiple < 0) multiple = 2, --exponent;
    }
    if (out.values.size() > static_cast<std::size_t>(maxTicks)) out.values.resize(static_cast<std::size_t>(maxTicks));
    return out;
}

std::string valueTickText(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 6), value);
    std::string s = text;
    // A value that prints as all zeros loses its sign: -0.001 with 2 decimals gives 0.00.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

}  // namespace velmon
