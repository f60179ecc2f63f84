// The History plot's axes: the labelled times of each range in a zone of its
// own, summer time included, and round value ticks.
#include <gtest/gtest.h>

#include <cmath>

#include "PlotAxes.h"

namespace velmon {
namespace {

// 2026-12-14 10:07:30 UTC, a Monday.
constexpr std::int64_t kMonday = 1797242850;

// Gathers the labels alone so that a whole range can be compared at once.
std::vector<std::string> labels(const std::vector<TimeTick>& ticks) {
    std::vector<std::string> out;
    for (const TimeTick& t : ticks) out.push_back(t.label);
    return out;
}

TEST(TimeTicks, EachRangeItsLabels) {
    // Each zone returns a fixed offset in seconds whatever the time: Berlin is +1 h, Kolkata +5.5
    // h.
    const ZoneOffset berlin = [](std::int64_t) { return 3600L; };
    const ZoneOffset kolkata = [](std::int64_t) { return 19800L; };
    const ZoneOffset utc = [](std::int64_t) { return 0L; };
    struct Case {
        const char* what;
        std::int64_t span;
        ZoneOffset zone;
        std::vector<std::string> labels;
    };
    // In Berlin, 10:07:30 UTC is 11:07:30, so the ten minutes before it hold the even minutes
    // 10:58 to 11:06. In Kolkata it is 15:37:30, so the hour holds 14:40 to 15:30.
    const std::vector<Case> cases{
        {"10 min, every 2 min", 600, berlin, {"10:58", "11:00", "11:02", "11:04", "11:06"}},
        {"1 h, every 10 min", 3600, berlin, {"10:10", "10:20", "10:30", "10:40", "10:50", "11:00"}},
        {"1 h, half an hour off UTC", 3600, kolkata, {"14:40", "14:50", "15:00", "15:10", "15:20", "15:30"}},
        {"24 h, every 3 h", 86400, berlin, {"12:00", "15:00", "18:00", "21:00", "00:00", "03:00", "06:00", "09:00"}},
        {"7 days, each midnight", 7 * 86400, utc, {"Tue 8", "Wed 9", "Thu 10", "Fri 11", "Sat 12", "Sun 13", "Mon 14"}},
        {"7 days, east of UTC", 7 * 86400, kolkata,
         {"Tue 8", "Wed 9", "Thu 10", "Fri 11", "Sat 12", "Sun 13", "Mon 14"}},
    };
    for (const Case& c : cases) {
        // Each range ends at the Monday time, and both ends are inclusive, with at most 8 ticks.
        const auto ticks = timeTicks(kMonday - c.span, kMonday, 8, c.zone);
        EXPECT_EQ(labels(ticks), c.labels) << c.what;
        for (const TimeTick& t : ticks) {
            EXPECT_GE(t.at, kMonday - c.span) << c.what;
            EXPECT_LE(t.at, kMonday) << c.what;
        }
    }
}

TEST(TimeTicks, RoundLocalTimesAcrossAChangeOfSummerTime) {
    // Central Europe: +2 h until 2026-10-25 01:00 UTC, +1 h after.
    const std::int64_t change = 1792890000;
    const ZoneOffset cet = [change](std::int64_t at) { return at < change ? 7200L : 3600L; };
    // The range runs from 22:00 local before the change to 06:00 local after it. The ticks are
    // round every two local hours, even though 00:00 and 02:00 are three real hours apart.
    const auto ticks = timeTicks(change - 5 * 3600, change + 4 * 3600, 8, cet);
    EXPECT_EQ(labels(ticks), (std::vector<std::string>{"22:00", "00:00", "02:00", "04:00", "06:00"}));
    // Midnight is 22:00 UTC, 02:00 the hour after the clocks went back: three hours on.
    ASSERT_EQ(ticks.size(), 5U);
    EXPECT_EQ(ticks[1].at, change - 3 * 3600);
    EXPECT_EQ(ticks[2].at, change);
    EXPECT_EQ(ticks[4].at, change + 4 * 3600);
}

TEST(TimeTicks, NothingForAnEmptyRange) {
    // Empty when the range has no length, is reversed, or allows no tick.
    EXPECT_TRUE(timeTicks(kMonday, kMonday, 8).empty());
    EXPECT_TRUE(timeTicks(kMonday, kMonday - 10, 8).empty());
    EXPECT_TRUE(timeTicks(kMonday - 600, kMonday, 0).empty());
}

TEST(ValueTicks, RoundSteps) {
    struct Case {
        double lo, hi;
        int max;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases{
        {41.2, 63.9, 6, {"45", "50", "55", "60"}},
        {0, 3500, 6, {"0", "1000", "2000", "3000"}},
        {4.42, 5.61, 6, {"4.5", "5.0", "5.5"}},
        {1.18, 1.32, 5, {"1.20", "1.25", "1.30"}},
        {-12.9, -11.1, 4, {"-12.5", "-12.0", "-11.5"}},  // a step of 1 would leave one
        {1794, 1796, 6, {"1794.0", "1794.5", "1795.0", "1795.5", "1796.0"}},
        {-0.4, 0.4, 5, {"-0.4", "-0.2", "0.0", "0.2", "0.4"}},
        {44, 46, 2, {"44", "46"}},
    };
    for (const Case& c : cases) {
        // Each case gets round values within the bounds, no more than the maximum, shown with the
        // decimals the step needs. From 41.2 to 63.9 a step of 5 gives four ticks, 45 to 60.
        const ValueTicks t = valueTicks(c.lo, c.hi, c.max);
        std::vector<std::string> got;
        for (const double v : t.values) got.push_back(valueTickText(v, t.decimals));
        EXPECT_EQ(got, c.labels) << c.lo << ".." << c.hi;
        EXPECT_LE(static_cast<int>(t.values.size()), c.max) << c.lo << ".." << c.hi;
    }
    // Equal bounds, reversed bounds and a NaN bound all give no ticks.
    EXPECT_TRUE(valueTicks(5, 5, 6).values.empty());
    EXPECT_TRUE(valueTicks(5, 1, 6).values.empty());
    EXPECT_TRUE(valueTicks(0, std::nan(""), 6).values.empty());
}

}  // namespace
}  // namespace velmon
