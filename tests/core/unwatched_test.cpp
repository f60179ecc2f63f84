// A channel that stops being watched without the user choosing it is said
// once, with which and why, in the tray's tooltip, on standard error and in a
// notification, and the tray shows its mark; never the normal state over it.
#include <gtest/gtest.h>

#include "AlarmNotice.h"
#include "Fakes.h"
#include "SensorHealth.h"
#include "WatchTrouble.h"

namespace velmon {
namespace {

using test::Rig;

// Fake notification port that keeps every show as "summary|body" and every close as "close", in
// call order, so a test can check the last one.
struct Notification : NotificationPort {
    std::vector<std::string> calls;
    void show(const std::string& summary, const std::string& body) override { calls.push_back(summary + "|" + body); }
    void close() override { calls.push_back("close"); }
};

// The channel's bit in the fake sensor's failure and watch masks; `at` below gives its index into
// the trouble record's per-channel reasons.
std::int32_t bit(SensorChannel c) { return 1 << static_cast<int>(c); }
std::size_t at(SensorChannel c) { return static_cast<std::size_t>(c); }

// A rig whose notices go to lines and a notification the test reads.
struct Said {
    Rig r;
    Notification notification;
    std::vector<std::string> lines;
    // Declared after `notification` and `lines`, so both exist when this member is built from a
    // pointer to one and a lambda that appends to the other.
    SensorNotices notices{&notification, [this](const std::string& l) { lines.push_back(l); }};
    // Starts with an empty trouble record, so tests can fill reasons through the optional without
    // creating it, then hands the notices to the monitor before any startup.
    Said() {
        r.sensor.trouble = SensorPort::WatchTrouble{};
        r.monitor.setSensorNotices(&notices);
    }
    // Both read the last record sent to the tray, so the tray must have had at least one call, as
    // after `taskbar.startup()`.
    [[nodiscard]] std::string tip() const { return trayTip(r.tray.calls.back().record); }
    [[nodiscard]] TrayImage image() const { return r.tray.calls.back().record.hIcon; }
    [[nodiscard]] int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

// One reason a channel goes unwatched; `tip` is the tooltip as shown, which may be cut short (the
// second case ends mid-name), while `line` is the full standard-error text.
struct Case {
    const char* what;
    std::vector<SensorChannel> channels;  // the library names these with why
    std::string why;
    bool readsFail;  // their reads fail (a stuck value, missing compute lines)
    bool watchedAtStart;
    std::string tip, line;
};
// Lets gtest print a case by its `what` text instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class NotWatching : public ::testing::TestWithParam<Case> {};

TEST_P(NotWatching, IsSaidOnceWithItsReasonAndEndsWhenTheChannelReads) {
    const Case c = GetParam();
    Said s;
    // Each named channel gets the reason, and optionally a failing read and a cleared watch bit,
    // so one case can cover a stuck value, a channel unwatched from the start, or both.
    for (auto ch : c.channels) {
        s.r.sensor.trouble->channel[at(ch)] = c.why;
        if (c.readsFail) s.r.sensor.failures |= bit(ch);
        if (!c.watchedAtStart) s.r.sensor.mask &= ~bit(ch);
    }
    s.r.taskbar.startup();
    // Failing reads make a channel unwatched only after kLostAfterFailures of them; before that
    // the tooltip must still be normal.
    if (c.readsFail) {
        // A failed read or two are no reason to speak yet.
        EXPECT_EQ(s.tip(), kTipNormal);
        s.r.tick(5 * kLostAfterFailures);
    }
    EXPECT_EQ(s.tip(), c.tip);
    EXPECT_EQ(s.image(), TrayImage::Unwatched);
    // Later readings and an alert tick must not put the normal state back over the mark.
    s.r.tick(20);
    s.r.monitor.tmrWarnTick();
    EXPECT_EQ(s.tip(), c.tip) << "the alert timer put the normal state over it";
    EXPECT_EQ(s.image(), TrayImage::Unwatched);
    // Said once: exactly one standard-error line, and it is the expected one.
    EXPECT_EQ(s.count(c.line), 1) << ::testing::PrintToString(s.lines);
    EXPECT_EQ(s.lines.size(), 1u) << ::testing::PrintToString(s.lines);
    ASSERT_FALSE(s.notification.calls.empty());
    // The notification body is the line minus its eight-character "velmon: " prefix.
    EXPECT_EQ(s.notification.calls.back(), std::string(kNotWatchingSummary) + "|" + c.line.substr(8));
    EXPECT_FALSE(s.r.monitor.alarms().any()) << "not watching is no warning";

    // Mended: read again, the normal state and its image.
    s.r.sensor.trouble = SensorPort::WatchTrouble{};
    // Mending clears failures and restores every watch bit; `sensorsChanged` makes the monitor
    // take the new, empty trouble record, and the notification is closed.
    s.r.sensor.failures = 0;
    s.r.sensor.mask = kAllChannels;
    s.r.monitor.sensorsChanged();
    s.r.tick(5);
    s.r.monitor.tmrWarnTick();
    EXPECT_EQ(s.tip(), kTipNormal);
    EXPECT_EQ(s.image(), TrayImage::Normal);
    EXPECT_EQ(s.notification.calls.back(), "close");
}

// The LM78 case shows four channels sharing one reason: the line names all four, while the tooltip
// names only the first.
INSTANTIATE_TEST_SUITE_P(
    Reasons, NotWatching,
    ::testing::Values(
        Case{"a CPU sensor stuck at -128 C", {SensorChannel::CpuTemp}, "stuck at -128 C", true, true,
             "CPU Temperature not watched: stuck at -128 C", "velmon: CPU Temperature not watched: stuck at -128 C"},
        Case{"a map line to a sensor that is not there",
             {SensorChannel::CpuTemp},
             "zorv.conf names k10temp-pci-00c3/temp7, not there",
             false,
             false,
             "CPU Temperature not watched: zorv.conf names k10temp-pci-00c3/t",
             "velmon: CPU Temperature not watched: zorv.conf names k10temp-pci-00c3/temp7, not there"},
        Case{"an LM78 without its compute lines",
             {SensorChannel::In3, SensorChannel::In4, SensorChannel::In5, SensorChannel::In6},
             "lm78.conf missing from /etc/sensors.d/",
             true,
             true,
             "+5V not watched: lm78.conf missing from /etc/sensors.d/",
             "velmon: +5V, +12V, -12V, -5V not watched: lm78.conf missing from /etc/sensors.d/"}));

// A source-level reason needs no failed reads: it is said on the first `sensorsChanged`, and a
// second call with the same reason says nothing new.
TEST(NotWatching, AnEditWhoseSourceNamesNothingIsSaidAtOnce) {
    Said s;
    s.r.taskbar.startup();
    const std::string why = "zorv.conf: source hwmonn names no source; still reading hwmon";
    s.r.sensor.trouble->source = why;
    s.r.monitor.sensorsChanged();
    EXPECT_EQ(s.tip(), why);
    EXPECT_EQ(s.image(), TrayImage::Unwatched);
    EXPECT_EQ(s.lines, std::vector<std::string>{"velmon: " + why});
    s.r.monitor.sensorsChanged();
    EXPECT_EQ(s.lines.size(), 1u) << "said once";
}

// What load() finds before the tray program hands over its notices is said when it does.
TEST(NotWatching, WhatTheStartFoundIsSaidWhenTheNoticesComeAfterIt) {
    // Startup runs before any notices are set; `setSensorNotices` then says what was found, here
    // with no notification port and only the line sink.
    Rig r;
    r.sensor.trouble = SensorPort::WatchTrouble{};
    r.sensor.trouble->channel[at(SensorChannel::CpuTemp)] = "zorv.conf names k10temp-pci-00c3/temp7, not there";
    r.sensor.mask &= ~bit(SensorChannel::CpuTemp);
    r.taskbar.startup();
    std::vector<std::string> lines;
    SensorNotices notices(nullptr, [&](const std::string& l) { lines.push_back(l); });
    r.monitor.setSensorNotices(&notices);
    EXPECT_EQ(lines, std::vector<std::string>{
                         "velmon: CPU Temperature not watched: zorv.conf names k10temp-pci-00c3/temp7, not there"});
}

// A plain lost sensor (the library names no reason) keeps its own words and gets the mark.
TEST(NotWatching, ALostSensorWithoutAReasonIsMarkedAndSaidAsBefore) {
    // With no reason from the library the lost and back texts come from `sensorLostTip`,
    // `sensorLostText` and `sensorBackText`, but the tray still shows the unwatched image.
    Said s;
    s.r.taskbar.startup();
    s.r.sensor.failures = bit(SensorChannel::MbTemp);
    s.r.tick(5 * kLostAfterFailures);
    EXPECT_EQ(s.tip(), sensorLostTip(SensorChannel::MbTemp));
    EXPECT_EQ(s.image(), TrayImage::Unwatched);
    EXPECT_EQ(s.lines, std::vector<std::string>{"velmon: " + sensorLostText(SensorChannel::MbTemp)});
    s.r.sensor.failures = 0;
    s.r.tick(5);
    EXPECT_EQ(s.image(), TrayImage::Normal);
    EXPECT_EQ(s.lines.back(), "velmon: " + sensorBackText(SensorChannel::MbTemp));
}

// A warning stands over not watching; when it clears, not watching shows again.
TEST(NotWatching, TheWarningStateStandsOverItAndItComesBackAfter) {
    // The CPU temperature is first unwatched; a fan alarm then takes the tooltip, and once the fan
    // reads normally the unwatched tooltip and image return rather than the normal state.
    Said s;
    s.r.sensor.trouble->channel[at(SensorChannel::CpuTemp)] = "stuck at -128 C";
    s.r.sensor.failures = bit(SensorChannel::CpuTemp);
    s.r.taskbar.startup();
    s.r.tick(5 * kLostAfterFailures);
    s.r.sensor[SensorChannel::CpuFan] = 0;
    s.r.tick(5);
    ASSERT_TRUE(s.r.alarm(SensorChannel::CpuFan));
    s.r.monitor.tmrWarnTick();
    EXPECT_EQ(s.tip(), kTipWarning);
    s.r.sensor[SensorChannel::CpuFan] = 4000;
    s.r.tick(5);
    s.r.monitor.tmrWarnTick();
    EXPECT_EQ(s.tip(), "CPU Temperature not watched: stuck at -128 C");
    EXPECT_EQ(s.image(), TrayImage::Unwatched);
}

// Every channel reads: nothing changes, with the export or without it.
TEST(NotWatching, NothingChangesWhileEveryChannelReads) {
    // Covers both an empty trouble record and none at all (`reset` empties the optional); no tray
    // call may ever carry the unwatched image.
    for (bool withExport : {true, false}) {
        Said s;
        if (!withExport) s.r.sensor.trouble.reset();
        s.r.taskbar.startup();
        s.r.tick(30);
        s.r.monitor.tmrWarnTick();
        EXPECT_EQ(s.tip(), kTipNormal);
        EXPECT_EQ(s.image(), TrayImage::Normal);
        EXPECT_TRUE(s.lines.empty());
        for (const auto& call : s.r.tray.calls) EXPECT_NE(call.record.hIcon, TrayImage::Unwatched);
    }
}

// Lines are "name\treason" or "source\treason"; lines without a tab, with an unknown or empty name
// are skipped, an empty reason stays empty, and a last line without a newline still counts.
TEST(WatchTroubleText, ParsesLinesKeepsThemPrintableAndSkipsWhatItDoesNotKnow) {
    const struct {
        const char* text;
        std::size_t channel;
        std::string why, source;
    } cases[] = {
        {"cpu_temp\tstuck at -128 C\n", 3, "stuck at -128 C", ""},
        {"in6\tx\nsource\tzorv.conf: source a names no source\n", 11, "x", "zorv.conf: source a names no source"},
        {"cpu_temp\tst\xc3\xa4" "ck\x01\n", 3, "st??ck?", ""},
        {"cpu_temp stuck\nbogus\tx\n\tnothing\ncpu_temp\t\n", 3, "", ""},
        {"mb_temp\tno line end", 4, "no line end", ""},
    };
    for (const auto& c : cases) {
        const auto t = parseWatchTrouble(c.text);
        EXPECT_EQ(t.channel[c.channel], c.why) << c.text;
        EXPECT_EQ(t.source, c.source) << c.text;
    }
    // A reason of 1000 characters is cut to kWhyLimit; index 5 is `in0`.
    const std::string longWhy(1000, 'a');
    EXPECT_EQ(parseWatchTrouble("in0\t" + longWhy).channel[5].size(), kWhyLimit);
}

}  // namespace
}  // namespace velmon
