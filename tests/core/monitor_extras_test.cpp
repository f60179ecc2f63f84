// Sensors beyond the twelve in the monitor: read with their kind's group in
// one call, warning as the twelve do, named in the notice, the log and
// velmon.prom; a machine without them costs nothing more.
#include <gtest/gtest.h>

#include "AlarmNotice.h"
#include "Fakes.h"
#include "History.h"
#include "MetricsExport.h"
#include "Texts.h"
#include "WarningLog.h"

namespace velmon::test {
namespace {

// A desktop of today beside its super-I/O chip: an amdgpu card (edge, a fan
// with a drive), an NVMe drive that sets its warning temperature, a second
// one whose limits read 65261.85 C (no limit: shown only), an unconnected
// input at 127 C and a voltage with no known meaning.
constexpr const char* kDesktop =
    "sensor\t0\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU edge\tedge\t52\tcrit=100,emergency=105\t100\twatch\tcrit 100 C from amdgpu\n"
    "sensor\t1\tamdgpu-pci-0300/fan1\tfan\tgpu\tGPU fan\tfan1\t0\t-\t300\twatch\thas a drive\n"
    "sensor\t2\tnvme-pci-0100/temp1\ttemp\tdrive\tNVMe drive\tComposite\t41.85\tmax=84.85\t84.9\twatch\tmax 84.85 C from the drive\n"
    "sensor\t3\tnvme-pci-0200/temp1\ttemp\tdrive\tNVMe drive 2\tComposite\t38.85\t-\t-\tshow\t65261.85 C: the drive sets no limit\n"
    "sensor\t4\tnct6798-isa-0290/temp5\ttemp\tboard\tAUXTIN2\tAUXTIN2\t127\t-\t-\tjunk\treads 127 C: not connected\n"
    "sensor\t5\tnct6798-isa-0290/in4\tin\tboard\tin4\tin4\t1.02\t-\t-\tshow\tno limit from its driver\n";

constexpr int kGpuEdge = 0, kGpuFan = 1, kNvme = 2;

struct ExtrasRig : Rig {
    ExtrasRig() {
        sensor.today = true;
        sensor.catalog = kDesktop;
        sensor.extraValues = {{0, 52000}, {1, 0}, {2, 41850}, {3, 38850}, {4, 127000}, {5, 1020}};
        sensor.extraDrives = {{1, 0}};  // the GPU's fan stands still by design at idle
        monitor.setOnExtraAcknowledged([this](int c) { acknowledged.push_back(c); });
    }
    void start() {
        monitor.load();
        view.windowVisible = false;
    }
    void gpu(int milli) { sensor.extraValues[0] = milli; }
    // The GPU past its limit (104 C) for as long as the on-delay: it warns.
    void gpuHot() {
        gpu(104000);
        tick(10);
    }
    // Started, and the GPU warns.
    void startGpuHot() {
        start();
        gpuHot();
    }
    [[nodiscard]] const ExtraState& state(int c) const { return monitor.extras().at(c).state; }
    std::vector<int> acknowledged;
};

struct FakeNotificationsForExtras : NotificationPort {
    std::vector<std::string> calls;
    void show(const std::string& summary, const std::string& body) override {
        calls.push_back("show|" + summary + "|" + body);
    }
    void close() override { calls.emplace_back("close"); }
};

bool pageShown(const FakeView& v, int page) { return v.isVisible({Ctl::PagePanel, page}); }

TEST(MonitorExtras, BoardAndSimWithoutExtrasReadNothingMoreAndBehaveAlike) {
    // No export at all (the board's library), and an empty catalogue (the sim).
    Rig plain;
    Rig empty;
    empty.sensor.catalog = "";
    for (Rig* r : {&plain, &empty}) {
        r->monitor.load();
        r->sensor[SensorChannel::CpuTemp] = 99;  // a warning of the twelve, as ever
        r->tick(10);
        r->monitor.tmrWarnTick();
    }
    EXPECT_TRUE(plain.sensor.readSensorsCalls.empty());
    EXPECT_TRUE(empty.sensor.readSensorsCalls.empty());
    EXPECT_EQ(plain.view.draws, empty.view.draws);
    EXPECT_EQ(plain.view.texts, empty.view.texts);
    EXPECT_EQ(plain.beeper.order, empty.beeper.order);
    EXPECT_EQ(plain.tray.calls.size(), empty.tray.calls.size());
    EXPECT_EQ(trayTip(empty.monitor.trayRecord()), kTipWarning);
    EXPECT_EQ(alarmPage(empty.monitor.alarms(), empty.monitor.extras()), Page::Temp);
    // The panel's page of extras is never touched where there are none.
    EXPECT_EQ(empty.view.visible.count({Ctl::PagePanel, 4}), 0U);
    EXPECT_EQ(empty.view.extrasChanges, std::vector<int>{-1});
}

TEST(MonitorExtras, OnlyWatchedSensorsAreReadOneCallPerKindWhenTheirGroupIsDue) {
    ExtrasRig r;
    r.start();
    // The first reading at load: the fan, then the two watched temperatures.
    ASSERT_EQ(r.sensor.readSensorsCalls.size(), 2U);
    EXPECT_EQ(r.sensor.readSensorsCalls[0], std::vector<std::int32_t>{kGpuFan});
    EXPECT_EQ(r.sensor.readSensorsCalls[1], (std::vector<std::int32_t>{kGpuEdge, kNvme}));
    EXPECT_EQ(r.view.extrasChanges.front(), -1);
    EXPECT_EQ(r.state(kNvme).reading, 41.85F);
    EXPECT_TRUE(r.state(kGpuFan).stopped);
    EXPECT_FALSE(r.state(3).watched);  // no limit: shown only
    EXPECT_FALSE(r.state(4).watched);  // junk

    r.sensor.readSensorsCalls.clear();
    r.monitor.intervals().temp = 2;
    r.tick(4);
    // Temperatures at ticks 2 and 4, fans at the fifth; never the junk or the shown.
    ASSERT_EQ(r.sensor.readSensorsCalls.size(), 2U);
    EXPECT_EQ(r.sensor.readSensorsCalls[1], (std::vector<std::int32_t>{kGpuEdge, kNvme}));
    r.tick(1);
    ASSERT_EQ(r.sensor.readSensorsCalls.size(), 3U);
    EXPECT_EQ(r.sensor.readSensorsCalls[2], std::vector<std::int32_t>{kGpuFan});
    EXPECT_FALSE(r.monitor.inWarning());
}

// Readings every 5 s and an on-delay of 3 s: the excess is read again once
// the on-delay has run, so a lasting one warns before the next reading and a
// passing one is read back to normal without a warning.
TEST(MonitorExtras, AnExcessIsConfirmedWhenItsOnDelayHasRunNotAWholeIntervalLater) {
    struct Case {
        const char* name;
        int atConfirm;  // the GPU's reading when read again, in milli-degrees
        bool warns;
    };
    for (const Case& c : {Case{"lasting", 104000, true}, Case{"passing", 52000, false}}) {
        SCOPED_TRACE(c.name);
        ExtrasRig r;
        r.start();
        ASSERT_EQ(r.monitor.extraTiming().onDelay[static_cast<std::size_t>(ChannelKind::Temperature)], 3);
        ASSERT_EQ(r.monitor.intervals().temp, 5);
        r.tick(5);
        r.sensor.readSensorsCalls.clear();
        EXPECT_EQ(r.monitor.quietTicks(), 4) << "nothing to confirm: the timer sleeps to the next reading";
        r.gpu(104000);
        r.tick(5);
        EXPECT_FALSE(r.state(kGpuEdge).alarm) << "one reading past the limit is not yet a warning";
        EXPECT_EQ(r.monitor.quietTicks(), 2) << "the timer wakes for the read that confirms it";
        r.gpu(c.atConfirm);
        r.tick(3);
        EXPECT_EQ(r.state(kGpuEdge).alarm, c.warns);
        // The fan and the temperatures at 5 s, the temperatures again at 8 s, nothing more.
        ASSERT_EQ(r.sensor.readSensorsCalls.size(), 3U);
        EXPECT_EQ(r.sensor.readSensorsCalls[2], (std::vector<std::int32_t>{kGpuEdge, kNvme}));
        r.tick(2);
        EXPECT_EQ(r.sensor.readSensorsCalls.size(), 5U) << "the next readings keep their own time";
        EXPECT_EQ(r.state(kGpuEdge).alarm, c.warns);
    }
}

TEST(MonitorExtras, TwoSensorsInWarningStillFlipTheTrayEveryTick) {
    // A flip per sensor would cancel out in pairs: the icon would stand still.
    ExtrasRig r;
    r.start();
    r.gpu(104000);
    r.sensor.extraValues[kNvme] = 86000;
    r.tick(5);
    r.tick(5);
    ASSERT_TRUE(r.state(kGpuEdge).alarm);
    ASSERT_TRUE(r.state(kNvme).alarm);
    std::vector<TrayImage> images;
    for (int i = 0; i < 4; ++i) {
        r.monitor.tmrWarnTick();
        images.push_back(r.monitor.trayRecord().hIcon);
    }
    EXPECT_EQ(images, (std::vector<TrayImage>{images[0], images[1], images[0], images[1]}));
    EXPECT_NE(images[0], images[1]);
    // Each sensor still beeps its four beeps a tick.
    EXPECT_EQ(std::count(r.beeper.order.begin(), r.beeper.order.end(), 'S'), 8);
}

TEST(MonitorExtras, GpuPastItsLimitWarnsAsTheTwelveDoAndComesUpOnItsPage) {
    ExtrasRig r;
    r.start();
    r.gpu(104000);
    r.tick(5);  // the on-delay of a machine of today starts
    EXPECT_FALSE(r.state(kGpuEdge).alarm);
    r.tick(5);
    ASSERT_TRUE(r.state(kGpuEdge).alarm);
    EXPECT_TRUE(r.monitor.inWarning());
    EXPECT_FALSE(r.monitor.alarms().any());  // the twelve are as they were
    EXPECT_TRUE(r.tmrWarn.enabled);
    // The hidden panel comes up on the extras' page.
    EXPECT_EQ(r.view.shows, 1);
    EXPECT_TRUE(pageShown(r.view, 4));
    for (int p = 0; p < 4; ++p) EXPECT_FALSE(pageShown(r.view, p)) << p;
    EXPECT_NE(std::find(r.view.extrasChanges.begin(), r.view.extrasChanges.end(), kGpuEdge),
              r.view.extrasChanges.end());

    // The alert tick: four beeps, the tray flips, the system's warning text.
    const int flipsBefore = r.tray.count('m');
    const std::int16_t index = r.monitor.trayIconIndex();
    r.monitor.tmrWarnTick();
    EXPECT_EQ(r.beeper.order, "sssS");
    EXPECT_NE(r.monitor.trayIconIndex(), index);
    EXPECT_EQ(r.tray.count('m'), flipsBefore + 2);
    EXPECT_EQ(trayTip(r.monitor.trayRecord()), kTipWarning);

    // The notification names the sensor as the user knows it, with its reading.
    FakeNotificationsForExtras notices;
    AlarmNotifier notifier(notices, true);
    notifier.update(r.monitor.alarms(), r.monitor.readings(), r.monitor.thresholds(), r.monitor.extras());
    ASSERT_EQ(notices.calls.size(), 1U);
    EXPECT_EQ(notices.calls[0], std::string("show|") + kTipWarning + "|GPU edge 104 °C, warning at 100 °C or more");
    EXPECT_EQ(alarmPage(r.monitor.alarms(), r.monitor.extras()), Page::Sensors);
    // The same warning, a new reading: nothing new is sent.
    r.gpu(106000);
    r.tick(5);
    notifier.update(r.monitor.alarms(), r.monitor.readings(), r.monitor.thresholds(), r.monitor.extras());
    EXPECT_EQ(notices.calls.size(), 1U);
}

TEST(MonitorExtras, AcknowledgedExtraStopsBeepingAndStaysAwayUntilNormalThenRecovers) {
    ExtrasRig r;
    r.startGpuHot();
    ASSERT_TRUE(r.state(kGpuEdge).alarm);
    // Closing the window is the user's answer to the warning.
    r.monitor.windowClosedByOval();
    EXPECT_EQ(r.acknowledged, std::vector<int>{kGpuEdge});
    EXPECT_TRUE(r.monitor.extraAcknowledged(kGpuEdge));
    r.beeper.order.clear();
    r.monitor.tmrWarnTick();
    EXPECT_EQ(r.beeper.order, "");
    EXPECT_EQ(trayTip(r.monitor.trayRecord()), kTipWarning);  // still the warning state
    const int shows = r.view.shows;
    r.tick(5);
    EXPECT_EQ(r.view.shows, shows);  // an acknowledged warning does not take the desktop again
    r.monitor.acknowledge();
    EXPECT_EQ(r.acknowledged.size(), 1U);  // once only

    // Back under its limit by the deadband: normal at the next read and tick.
    r.gpu(90000);
    r.tick(5);
    EXPECT_FALSE(r.state(kGpuEdge).alarm);
    EXPECT_FALSE(r.monitor.inWarning());
    EXPECT_FALSE(r.monitor.extraAcknowledged(kGpuEdge));
    r.monitor.tmrWarnTick();
    EXPECT_EQ(trayTip(r.monitor.trayRecord()), kTipNormal);
    EXPECT_EQ(r.monitor.trayRecord().hIcon, TrayImage::Normal);

    // The same fault again alarms in full.
    r.gpuHot();
    ASSERT_TRUE(r.state(kGpuEdge).alarm);
    r.beeper.order.clear();
    r.monitor.tmrWarnTick();
    EXPECT_EQ(r.beeper.order, "sssS");
    EXPECT_GT(r.view.shows, shows);
}

TEST(MonitorExtras, FailedReadIsNoReadingAndNoWarning) {
    ExtrasRig r;
    r.start();
    r.sensor.extraValues.erase(kNvme);  // the drive went away
    r.tick(10);
    EXPECT_EQ(r.state(kNvme).reading, std::nullopt);
    EXPECT_FALSE(r.state(kNvme).alarm);
    EXPECT_EQ(extraValueText(r.monitor.extras().at(kNvme)), "no reading");
    EXPECT_FALSE(r.monitor.inWarning());
    r.monitor.tmrWarnTick();
    EXPECT_EQ(r.beeper.order, "");
    // It comes back and is read again.
    r.sensor.extraValues[kNvme] = 43000;
    r.tick(5);
    EXPECT_EQ(r.state(kNvme).reading, 43.0F);
}

TEST(MonitorExtras, BoardWithExtrasJudgesThemWithTodaysTimingUnlessTheUserSetOne) {
    ExtrasRig r;
    r.sensor.today = false;  // the sim offering a GPU
    r.start();
    EXPECT_EQ(r.monitor.alarmTiming(), boardTiming());
    EXPECT_EQ(r.monitor.extraTiming(), todaysTiming());
    AlarmTiming mine = todaysTiming();
    mine.onDelay = {0, 0, 0};
    r.monitor.setAlarmTiming(mine);
    EXPECT_EQ(r.monitor.extraTiming(), mine);
    r.gpu(100000);
    r.tick(5);
    EXPECT_TRUE(r.state(kGpuEdge).alarm);  // no on-delay now: the first read warns
}

TEST(MonitorExtras, CatalogueLinesThatDoNotReadAreSaidAndTheRestKept) {
    ExtrasRig r;
    r.sensor.catalog = std::string(kDesktop) + "sensor\tbroken line\n";
    r.start();
    EXPECT_EQ(r.monitor.extras().size(), 6);
    ASSERT_EQ(r.settings.notes.size(), 1U);
    EXPECT_NE(r.settings.notes[0].find("1 line of the sensor library's catalogue"), std::string::npos);
}

TEST(MonitorExtras, ChangedSensorsTakeTheCatalogueAnew) {
    ExtrasRig r;
    r.start();
    r.sensor.catalog = "";
    r.view.extrasChanges.clear();
    r.monitor.sensorsChanged();
    EXPECT_TRUE(r.monitor.extras().empty());
    EXPECT_EQ(r.view.extrasChanges, std::vector<int>{-1});
    r.sensor.readSensorsCalls.clear();
    r.tick(10);
    EXPECT_TRUE(r.sensor.readSensorsCalls.empty());
}

TEST(MonitorExtras, ResetToDefaultRedrawsTheExtrasPage) {
    ExtrasRig r;
    r.start();
    r.monitor.extraThresholdChanged(kNvme, {0.0F, 60.0F});
    EXPECT_EQ(r.settings.values["Sensor.nvme-pci-0100/temp1.Threshold"], "60");
    r.monitor.resetExtraThresholds();
    r.monitor.thresholdsResetPending() = true;
    r.view.extrasChanges.clear();
    r.monitor.formActivated();
    EXPECT_EQ(r.view.extrasChanges, std::vector<int>{-1});
    EXPECT_EQ(r.state(kNvme).threshold->upper, 84.9F);
}

TEST(MonitorExtras, WarningLogNamesTheSensorAndItsId) {
    ExtrasRig r;
    r.start();
    struct Clock0 : Clock {
        WallTime t{};
        WallTime now() const override { return t; }
    } clock;
    std::vector<std::string> lines;
    WarningRecorder recorder(clock, [&lines](const std::string& l) { lines.push_back(l.substr(l.find(' ') + 1)); });
    r.gpuHot();
    recorder.updateExtras(r.monitor.extras());
    recorder.updateExtras(r.monitor.extras());  // still the same warning: no second line
    recorder.acknowledgedExtra(r.monitor.extras().at(kGpuEdge));
    clock.t += std::chrono::seconds(130);
    r.gpu(90000);
    r.tick(5);
    const auto ended = recorder.updateExtras(r.monitor.extras());
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0], "warning GPU edge (amdgpu-pci-0300/temp1): 104 °C, threshold 100 °C");
    EXPECT_EQ(lines[1], "acknowledged GPU edge (amdgpu-pci-0300/temp1): 104 °C, threshold 100 °C");
    EXPECT_EQ(lines[2], "normal GPU edge (amdgpu-pci-0300/temp1): 90 °C, threshold 100 °C, peak 104 °C, lasted 2 min 10 s");
    EXPECT_EQ(ended, std::vector<std::string>{"GPU edge back to normal after 2 min 10 s"});
}

// What the actions beyond the desktop hear: the warning, the driver's
// critical limit reached once, the acknowledgement, the shelving by Off for
// 1 hour, and the return to normal; each with the sensor's shown name and ID.
TEST(MonitorExtras, ActionsHearAWarningItsCriticalLevelAndItsEnd) {
    ExtrasRig r;
    r.start();
    r.monitor.extraThresholdChanged(kGpuEdge, {0.0F, 90.0F});
    struct Clock0 : Clock {
        WallTime t{};
        WallTime now() const override { return t; }
    } clock;
    std::vector<std::string> lines;
    std::vector<WarningEvent> events;
    WarningRecorder recorder(clock, [&lines](const std::string& l) { lines.push_back(l.substr(l.find(' ') + 1)); });
    recorder.setOnEvent([&events](const WarningEvent& e) { events.push_back(e); });
    r.gpu(95000);
    r.tick(10);
    recorder.updateExtras(r.monitor.extras());
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].kind, WarningEvent::Kind::Warning);
    EXPECT_EQ(events[0].name, "GPU edge");
    EXPECT_EQ(events[0].id, "amdgpu-pci-0300/temp1");
    EXPECT_EQ(events[0].value, "95");
    EXPECT_EQ(events[0].reading, 95.0);
    EXPECT_EQ(events[0].threshold, "90");
    EXPECT_EQ(events[0].unit, "°C");
    EXPECT_EQ(events[0].line, lines.back());
    // Past the driver's crit (100 C, below its emergency 105 C): critical once.
    for (const int milli : {101000, 104000, 99000, 102000}) {
        r.gpu(milli);
        r.tick(5);
        recorder.updateExtras(r.monitor.extras());
    }
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[1].kind, WarningEvent::Kind::Critical);
    EXPECT_EQ(events[1].value, "101");
    EXPECT_EQ(events[1].threshold, "100");
    EXPECT_EQ(events[1].line, "critical GPU edge (amdgpu-pci-0300/temp1): 101 °C, critical limit 100 °C");
    EXPECT_EQ(lines.size(), 1U) << "the log's own lines stay as they were";
    recorder.acknowledgedExtra(r.monitor.extras().at(kGpuEdge));
    recorder.offUntil(clock.t + std::chrono::hours(1));
    ASSERT_EQ(events.size(), 4U);
    EXPECT_EQ(events[2].kind, WarningEvent::Kind::Acknowledged);
    EXPECT_EQ(events[3].kind, WarningEvent::Kind::Shelved);
    EXPECT_EQ(events[3].value, "102");
    EXPECT_EQ(events[3].line, lines.back());
    r.gpu(60000);
    r.tick(5);
    recorder.updateExtras(r.monitor.extras());
    ASSERT_EQ(events.size(), 5U);
    EXPECT_EQ(events[4].kind, WarningEvent::Kind::Normal);
    EXPECT_EQ(events[4].value, "60");
    EXPECT_EQ(events[4].line, lines.back());
}

TEST(CriticalLimit, TheLowerOfCritAndEmergencyOfATemperature) {
    struct Case {
        ExtraKind kind;
        const char* limits;
        std::optional<float> critical;
    };
    for (const Case& c : {Case{ExtraKind::Temp, "crit=100,emergency=105", 100.0F},
                          Case{ExtraKind::Temp, "max=84.85,emergency=95,crit=100", 95.0F},
                          Case{ExtraKind::Temp, "max=84.85", std::nullopt},
                          Case{ExtraKind::Temp, "crit=", std::nullopt},
                          Case{ExtraKind::Temp, "crit=1e999,emergency=x", std::nullopt},
                          Case{ExtraKind::Temp, "", std::nullopt},
                          Case{ExtraKind::Fan, "crit=100", std::nullopt}}) {
        CatalogEntry e;
        e.kind = c.kind;
        e.limits = c.limits;
        EXPECT_EQ(criticalLimit(e), c.critical) << c.limits;
    }
}

TEST(MonitorExtras, PromSamplesCarryChipSensorLabelAndName) {
    ExtrasRig r;
    r.start();
    r.monitor.renameExtra(kNvme, "Games drive");
    const std::vector<ExtraSample> samples = extraSamples(r.monitor.extras());
    ASSERT_EQ(samples.size(), 3U);  // the watched ones only
    EXPECT_EQ(samples[2].chip, "nvme-pci-0100");
    EXPECT_EQ(samples[2].sensor, "temp1");
    EXPECT_EQ(samples[2].label, "Composite");
    EXPECT_EQ(samples[2].name, "Games drive");
    EXPECT_EQ(samples[2].unit, ExtraSample::Unit::Celsius);
    EXPECT_EQ(samples[1].unit, ExtraSample::Unit::Rpm);
    ExportSnapshot s;
    s.extras = samples;
    const std::string text = expositionText(s);
    EXPECT_NE(text.find("velmon_sensor_temperature_celsius{chip=\"nvme-pci-0100\",sensor=\"temp1\",label=\"Composite\","
                        "name=\"Games drive\"} 41.85\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("velmon_warning_state 0\n"), std::string::npos);
}

TEST(MonitorExtras, NotificationListsTheTwelveFirstThenTheExtrasAndClosesWhenAllAreNormal) {
    ExtrasRig r;
    r.start();
    FakeNotificationsForExtras notices;
    AlarmNotifier notifier(notices, true);
    r.sensor.extraValues[kNvme] = 86000;
    r.tick(10);
    r.sensor[SensorChannel::CpuTemp] = 99;
    r.tick(10);
    ASSERT_TRUE(r.state(kNvme).alarm);
    ASSERT_TRUE(r.alarm(SensorChannel::CpuTemp));
    notifier.update(r.monitor.alarms(), r.monitor.readings(), r.monitor.thresholds(), r.monitor.extras());
    ASSERT_EQ(notices.calls.size(), 1U);
    const std::string body = notices.calls[0].substr(notices.calls[0].rfind('|') + 1);
    EXPECT_EQ(body.substr(body.find('\n') + 1), "NVMe drive 86 °C, warning at 84.9 °C or more");
    EXPECT_EQ(body.rfind("CPU Temperature: ", 0), 0U) << body;
    EXPECT_EQ(alarmPage(r.monitor.alarms(), r.monitor.extras()), Page::Temp);  // the twelve's page first

    // The twelve normal, the drive still hot: the text follows.
    r.sensor[SensorChannel::CpuTemp] = 45;
    r.tick(10);
    notifier.update(r.monitor.alarms(), r.monitor.readings(), r.monitor.thresholds(), r.monitor.extras());
    ASSERT_EQ(notices.calls.size(), 2U);
    EXPECT_EQ(notices.calls[1], std::string("show|") + kTipWarning + "|NVMe drive 86 °C, warning at 84.9 °C or more");
    r.sensor.extraValues[kNvme] = 50000;
    r.tick(10);
    notifier.update(r.monitor.alarms(), r.monitor.readings(), r.monitor.thresholds(), r.monitor.extras());
    ASSERT_EQ(notices.calls.size(), 3U);
    EXPECT_EQ(notices.calls[2], "close");
    EXPECT_FALSE(notifier.shown());
}

TEST(MonitorExtras, HistoryHearsEachReadOfAWatchedExtraAndAGapForAFailedOne) {
    ExtrasRig r;
    std::vector<std::pair<int, std::optional<float>>> heard;
    r.monitor.setOnExtraReading([&heard](int c, std::optional<float> v) { heard.emplace_back(c, v); });
    r.start();
    // At load: the fan, then the two watched temperatures; never the shown or the junk.
    ASSERT_EQ(heard.size(), 3U);
    EXPECT_EQ(heard[0], (std::pair<int, std::optional<float>>{kGpuFan, 0.0F}));
    EXPECT_EQ(heard[2], (std::pair<int, std::optional<float>>{kNvme, 41.85F}));
    heard.clear();
    r.sensor.extraValues.erase(kNvme);
    r.tick(5);
    EXPECT_EQ(heard.size(), 3U);
    EXPECT_NE(std::find(heard.begin(), heard.end(), std::pair<int, std::optional<float>>{kNvme, std::nullopt}),
              heard.end());
}

TEST(MonitorExtras, HistoryKeepsAnExtraByItsIdAcrossARunWithOtherSensors) {
    ExtrasRig r;
    r.start();
    const auto nvme = extraHistoryChannel(r.monitor.extras().at(kNvme));
    const auto gpu = extraHistoryChannel(r.monitor.extras().at(kGpuEdge));
    ASSERT_TRUE(nvme && gpu);
    EXPECT_EQ(nvme->key, "nvme-pci-0100/temp1");
    EXPECT_EQ(nvme->caption, "NVMe drive");
    EXPECT_EQ(nvme->unit, "°C");
    EXPECT_EQ(extraHistoryChannel(r.monitor.extras().at(kGpuFan))->unit, "RPM");

    std::vector<HistoryChannel> before = boardHistoryChannels();
    before.push_back(*gpu);
    before.push_back(*nvme);
    History h(before);
    h.add(13, 1797149411, 86.0F);
    const std::string bytes = h.save();
    // The next run watches the drive only, and the GPU no longer.
    std::vector<HistoryChannel> after = boardHistoryChannels();
    after.push_back(*nvme);
    History back(after);
    ASSERT_EQ(back.load(platform::ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
              History::Load::Loaded);
    EXPECT_EQ(back.readingAt(12, 1797149411), 86.0F);
}

TEST(MonitorExtras, TheirPageIsAFifthPageOnlyWhereThereAreExtras) {
    Rig plain;
    plain.monitor.load();
    const int disables = plain.tmrMonitor.disables;
    plain.monitor.pageButtonPressed(4);
    EXPECT_EQ(plain.view.visible.count({Ctl::PagePanel, 4}), 0U);
    EXPECT_EQ(plain.tmrMonitor.disables, disables);  // not even paused, as any unknown button

    ExtrasRig r;
    r.start();
    r.view.windowVisible = true;
    r.monitor.pageButtonPressed(4);
    EXPECT_TRUE(pageShown(r.view, 4));
    for (int p = 0; p < 4; ++p) EXPECT_FALSE(pageShown(r.view, p)) << p;
    r.monitor.pageButtonPressed(0);
    EXPECT_FALSE(pageShown(r.view, 4));
    EXPECT_TRUE(pageShown(r.view, 0));
}

TEST(MonitorExtras, OffSilencesAnExtraInWarningAndOnBringsItBack) {
    ExtrasRig r;
    r.startGpuHot();
    ASSERT_TRUE(r.state(kGpuEdge).alarm);
    r.taskbar.menuOff();
    EXPECT_FALSE(r.tmrWarn.enabled);
    EXPECT_FALSE(r.tmrMonitor.enabled);
    EXPECT_EQ(r.monitor.trayRecord().hIcon, TrayImage::Off);
    r.taskbar.menuOn();
    r.beeper.order.clear();
    r.monitor.tmrWarnTick();
    EXPECT_EQ(r.beeper.order, "sssS");
    EXPECT_EQ(trayTip(r.monitor.trayRecord()), kTipWarning);
}

}  // namespace
}  // namespace velmon::test
