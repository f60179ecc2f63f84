// The rules of AlarmRules.h on their own, then in the monitor on a machine of
// today and on the board.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AlarmRules.h"
#include "Fakes.h"

namespace velmon {
namespace {

using test::Rig;
using SC = SensorChannel;
using std::nullopt;

// ---- One bad sample ------------------------------------------------------------

TEST(BadSample, TemperaturesPastWhatThePartSurvives) {
    // Each case gives the last accepted reading, the new one and whether the new one is
    // implausible. Together they put the accepted range at -55 to 124 C, so 125 and -56 are
    // implausible after 45. A first reading, or a value equal to the accepted one (126 after 126),
    // never is.
    const struct {
        std::optional<std::int16_t> before;
        std::int16_t now;
        bool implausible;
    } cases[] = {
        {nullopt, 126, false},  // the first reading is never held
        {45, 99, false},        {45, 124, false}, {45, 125, true}, {45, 126, true},
        {45, 32767, true},      {45, -55, false}, {45, -56, true}, {45, -273, true},
        {126, 126, false},      // a confirmed reading is the reading now
        {126, 45, false},
    };
    // The failure message prints -999 where there was no earlier reading, so a failing case can be
    // told apart in the output.
    for (const auto& c : cases)
        EXPECT_EQ(temperatureImplausible(c.before, c.now), c.implausible)
            << (c.before ? *c.before : -999) << " -> " << c.now;
}

// A fan falling to 0 RPM is implausible only while its drive is unknown or unchanged. 1200 to 0 at
// a steady drive of 150 is held, but the same drop while the drive falls to 0 or to 40 is a stop
// the drive explains. A fan already at 0 has nothing to drop from.
TEST(BadSample, FansThatDropToZeroWithTheirDriveUnchanged) {
    const struct {
        std::optional<std::int16_t> before;
        std::int16_t now;
        std::optional<int> driveBefore, driveNow;
        bool implausible;
    } cases[] = {
        {nullopt, 0, nullopt, nullopt, false},
        {1200, 0, nullopt, nullopt, true},  // no drive known: a drop is a drop
        {1200, 0, 150, 150, true},
        {1200, 0, 150, 0, false},  // the drive went off: the fan stops
        {1200, 0, 150, 40, false},
        {1200, 900, 150, 150, false},
        {0, 0, 150, 150, false},  // already standing
    };
    for (const auto& c : cases)
        EXPECT_EQ(fanImplausible(c.before, c.now, c.driveBefore, c.driveNow), c.implausible)
            << (c.before ? *c.before : -1) << " -> " << c.now;
}

TEST(BadSample, RailsThatDropToZero) {
    EXPECT_FALSE(voltageImplausible(nullopt, 0.0F));
    EXPECT_TRUE(voltageImplausible(12.1F, 0.0F));
    // A negative rail falling to 0 is caught the same as a positive one.
    EXPECT_TRUE(voltageImplausible(-12.0F, 0.0F));
    EXPECT_FALSE(voltageImplausible(0.0F, 0.0F));
    // Only a fall to exactly zero is implausible; a sag from 12.1 to 11.0 V is left to the
    // thresholds.
    EXPECT_FALSE(voltageImplausible(12.1F, 11.0F));
}

// hold returns true when a sample is set aside. A second implausible sample in a row is taken as
// real and ends the hold, so a third counts as a new first jump and is held again.
TEST(BadSample, OneIsHeldTheSecondInARowIsTaken) {
    const struct {
        std::vector<bool> implausible;
        std::vector<bool> held;
    } cases[] = {
        {{false, true, false, true, false}, {false, true, false, true, false}},
        {{true, true, true}, {true, false, true}},  // held, confirmed, (a new jump) held
        {{false, false}, {false, false}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh SampleHold, since its state carries from one call to the next.
        SampleHold h;
        for (std::size_t i = 0; i < c.implausible.size(); ++i) EXPECT_EQ(h.hold(c.implausible[i]), c.held[i]) << i;
    }
}

// ---- Fans that stop by design ---------------------------------------------------

TEST(FanStop, ByTheDriveAndTheSpeed) {
    // fanStopOf tells a stall from a designed stop by the drive. 0 RPM with a drive of 0 to 64 is
    // by design, while 65 and up is a stall. A turning fan is neither, and a stopped fan with no
    // known drive is left as None.
    const struct {
        std::int16_t rpm;
        std::optional<int> drive;
        FanStop stop;
    } cases[] = {
        {0, nullopt, FanStop::None},   {1200, 150, FanStop::None},      {0, 0, FanStop::ByDesign},
        {0, 64, FanStop::ByDesign},    {0, 65, FanStop::Stall},         {0, 150, FanStop::Stall},
        {0, 255, FanStop::Stall},      {300, 0, FanStop::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fanStopOf(c.rpm, c.drive), c.stop) << c.rpm << " at " << (c.drive ? *c.drive : -1);
}

// ---- On-delay and deadband -----------------------------------------------------

TEST(OnDelay, WarnsOnceTheConditionLastedItsDelay) {
    // Each case gives the on-delay in seconds, the seconds between reads, the plain verdicts and
    // what step makes of them. The count starts at the first warning read and grows by elapsed on
    // each later warning read. With a 3 s delay and 1 s reads, the fourth read (0, 1, 2, 3 s)
    // warns; with 5 s reads, the second does.
    const struct {
        int onDelay;
        int elapsed;
        std::vector<Verdict> plain;
        std::vector<Verdict> out;
    } cases[] = {
        {0, 1, {Verdict::Warning}, {Verdict::Warning}},
        {3, 1, {Verdict::Warning, Verdict::Warning, Verdict::Warning, Verdict::Warning},
         {Verdict::Unjudged, Verdict::Unjudged, Verdict::Unjudged, Verdict::Warning}},
        {3, 5, {Verdict::Warning, Verdict::Warning}, {Verdict::Unjudged, Verdict::Warning}},
        // A normal read in between starts the count again.
        {3, 1, {Verdict::Warning, Verdict::Warning, Verdict::Normal, Verdict::Warning, Verdict::Warning},
         {Verdict::Unjudged, Verdict::Unjudged, Verdict::Normal, Verdict::Unjudged, Verdict::Unjudged}},
        // A failed read neither counts nor breaks the count.
        {2, 1, {Verdict::Warning, Verdict::Unjudged, Verdict::Warning, Verdict::Warning},
         {Verdict::Unjudged, Verdict::Unjudged, Verdict::Unjudged, Verdict::Warning}},
    };
    for (const auto& c : cases) {
        AlarmDelay d;
        bool raised = false;
        for (std::size_t i = 0; i < c.plain.size(); ++i) {
            // The fourth argument, clear of the deadband, is true throughout, so only the on-delay
            // is tested here. raised follows what step returns, so a warning stays raised until a
            // Normal comes back.
            const Verdict v = d.step(c.plain[i], raised, true, c.elapsed, c.onDelay);
            EXPECT_EQ(v, c.out[i]) << "delay " << c.onDelay << " read " << i;
            if (v == Verdict::Warning) raised = true;
            if (v == Verdict::Normal) raised = false;
        }
    }
}

// A raised warning is kept while the reading is Normal but not yet clear of the band, and it ends
// once the reading is clear. With nothing raised, a Normal passes straight through, and the
// on-delay of 3 plays no part in ending a warning.
TEST(Deadband, AWarningEndsOnlyPastTheBand) {
    AlarmDelay d;
    EXPECT_EQ(d.step(Verdict::Normal, true, false, 1, 3), Verdict::Warning);  // back, but within the band
    EXPECT_EQ(d.step(Verdict::Normal, true, true, 1, 3), Verdict::Normal);
    EXPECT_EQ(d.step(Verdict::Normal, false, false, 1, 3), Verdict::Normal);  // nothing to hold up
}

TEST(Deadband, HowFarEachKindMustComeBack) {
    // Temperatures: threshold 80, band 2.
    EXPECT_FALSE(temperatureClearOf(79, 80, 2));
    // A temperature is clear at threshold minus band or lower: 78 with 80 and 2 is clear, 79 is
    // not. With a band of 0, any reading below the threshold is clear.
    EXPECT_TRUE(temperatureClearOf(78, 80, 2));
    EXPECT_TRUE(temperatureClearOf(79, 80, 0));
    // Fans: threshold 300, band 100.
    EXPECT_FALSE(fanClearOf(399, 300, 100));
    // A fan is clear at threshold plus band or higher: 400 with 300 and 100 is clear, 399 is not.
    EXPECT_TRUE(fanClearOf(400, 300, 100));
    EXPECT_TRUE(fanClearOf(301, 300, 0));
    // Voltages on 0.1 V steps: band 4.5 .. 5.5, 0.05 V.
    EXPECT_TRUE(voltageClearOf(5.4F, 5.5F, 4.5F, 0.05F));
    EXPECT_TRUE(voltageClearOf(4.6F, 5.5F, 4.5F, 0.05F));
    EXPECT_FALSE(voltageClearOf(5.4F, 5.5F, 4.5F, 0.2F));
    EXPECT_FALSE(voltageClearOf(4.6F, 5.5F, 4.5F, 0.2F));
}

// The board's timing is a default AlarmTiming. Today's timing has a 3 s on-delay for each kind and
// bands of 100 RPM, 2 C and 0.05 V. clampTiming raises a negative value to 0, lowers a large one
// to its maximum, turns a NaN band into 0 and leaves an in-range value such as 7 alone.
TEST(Timing, DefaultsAndRanges) {
    EXPECT_EQ(boardTiming(), AlarmTiming{});
    const AlarmTiming t = todaysTiming();
    for (int d : t.onDelay) EXPECT_EQ(d, 3);
    EXPECT_EQ(t.fanDeadband, 100);
    EXPECT_EQ(t.tempDeadband, 2);
    EXPECT_FLOAT_EQ(t.voltDeadband, 0.05F);
    AlarmTiming wild;
    wild.onDelay = {-5, 61, 7};
    wild.fanDeadband = -1;
    wild.tempDeadband = 300;
    // Zero divided by zero is NaN in IEEE floats.
    wild.voltDeadband = 0.0F / 0.0F;
    const AlarmTiming c = clampTiming(wild);
    EXPECT_EQ(c.onDelay, (std::array<int, 3>{0, kMaxOnDelay, 7}));
    EXPECT_EQ(c.fanDeadband, 0);
    EXPECT_EQ(c.tempDeadband, kMaxTempDeadband);
    EXPECT_EQ(c.voltDeadband, 0.0F);
}

// ---- In the monitor ------------------------------------------------------------

// A machine of today polled every second: a laptop's fan at 1200 RPM under
// a drive of 150, thresholds as a machine of today's defaults give them.
struct TodayRig : Rig {
    // The machine kind, the CPU fan's drive of 150 and its speed of 3500 are set before load. All
    // three intervals are set to 1 after load, so each tick adds one second to an on-delay count.
    // Passing false builds the same rig as a board.
    explicit TodayRig(bool today = true) {
        sensor.today = today;
        sensor.drives[0] = 150;
        sensor[SC::CpuFan] = 3500;
        settings.values["FanInterval"] = "1";
        monitor.load();
        monitor.intervals() = {1, 1, 1};
    }
};

// This rig is built by hand so the first reading already has the drive at 0. A fan at 0 with its
// drive off is a designed stop, so twelve ticks raise nothing and the pages show "stopped" rather
// than a number.
TEST(AlarmRulesToday, AFanWhoseDriveIsOffStandsQuietlyAsStopped) {
    Rig r;
    r.sensor.today = true;
    r.sensor.drives[0] = 0;
    r.sensor[SC::CpuFan] = 0;
    r.monitor.load();
    r.monitor.intervals() = {1, 1, 1};
    r.tick(12);
    EXPECT_FALSE(r.alarm(SC::CpuFan));
    EXPECT_FALSE(r.tmrWarn.enabled);
    EXPECT_FALSE(r.view.windowVisible);
    EXPECT_EQ(r.view.text(Ctl::FanSpeedLabel, 0), "stopped");
    EXPECT_EQ(r.view.text(Ctl::FanSummaryValue, 0), "stopped");
    // It is there: the box that says it is not stays away.
    EXPECT_FALSE(r.view.vis(Ctl::FanCheck, 0));
    EXPECT_FALSE(r.view.vis(Ctl::FanInstLabel, 0));
    // Its drive comes on and it turns: a number again.
    r.sensor.drives[0] = 120;
    r.sensor[SC::CpuFan] = 3300;
    r.tick();
    EXPECT_EQ(r.view.text(Ctl::FanSummaryValue, 0), "3300");
}

// Tick 1 holds the 0 as implausible and the summary keeps 3500. Tick 2 confirms it and starts the
// on-delay at 0 s, and ticks 3 and 4 reach 1 and 2 s. Tick 5 reaches 3 s and raises the stall,
// showing the window and the value 0.
TEST(AlarmRulesToday, ADrivenFanAtZeroStallsAfterAFewSeconds) {
    TodayRig r;
    r.sensor[SC::CpuFan] = 0;
    r.tick();  // held: one sample
    EXPECT_EQ(r.view.text(Ctl::FanSummaryValue, 0), "3500");
    r.tick(3);  // confirmed, then the stall's seconds
    EXPECT_FALSE(r.alarm(SC::CpuFan));
    r.tick();
    EXPECT_TRUE(r.alarm(SC::CpuFan));
    EXPECT_TRUE(r.view.windowVisible);
    EXPECT_EQ(r.view.text(Ctl::FanSummaryValue, 0), "0");
}

// The drive falls from 150 to 0 in the same read as the speed, so the drop is explained and not
// held. "stopped" shows on the first tick and, being by design, never alarms.
TEST(AlarmRulesToday, ADriveSwitchedOffStopsTheFanWithoutAHold) {
    TodayRig r;
    r.sensor.drives[0] = 0;
    r.sensor[SC::CpuFan] = 0;
    r.tick();
    EXPECT_EQ(r.view.text(Ctl::FanSummaryValue, 0), "stopped");
    r.tick(10);
    EXPECT_FALSE(r.alarm(SC::CpuFan));
}

// Each bad sample (a temperature of 125 or 126, the CPU fan at 0, the +12 V input at 0) is
// followed by a good one, so every bad sample is the first in a row and is held. The summaries
// never move, and no alarm, warning timer or window follows.
TEST(AlarmRulesToday, SingleBadSamplesRaiseNothing) {
    TodayRig r;
    for (int i = 0; i < 12; ++i) {
        r.sensor[SC::CpuTemp] = static_cast<std::int16_t>(i % 2 ? 125 : 126);
        r.sensor[SC::CpuFan] = 0;
        r.sensor[SC::In4] = 0;
        r.tick();
        EXPECT_EQ(r.view.text(Ctl::TempSummaryValue, 0), "45C/113F") << i;
        EXPECT_EQ(r.view.text(Ctl::FanSummaryValue, 0), "3500") << i;
        r.sensor[SC::CpuTemp] = 45;
        r.sensor[SC::CpuFan] = 3500;
        r.sensor[SC::In4] = 12000;
        r.tick();
    }
    EXPECT_FALSE(r.monitor.alarms().any());
    EXPECT_FALSE(r.tmrWarn.enabled);
    EXPECT_FALSE(r.view.windowVisible);
}

// Plausible values warn after the on-delay alone, on read 4 (0, 1, 2, 3 s). An implausible first
// value is held for one read, so it warns on read 5.
TEST(AlarmRulesToday, ALastingFaultWarnsByItsOnDelay) {
    const struct {
        SC channel;
        std::int16_t value;
        int ticks;  // reads until the warning
    } cases[] = {
        {SC::CpuTemp, 99, 4},   // plausible: the on-delay alone
        {SC::CpuTemp, 126, 5},  // held once, then the on-delay
        {SC::In4, 0, 5},
        {SC::In3, 5600, 4},
    };
    // A new rig per case keeps one channel's state out of the next.
    for (const auto& c : cases) {
        TodayRig r;
        r.sensor[c.channel] = c.value;
        r.tick(c.ticks - 1);
        EXPECT_FALSE(r.alarm(c.channel)) << static_cast<int>(c.channel) << " = " << c.value;
        r.tick();
        EXPECT_TRUE(r.alarm(c.channel)) << static_cast<int>(c.channel) << " = " << c.value;
    }
}

// 80 warns on read 4. 79 is below it but within the 2 C band, so three more reads keep the
// warning, and 78 ends it on its first read.
TEST(AlarmRulesToday, AWarningEndsPastTheDeadband) {
    TodayRig r;
    r.sensor[SC::CpuTemp] = 80;
    r.tick(4);
    ASSERT_TRUE(r.alarm(SC::CpuTemp));
    r.sensor[SC::CpuTemp] = 79;  // below the threshold, within 2 C of it
    r.tick(3);
    EXPECT_TRUE(r.alarm(SC::CpuTemp));
    r.sensor[SC::CpuTemp] = 78;
    r.tick();
    EXPECT_FALSE(r.alarm(SC::CpuTemp));
}

// The pattern 80, 80, 79 repeats. Each 79 is a Normal read that starts the count again, so the two
// warning reads between reach only 1 s of the 3 s on-delay.
TEST(AlarmRulesToday, AReadingThatChattersAtTheThresholdNeverWarns) {
    TodayRig r;
    for (int i = 0; i < 30; ++i) {
        r.sensor[SC::CpuTemp] = static_cast<std::int16_t>(i % 3 == 2 ? 79 : 80);
        r.tick();
    }
    EXPECT_FALSE(r.alarm(SC::CpuTemp));
}

// Stored settings replace today's defaults field by field, so onDelay[1] takes TempOnDelay while
// onDelay[0] keeps 3. A board with nothing stored gets boardTiming and has no keys written.
// setAlarmTiming then writes the fields under their keys, onDelay[2] as VoltOnDelay and the fan
// band as FanDeadband.
TEST(AlarmRulesToday, StoredTimingWinsAndTheBoardsIsOff) {
    {
        Rig r;
        r.sensor.today = true;
        r.settings.values["TempOnDelay"] = "10";
        r.settings.values["TempDeadband"] = "5";
        r.settings.values["VoltDeadband"] = "0.2";
        r.monitor.load();
        EXPECT_EQ(r.monitor.alarmTiming().onDelay[1], 10);
        EXPECT_EQ(r.monitor.alarmTiming().onDelay[0], 3);
        EXPECT_EQ(r.monitor.alarmTiming().tempDeadband, 5);
        EXPECT_FLOAT_EQ(r.monitor.alarmTiming().voltDeadband, 0.2F);
    }
    {
        Rig r;
        r.monitor.load();
        EXPECT_EQ(r.monitor.alarmTiming(), boardTiming());
        // Nothing of it is written for a user who never set it.
        EXPECT_EQ(r.settings.values.count("FanOnDelay"), 0U);
        AlarmTiming t = todaysTiming();
        t.onDelay[2] = 7;
        r.monitor.setAlarmTiming(t);
        EXPECT_EQ(r.settings.values["VoltOnDelay"], "7");
        EXPECT_EQ(r.settings.values["FanDeadband"], "100");
    }
}

// sensorsChanged asks the source its kind again and swaps in that kind's timing, in either
// direction.
TEST(AlarmRulesToday, ASourceOfAnotherKindBringsItsTimingOnReload) {
    Rig r;
    r.monitor.load();
    ASSERT_EQ(r.monitor.alarmTiming(), boardTiming());
    r.sensor.today = true;
    r.monitor.sensorsChanged();
    EXPECT_TRUE(r.monitor.todaysMachine());
    EXPECT_EQ(r.monitor.alarmTiming(), todaysTiming());
    r.sensor.today = false;
    r.monitor.sensorsChanged();
    EXPECT_FALSE(r.monitor.todaysMachine());
    EXPECT_EQ(r.monitor.alarmTiming(), boardTiming());
}

// On a board nothing is held or delayed. 126 raises on its first read and is shown as read, 79
// ends the warning on the next read, and a fan at 0 with no known drive alarms at once.
TEST(AlarmRulesBoard, EveryReadingIsJudgedAtOnce) {
    TodayRig r(false);  // the board, even with a drive the library would not give it
    r.sensor[SC::CpuTemp] = 126;
    r.tick();
    EXPECT_TRUE(r.alarm(SC::CpuTemp));
    EXPECT_EQ(r.view.text(Ctl::TempSummaryValue, 0), "126C/259F");
    r.sensor[SC::CpuTemp] = 79;
    r.tick();
    EXPECT_FALSE(r.alarm(SC::CpuTemp));
    r.sensor.drives[0] = std::nullopt;
    r.sensor[SC::CpuFan] = 0;
    r.tick();
    EXPECT_TRUE(r.alarm(SC::CpuFan));
    EXPECT_EQ(r.view.text(Ctl::FanSummaryValue, 0), "0");
}

}  // namespace
}  // namespace velmon
