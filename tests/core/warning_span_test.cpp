// How long a warning lasted, as the log and the notification say it: time
// that passed, whatever the wall clock was set to meanwhile, and the time
// Velmon was Off within it said as such.
#include <gtest/gtest.h>

#include <cstdlib>

#include "WarningLog.h"

namespace velmon::test {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

// A wall clock that can be set, beside time that passes.
struct SteppedClock : Clock {
    // Wall time and elapsed time are kept apart, so setting the clock can be told from time
    // passing.
    WallTime wall = WallTime{} + seconds(1797149411);  // 2026-12-13 08:10:11 UTC
    Elapsed since{};
    WallTime now() const override { return wall; }
    Elapsed elapsed() const override { return since; }
    // Time that passes moves both; SetClock moves only wall.
    void pass(seconds s) {
        wall += s;
        since += s;
    }
};

// by is read only for Pass and SetClock; Off and On ignore it.
struct Step {
    enum Kind { Pass, SetClock, Off, On } kind;
    seconds by{};
};

// Lasted comes from elapsed time: set back an hour, 20 s + 68 s still gives 1 min 28 s, and set
// forward a day, 40 s + 5 s gives 45 s.
TEST(WarningSpan, LastedIsTimePassedAndSaysTheTimeOff) {
    struct Case {
        const char* name;
        std::vector<Step> during;  // between the warning's start and its end
        const char* lasted;
    };
    const std::vector<Case> cases{
        {"plain", {{Step::Pass, seconds(130)}}, "2 min 10 s"},
        {"the clock set back an hour",
         {{Step::Pass, seconds(20)}, {Step::SetClock, seconds(-3600)}, {Step::Pass, seconds(68)}},
         "1 min 28 s"},
        {"the clock set forward a day", {{Step::Pass, seconds(40)}, {Step::SetClock, seconds(86400)}, {Step::Pass, seconds(5)}},
         "45 s"},
        {"Off within it",
         {{Step::Pass, minutes(2)}, {Step::Off}, {Step::Pass, minutes(8)}, {Step::On}, {Step::Pass, minutes(2)}},
         "12 min 0 s (8 min 0 s of it Off)"},
        {"Off twice",
         {{Step::Off}, {Step::Pass, seconds(30)}, {Step::On}, {Step::Pass, seconds(10)}, {Step::Off},
          {Step::Pass, seconds(20)}, {Step::On}},
         "1 min 0 s (50 s of it Off)"},
        {"On said again changes nothing", {{Step::On}, {Step::Pass, seconds(9)}, {Step::On}}, "9 s"},
    };
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SteppedClock clock;
        std::vector<std::string> lines;
        WarningRecorder rec(clock, [&](const std::string& l) { lines.push_back(l); });
        AlarmState alarms;
        ChannelReadings r;
        WarningThresholds t;
        // Time Off before the warning is none of its own.
        rec.watching(false);
        clock.pass(minutes(30));
        rec.watching(true);
        r.fan[0] = 0;
        alarms.fan(0) = true;
        rec.update(alarms, r, t);
        for (const Step& s : k.during) {
            switch (s.kind) {
            case Step::Pass: clock.pass(s.by); break;
            case Step::SetClock: clock.wall += s.by; break;
            case Step::Off: rec.watching(false); break;
            // A second On while already watching neither starts nor resets an Off span.
            case Step::On: rec.watching(true); break;
            }
        }
        alarms.fan(0) = false;
        r.fan[0] = 3100;
        const auto ended = rec.update(alarms, r, t);
        ASSERT_EQ(lines.size(), 2U);
        // Cutting at the first space drops the stamp, so the expected end line does not depend on
        // the wall clock.
        const std::string end = lines[1].substr(lines[1].find(' ') + 1);
        EXPECT_EQ(end, std::string("normal CPU Fan: 3100 RPM, threshold 2800 RPM, peak 0 RPM, lasted ") + k.lasted);
        EXPECT_EQ(ended, std::vector<std::string>{std::string("CPU Fan back to normal after ") + k.lasted});
    }
    ::unsetenv("TZ");
    ::tzset();
}

TEST(WarningSpan, TheLinesCarryTheWallClocksTime) {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    SteppedClock clock;
    std::vector<std::string> lines;
    WarningRecorder rec(clock, [&](const std::string& l) { lines.push_back(l); });
    AlarmState alarms;
    ChannelReadings r;
    WarningThresholds t;
    r.temp[0] = 99;
    alarms.temp(0) = true;
    rec.update(alarms, r, t);
    clock.pass(seconds(20));
    clock.wall -= std::chrono::hours(1);
    alarms.temp(0) = false;
    r.temp[0] = 60;
    rec.update(alarms, r, t);
    ::unsetenv("TZ");
    ::tzset();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], "2026-12-13T08:10:11+00:00 warning CPU Temperature: 99 \u00B0C, threshold 80 \u00B0C");
    // The end is stamped 07:10:31, before the start's stamp, because stamps follow the set wall
    // clock, while lasted stays the 20 s that passed.
    EXPECT_EQ(lines[1], "2026-12-13T07:10:31+00:00 normal CPU Temperature: 60 \u00B0C, threshold 80 \u00B0C, peak 99 "
                        "\u00B0C, lasted 20 s");
}

}  // namespace
}  // namespace velmon::test
