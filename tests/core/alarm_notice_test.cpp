/*
 * Tests the alarm notice in layers. alarmLine formats one channel's reading against its threshold,
 * and alarmBody joins the lines of the flagged channels in channel order. alarmPage picks the page
 * of the first flagged channel. AlarmNotifier turns warning states into show and close calls on a
 * NotificationPort. A recording port makes each call a string, so tests compare exact sequences.
 * The notifier is driven both directly through update and through follow, where it tracks a full
 * Rig's monitor and the taskbar's on state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlarmNotice.h"
#include "Fakes.h"

namespace velmon {
namespace {

using SC = SensorChannel;

struct FakeNotifications : NotificationPort {
    std::vector<std::string> calls;  // "show|summary|body" or "close"
    void show(const std::string& summary, const std::string& body) override {
        calls.push_back("show|" + summary + "|" + body);
    }
    void close() override { calls.emplace_back("close"); }
};

// Readings inside the default thresholds. rounded holds the seven voltages as they are displayed.
ChannelReadings healthy() {
    ChannelReadings r;
    r.fan = {4000, 3500, 2500};
    r.temp = {45, 35};
    r.rounded = {2.0F, 2.5F, 3.3F, 5.0F, 12.0F, -12.0F, -5.0F};
    return r;
}

// Raises only the listed channels; an empty list equals AlarmState{}.
AlarmState flagged(std::initializer_list<SC> channels) {
    AlarmState a;
    for (SC c : channels) a.flags[static_cast<std::size_t>(c)] = true;
    return a;
}

// Temperatures show both scales: 85C becomes 185F (85 × 9 / 5 + 32) and -5C becomes 23F. Voltages
// show one decimal, so 10.54 prints as 10.5. Fans and temperatures name one bound, while voltages
// name both.
TEST(AlarmLine, NamesReadingAndThresholdInTheSystemsFormats) {
    ChannelReadings r = healthy();
    r.fan[0] = 0;
    r.fan[2] = 1750;
    r.temp = {85, -5};
    r.rounded[4] = 10.54F;
    r.rounded[5] = -14.0F;
    WarningThresholds t;
    const struct {
        SC channel;
        const char* text;
    } cases[] = {
        {SC::CpuFan, "CPU Fan: 0 RPM, warning at 2800 RPM or less"},
        {SC::ChassisFan, "Chassis Fan: 1750 RPM, warning at 1800 RPM or less"},
        {SC::CpuTemp, "CPU Temperature: 85C/185F, warning at 80C/176F or more"},
        {SC::MbTemp, "Mainboard Temperature: -5C/23F, warning at 50C/122F or more"},
        {SC::In4, "+12V: 10.5 V, warning at 11.0 V or less, or 13.0 V or more"},
        {SC::In5, "-12V: -14.0 V, warning at -13.7 V or less, or -10.3 V or more"},
        {SC::In1, "2.5Vb: 2.5 V, warning at 1.3 V or less, or 3.7 V or more"},
    };
    for (const auto& c : cases) EXPECT_EQ(alarmLine(c.channel, r, t), c.text);
}

// Channels are flagged as In0, PowerFan, CpuTemp, yet the lines come out in channel order: Power
// Fan, CPU Temperature, VCORE. Lines are joined by newlines with none trailing, and an empty state
// gives an empty body.
TEST(AlarmBody, OneLinePerChannelInWarningInChannelOrder) {
    ChannelReadings r = healthy();
    r.fan[1] = 100;
    r.temp[0] = 90;
    r.rounded[0] = 4.0F;
    const WarningThresholds t;
    EXPECT_EQ(alarmBody(flagged({SC::In0, SC::PowerFan, SC::CpuTemp}), r, t),
              "Power Fan: 100 RPM, warning at 2700 RPM or less\n"
              "CPU Temperature: 90C/194F, warning at 80C/176F or more\n"
              "VCORE: 4.0 V, warning at 1.5 V or less, or 3.7 V or more");
    EXPECT_EQ(alarmBody(AlarmState{}, r, t), "");
}

// Fan channels win over temperatures and voltages whatever else is flagged, so In6 with ChassisFan
// still gives Page::Fan.
TEST(AlarmNoticePage, IsThePageOfTheFirstChannelInWarning) {
    EXPECT_EQ(alarmPage(AlarmState{}), std::nullopt);
    EXPECT_EQ(alarmPage(flagged({SC::In6, SC::ChassisFan})), Page::Fan);
    EXPECT_EQ(alarmPage(flagged({SC::In6, SC::MbTemp})), Page::Temp);
    EXPECT_EQ(alarmPage(flagged({SC::In2})), Page::Volt);
}

TEST(AlarmNotifier, OneNotificationPerWarningStateUpdatedWhenChannelsChange) {
    FakeNotifications port;
    AlarmNotifier notifier(port, true);
    ChannelReadings r = healthy();
    const WarningThresholds t;

    notifier.update(AlarmState{}, r, t);
    EXPECT_TRUE(port.calls.empty()) << "the normal state sends nothing";

    r.fan[0] = 0;
    const AlarmState fan = flagged({SC::CpuFan});
    // Fifty updates in one unchanged warning state produce a single show.
    for (int tick = 0; tick < 50; ++tick) notifier.update(fan, r, t);
    ASSERT_EQ(port.calls.size(), 1U) << "ticks in the same warning send nothing more";
    EXPECT_EQ(port.calls[0], "show|System is in warning state|CPU Fan: 0 RPM, warning at 2800 RPM or less");

    // Only the reading moves while the flagged set stays the same, and nothing is sent.
    r.fan[0] = 200;  // a reading moving within the warning
    notifier.update(fan, r, t);
    EXPECT_EQ(port.calls.size(), 1U);

    r.temp[1] = 60;
    notifier.update(flagged({SC::CpuFan, SC::MbTemp}), r, t);
    ASSERT_EQ(port.calls.size(), 2U) << "a channel joining replaces the text";
    EXPECT_EQ(port.calls[1], "show|System is in warning state|CPU Fan: 200 RPM, warning at 2800 RPM or less\n"
                             "Mainboard Temperature: 60C/140F, warning at 50C/122F or more");

    notifier.update(flagged({SC::MbTemp}), r, t);
    ASSERT_EQ(port.calls.size(), 3U) << "a channel leaving is no longer named";
    EXPECT_EQ(port.calls[2], "show|System is in warning state|Mainboard Temperature: 60C/140F, warning at 50C/122F or more");

    // Two normal updates produce one close, after which shown() reports false.
    notifier.update(AlarmState{}, r, t);
    notifier.update(AlarmState{}, r, t);
    ASSERT_EQ(port.calls.size(), 4U);
    EXPECT_EQ(port.calls[3], "close");
    EXPECT_FALSE(notifier.shown());

    // After the close, the same fan warning is sent as a fresh show.
    notifier.update(fan, r, t);
    ASSERT_EQ(port.calls.size(), 5U) << "the next warning state is a new notification";
    EXPECT_EQ(port.calls[4].rfind("show|", 0), 0U);
}

TEST(AlarmNotifier, SwitchedOffSendsNothing) {
    FakeNotifications port;
    AlarmNotifier notifier(port, false);
    notifier.update(flagged({SC::CpuFan}), healthy(), WarningThresholds{});
    notifier.update(AlarmState{}, healthy(), WarningThresholds{});
    EXPECT_TRUE(port.calls.empty());
}

// The notification follows the monitor: it goes the moment nobody needs to be
// told any more (the warning acknowledged, shelved for an hour or switched
// Off), though the tray may still show the warning state; On again with the
// warning unacknowledged, it comes back; a new fault after an
// acknowledgement is a notification of its own.
TEST(AlarmNotifier, WithdrawnWhenAcknowledgedShelvedOrSwitchedOff) {
    struct WallClock : Clock {
        WallTime now() const override { return WallTime{} + std::chrono::hours(24 * 365 * 56); }
    };
    struct Way {
        const char* name;
        std::function<void(test::Rig&)> act;
        bool staysOff;
    };
    // staysOff marks the ways that stop the monitor. Those are checked by switching On again,
    // while Acknowledge is checked with a second fault instead.
    const std::vector<Way> ways{
        {"Acknowledge", [](test::Rig& r) { r.taskbar.menuAcknowledge(); }, false},
        {"Off for 1 hour", [](test::Rig& r) { r.taskbar.menuOffForHour(); }, true},
        {"Off", [](test::Rig& r) { r.taskbar.menuOff(); }, true},
    };
    for (const Way& way : ways) {
        test::Rig r;
        WallClock clock;
        test::FakeTimer shelf;
        r.taskbar.setShelfClock(&clock, &shelf);
        r.settings.values["ShowLogo"] = "0";
        ASSERT_TRUE(r.taskbar.startup());
        FakeNotifications port;
        AlarmNotifier notifier(port, true);
        const auto follow = [&] { notifier.follow(r.monitor, r.taskbar.isOn()); };
        r.sensor[SC::CpuFan] = 0;
        // Several polling ticks and then one alert tick, so the CPU fan warning stands before the
        // first follow.
        r.tick(5);
        r.monitor.tmrWarnTick();
        follow();
        ASSERT_EQ(port.calls, std::vector<std::string>{"show|System is in warning state|CPU Fan: 0 RPM, warning at 2800 RPM or less"})
            << way.name;

        way.act(r);
        follow();
        ASSERT_EQ(port.calls.size(), 2U) << way.name;
        EXPECT_EQ(port.calls[1], "close") << way.name;
        // The close withdraws only the notice; the monitor's alarm flag for the fan is still
        // raised.
        EXPECT_TRUE(r.alarm(SC::CpuFan)) << way.name << ": the warning itself stands";
        follow();
        EXPECT_EQ(port.calls.size(), 2U) << way.name << ": closed once";

        // On again with the fan warning still unacknowledged, the notice returns.
        if (way.staysOff) {
            r.taskbar.menuOn();
            follow();
            ASSERT_EQ(port.calls.size(), 3U) << way.name;
            EXPECT_EQ(port.calls[2].rfind("show|System is in warning state|CPU Fan", 0), 0U) << way.name;
        } else {
            // Acknowledged: the next fault names itself alone.
            r.sensor[SC::PowerFan] = 0;
            r.tick(5);
            r.monitor.tmrWarnTick();
            follow();
            ASSERT_EQ(port.calls.size(), 3U) << way.name;
            EXPECT_EQ(port.calls[2], "show|System is in warning state|Power Fan: 0 RPM, warning at 2700 RPM or less");
        }
    }
}

}  // namespace
}  // namespace velmon
