/*
 * Tests of the monitor, each on a fresh Rig of fakes: a sensor whose readings can be set and whose
 * reads are counted, a settings store that logs keys read and written, a view that records draw
 * strings, texts, tips, visibility and marks, and the two timers, tray, beeper and banner. Most
 * tests call load() first, since it reads the stored thresholds and every fitted channel and
 * judges them once. They then drive ticks, warn ticks, spin clicks, check clicks, drags and
 * releases, and compare the alarm flags and drawn strings. Unload writes the settings back only
 * after a load.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "Texts.h"

namespace velmon {
namespace {

using test::Rig;
using SC = SensorChannel;

// ---- Polling intervals -----------------------------------------------------

TEST(Polling, DefaultIntervalsReadEveryFifthTick) {
    Rig r;
    r.monitor.load();
    // Load has already read each channel once, so counts start from zero here and only reads made
    // by ticks are counted.
    r.sensor.resetReads();
    std::vector<int> fanTicks, tempTicks, voltTicks;
    // Each tick is judged by whether a channel's read count changed over it, which gives the tick
    // numbers on which each group was read.
    for (int t = 1; t <= 15; ++t) {
        const int f = r.sensor.readsOf(SC::CpuFan), c = r.sensor.readsOf(SC::CpuTemp), v = r.sensor.readsOf(SC::In6);
        r.tick();
        if (r.sensor.readsOf(SC::CpuFan) != f) fanTicks.push_back(t);
        if (r.sensor.readsOf(SC::CpuTemp) != c) tempTicks.push_back(t);
        if (r.sensor.readsOf(SC::In6) != v) voltTicks.push_back(t);
    }
    const std::vector<int> expected{5, 10, 15};
    EXPECT_EQ(fanTicks, expected);
    EXPECT_EQ(tempTicks, expected);
    EXPECT_EQ(voltTicks, expected);
}

TEST(Polling, IntervalOneReadsEveryTick) {
    Rig r;
    r.monitor.load();
    // Only the fan group is lowered to one; temperatures stay at five, so four ticks read no
    // temperature at all.
    r.monitor.intervals().fan = 1;
    r.sensor.resetReads();
    r.tick(4);
    EXPECT_EQ(r.sensor.readsOf(SC::CpuFan), 4);
    EXPECT_EQ(r.sensor.readsOf(SC::CpuTemp), 0);
}

TEST(Polling, LoweredIntervalIsReadAtTheNextTick) {
    Rig r;
    r.monitor.load();
    r.sensor.resetReads();
    r.tick(3);
    EXPECT_EQ(r.sensor.readsOf(SC::In0), 0);
    // After three ticks the volt counter stands at 3, already past the new interval of 2. So the
    // next tick reads at once and resets the counter to 0, and from then on every second tick
    // reads: after tick 4 there is 1 read, after tick 5 still 1, after tick 6 there are 2.
    r.monitor.intervals().volt = 2;  // the counter already stands at 3
    r.tick();
    EXPECT_EQ(r.sensor.readsOf(SC::In0), 1);
    EXPECT_EQ(r.monitor.counters().volt, 0);
    r.tick();
    EXPECT_EQ(r.sensor.readsOf(SC::In0), 1);
    r.tick();
    EXPECT_EQ(r.sensor.readsOf(SC::In0), 2);
}

// What the user's hand holds (a page button, an oval, a spin arrow, a
// threshold's end, the window in a move) holds nothing of the watch: the
// seconds go on counting and the groups are read on their ticks. The timer
// delivers a tick each second only while enabled.
TEST(Polling, TheHandHoldsNothingOfTheWatch) {
    // Pairs the press and release of one control the hand can hold; controls with no release step
    // here get an empty one.
    struct Hold {
        const char* what;
        std::function<void(Rig&)> press, release;
    };
    const std::vector<Hold> holds{
        {"page button", [](Rig& r) { r.monitor.pageButtonPressed(1); }, [](Rig&) {}},
        {"fan spin", [](Rig& r) { r.monitor.fanSpinChanged(0, true); }, [](Rig&) {}},
        {"temperature pointer", [](Rig& r) { r.drags.temperaturePointerPressed(0, 4); },
         [](Rig& r) { r.monitor.temperatureGaugeReleased(0); }},
        {"voltage marker", [](Rig& r) { r.drags.voltageMarkerPressed(3, true, 2.0); },
         [](Rig& r) { r.monitor.voltageBarReleased(); }},
        {"window background", [](Rig&) {}, [](Rig& r) { r.monitor.backgroundReleased(); }},
    };
    for (const Hold& hold : holds) {
        Rig r;
        r.monitor.load();
        r.sensor.resetReads();
        // Delivers a tick only while the timer is enabled, as the real timer does, so any press
        // that disabled it would stop the reads and break the count below.
        auto second = [&r] {
            if (r.tmrMonitor.enabled) r.monitor.tmrMonitorTick();
        };
        // Two seconds before the press and eight after make ten in all, so the default interval of
        // five gives reads on seconds 5 and 10.
        second();
        second();
        hold.press(r);
        // Setting the stop only after the press means the alarm can only come from a read taken
        // while the control is held.
        r.sensor[SC::CpuFan] = 0;  // the fan stops while the hand holds
        for (int i = 0; i < 8; ++i) second();
        EXPECT_TRUE(r.tmrMonitor.enabled) << hold.what;
        EXPECT_EQ(r.tmrMonitor.disables, 0) << hold.what;
        EXPECT_EQ(r.sensor.readsOf(SC::CpuFan), 2) << hold.what << ": read on ticks 5 and 10";
        EXPECT_TRUE(r.alarm(SC::CpuFan)) << hold.what << ": judged while held";
        EXPECT_TRUE(r.tmrWarn.enabled) << hold.what;
        hold.release(r);
        EXPECT_TRUE(r.tmrMonitor.enabled) << hold.what;
    }
}

// An end of a threshold held by a drag: the polling judges the reading by
// the value the drag last set, and draws the gauge with it, as the drag's own
// redraw does; the drag's next move goes on from there.
TEST(Polling, ADraggedThresholdIsTheOneInForce) {
    Rig r;
    r.monitor.load();  // CPU reads 45, threshold 80
    r.drags.temperaturePointerPressed(0, 0);
    // The pointer was grabbed at row 0, so a move to row 70 is a delta of 70, which lands on 60.
    r.drags.temperatureGaugeMoved(0, 70);  // 60
    ASSERT_EQ(r.monitor.thresholds().temp[0], 60);
    // The drawn gauge carries the reading 45 and the dragged threshold 60.
    EXPECT_EQ(r.view.draws.back(), "gauge 0 45 60 40");
    r.sensor[SC::CpuTemp] = 62;
    // Five ticks reach the default temperature interval, so 62 is read exactly once.
    r.tick(5);
    EXPECT_TRUE(r.alarm(SC::CpuTemp)) << "62 is past the dragged 60, though not past the 80 before the drag";
    EXPECT_EQ(r.view.draws.back(), "gauge 0 62 60 40");
    EXPECT_TRUE(r.monitor.temperatureDrag().dragging[0]);
    EXPECT_FALSE(r.view.en(Ctl::TempPointer, 0)) << "the polling leaves the held pointer held";
    r.drags.temperatureGaugeMoved(0, 0);  // back up, to about 90
    const int raised = r.monitor.thresholds().temp[0];
    // Above 85 so that the reading of 85 set after the release stays under the threshold.
    ASSERT_GT(raised, 85);
    EXPECT_FALSE(r.alarm(SC::CpuTemp));
    EXPECT_EQ(r.view.draws.back(), "gauge 0 62 " + std::to_string(raised) + " 40");
    r.monitor.temperatureGaugeReleased(0);
    r.sensor[SC::CpuTemp] = 85;
    r.tick(5);
    EXPECT_FALSE(r.alarm(SC::CpuTemp)) << "the released value stays in force";
}

// ---- Warning rules at their bounds -----------------------------------------

struct BoundCase {
    // The channel under test, its raw sensor value, and whether that value must raise the alarm.
    SC channel;
    std::int16_t raw;
    bool warns;
};

class WarningBounds : public ::testing::TestWithParam<BoundCase> {};

// Each bound is checked twice: when the value is already there at load, and when a single tick
// with every interval at 1 reads it.
TEST_P(WarningBounds, ByPollingAndAtLoad) {
    const BoundCase c = GetParam();
    {
        Rig r;
        r.sensor[c.channel] = c.raw;
        r.monitor.load();
        EXPECT_EQ(r.alarm(c.channel), c.warns) << "load";
    }
    Rig r;
    r.monitor.load();
    r.monitor.intervals() = {1, 1, 1};
    r.sensor[c.channel] = c.raw;
    r.tick();
    EXPECT_EQ(r.alarm(c.channel), c.warns) << "poll";
    // Only a warning raised by polling brings the window up; a warning at load leaves it hidden,
    // so this check is made on the polled Rig alone.
    EXPECT_EQ(r.view.windowVisible, c.warns);
}

// Each pair brackets one default threshold and shows that the threshold itself counts. Fans warn
// at or below 2800 and 1800, temperatures at or above 80 and 50. In3 warns at or above 5.5 V and
// at or below 4.5 V, with raw values in thousandths, as 5500 is shown as 5.5. In5 warns at -10.3 V
// and above, and In1 warns at 3.7 V and above.
INSTANTIATE_TEST_SUITE_P(Rules, WarningBounds,
                         ::testing::Values(BoundCase{SC::CpuFan, 2800, true}, BoundCase{SC::CpuFan, 2801, false},
                                           BoundCase{SC::ChassisFan, 1800, true},
                                           BoundCase{SC::ChassisFan, 1801, false},
                                           BoundCase{SC::CpuTemp, 80, true}, BoundCase{SC::CpuTemp, 79, false},
                                           BoundCase{SC::MbTemp, 50, true}, BoundCase{SC::MbTemp, 49, false},
                                           BoundCase{SC::In3, 5500, true}, BoundCase{SC::In3, 5400, false},
                                           BoundCase{SC::In3, 4500, true}, BoundCase{SC::In3, 4600, false},
                                           BoundCase{SC::In5, -10300, true}, BoundCase{SC::In5, -10400, false},
                                           BoundCase{SC::In1, 3700, true}, BoundCase{SC::In1, 3600, false}));

// The flags are cleared by hand before each tick and set again each time, so they are judged on
// every read. The readings changed only before the first tick, so the bar and the needle are drawn
// once and not on the two ticks after.
TEST(Polling, AlarmsAreEvaluatedAtEveryReadButRedrawnOnlyOnChange) {
    Rig r;
    r.monitor.load();
    r.monitor.intervals() = {1, 1, 1};
    r.sensor[SC::In3] = 5500;
    r.sensor[SC::CpuFan] = 2800;
    r.view.draws.clear();
    for (int i = 0; i < 3; ++i) {
        r.monitor.alarms().volt(3) = false;
        r.monitor.alarms().fan(0) = false;
        r.tick();
        EXPECT_TRUE(r.alarm(SC::In3)) << i;
        EXPECT_TRUE(r.alarm(SC::CpuFan)) << i;
    }
    // The trailing space keeps the match to bar 3; the next check shows no other bar was drawn.
    EXPECT_EQ(r.view.countDraws("bar 3 "), 1);
    EXPECT_EQ(r.view.countDraws("bar "), 1);
    EXPECT_EQ(r.view.countDraws("needle 0 2800"), 1);
    EXPECT_EQ(r.view.countDraws("needle"), 1);
    EXPECT_EQ(r.view.countDraws("gauge"), 0);
    EXPECT_EQ(r.view.text(Ctl::VoltSummaryValue, 3), "5.5");
    EXPECT_EQ(r.view.text(Ctl::FanSpeedLabel, 0), "2800");
}

// 45 C gives 45 * 9 / 5 + 32 = 113 F. A CPU reading of 0 is shown as N/A, hides the gauge and does
// not warn, while the mainboard's 0 is shown as a real temperature.
TEST(Polling, CpuTemperatureGoingToZeroShowsNotAvailable) {
    Rig r;
    r.monitor.load();
    EXPECT_EQ(r.view.text(Ctl::TempSummaryValue, 0), "45C/113F");
    r.monitor.intervals().temp = 1;
    r.sensor[SC::CpuTemp] = 0;
    r.sensor[SC::MbTemp] = 0;
    r.tick();
    EXPECT_EQ(r.view.text(Ctl::TempSummaryValue, 0), "N/A");
    EXPECT_EQ(r.view.text(Ctl::TempSummaryValue, 1), "0C/32F");
    EXPECT_FALSE(r.view.vis(Ctl::TempGauge, 0));
    EXPECT_FALSE(r.alarm(SC::CpuTemp));
    // A nonzero reading brings the gauge back and the text follows it: 50 C is 122 F.
    r.sensor[SC::CpuTemp] = 50;
    r.tick();
    EXPECT_TRUE(r.view.vis(Ctl::TempGauge, 0));
    EXPECT_EQ(r.view.text(Ctl::TempSummaryValue, 0), "50C/122F");
}

// The rail is shown to the nearest tenth: -12.149 gives -12.1 and -12.151 gives -12.2.
TEST(Polling, NegativeRailShownRounded) {
    Rig r;
    r.sensor[SC::In5] = -12149;
    r.monitor.load();
    EXPECT_EQ(r.view.text(Ctl::VoltSummaryValue, 5), "-12.1");
    r.monitor.intervals().volt = 1;
    r.sensor[SC::In5] = -12151;
    r.tick();
    EXPECT_EQ(r.view.text(Ctl::VoltSummaryValue, 5), "-12.2");
}

// ---- Fans: installed and not installed ---------------------------------------

TEST(Fans, InstalledFanThatStopsOffersTheBoxAndWarns) {
    // An installed fan that reads 0 offers the not-installed box and its label, warns, starts the
    // warn timer and brings the window up on the fan page.
    Rig r;
    r.monitor.load();
    r.monitor.intervals().fan = 1;
    r.sensor[SC::CpuFan] = 0;
    r.tick();
    EXPECT_TRUE(r.view.vis(Ctl::FanCheck, 0));
    EXPECT_TRUE(r.view.vis(Ctl::FanInstLabel, 0));
    EXPECT_TRUE(r.alarm(SC::CpuFan));
    EXPECT_TRUE(r.tmrWarn.enabled);
    EXPECT_TRUE(r.view.windowVisible);
    EXPECT_TRUE(r.view.vis(Ctl::PagePanel, 0));
    // The box was unchecked already: setting it unchecked again runs nothing.
    EXPECT_EQ(r.view.countDraws("check"), 0);
    // The user says the fan does not exist.
    r.monitor.fanCheckClicked(0, true);
    EXPECT_FALSE(r.alarm(SC::CpuFan));
    EXPECT_FALSE(r.monitor.thresholds().installed[0]);
    EXPECT_FALSE(r.view.vis(Ctl::FanDial, 0));
    EXPECT_FALSE(r.view.vis(Ctl::FanCheck, 0));
    EXPECT_FALSE(r.view.vis(Ctl::FanInstLabel, 0));
    // Not installed: still 0, no warning, the box stays checked without a new click.
    r.tick(3);
    EXPECT_FALSE(r.alarm(SC::CpuFan));
    EXPECT_EQ(r.view.countDraws("check"), 0);
}

TEST(Fans, NotInstalledFanThatStartsBecomesInstalled) {
    Rig r;
    // Stored as not installed and reading 0, so load draws no dial and raises no warning.
    r.settings.values["CPUInst"] = "False";
    r.sensor[SC::CpuFan] = 0;
    r.monitor.load();
    EXPECT_FALSE(r.view.vis(Ctl::FanDial, 0));
    EXPECT_FALSE(r.alarm(SC::CpuFan));
    r.monitor.intervals().fan = 1;
    r.tick();
    // The poll checks the box, which runs the click handling once.
    EXPECT_EQ(r.view.countDraws("check 0 1"), 1);
    EXPECT_TRUE(r.view.checked[0]);
    EXPECT_FALSE(r.alarm(SC::CpuFan));
    r.tick();
    EXPECT_EQ(r.view.countDraws("check"), 1);
    r.sensor[SC::CpuFan] = 3000;
    // A nonzero speed makes the fan installed again: the dial is shown and the box is hidden.
    r.tick();
    EXPECT_TRUE(r.monitor.thresholds().installed[0]);
    EXPECT_TRUE(r.view.vis(Ctl::FanDial, 0));
    EXPECT_FALSE(r.view.vis(Ctl::FanCheck, 0));
    r.sensor[SC::CpuFan] = 0;
    // Once installed again, a stop unchecks the box, and that change warns and shows the box.
    r.tick();
    // The box is still checked: unchecking it is a change and warns.
    EXPECT_EQ(r.view.countDraws("check 0 0"), 1);
    EXPECT_TRUE(r.alarm(SC::CpuFan));
    EXPECT_TRUE(r.view.vis(Ctl::FanCheck, 0));
}

TEST(Fans, UncheckingTheBoxWarnsWithoutTouchingTheTimer) {
    Rig r;
    r.monitor.load();
    // Declaring fan 1 not installed and then installed again judges it as installed and warns, yet
    // the warn timer is not enabled one more time.
    r.monitor.fanCheckClicked(1, true);
    EXPECT_FALSE(r.monitor.thresholds().installed[1]);
    const int enables = r.tmrWarn.enables;
    r.monitor.fanCheckClicked(1, false);
    EXPECT_TRUE(r.alarm(SC::PowerFan));
    EXPECT_TRUE(r.monitor.thresholds().installed[1]);
    EXPECT_EQ(r.tmrWarn.enables, enables);
    // A click that leaves the state as it was runs nothing.
    r.monitor.fanCheckClicked(1, false);  // same state: nothing
    EXPECT_EQ(r.tmrWarn.enables, enables);
}

TEST(Fans, UnconfiguredFanIsNeitherReadNorStored) {
    Rig r;
    // Fan 1, the power fan, is not fitted.
    r.monitor.fanConfiguration().fitted = {1, 0, 1};
    r.monitor.load();
    r.monitor.intervals().fan = 1;
    // Three ticks at interval 1 would each read a fitted fan, yet the power fan gets no read, no
    // settings key read or written, and no dial draw, while the chassis fan is still stored.
    r.tick(3);
    r.monitor.unload();
    EXPECT_EQ(r.sensor.readsOf(SC::PowerFan), 0);
    for (const char* key : {"PowerInst", "PowerFan"}) {
        EXPECT_FALSE(r.settings.wasRead(key)) << key;
        EXPECT_FALSE(r.settings.wasWritten(key)) << key;
    }
    EXPECT_TRUE(r.settings.wasWritten("ChassisFan"));
    EXPECT_EQ(r.view.countDraws("dial 1"), 0);
}

// Each spin step moves the fan threshold by 100, so 2800 becomes 2900. The new value is written to
// the label and drawn as the zone, and the monitor timer is never disabled.
TEST(Fans, SpinStepsWithinBounds) {
    Rig r;
    r.monitor.load();
    r.monitor.fanSpinChanged(0, true);
    EXPECT_EQ(r.monitor.thresholds().fan[0], 2900);
    EXPECT_EQ(r.view.text(Ctl::FanWarnLabel, 0), "2900");
    EXPECT_EQ(r.view.draws.back(), "zone 0 2900");
    EXPECT_TRUE(r.tmrMonitor.enabled);
    EXPECT_EQ(r.tmrMonitor.disables, 0);
    // 9950 + 100 is clamped to 9999 and stays there on the next step; 100 - 100 = 0 is clamped to
    // 1.
    r.monitor.thresholds().fan[0] = 9950;
    r.monitor.fanSpinChanged(0, true);
    EXPECT_EQ(r.monitor.thresholds().fan[0], 9999);
    r.monitor.fanSpinChanged(0, true);
    EXPECT_EQ(r.monitor.thresholds().fan[0], 9999);
    r.monitor.thresholds().fan[0] = 100;
    r.monitor.fanSpinChanged(0, false);
    EXPECT_EQ(r.monitor.thresholds().fan[0], 1);
    r.monitor.fanSpinChanged(0, false);
    EXPECT_EQ(r.monitor.thresholds().fan[0], 1);
}

TEST(Fans, SpinToTheSpeedWarnsAndOneMoreStepClears) {
    Rig r;
    // A speed of 2900 stays quiet under the default 2800; the step up to 2900 reaches it, and
    // since equality warns this raises the alarm.
    r.sensor[SC::CpuFan] = 2900;
    r.monitor.load();
    EXPECT_FALSE(r.alarm(SC::CpuFan));
    r.monitor.fanSpinChanged(0, true);  // 2900 = speed
    EXPECT_TRUE(r.alarm(SC::CpuFan));
    EXPECT_TRUE(r.tmrWarn.enabled);
    // The blinking may have left both texts hidden; clearing the alarm must show them again.
    r.view.visible[{Ctl::FanSpeedLabel, 0}] = false;  // left hidden by blinking
    r.view.visible[{Ctl::FanSummaryValue, 0}] = false;
    r.monitor.fanSpinChanged(0, false);
    EXPECT_FALSE(r.alarm(SC::CpuFan));
    EXPECT_TRUE(r.view.vis(Ctl::FanSpeedLabel, 0));
    EXPECT_TRUE(r.view.vis(Ctl::FanSummaryValue, 0));
}

TEST(Fans, SpinOnNotInstalledFanNeverWarns) {
    Rig r;
    r.monitor.load();
    // Fan 2 is declared not installed first, so no threshold can make it warn. After the hand-set
    // 9000, the next step draws 9100.
    r.monitor.fanCheckClicked(2, true);
    r.monitor.fanSpinChanged(2, true);
    r.monitor.thresholds().fan[2] = 9000;
    r.monitor.fanSpinChanged(2, true);
    EXPECT_FALSE(r.alarm(SC::ChassisFan));
    EXPECT_EQ(r.view.draws.back(), "zone 2 9100");
}

// ---- Alert timer -------------------------------------------------------------

TEST(Alerts, OneChannelBlinksBeepsAndFlips) {
    Rig r;
    // 1000 is under the 2800 threshold, so load already raises the alarm and enables the warn
    // timer.
    r.sensor[SC::CpuFan] = 1000;
    r.monitor.load();
    ASSERT_TRUE(r.tmrWarn.enabled);
    r.tray.calls.clear();
    std::vector<TrayImage> images;
    // Every warn tick flips both texts of the alarmed fan, keeps the warning tip, and swaps the
    // tray image. Per alarmed channel and tick there are three simple beeps and one standard beep,
    // and the tray gets two calls: the image flip and the tip.
    for (int t = 0; t < 4; ++t) {
        const bool before = r.view.vis(Ctl::FanSpeedLabel, 0);
        const bool beforeSummary = r.view.vis(Ctl::FanSummaryValue, 0);
        r.monitor.tmrWarnTick();
        EXPECT_NE(r.view.vis(Ctl::FanSpeedLabel, 0), before);
        EXPECT_NE(r.view.vis(Ctl::FanSummaryValue, 0), beforeSummary);
        EXPECT_EQ(trayTip(r.tray.calls.back().record), kTipWarning);
        images.push_back(r.tray.calls.back().record.hIcon);
    }
    EXPECT_EQ(r.beeper.order, "sssSsssSsssSsssS");
    EXPECT_EQ(images, (std::vector<TrayImage>{TrayImage::Alert, TrayImage::Normal, TrayImage::Alert,
                                               TrayImage::Normal}));
    EXPECT_EQ(r.tray.count('m'), 8);  // a flip and the tooltip per tick
}

// The steady mark follows the flag whoever sets or clears it, through every
// blink phase: by a reading, a spin step, the fan's check box, and a flag set
// from outside the rules (seen at the next alert tick).
TEST(Alerts, SteadyMarkFollowsTheFlagThroughTheBlinking) {
    Rig r;
    // Load raises the alarm on fan 0, and its mark stays set through every blink phase.
    r.sensor[SC::CpuFan] = 1000;
    r.monitor.load();
    EXPECT_TRUE(r.view.marks[0]);
    for (int t = 0; t < 3; ++t) {
        r.monitor.tmrWarnTick();
        EXPECT_TRUE(r.view.marks[0]) << "tick " << t;
    }
    // With the threshold set by hand to 1000, a step down to 900 clears the alarm and the mark,
    // and a step back to 1000 sets both again.
    r.monitor.thresholds().fan[0] = 1000;
    r.monitor.fanSpinChanged(0, false);  // 900: the speed is above it
    EXPECT_FALSE(r.view.marks[0]);
    r.monitor.fanSpinChanged(0, true);  // 1000, the speed itself
    EXPECT_TRUE(r.view.marks[0]);
    r.monitor.fanCheckClicked(0, true);  // declared not there
    EXPECT_FALSE(r.view.marks[0]);
    EXPECT_FALSE(r.view.marks[static_cast<std::size_t>(SC::In4)]);
    // A flag set straight on the alarms shows its mark only at the next warn tick, while
    // clearAlarm takes the mark away at once.
    r.monitor.alarms().volt(4) = true;
    r.monitor.tmrWarnTick();
    EXPECT_TRUE(r.view.marks[static_cast<std::size_t>(SC::In4)]);
    r.monitor.clearAlarm(SC::In4);
    EXPECT_FALSE(r.view.marks[static_cast<std::size_t>(SC::In4)]);
}

TEST(Alerts, FlipsOfSeveralChannelsAddUp) {
    Rig r;
    // Three channels alarm at load: fan 0 at 1000, the mainboard at 70 past its 50, and In1 at 0.
    r.sensor[SC::CpuFan] = 1000;
    r.sensor[SC::MbTemp] = 70;
    r.sensor[SC::In1] = 0;
    r.monitor.load();
    r.monitor.tmrWarnTick();
    // Three simple and one standard beep for each of the three channels give 9 and 3.
    EXPECT_EQ(r.beeper.simple, 9);
    EXPECT_EQ(r.beeper.standard, 3);
    // One flip per alarmed channel: three flips of the two-way index end on the Alert image.
    EXPECT_EQ(r.monitor.trayIconIndex(), 1);  // three flips
    EXPECT_EQ(r.tray.calls.back().record.hIcon, TrayImage::Alert);
}

TEST(Alerts, NormalStateRestoredWhateverTheIndex) {
    Rig r;
    r.sensor[SC::CpuFan] = 1000;
    r.monitor.load();
    // One tick with the alarm sets the index to 1 and beeps three times.
    r.monitor.tmrWarnTick();
    ASSERT_EQ(r.monitor.trayIconIndex(), 1);
    // After the flag is cleared, the next tick shows the Normal image and tip and leaves the index
    // where it was, so the normal look does not depend on the index. No further beeps come.
    r.monitor.clearAlarm(SC::CpuFan);
    r.monitor.tmrWarnTick();
    const TrayIconRecord& last = r.tray.calls.back().record;
    EXPECT_EQ(last.hIcon, TrayImage::Normal);
    EXPECT_EQ(trayTip(last), kTipNormal);
    EXPECT_EQ(r.monitor.trayIconIndex(), 1);
    EXPECT_EQ(r.beeper.simple, 3);
}

TEST(Alerts, HiddenSecondCoreInputStillBeeps) {
    Rig r;
    // 4.0 V is above the 3.7 V bound of In1, so it warns even with its label and value hidden, and
    // the warn tick still beeps and shows the Alert image.
    r.sensor[SC::In1] = 4000;
    r.view.visible[{Ctl::VoltLabel, 1}] = false;
    r.view.visible[{Ctl::VoltSummaryValue, 1}] = false;
    r.monitor.load();
    ASSERT_TRUE(r.alarm(SC::In1));
    r.monitor.tmrWarnTick();
    EXPECT_EQ(r.beeper.simple, 3);
    EXPECT_EQ(r.beeper.standard, 1);
    EXPECT_EQ(r.tray.calls.back().record.hIcon, TrayImage::Alert);
}

// The start-up banner holds nothing of the watch: a fan that stops while it
// stands warns in the tray and brings the window up in the banner's place,
// as a click on the icon would take the banner away.
TEST(AlarmPage, AWarningUnderTheBannerTakesItsPlace) {
    Rig r;
    // Start-up shows the banner and starts the monitor timer.
    r.settings.values["ShowLogo"] = "1";
    r.env.dir = "/nonexistent-velmon-dir";
    ASSERT_TRUE(r.taskbar.startup());
    ASSERT_TRUE(r.logo.visible);
    EXPECT_TRUE(r.tmrMonitor.enabled);
    r.sensor[SC::CpuFan] = 0;
    // Five ticks reach the default fan interval, so the stop is read once.
    r.tick(5);
    EXPECT_TRUE(r.alarm(SC::CpuFan));
    EXPECT_FALSE(r.logo.visible);
    EXPECT_EQ(r.logo.unloads, 1);
    EXPECT_TRUE(r.view.windowVisible);
    // The window opens on the fan page and the banner is unloaded exactly once.
    EXPECT_TRUE(r.view.vis(Ctl::PagePanel, static_cast<int>(Page::Fan)));
    r.monitor.tmrWarnTick();
    EXPECT_EQ(trayTip(r.tray.calls.back().record), kTipWarning);
}

TEST(Alerts, AlarmAtLoadDoesNotShowTheWindow) {
    Rig r;
    // 85 is past the 80 default, so load warns, yet only the warn timer starts.
    r.sensor[SC::CpuTemp] = 85;
    r.monitor.load();
    EXPECT_TRUE(r.alarm(SC::CpuTemp));
    EXPECT_TRUE(r.tmrWarn.enabled);
    EXPECT_FALSE(r.view.windowVisible);
}

// ---- ShowAlarmPage -------------------------------------------------------------

TEST(AlarmPage, OnlyWhenHidden) {
    Rig r;
    // With the window hidden, the alarm page opens it on panel 2 alone.
    r.monitor.showAlarmPage(Page::Volt);
    EXPECT_TRUE(r.view.windowVisible);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(r.view.vis(Ctl::PagePanel, p), p == 2) << p;
    // The window is already visible now, so a second alarm page neither shows it again nor
    // switches the panel, and no page choice is recorded.
    r.monitor.showAlarmPage(Page::Temp);
    EXPECT_EQ(r.view.shows, 1);
    EXPECT_TRUE(r.view.vis(Ctl::PagePanel, 2));
    EXPECT_FALSE(r.view.vis(Ctl::PagePanel, 1));
    EXPECT_EQ(r.monitor.pageChoice(), PageChoice::None);
}

TEST(Navigation, PageButtonsAndChoice) {
    Rig r;
    r.monitor.load();
    // The page button shows panel 1, records Temp as the choice, and leaves the monitor timer
    // running.
    r.monitor.pageButtonPressed(1);
    EXPECT_TRUE(r.tmrMonitor.enabled);
    EXPECT_TRUE(r.view.vis(Ctl::PagePanel, 1));
    EXPECT_FALSE(r.view.vis(Ctl::PagePanel, 0));
    EXPECT_EQ(r.monitor.pageChoice(), PageChoice::Temp);
    // An alarm page while the window is hidden leaves the choice alone, so
    // the same button then does not switch again.
    r.view.visible[{Ctl::PagePanel, 1}] = false;
    r.view.visible[{Ctl::PagePanel, 3}] = true;
    r.monitor.pageButtonPressed(1);
    EXPECT_FALSE(r.view.vis(Ctl::PagePanel, 1));
    // Closing by the oval hides the window and clears the choice while polling goes on, so button
    // 1 shows panel 1 again. Button 3 switches to panel 3, and afterwards the choice reads None.
    r.monitor.windowClosedByOval();
    EXPECT_FALSE(r.view.windowVisible);
    EXPECT_EQ(r.monitor.pageChoice(), PageChoice::None);
    EXPECT_TRUE(r.tmrMonitor.enabled);
    r.monitor.pageButtonPressed(1);
    EXPECT_TRUE(r.view.vis(Ctl::PagePanel, 1));
    r.monitor.pageButtonPressed(3);
    EXPECT_TRUE(r.view.vis(Ctl::PagePanel, 3));
    EXPECT_FALSE(r.view.vis(Ctl::PagePanel, 1));
    EXPECT_EQ(r.monitor.pageChoice(), PageChoice::None);
}

// ---- Redraw after a threshold reset --------------------------------------------

TEST(Activate, NothingUnlessResetPending) {
    Rig r;
    r.monitor.load();
    r.view.draws.clear();
    // Activation with no reset pending draws nothing.
    r.monitor.formActivated();
    EXPECT_TRUE(r.view.draws.empty());
}

TEST(Activate, ResetRedrawReevaluatesEveryAlarm) {
    // The two speeds sit on each side of the default 2800. The stored 2000 keeps load quiet for
    // both, so only the reset to defaults can decide the alarm.
    for (std::int16_t speed : {std::int16_t{2800}, std::int16_t{2801}}) {
        Rig r;
        r.settings.values["CPUFan"] = "2000";
        r.sensor[SC::CpuFan] = speed;
        r.monitor.load();
        ASSERT_FALSE(r.alarm(SC::CpuFan));
        r.monitor.alarms().fan(0) = speed == 2801;  // a stale flag must be cleared
        r.view.visible[{Ctl::FanSpeedLabel, 0}] = false;
        r.view.visible[{Ctl::FanSummaryValue, 0}] = false;
        // Reset to defaults with the flag set, activation judges every channel again from the
        // readings it already holds. 2800 now warns, and 2801 clears the stale flag and shows its
        // hidden texts.
        r.monitor.thresholds() = WarningThresholds{};  // what the dialog's reset does
        r.monitor.thresholdsResetPending() = true;
        r.view.draws.clear();
        r.monitor.formActivated();
        EXPECT_EQ(r.alarm(SC::CpuFan), speed == 2800) << speed;
        if (speed == 2801) {
            EXPECT_TRUE(r.view.vis(Ctl::FanSpeedLabel, 0));
            EXPECT_TRUE(r.view.vis(Ctl::FanSummaryValue, 0));
        }
        EXPECT_FALSE(r.monitor.thresholdsResetPending());
        // The redraw covers three dials, two gauges and six bars, with none for bar 1.
        EXPECT_EQ(r.view.countDraws("clear"), 3);
        EXPECT_EQ(r.view.countDraws("dial"), 3);
        EXPECT_EQ(r.view.countDraws("gauge"), 2);
        EXPECT_EQ(r.view.countDraws("bar"), 6);
        EXPECT_EQ(r.view.countDraws("bar 1 "), 0);
        EXPECT_EQ(r.sensor.readsOf(SC::CpuFan), 1);  // no new reading
    }
}

// A board with fewer fans: the unconfigured ones are never read, so they hold
// reading 0 and their initial installed flag; the reset redraw must leave them
// quiet, or the warning could never be cleared.
TEST(Activate, ResetOnABoardWithOneFanStaysNormal) {
    Rig r;
    // Only fan 0 is fitted, yet fans 1 and 2 start out installed with a reading of 0.
    r.monitor.fanConfiguration().fitted = {1, 0, 0};
    r.monitor.load();
    ASSERT_TRUE(r.monitor.thresholds().installed[1] && r.monitor.thresholds().installed[2]);
    r.monitor.thresholds() = WarningThresholds{};
    r.monitor.thresholdsResetPending() = true;
    r.monitor.formActivated();
    EXPECT_FALSE(r.alarm(SC::PowerFan));
    EXPECT_FALSE(r.alarm(SC::ChassisFan));
    // After the reset, a warn tick beeps nothing but still calls the tray, with the normal tip.
    r.monitor.tmrWarnTick();
    EXPECT_EQ(r.beeper.simple, 0);
    ASSERT_FALSE(r.tray.calls.empty());
    EXPECT_EQ(trayTip(r.tray.calls.back().record), kTipNormal);
}

// ---- Temperature pointer drags ------------------------------------------------

struct TempDragCase {
    // Gauge index, rows moved from the grab, and the threshold expected, or none when the move is
    // refused.
    int gauge;
    int delta;
    std::optional<int> threshold;
};

class TemperatureDrags : public ::testing::TestWithParam<TempDragCase> {};

TEST_P(TemperatureDrags, DeltaToThreshold) {
    const auto c = GetParam();
    Rig r;
    r.monitor.load();
    const int before = r.monitor.thresholds().temp[static_cast<std::size_t>(c.gauge)];
    r.view.tips[{Ctl::TempGauge, c.gauge}] = "kept";
    // A press at 7.4 grabs row 7, so each move goes to 7 + delta, and the pointer is disabled
    // while it is dragged.
    r.drags.temperaturePointerPressed(c.gauge, 7.4);  // grabbed at row 7
    EXPECT_EQ(r.view.en(Ctl::TempPointer, c.gauge), false);
    r.view.draws.clear();
    r.drags.temperatureGaugeMoved(c.gauge, 7.0 + c.delta);
    const int after = r.monitor.thresholds().temp[static_cast<std::size_t>(c.gauge)];
    // An accepted move sets the threshold, blanks the gauge's tip, writes the label and draws that
    // gauge once. A refused move changes none of this.
    if (c.threshold) {
        EXPECT_EQ(after, *c.threshold);
        EXPECT_EQ(r.view.tip(Ctl::TempGauge, c.gauge), "");
        EXPECT_EQ(r.view.text(Ctl::TempWarnLabel, c.gauge), temperaturePair(*c.threshold));
        EXPECT_EQ(r.view.countDraws("gauge " + std::to_string(c.gauge)), 1);
    } else {
        EXPECT_EQ(after, before);
        EXPECT_EQ(r.view.tip(Ctl::TempGauge, c.gauge), "kept");
        EXPECT_TRUE(r.view.draws.empty());
    }
}

// On gauge 0, deltas -2 and -1 both give the top value 90, 6 and 7 give 86, 8 to 11 give 85, and
// 114 and 115 give 41, while -3 and 116 are refused. Gauge 1 spans 60 down to 11 over the same
// rows.
INSTANTIATE_TEST_SUITE_P(
    Deltas, TemperatureDrags,
    ::testing::Values(TempDragCase{0, -2, 90}, TempDragCase{0, -1, 90}, TempDragCase{0, 6, 86},
                      TempDragCase{0, 7, 86}, TempDragCase{0, 8, 85}, TempDragCase{0, 9, 85},
                      TempDragCase{0, 10, 85}, TempDragCase{0, 11, 85}, TempDragCase{0, 114, 41},
                      TempDragCase{0, 115, 41}, TempDragCase{0, -3, std::nullopt},
                      TempDragCase{0, 116, std::nullopt}, TempDragCase{1, -2, 60}, TempDragCase{1, 115, 11}));

TEST(TemperatureDrag, ReevaluatesAndReleaseRestores) {
    Rig r;
    r.monitor.load();  // CPU reads 45
    // A move before any press changes nothing.
    r.drags.temperatureGaugeMoved(0, 100);  // no drag yet: nothing
    EXPECT_EQ(r.monitor.thresholds().temp[0], 80);
    r.drags.temperaturePointerPressed(0, 0);
    // 41 is below the reading of 45, so the alarm rises and the warn timer starts. Going back to
    // 90 clears it and shows the label that blinking had hidden.
    r.drags.temperatureGaugeMoved(0, 114);  // 41
    EXPECT_TRUE(r.alarm(SC::CpuTemp));
    EXPECT_TRUE(r.tmrWarn.enabled);
    r.view.visible[{Ctl::TempLabel, 0}] = false;
    r.drags.temperatureGaugeMoved(0, 0);  // 90
    EXPECT_FALSE(r.alarm(SC::CpuTemp));
    EXPECT_TRUE(r.view.vis(Ctl::TempLabel, 0));
    // A release over the other gauge leaves this drag going.
    r.monitor.temperatureGaugeReleased(1);
    EXPECT_TRUE(r.monitor.temperatureDrag().dragging[0]);
    // A release over its own gauge ends the drag, enables the pointer again and restores the
    // gauge's tip. A release over the window background ends the drag of gauge 1.
    r.monitor.temperatureGaugeReleased(0);
    EXPECT_FALSE(r.monitor.temperatureDrag().dragging[0]);
    EXPECT_TRUE(r.view.en(Ctl::TempPointer, 0));
    EXPECT_EQ(r.view.tip(Ctl::TempGauge, 0), "CPU Temperature");
    EXPECT_TRUE(r.tmrMonitor.enabled);
    r.drags.temperaturePointerPressed(1, 0);
    r.monitor.backgroundReleased();
    EXPECT_FALSE(r.monitor.temperatureDrag().dragging[1]);
    EXPECT_EQ(r.view.tip(Ctl::TempGauge, 1), "Mainboard Temperature");
}

// ---- Voltage marker drags ----------------------------------------------------------

TEST(VoltageDrag, UpperDeltaFourIsTheTopOfTheScale) {
    Rig r;
    r.monitor.load();
    r.drags.voltageMarkerPressed(3, true, 2.0);
    EXPECT_TRUE(r.tmrMonitor.enabled);
    EXPECT_FALSE(r.view.en(Ctl::VoltUpMarker, 3));
    // The pointer was pressed at 2.0, so 6.0 is a delta of 4, which gives the top of the scale,
    // 7.0. The bar is drawn with the upper bound 7, the lower 4.5 and the reading 5.
    r.drags.voltageBarMoved(3, 6.0);
    EXPECT_FLOAT_EQ(r.monitor.thresholds().volUp[3], 7.0F);
    EXPECT_EQ(r.view.text(Ctl::VoltUpLabel, 3), "7.0");
    EXPECT_EQ(r.view.draws.back(), "bar 3 3 7 4.5 5");
    r.drags.voltageBarMoved(3, 5.0);  // delta 3 is refused
    EXPECT_FLOAT_EQ(r.monitor.thresholds().volUp[3], 7.0F);
}

TEST(VoltageDrag, LowerDelta142IsBasePlusATenth) {
    Rig r;
    r.monitor.load();
    r.drags.voltageMarkerPressed(4, false, 0.0);
    // A delta of 142 on the lower marker of bar 4 gives 10.1, and 143 is refused.
    r.drags.voltageBarMoved(4, 142.0);
    EXPECT_FLOAT_EQ(r.monitor.thresholds().volDn[4], 10.1F);
    EXPECT_EQ(r.view.text(Ctl::VoltDnLabel, 4), "10.1");
    r.drags.voltageBarMoved(4, 143.0);  // refused
    EXPECT_FLOAT_EQ(r.monitor.thresholds().volDn[4], 10.1F);
}

TEST(VoltageDrag, VcoreLowerMarkerStopsAtThreeAndAHalf) {
    Rig r;
    r.monitor.load();
    r.drags.voltageMarkerPressed(0, false, 0.0);
    float highest = -100.0F;
    // The lower marker is swept across every row from 142 to -10. It never passes 3.5 and ends
    // there, 0.2 below the upper 3.7.
    for (int y = 142; y >= -10; --y) {
        r.drags.voltageBarMoved(0, y);
        highest = std::max(highest, r.monitor.thresholds().volDn[0]);
    }
    EXPECT_FLOAT_EQ(highest, 3.5F);
    EXPECT_FLOAT_EQ(r.monitor.thresholds().volDn[0], 3.5F);
    EXPECT_FLOAT_EQ(r.monitor.thresholds().volUp[0], 3.7F);
}

TEST(VoltageDrag, ReleasesActOnTheBarPressedLast) {
    Rig r;
    r.monitor.load();
    // Both markers of bar 2 are pressed, the lower one last.
    r.drags.voltageMarkerPressed(2, true, 0.0);
    r.drags.voltageMarkerPressed(2, false, 0.0);
    r.monitor.voltageMarkerReleased(true);  // over an upper marker: ends only the lower drag
    EXPECT_TRUE(r.monitor.voltageDrag().upDragging[2]);
    EXPECT_FALSE(r.monitor.voltageDrag().dnDragging[2]);
    EXPECT_TRUE(r.view.en(Ctl::VoltDnMarker, 2));
    EXPECT_TRUE(r.tmrMonitor.enabled);
    // Bar 5 is now the one pressed last, so the bar release ends its lower drag and leaves the
    // upper drag of bar 2 going. The page release then ends both drags of bar 2.
    r.drags.voltageMarkerPressed(5, false, 0.0);
    r.monitor.voltageBarReleased();  // acts on bar 5, not on 2
    EXPECT_FALSE(r.monitor.voltageDrag().dnDragging[5]);
    EXPECT_TRUE(r.monitor.voltageDrag().upDragging[2]);
    r.drags.voltageMarkerPressed(2, false, 0.0);
    r.monitor.voltagePageReleased();
    EXPECT_FALSE(r.monitor.voltageDrag().upDragging[2]);
    EXPECT_FALSE(r.monitor.voltageDrag().dnDragging[2]);
    EXPECT_TRUE(r.view.en(Ctl::VoltUpMarker, 2));
}

TEST(VoltageDrag, MovingWithoutADragReevaluates) {
    Rig r;
    r.monitor.load();
    r.monitor.thresholds().volUp[3] = 5.0F;  // the reading 5.0 is now out of range
    r.view.draws.clear();
    // With no drag, a move draws nothing but judges the bar again: the reading 5.0 meets the upper
    // 5.0 and warns. Under 5.5 it clears and shows the hidden value.
    r.drags.voltageBarMoved(3, 50.0);
    EXPECT_TRUE(r.alarm(SC::In3));
    EXPECT_TRUE(r.tmrWarn.enabled);
    EXPECT_TRUE(r.view.draws.empty());
    r.monitor.thresholds().volUp[3] = 5.5F;
    r.view.visible[{Ctl::VoltSummaryValue, 3}] = false;
    r.drags.voltageBarMoved(3, 50.0);
    EXPECT_FALSE(r.alarm(SC::In3));
    EXPECT_TRUE(r.view.vis(Ctl::VoltSummaryValue, 3));
}

// ---- Load and unload ---------------------------------------------------------

TEST(LoadUnload, StoredValuesAreUsedAndSavedInTheirTextForms) {
    Rig r;
    // Stored values replace the defaults, so load's first draw is fan 0's dial with 3000.
    r.settings.values = {{"CPUFan", "3000"}, {"VolUp0", "3.5"}, {"VolDn5", "-13.9"}, {"MBTemp", "45"}};
    r.monitor.load();
    EXPECT_EQ(r.view.text(Ctl::FanWarnLabel, 0), "3000");
    EXPECT_EQ(r.monitor.thresholds().temp[1], 45);
    EXPECT_TRUE(r.tmrMonitor.enabled);
    EXPECT_EQ(r.view.draws.front(), "dial 0 3000 4000");
    r.settings.writtenKeys.clear();
    r.monitor.unload();
    // Unload writes every key in a fixed order: for each fan its installed flag and then its
    // threshold, then both temperatures, then the seven upper and the seven lower voltages.
    const std::vector<std::string> order{"CPUInst", "CPUFan", "PowerInst", "PowerFan", "ChassisInst", "ChassisFan",
                                         "CPUTemp", "MBTemp", "VolUp0", "VolUp1", "VolUp2", "VolUp3", "VolUp4",
                                         "VolUp5", "VolUp6", "VolDn0", "VolDn1", "VolDn2", "VolDn3", "VolDn4",
                                         "VolDn5", "VolDn6"};
    EXPECT_EQ(r.settings.writtenKeys, order);
    // Flags are written as True or False, and numbers in their shortest form, so an upper voltage
    // of 13 is written without decimals.
    EXPECT_EQ(r.settings.values["CPUInst"], "True");
    EXPECT_EQ(r.settings.values["VolUp0"], "3.5");
    EXPECT_EQ(r.settings.values["VolUp4"], "13");
    EXPECT_EQ(r.settings.values["VolDn5"], "-13.9");
    EXPECT_EQ(r.settings.values["VolUp5"], "-10.3");
}

TEST(LoadUnload, NothingSavedBeforeLoad) {
    Rig r;
    // Without a load nothing has been read, so unload writes no key.
    r.monitor.unload();
    EXPECT_TRUE(r.settings.writtenKeys.empty());
}

}  // namespace
}  // namespace velmon
