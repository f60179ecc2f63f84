/*
 * Formats wall-clock time points as local-time text and reads the clock for elapsed time. Both
 * local formatters go through localParts, which turns the time point into time_t and splits it
 * into local fields with localtime_r. spanText works on a plain count of seconds.
 */
#include "LocalTime.h"

#include <time.h>

#include <cstdio>
#include <ctime>

namespace velmon {
namespace {

std::tm localParts(WallTime when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    ::localtime_r(&t, &parts);
    return parts;
}

}  // namespace

Elapsed SystemClock::elapsed() const {
    timespec t{};
#if defined(CLOCK_BOOTTIME)
    // If CLOCK_BOOTTIME exists but the call fails, the monotonic clock is read instead. Where the
    // macro is absent, the monotonic clock is the only one read.
    if (::clock_gettime(CLOCK_BOOTTIME, &t) != 0)
#endif
        ::clock_gettime(CLOCK_MONOTONIC, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

std::string isoLocalTime(WallTime when) {
    const std::tm p = localParts(when);
    // Example: a tm_gmtoff of -16200 s gives -270 minutes and a magnitude of 270, printed as
    // -04:30.
    const long offset = p.tm_gmtoff / 60;  // minutes east of UTC
    const long magnitude = offset < 0 ? -offset : offset;
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", p.tm_year + 1900, p.tm_mon + 1,
                  p.tm_mday, p.tm_hour, p.tm_min, p.tm_sec, offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

std::string localClockTime(WallTime when) {
    const std::tm p = localParts(when);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", p.tm_hour, p.tm_min);
    return text;
}

std::string spanText(std::chrono::seconds span) {
    // A negative span prints as 0 s. Only the two largest units are shown: 3725 s gives h 1 and m
    // 2, printed as 1 h 2 min, and the 5 s are dropped.
    long long s = span.count() < 0 ? 0 : span.count();
    const long long d = s / 86400, h = s / 3600 % 24, m = s / 60 % 60;
    s %= 60;
    char text[48];
    if (d > 0) std::snprintf(text, sizeof text, "%lld d %lld h", d, h);
    else if (h > 0) std::snprintf(text, sizeof text, "%lld h %lld min", h, m);
    else if (m > 0) std::snprintf(text, sizeof text, "%lld min %lld s", m, s);
    else std::snprintf(text, sizeof text, "%lld s", s);
    return text;
}

}  // namespace velmon
