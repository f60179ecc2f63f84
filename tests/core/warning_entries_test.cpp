// The warning log read back as a table's entries: what the recorder writes
// reads back field for field, and lines nobody should have written stay visible.
#include <gtest/gtest.h>

#include <algorithm>

#include "WarningEntries.h"
#include "WarningLog.h"

namespace velmon::test {
namespace {

using SC = SensorChannel;
using std::chrono::seconds;

struct FakeClock : Clock {
    WallTime t;
    WallTime now() const override { return t; }
};

// 2026-12-13 08:10:11 UTC.
WallTime december13() { return WallTime{} + seconds(1797149411); }

TEST(WarningEntries, IsoTimesWithTheirOffsets) {
    struct Case {
        const char* text;
        std::optional<long long> utc;  // seconds since the epoch
    };
    const std::vector<Case> cases{
        {"2026-12-13T09:10:11+01:00", 1797149411},
        {"2026-12-13T08:10:11Z", 1797149411},
        {"2026-12-13T03:40:11-04:30", 1797149411},
        {"2024-02-29T00:00:00+00:00", 1709164800},
        {"2026-02-29T00:00:00+00:00", std::nullopt},  // no such day
        {"2026-12-13T24:00:00+00:00", std::nullopt},
        {"2026-12-13 09:10:11+01:00", std::nullopt},
        {"2026-12-13T09:10:11", std::nullopt},
        {"2026-12-13T09:10:11+01:00 ", std::nullopt},
        {"2026-1a-13T09:10:11+01:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto t = parseIsoTime(c.text);
        ASSERT_EQ(t.has_value(), c.utc.has_value()) << c.text;
        if (t) {
            EXPECT_EQ(std::chrono::duration_cast<seconds>(t->time_since_epoch()).count(), *c.utc) << c.text;
        }
    }
}

// Whatever the recorder writes, in any time zone, reads back: the columns
// are the log's own words, so the table and the file cannot drift apart.
TEST(WarningEntries, ReadsBackWhatTheRecorderWrites) {
    FakeClock clock;
    clock.t = december13();
    std::vector<std::string> lines;
    WarningRecorder rec(clock, [&](const std::string& l) { lines.push_back(l); });
    AlarmState alarms;
    ChannelReadings r;
    WarningThresholds t;
    r.fan = {4000, 3500, 2500};
    r.rounded[3] = 5.0F;
    alarms.fan(0) = true;
    r.fan[0] = 900;
    rec.update(alarms, r, t);
    clock.t += seconds(20);
    r.fan[0] = 0;
    rec.update(alarms, r, t);
    rec.acknowledged(SC::CpuFan, r, t);
    alarms.flags[static_cast<std::size_t>(SC::In3)] = true;
    r.rounded[3] = 5.9F;
    rec.update(alarms, r, t);
    clock.t += seconds(110);
    alarms.fan(0) = false;
    r.fan[0] = 3100;
    rec.update(alarms, r, t);
    rec.offUntil(clock.t + std::chrono::hours(1));
    std::reverse(lines.begin(), lines.end());

    const std::vector<WarningEntry> e = warningEntries(lines);
    ASSERT_EQ(e.size(), 5U);
    EXPECT_EQ(e[0].event, EntryEvent::OffForHour);
    ASSERT_TRUE(e[0].until.has_value());
    EXPECT_EQ(*e[0].until - *e[0].when, std::chrono::hours(1));

    EXPECT_EQ(e[1].event, EntryEvent::Normal);
    EXPECT_EQ(e[1].channel, "CPU Fan");
    EXPECT_EQ(e[1].id, "");
    EXPECT_EQ(e[1].value, "3100 RPM");
    EXPECT_EQ(e[1].peak, "0 RPM");
    EXPECT_EQ(e[1].threshold, "2800 RPM");
    EXPECT_EQ(e[1].lasted, "2 min 10 s");
    ASSERT_TRUE(e[1].when.has_value());
    EXPECT_EQ(*e[1].when, december13() + seconds(130));

    EXPECT_EQ(e[2].event, EntryEvent::Began);
    EXPECT_EQ(e[2].channel, "+5V");
    EXPECT_EQ(e[2].value, "5.9 V");
    EXPECT_EQ(e[2].threshold, "4.5 V \u2013 5.5 V");
    EXPECT_EQ(e[2].lasted, "");  // never ended in this log

    EXPECT_EQ(e[3].event, EntryEvent::Acknowledged);
    EXPECT_EQ(e[3].value, "0 RPM");

    EXPECT_EQ(e[4].event, EntryEvent::Began);
    EXPECT_EQ(e[4].value, "900 RPM");
    EXPECT_EQ(e[4].lasted, "2 min 10 s");  // learnt from its end
    EXPECT_EQ(*e[4].when, december13());
}

TEST(WarningEntries, ExtraSensorsByNameWithTheirId) {
    const std::vector<std::string> lines{
        "2026-12-14T01:43:11+00:00 ended Edge: 2: GPU (amdgpu-virtual-0/temp2): no reading, threshold 95 \u00B0C, "
        "peak 101 \u00B0C, lasted 2 min 0 s (1 min 0 s of it Off)",
        "2026-12-14T01:41:11+00:00 warning Edge: 2: GPU (amdgpu-virtual-0/temp2): 99 \u00B0C, threshold 95 \u00B0C",
        "2026-12-14T01:40:00+00:00 warning Pump (nct6798-isa-0290/fan7): 0 RPM, no threshold",
    };
    const auto e = warningEntries(lines);
    ASSERT_EQ(e.size(), 3U);
    EXPECT_EQ(e[0].event, EntryEvent::Ended);
    EXPECT_EQ(e[0].channel, "Edge: 2: GPU");
    EXPECT_EQ(e[0].id, "amdgpu-virtual-0/temp2");
    EXPECT_EQ(e[0].value, "no reading");
    EXPECT_EQ(e[1].lasted, "2 min 0 s (1 min 0 s of it Off)");
    EXPECT_EQ(e[2].channel, "Pump");
    EXPECT_EQ(e[2].threshold, "");
}

// A warning that began again before the older one's end is paired with the
// end that follows it, not with an older one's.
TEST(WarningEntries, EachStartTakesTheEndAfterIt) {
    const std::vector<std::string> lines{
        "2026-12-13T10:00:05+01:00 normal CPU Fan: 3000 RPM, threshold 2800 RPM, peak 0 RPM, lasted 5 s",
        "2026-12-13T10:00:00+01:00 warning CPU Fan: 0 RPM, threshold 2800 RPM",
        "2026-12-13T09:00:00+01:00 warning CPU Fan: 100 RPM, threshold 2800 RPM",  // Velmon stopped during it
        "2026-12-13T08:00:30+01:00 normal CPU Fan: 3000 RPM, threshold 2800 RPM, peak 0 RPM, lasted 30 s",
        "2026-12-13T08:00:00+01:00 warning CPU Fan: 0 RPM, threshold 2800 RPM",
    };
    const auto e = warningEntries(lines);
    ASSERT_EQ(e.size(), 5U);
    EXPECT_EQ(e[1].lasted, "5 s");
    EXPECT_EQ(e[2].lasted, "");
    EXPECT_EQ(e[4].lasted, "30 s");
}

// What the actions beyond the desktop said sits among the warnings, its words
// as they were (an empty one reads as nothing).
TEST(WarningEntries, WhatAnActionSaid) {
    const auto e = warningEntries({
        "2026-12-13T09:10:12+01:00 action command \"record.sh\" for CPU Fan (warning): exit status 0",
        "2026-12-13T09:10:13+01:00 action ",
    });
    ASSERT_EQ(e.size(), 2U);
    EXPECT_EQ(e[0].event, EntryEvent::Action);
    EXPECT_EQ(entryEventText(e[0]), "Action");
    EXPECT_EQ(e[0].value, "command \"record.sh\" for CPU Fan (warning): exit status 0");
    EXPECT_TRUE(e[0].channel.empty());
    EXPECT_EQ(e[1].event, EntryEvent::Unread);
}

TEST(WarningEntries, LinesThatDoNotReadAreKeptWhole) {
    const std::vector<std::string> lines{
        "garbage",
        "2026-12-13T09:10:11+01:00 something new: 1, 2",
        "2026-12-13T09:10:11+01:00 warning no colon here",
        "2026-13-13T09:10:11+01:00 warning CPU Fan: 0 RPM, threshold 2800 RPM",
        "2026-12-13T09:10:11+01:00 warning : 0 RPM",
        std::string("2026-12-13T09:10:11+01:00 warning Fan\xff\x01: 0 RPM"),
    };
    const auto e = warningEntries(lines);
    ASSERT_EQ(e.size(), lines.size());
    for (std::size_t i = 0; i + 1 < e.size(); ++i) {
        EXPECT_EQ(e[i].event, EntryEvent::Unread) << lines[i];
        EXPECT_EQ(entryEventText(e[i]), lines[i]);
    }
    EXPECT_FALSE(e[0].when.has_value());
    EXPECT_TRUE(e[1].when.has_value());
    // Bytes that are not text never reach the screen.
    EXPECT_EQ(e[5].event, EntryEvent::Began);
    EXPECT_EQ(e[5].channel.find('\x01'), std::string::npos);
    EXPECT_EQ(e[5].channel.find('\xff'), std::string::npos);
}

}  // namespace
}  // namespace velmon::test
