// When the export publishes, what it publishes from the monitor, and that
// hearing the monitor's news leaves the core's behaviour as it was.
#include <gtest/gtest.h>

#include "Fakes.h"
#include "MetricsExport.h"
#include "SummaryDump.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace velmon::test {
namespace {

bool hasLine(const std::string& text, const std::string& line) {
    return text.find("\n" + line + "\n") != std::string::npos || text.rfind(line + "\n", 0) == 0;
}

struct ExportRig : Rig {
    std::vector<std::string> texts;
    std::int64_t now = 1765389600000;
    MetricsExporter exporter{monitor, [this] { return taskbar.isOn(); }, [this] { return now; }, "1.3.0",
                             [this](const std::string& t) { texts.push_back(t); }};

    // The event loop has handled an event and is about to wait.
    void settle() { monitor.news().changed(); }

    void start() {
        ASSERT_TRUE(taskbar.startup());
        exporter.started();
    }
    void tapTicks(int n) {
        for (int i = 0; i < n; ++i) {
            now += 1000;
            monitor.tmrMonitorTick();
        }
    }
    const std::string& last() const { return texts.back(); }
};

TEST(Exporter, PublishesAtStartAndAfterEachTickThatRead) {
    ExportRig r;
    r.start();
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_TRUE(hasLine(r.last(), "velmon_last_reading_timestamp_seconds 1765389600")) << r.last();
    EXPECT_TRUE(hasLine(r.last(), "velmon_fan_speed_rpm{fan=\"cpu\"} 4000"));

    // Intervals of 5 s: ticks 1 to 4 read nothing.
    r.tapTicks(4);
    EXPECT_EQ(r.texts.size(), 1u);
    r.sensor[SensorChannel::CpuFan] = 3900;
    r.tapTicks(1);
    ASSERT_EQ(r.texts.size(), 2u);
    EXPECT_TRUE(hasLine(r.last(), "velmon_fan_speed_rpm{fan=\"cpu\"} 3900"));
    EXPECT_TRUE(hasLine(r.last(), "velmon_last_reading_timestamp_seconds 1765389605"));

    // With the fan group read every second, every tick publishes.
    r.monitor.intervals().fan = 1;
    r.tapTicks(3);
    EXPECT_EQ(r.texts.size(), 5u);
}

TEST(Exporter, PublishesWhenAnEventChangesTheWarningState) {
    ExportRig r;
    r.sensor[SensorChannel::CpuFan] = 0;
    r.start();
    ASSERT_EQ(r.texts.size(), 1u);
    EXPECT_TRUE(hasLine(r.last(), "velmon_warning_state 1"));
    EXPECT_TRUE(hasLine(r.last(), "velmon_channel_alarm{channel=\"cpu_fan\"} 1"));

    r.monitor.pageButtonPressed(0);  // changes nothing the export shows
    r.settle();
    r.monitor.tmrWarnTick();
    r.settle();
    EXPECT_EQ(r.texts.size(), 1u);

    // The user says the fan is not there: the warning ends at once.
    r.monitor.fanCheckClicked(0, true);
    r.settle();
    ASSERT_EQ(r.texts.size(), 2u);
    EXPECT_TRUE(hasLine(r.last(), "velmon_warning_state 0"));
    EXPECT_TRUE(hasLine(r.last(), "velmon_fan_installed{fan=\"cpu\"} 0"));
    // The time of the last reading stays that of the reading.
    EXPECT_TRUE(hasLine(r.last(), "velmon_last_reading_timestamp_seconds 1765389600"));
}

TEST(Exporter, OffAndOnArePublished) {
    ExportRig r;
    r.start();
    r.taskbar.menuOff();
    r.settle();
    ASSERT_EQ(r.texts.size(), 2u);
    EXPECT_TRUE(hasLine(r.last(), "velmon_monitoring 0"));
    EXPECT_FALSE(r.tmrMonitor.enabled);
    r.taskbar.menuOn();
    r.settle();
    ASSERT_EQ(r.texts.size(), 3u);
    EXPECT_TRUE(hasLine(r.last(), "velmon_monitoring 1"));
}

TEST(Exporter, VoltsAreUnroundedAndUnconfiguredFansLeftOut) {
    ExportRig r;
    r.sensor[SensorChannel::In2] = 3349;
    r.sensor[SensorChannel::In5] = -12151;
    r.monitor.fanConfiguration().fitted[1] = 0;
    r.monitor.load();
    r.exporter.started();
    EXPECT_FLOAT_EQ(r.monitor.readings().rounded[2], 3.3F);
    EXPECT_TRUE(hasLine(r.last(), "velmon_voltage_volts{input=\"3.3v\"} 3.349"));
    EXPECT_TRUE(hasLine(r.last(), "velmon_voltage_volts{input=\"-12v\"} -12.151"));
    EXPECT_EQ(r.last().find("velmon_fan_speed_rpm{fan=\"power\"}"), std::string::npos);
    EXPECT_TRUE(hasLine(r.last(), "velmon_channel_present{channel=\"power_fan\"} 0"));
    EXPECT_TRUE(hasLine(r.last(), "velmon_channel_present{channel=\"chassis_fan\"} 1"));
}

TEST(Exporter, ChannelsTheLibraryCannotMeasureHaveNoReading) {
    ExportRig r;
    // A laptop: the CPU fan, both temperatures and +3.3 V only (bits 0, 3, 4, 7).
    r.sensor.mask = 0b0000'1001'1001;
    r.start();
    EXPECT_TRUE(hasLine(r.last(), "velmon_channel_present{channel=\"cpu_fan\"} 1"));
    EXPECT_TRUE(hasLine(r.last(), "velmon_channel_present{channel=\"cpu_temp\"} 1"));
    EXPECT_TRUE(hasLine(r.last(), "velmon_channel_present{channel=\"mainboard_temp\"} 1"));
    EXPECT_TRUE(hasLine(r.last(), "velmon_channel_present{channel=\"in2\"} 1"));
    for (const char* ch : {"power_fan", "chassis_fan", "in0", "in1", "in3", "in4", "in5", "in6"}) {
        EXPECT_TRUE(hasLine(r.last(), std::string("velmon_channel_present{channel=\"") + ch + "\"} 0")) << ch;
    }
    EXPECT_EQ(r.last().find("velmon_voltage_volts{input=\"5v\"}"), std::string::npos) << r.last();
    EXPECT_EQ(r.last().find("velmon_voltage_volts{input=\"12v\"}"), std::string::npos);
    EXPECT_EQ(r.last().find("velmon_fan_speed_rpm{fan=\"chassis\"}"), std::string::npos);
    EXPECT_TRUE(hasLine(r.last(), "velmon_warning_state 0"));
}

TEST(Exporter, NothingBeforeStart) {
    ExportRig r;
    r.monitor.tmrMonitorTick();
    r.taskbar.menuOff();
    r.settle();
    EXPECT_TRUE(r.texts.empty());
}

// The same user session with and without an export listening leaves the
// core, the view, the tray and the beeper in the same state.
TEST(Exporter, ListeningLeavesTheCoreAsItWas) {
    const auto session = [](Rig& rig, MetricsExporter* exporter) {
        MainWindowEvents& window = rig.monitor;
        TaskbarEvents& tray = rig.taskbar;
        const auto settle = [&rig] { rig.monitor.news().changed(); };
        ASSERT_TRUE(rig.taskbar.startup());
        if (exporter != nullptr) exporter->started();
        rig.monitor.intervals() = {1, 2, 3};
        for (int i = 0; i < 4; ++i) window.tmrMonitorTick();
        rig.sensor[SensorChannel::CpuFan] = 0;
        rig.sensor[SensorChannel::In3] = 5600;
        for (int i = 0; i < 3; ++i) {
            window.tmrMonitorTick();
            window.tmrWarnTick();
            settle();
        }
        window.fanSpinChanged(1, true);
        settle();
        window.fanCheckClicked(0, true);
        settle();
        ThresholdDrag drags{&window};
        drags.temperaturePointerPressed(0, 50);
        drags.temperatureGaugeMoved(0, 20);
        window.temperatureGaugeReleased(0);
        settle();
        tray.menuOff();
        settle();
        tray.menuOn();
        settle();
        window.tmrWarnTick();
        settle();
    };
    Rig plain;
    session(plain, nullptr);
    ExportRig tapped;
    session(tapped, &tapped.exporter);

    EXPECT_GT(tapped.texts.size(), 3u);
    EXPECT_EQ(tapped.monitor.alarms().flags, plain.monitor.alarms().flags);
    EXPECT_EQ(tapped.monitor.thresholds().fan, plain.monitor.thresholds().fan);
    EXPECT_EQ(tapped.monitor.thresholds().temp, plain.monitor.thresholds().temp);
    EXPECT_EQ(tapped.view.draws, plain.view.draws);
    EXPECT_EQ(tapped.view.visible, plain.view.visible);
    EXPECT_EQ(tapped.beeper.order, plain.beeper.order);
    EXPECT_EQ(tapped.tray.calls.size(), plain.tray.calls.size());
    EXPECT_EQ(tapped.tmrMonitor.enabled, plain.tmrMonitor.enabled);
    EXPECT_EQ(tapped.tmrWarn.enabled, plain.tmrWarn.enabled);
}

struct CountingObserver : MonitorObserver {
    int ticks = 0, changes = 0;
    void ticked() override { ++ticks; }
    void changed() override { ++changes; }
};

// The export and any other observer (the test dump, the history) hear each
// polling tick once, from the monitor itself; a second subscription is no
// second hearing, and one that left hears nothing more.
TEST(MonitorNews, ExportAndOtherObserversHearEachTickOnce) {
    ExportRig r;
    CountingObserver other, gone;
    r.monitor.news().subscribe(other);
    r.monitor.news().subscribe(other);
    r.monitor.news().subscribe(gone);
    r.start();
    r.monitor.intervals().fan = 1;
    const std::size_t published = r.texts.size();
    r.tapTicks(3);
    EXPECT_EQ(r.texts.size(), published + 3);
    EXPECT_EQ(other.ticks, 3);
    EXPECT_EQ(other.changes, 0);

    r.monitor.news().unsubscribe(gone);
    r.tapTicks(1);
    r.settle();
    EXPECT_EQ(other.ticks, 4);
    EXPECT_EQ(other.changes, 1);
    EXPECT_EQ(gone.ticks, 3);
    EXPECT_EQ(r.texts.size(), published + 4);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The export and the end-to-end tests' dump, both listening: each tick that
// read is one publication and one look; the dump's file is rewritten only
// when what it shows changed.
TEST(MonitorNews, ExportAndDumpHearEachTickOnce) {
    ExportRig r;
    const std::string path = ::testing::TempDir() + "velmon-dump-" + std::to_string(::getpid());
    int looks = 0;
    app::SummaryDump dump(r.monitor.news(), path, [&](app::SummaryDump::Texts& texts) {
        ++looks;
        texts["fan 0"] = std::to_string(r.monitor.readings().fan[0]);
        texts["tray"] = trayTip(r.monitor.trayRecord());
    });
    r.start();
    r.monitor.intervals().fan = 1;
    const std::size_t published = r.texts.size();
    r.tapTicks(2);
    EXPECT_EQ(r.texts.size(), published + 2);
    EXPECT_EQ(looks, 2);
    EXPECT_EQ(fileText(path), "fan 0 = 4000\ntray = " + trayTip(r.monitor.trayRecord()) + "\n");

    r.sensor[SensorChannel::CpuFan] = 3900;
    r.tapTicks(1);
    EXPECT_EQ(r.texts.size(), published + 3);
    EXPECT_EQ(looks, 3);
    EXPECT_EQ(fileText(path).rfind("fan 0 = 3900\n", 0), 0u) << fileText(path);
    std::remove(path.c_str());
}

// An exporter that is gone no longer hears the monitor.
TEST(MonitorNews, ExporterLeavesWhenDestroyed) {
    Rig r;
    ASSERT_TRUE(r.taskbar.startup());
    int published = 0;
    {
        MetricsExporter e{r.monitor, [] { return true; }, [] { return std::int64_t{0}; }, "1.3.0",
                          [&published](const std::string&) { ++published; }};
        e.started();
    }
    ASSERT_EQ(published, 1);
    r.monitor.intervals().fan = 1;
    r.monitor.tmrMonitorTick();
    r.monitor.news().changed();
    EXPECT_EQ(published, 1);
}

TEST(MetricsDirectory, CommandLineWinsAndRelativeSettingsAreRefused) {
    const std::optional<std::string> none;
    const struct {
        std::optional<std::string> commandLine, setting;
        const char* directory;
        bool message;
    } cases[] = {
        {none, none, "", false},
        {none, std::string("/var/lib/prometheus/node-exporter"), "/var/lib/prometheus/node-exporter", false},
        {none, std::string("  /srv/metrics \t"), "/srv/metrics", false},
        {none, std::string(""), "", false},
        {none, std::string("metrics"), "", true},
        {std::string("/tmp/m"), std::string("/var/lib/x"), "/tmp/m", false},
        {std::string("m"), std::string("/var/lib/x"), "/home/u/m", false},
        {std::string("m"), std::string("relative"), "/home/u/m", false},
    };
    for (const auto& c : cases) {
        const MetricsDirectoryChoice choice = chooseMetricsDirectory(c.commandLine, c.setting, "/home/u");
        EXPECT_EQ(choice.directory, c.directory) << c.commandLine.value_or("-") << " " << c.setting.value_or("-");
        EXPECT_EQ(!choice.message.empty(), c.message) << choice.message;
    }
}

}  // namespace
}  // namespace velmon::test

namespace velmon::test {
namespace {

// A machine of today with a GPU: its reading and alarm flag go out with the
// chip, the sensor, the driver's label and the user's name; its warning is
// the warning state.
TEST(Exporter, WatchedExtraSensorsGoOutWithTheirLabels) {
    ExportRig r;
    r.sensor.today = true;
    r.sensor.catalog =
        "sensor\t0\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU edge\tedge\t52\tcrit=100\t100\twatch\tcrit 100 C from amdgpu\n"
        "sensor\t1\tnct6798-isa-0290/temp5\ttemp\tboard\tAUXTIN2\tAUXTIN2\t127\t-\t-\tjunk\treads 127 C: not connected\n";
    r.sensor.extraValues = {{0, 52000}, {1, 127000}};
    r.start();
    const std::string labels = R"({chip="amdgpu-pci-0300",sensor="temp1",label="edge",name="GPU edge"})";
    EXPECT_TRUE(hasLine(r.last(), "velmon_sensor_temperature_celsius" + labels + " 52")) << r.last();
    EXPECT_TRUE(hasLine(r.last(), "velmon_sensor_alarm" + labels + " 0"));
    EXPECT_EQ(r.last().find("nct6798"), std::string::npos);  // junk is not watched, not exported

    r.sensor.extraValues[0] = 104000;
    r.tapTicks(10);
    EXPECT_TRUE(hasLine(r.last(), "velmon_sensor_temperature_celsius" + labels + " 104"));
    EXPECT_TRUE(hasLine(r.last(), "velmon_sensor_alarm" + labels + " 1"));
    EXPECT_TRUE(hasLine(r.last(), "velmon_warning_state 1"));
    EXPECT_TRUE(hasLine(r.last(), "velmon_channel_alarm{channel=\"cpu_temp\"} 0"));
}

}  // namespace
}  // namespace velmon::test
