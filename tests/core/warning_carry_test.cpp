// A watch that takes over from another: a warning the log holds open goes on
// without a second "warning" line, and ends with one "normal" line.
#include <gtest/gtest.h>

#include "WarningLog.h"

namespace velmon::test {
namespace {

using std::chrono::seconds;

struct PassingClock : Clock {
    Elapsed since{};
    WallTime now() const override { return WallTime{} + seconds(1797149411) + since; }
    Elapsed elapsed() const override { return since; }
};

TEST(WarningCarry, OneWarningAcrossAHandOver) {
    const std::vector<std::string> older{
        // Newest first, as the log's recent lines come.
        "2026-12-13T08:10:30+00:00 acknowledged CPU Fan: 0 RPM, threshold 2800 RPM",
        "2026-12-13T08:10:20+00:00 normal Power Fan: 3000 RPM, threshold 2700 RPM, peak 0 RPM, lasted 5 s",
        "2026-12-13T08:10:11+00:00 warning CPU Fan: 0 RPM, threshold 2800 RPM",
        "2026-12-13T08:10:15+00:00 warning Power Fan: 0 RPM, threshold 2700 RPM",
        "2026-12-13T08:09:00+00:00 normal CPU Temperature: 40 °C, threshold 80 °C, peak 99 °C, lasted 1 s",
        "2026-12-13T08:08:59+00:00 warning CPU Temperature: 99 °C, threshold 80 °C",
    };
    struct Case {
        const char* what;
        bool fanAlarm;        // the CPU fan in warning at the new watch's ticks
        int secondsToEnd;     // then normal after this long; -1: never
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"the fault stands on", true, -1, {}},
        {"the fault ends after the hand-over", true, 30,
         {"normal CPU Fan: 3100 RPM, threshold 2800 RPM, peak 0 RPM, lasted 30 s"}},
        // The on-delay may keep the first readings from raising it.
        {"raised late, within the grace", false, 30, {}},
        {"never raised again", false, 150,
         {"normal CPU Fan: 3100 RPM, threshold 2800 RPM, peak 0 RPM, lasted 2 min 30 s"}},
    };
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PassingClock clock;
        std::vector<std::string> lines;
        WarningRecorder rec(clock, [&](const std::string& l) { lines.push_back(l.substr(l.find(' ') + 1)); });
        rec.carryOver(older);
        AlarmState alarms;
        ChannelReadings r;
        WarningThresholds t;
        r.fan = {0, 3000, 2500};
        r.temp = {40, 30};
        alarms.fan(0) = k.fanAlarm;
        rec.update(alarms, r, t);
        clock.since += seconds(k.secondsToEnd < 0 ? 10 : k.secondsToEnd);
        if (k.secondsToEnd >= 0) {
            alarms.fan(0) = false;
            r.fan[0] = 3100;
        }
        rec.update(alarms, r, t);
        // The power fan and the CPU's temperature were normal again before:
        // nothing of theirs is taken up, nor said again.
        EXPECT_EQ(lines, k.lines);
    }
    // Without a hand-over, a standing fault is a new warning.
    PassingClock clock;
    std::vector<std::string> lines;
    WarningRecorder rec(clock, [&](const std::string& l) { lines.push_back(l.substr(l.find(' ') + 1)); });
    AlarmState alarms;
    ChannelReadings r;
    WarningThresholds t;
    alarms.fan(0) = true;
    rec.update(alarms, r, t);
    EXPECT_EQ(lines, std::vector<std::string>{"warning CPU Fan: 0 RPM, threshold 2800 RPM"});
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace velmon::test
