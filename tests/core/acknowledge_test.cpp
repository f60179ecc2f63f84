// Acknowledging warnings: closing the window or "Acknowledge" silences the
// warnings that stand and keeps the window down for them, while the warning
// itself stays shown until it clears; a new warning alarms in full.
#include <gtest/gtest.h>

#include "Fakes.h"

namespace velmon::test {
namespace {

using SC = SensorChannel;

// Every group read at every tick, so one step is one reading and one alert.
struct AckRig : Rig {
    AckRig() {
        monitor.load();
        monitor.intervals() = {1, 1, 1};
    }
    // One polling tick, then one alert tick: the beeps and the window it left.
    void step() {
        tick();
        monitor.tmrWarnTick();
    }
    [[nodiscard]] std::string tip() { return trayTip(monitor.trayRecord()); }
};

struct Step {
    const char* what;
    std::function<void(AckRig&)> act;
    bool beeps;       // the alert tick beeped
    bool windowUp;    // the window stands after it
    bool cpuFanMark;  // the CPU fan is marked in warning
    const char* tip;
};

void runTable(const std::vector<Step>& steps) {
    AckRig r;
    for (const Step& s : steps) {
        const int before = r.beeper.simple + r.beeper.standard;
        s.act(r);
        r.step();
        const int beeps = r.beeper.simple + r.beeper.standard - before;
        EXPECT_EQ(beeps > 0, s.beeps) << s.what << ": " << beeps << " beeps";
        EXPECT_EQ(r.view.windowVisible, s.windowUp) << s.what;
        EXPECT_EQ(r.view.marks[0], s.cpuFanMark) << s.what;
        EXPECT_EQ(r.tip(), s.tip) << s.what;
    }
}

const char* kWarn = "System is in warning state";
const char* kNormal = "System is in normal state";

void fanStops(AckRig& r) { r.sensor[SC::CpuFan] = 0; }
void fanRuns(AckRig& r) { r.sensor[SC::CpuFan] = 4000; }
void nothing(AckRig&) {}
void closeWindow(AckRig& r) { r.monitor.windowClosedByOval(); }
void cpuHot(AckRig& r) { r.sensor[SC::CpuTemp] = 99; }

TEST(Acknowledge, CloseSilencesTheWarningUntilItClears) {
    runTable({
        {"healthy", nothing, false, false, false, kNormal},
        {"the fan stops", fanStops, true, true, true, kWarn},
        {"Close", closeWindow, false, false, true, kWarn},
        {"15 s later", [](AckRig& r) { for (int i = 0; i < 15; ++i) r.step(); }, false, false, true, kWarn},
        {"the fan turns again", fanRuns, false, false, false, kNormal},
        {"it stops again", fanStops, true, true, true, kWarn},
        {"and keeps beeping", nothing, true, true, true, kWarn},
    });
}

TEST(Acknowledge, AnotherChannelAlarmsInFull) {
    runTable({
        {"the fan stops", fanStops, true, true, true, kWarn},
        {"Close", closeWindow, false, false, true, kWarn},
        {"the CPU runs hot", cpuHot, true, true, true, kWarn},
        {"Close again", closeWindow, false, false, true, kWarn},
        {"both stand", nothing, false, false, true, kWarn},
    });
}

TEST(Acknowledge, TheTrayMenuAcknowledgesWithTheWindowUp) {
    runTable({
        {"the fan stops", fanStops, true, true, true, kWarn},
        {"Acknowledge in the tray menu", [](AckRig& r) { r.taskbar.menuAcknowledge(); }, false, true, true, kWarn},
        {"the window may be closed later", closeWindow, false, false, true, kWarn},
    });
}

// The acknowledged warning still blinks its labels and flips the tray icon.
TEST(Acknowledge, AcknowledgedWarningStillBlinks) {
    AckRig r;
    fanStops(r);
    r.step();
    r.monitor.windowClosedByOval();
    const ControlRef label{Ctl::FanSpeedLabel, 0};
    bool shown = r.view.isVisible(label);
    std::int16_t icon = r.monitor.trayIconIndex();
    for (int i = 0; i < 4; ++i) {
        r.monitor.tmrWarnTick();
        EXPECT_NE(r.view.isVisible(label), shown) << i;
        EXPECT_NE(r.monitor.trayIconIndex(), icon) << i;
        shown = r.view.isVisible(label);
        icon = r.monitor.trayIconIndex();
    }
}

TEST(Acknowledge, TellsEachChannelOnce) {
    AckRig r;
    std::vector<SC> heard;
    r.monitor.setOnAcknowledged([&](SC c) { heard.push_back(c); });
    r.monitor.acknowledge();
    EXPECT_TRUE(heard.empty()) << "nothing stands, nothing is acknowledged";
    fanStops(r);
    cpuHot(r);
    r.step();
    r.monitor.windowClosedByOval();
    r.monitor.acknowledge();
    EXPECT_EQ(heard, (std::vector<SC>{SC::CpuFan, SC::CpuTemp}));
}

// A flag lowered outside the readings (the "Not Installed" box) ends the
// acknowledgement too: unchecking the box again is a new warning.
TEST(Acknowledge, CheckBoxClearsAndRaisesAnew) {
    AckRig r;
    fanStops(r);
    r.step();
    r.monitor.windowClosedByOval();
    r.monitor.fanCheckClicked(0, true);
    r.monitor.tmrWarnTick();
    r.monitor.fanCheckClicked(0, false);
    const int before = r.beeper.simple;
    r.monitor.tmrWarnTick();
    EXPECT_GT(r.beeper.simple, before);
}

// ---- Off for 1 hour ---------------------------------------------------------------

struct FakeClock : Clock {
    WallTime t = WallTime{} + std::chrono::hours(24 * 365 * 56);
    WallTime now() const override { return t; }
};

struct ShelfRig : Rig {
    FakeClock clock;
    FakeTimer shelf;
    std::vector<std::optional<WallTime>> heard;
    ShelfRig() {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        settings.values["ShowLogo"] = "0";
        taskbar.setShelfClock(&clock, &shelf);
        taskbar.setOnShelf([this](std::optional<WallTime> u) { heard.push_back(u); });
        EXPECT_TRUE(taskbar.startup());
    }
};

TEST(OffForHour, TurnsOnByItself) {
    ShelfRig r;
    const WallTime start = r.clock.t;
    r.taskbar.menuOffForHour();
    EXPECT_FALSE(r.taskbar.isOn());
    EXPECT_FALSE(r.tmrMonitor.enabled);
    EXPECT_FALSE(r.tmrWarn.enabled);
    EXPECT_TRUE(r.shelf.enabled);
    EXPECT_EQ(r.tray.checks, std::make_pair(false, true));
    EXPECT_EQ(r.tray.calls.back().record.hIcon, TrayImage::Off);
    EXPECT_EQ(trayTip(r.tray.calls.back().record), "Velmora is Off until " + localClockTime(start + std::chrono::hours(1)));
    ASSERT_EQ(r.heard.size(), 1U);
    EXPECT_EQ(r.heard[0], start + std::chrono::hours(1));

    r.clock.t = start + std::chrono::minutes(59);
    r.taskbar.shelfTick();
    EXPECT_FALSE(r.taskbar.isOn());
    r.clock.t = start + std::chrono::minutes(60);
    r.taskbar.shelfTick();
    EXPECT_TRUE(r.taskbar.isOn());
    EXPECT_TRUE(r.tmrMonitor.enabled);
    EXPECT_TRUE(r.tmrWarn.enabled);
    EXPECT_FALSE(r.shelf.enabled);
    EXPECT_FALSE(r.taskbar.offUntil());
    EXPECT_EQ(r.tray.checks, std::make_pair(true, false));
    EXPECT_EQ(trayTip(r.tray.calls.back().record), "System is in normal state");
    ASSERT_EQ(r.heard.size(), 2U);
    EXPECT_FALSE(r.heard[1]);
}

TEST(OffForHour, OnEndsItEarlyAndOffMakesItPlain) {
    ShelfRig r;
    r.taskbar.menuOffForHour();
    r.taskbar.menuOn();
    EXPECT_TRUE(r.taskbar.isOn());
    EXPECT_FALSE(r.shelf.enabled);
    r.clock.t += std::chrono::hours(2);
    r.taskbar.shelfTick();
    EXPECT_EQ(r.heard.size(), 1U) << "no second On after the early one";

    r.taskbar.menuOffForHour();
    r.taskbar.menuOff();
    EXPECT_FALSE(r.taskbar.offUntil());
    r.clock.t += std::chrono::hours(2);
    r.taskbar.shelfTick();
    EXPECT_FALSE(r.taskbar.isOn()) << "plain Off stays off";
}

// A clock set back after the hour began does not end it early, and the
// hour is wall time: a tick long after (a suspended machine) ends it.
TEST(OffForHour, FollowsTheWallClock) {
    ShelfRig r;
    const WallTime start = r.clock.t;
    r.taskbar.menuOffForHour();
    r.clock.t = start - std::chrono::hours(3);
    r.taskbar.shelfTick();
    EXPECT_FALSE(r.taskbar.isOn());
    r.clock.t = start + std::chrono::hours(5);
    r.taskbar.shelfTick();
    EXPECT_TRUE(r.taskbar.isOn());
}

// ---- The tray menu while the window stands ----------------------------------

TEST(TrayMenu, OpensWhileTheWindowStandsAndOffHidesIt) {
    Rig r;
    r.settings.values["ShowLogo"] = "0";
    ASSERT_TRUE(r.taskbar.startup());
    r.view.windowVisible = true;
    r.tray.duringPopup = [&] { r.taskbar.menuOff(); };
    r.taskbar.trayMessage(516);
    EXPECT_EQ(r.tray.popups, 1);
    EXPECT_FALSE(r.taskbar.isOn());
    EXPECT_FALSE(r.view.windowVisible) << "a stopped monitor shows no live window";
    EXPECT_FALSE(r.tmrMonitor.enabled);
}

}  // namespace
}  // namespace velmon::test
