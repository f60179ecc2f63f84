// The tray's words beyond the system's sentence: the channels in warning
// with their readings under "System is in warning state", and the
// temperature the icon may carry as digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include "Fakes.h"
#include "IniSettingsBackend.h"
#include "TrayReadout.h"

namespace velmon::test {
namespace {

// An amdgpu card and an NVMe drive beside the twelve, as today's library lists them.
constexpr const char* kExtras =
    "sensor\t0\tamdgpu-pci-0300/temp1\ttemp\tgpu\tGPU edge\tedge\t52\tcrit=100,emergency=105\t100\twatch\tcrit 100 C from amdgpu\n"
    "sensor\t1\tnvme-pci-0100/temp1\ttemp\tdrive\tNVMe drive\tComposite\t41.85\tmax=84.85\t84.9\twatch\tmax 84.85 C\n"
    "sensor\t2\tnct6798-isa-0290/temp5\ttemp\tboard\tAUXTIN2\tAUXTIN2\t127\t-\t-\tjunk\treads 127 C: not connected\n";

// The tip's first line as the system's record holds it: the text, a NUL, blanks.
std::array<char, 64> systemTip(const char* text) {
    std::array<char, 64> tip;
    tip.fill(' ');
    std::memcpy(tip.data(), text, std::strlen(text) + 1);
    return tip;
}

struct TipCase {
    const char* what;
    bool today;  // a machine of today with extras, else the LM78 board
    std::function<void(Rig&)> fault;
    const char* detail;
};

TEST(TrayTip, NamesWhatIsInWarningWithItsReadingUnderTheSystemsSentence) {
    const TipCase cases[] = {
        {"one fan", false, [](Rig& r) { r.sensor[SensorChannel::CpuFan] = 0; }, "CPU Fan 0 RPM"},
        {"several, in channel order", false,
         [](Rig& r) {
             r.sensor[SensorChannel::In3] = 4200;
             r.sensor[SensorChannel::CpuTemp] = 99;
             r.sensor[SensorChannel::CpuFan] = 0;
         },
         "CPU Fan 0 RPM\nCPU Temperature 99 °C\n+5V 4.2 V"},
        {"a failed read after the warning", false,
         [](Rig& r) {
             r.sensor[SensorChannel::CpuFan] = 0;
             r.tick(5);
             r.sensor.failures = 1 << static_cast<int>(SensorChannel::CpuFan);
         },
         "CPU Fan no reading"},
        {"extra sensors after the twelve", true,
         [](Rig& r) {
             r.sensor.extraValues[0] = 104000;
             r.sensor.extraValues[1] = 86400;
         },
         "GPU edge 104 °C\nNVMe drive 86 °C"},
        {"the twelve, then an extra", true,
         [](Rig& r) {
             r.sensor[SensorChannel::MbTemp] = 70;
             r.sensor.extraValues[0] = 104000;
         },
         "Mainboard Temperature 70 °C\nGPU edge 104 °C"},
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        if (c.today) {
            r.sensor.today = true;
            r.sensor.catalog = kExtras;
            r.sensor.extraValues = {{0, 52000}, {1, 41850}, {2, 127000}};
        }
        r.monitor.load();
        c.fault(r);
        r.tick(10);  // today's on-delay passes too
        r.monitor.tmrWarnTick();
        const TrayIconRecord& record = r.monitor.trayRecord();
        // The system's field is the system's sentence, byte for byte.
        EXPECT_EQ(record.szTip, systemTip(kTipWarning));
        EXPECT_EQ(record.readout.detail, c.detail);
        EXPECT_TRUE(record.readout.warning);
    }
}

TEST(TrayTip, TheBoardsRecordIsTheSystemsAndTheNormalStateHasNoLines) {
    Rig r;
    r.monitor.load();
    r.sensor[SensorChannel::CpuFan] = 0;
    r.tick(5);
    r.monitor.tmrWarnTick();
    ASSERT_EQ(r.tray.calls.back().op, 'm');
    const TrayIconRecord& warned = r.tray.calls.back().record;
    EXPECT_EQ(warned.szTip, systemTip(kTipWarning));
    EXPECT_EQ(warned.hIcon, TrayImage::Alert);  // the icon's flip is untouched
    EXPECT_EQ(warned.readout.detail, "CPU Fan 0 RPM");
    EXPECT_TRUE(warned.readout.digits.empty()) << "no digits unless asked for";

    // A reading that moves while in warning: the line follows at the next tick.
    r.sensor[SensorChannel::CpuFan] = 1200;
    r.tick(5);
    r.monitor.tmrWarnTick();
    EXPECT_EQ(r.monitor.trayRecord().readout.detail, "CPU Fan 1200 RPM");

    r.sensor[SensorChannel::CpuFan] = 4000;
    r.tick(5);
    r.monitor.tmrWarnTick();
    const TrayIconRecord& normal = r.tray.calls.back().record;
    EXPECT_EQ(normal.szTip, systemTip(kTipNormal));
    EXPECT_EQ(normal.hIcon, TrayImage::Normal);
    EXPECT_EQ(normal.readout, TrayReadout{});
}

TEST(TrayTip, OffAndOnLeaveNoLinesOfAWarningBehind) {
    Rig r;
    ASSERT_TRUE(r.taskbar.startup());
    r.sensor[SensorChannel::CpuTemp] = 99;
    r.tick(5);
    r.monitor.tmrWarnTick();
    ASSERT_FALSE(r.monitor.trayRecord().readout.detail.empty());
    r.taskbar.menuOff();
    EXPECT_EQ(trayTip(r.tray.calls.back().record), kTipOff);
    EXPECT_EQ(r.tray.calls.back().record.readout.detail, "");
    r.taskbar.menuOn();
    EXPECT_EQ(trayTip(r.tray.calls.back().record), kTipNormal);
    EXPECT_EQ(r.tray.calls.back().record.readout.detail, "");
    r.monitor.tmrWarnTick();  // the warning still stands: its lines come back
    EXPECT_EQ(r.tray.calls.back().record.readout.detail, "CPU Temperature 99 °C");
}

TEST(TrayTip, LinesOfEveryKind) {
    ChannelReadings readings;
    readings.fan = {0, 640, 1050};
    readings.temp = {-5, 104};
    readings.volts[0] = 2.88F;
    readings.rounded[0] = 2.9F;
    readings.volts[5] = -10.96F;
    readings.rounded[5] = -11.0F;
    WarningThresholds t;
    t.volDn[0] = 2.9F;
    t.volUp[0] = 3.7F;
    t.volDn[5] = -13.7F;
    t.volUp[5] = -11.0F;
    EXPECT_EQ(trayLine(SensorChannel::ChassisFan, readings, t, false, false), "Chassis Fan 1050 RPM");
    EXPECT_EQ(trayLine(SensorChannel::CpuTemp, readings, t, false, false), "CPU Temperature -5 °C");
    EXPECT_EQ(trayLine(SensorChannel::MbTemp, readings, t, false, false), "Mainboard Temperature 104 °C");
    // The board shows one decimal; today's machines as many as tell the reading from its limit.
    EXPECT_EQ(trayLine(SensorChannel::In0, readings, t, false, false), "VCORE 2.9 V");
    EXPECT_EQ(trayLine(SensorChannel::In0, readings, t, false, true), "VCORE 2.88 V");
    EXPECT_EQ(trayLine(SensorChannel::In5, readings, t, false, true), "-12V -10.96 V");
    EXPECT_EQ(trayLine(SensorChannel::In5, readings, t, true, true), "-12V no reading");
}

TEST(TrayTip, ManyChannelsInWarningAreCountedAfterTheFirstEight) {
    AlarmState alarms;
    alarms.flags.fill(true);
    const std::string detail = trayDetail(alarms, ChannelReadings{}, WarningThresholds{}, SensorHealth{},
                                          ExtraChannels{}, false);
    const auto lines = std::count(detail.begin(), detail.end(), '\n') + 1;
    EXPECT_EQ(lines, kTrayLines + 1);
    EXPECT_TRUE(detail.ends_with("\nand 4 more")) << detail;
    EXPECT_TRUE(detail.starts_with("CPU Fan 0 RPM\nPower Fan 0 RPM\n")) << detail;
}

// ---- Digits ----------------------------------------------------------------------

TEST(TrayDigits, TheSettingsWords) {
    using M = TrayDigitsChoice::Mode;
    const std::pair<const char*, TrayDigitsChoice> cases[] = {
        {"", {}},
        {"  ", {}},
        {"Off", {}},
        {"none", {}},
        {"hottest", {M::Hottest, {}}},
        {" Hottest\r", {M::Hottest, {}}},
        {" \r", {}},
        {"\tGPU edge \r\n", {M::Channel, "GPU edge"}},
        {"GPU edge", {M::Channel, "GPU edge"}},
        {"amdgpu-pci-0300/temp1", {M::Channel, "amdgpu-pci-0300/temp1"}},
    };
    for (const auto& [text, choice] : cases) {
        EXPECT_EQ(parseTrayDigits(text), choice) << '"' << text << '"';
        if (choice.mode != M::Off) {
            EXPECT_EQ(parseTrayDigits(trayDigitsText(choice)), choice);
        }
    }
    EXPECT_EQ(trayDigitsText({}), "Off");
}

TEST(TrayDigits, DigitsOfATemperature) {
    EXPECT_EQ(digitsOf(47.4F), "47");
    EXPECT_EQ(digitsOf(47.5F), "48");
    EXPECT_EQ(digitsOf(104.0F), "104");
    EXPECT_EQ(digitsOf(-5.0F), "-5");
    EXPECT_EQ(digitsOf(-273.15F), "-99");
    EXPECT_EQ(digitsOf(65261.85F), "999");
}

struct DigitsRig : Rig {
    DigitsRig() {
        sensor.today = true;
        sensor.catalog = kExtras;
        sensor.extraValues = {{0, 52000}, {1, 41850}, {2, 127000}};
        sensor[SensorChannel::CpuTemp] = 48;
        sensor[SensorChannel::MbTemp] = 33;
        monitor.load();
    }
    std::string digits(const TrayDigitsChoice& choice, bool* named = nullptr) {
        return trayDigits(choice, {monitor.watch(), monitor.readings(), monitor.health(), monitor.extras()}, named);
    }
};

TEST(TrayDigits, TheHottestWatchedTemperatureOfTheTwelveAndTheExtras) {
    using M = TrayDigitsChoice::Mode;
    DigitsRig r;
    // The GPU at 52 C; the unconnected input at 127 C is junk, never watched.
    EXPECT_EQ(r.digits({M::Hottest, {}}), "52");
    r.sensor[SensorChannel::CpuTemp] = 61;
    r.tick(5);
    EXPECT_EQ(r.digits({M::Hottest, {}}), "61");
    // A failed read is no reading: the next hottest stands.
    r.sensor.failures = 1 << static_cast<int>(SensorChannel::CpuTemp);
    r.tick(5);
    EXPECT_EQ(r.digits({M::Hottest, {}}), "52");
    EXPECT_EQ(r.digits({}), "") << "off: no digits";
}

TEST(TrayDigits, AChosenChannelByNameOrIdAndANameThatIsNone) {
    using M = TrayDigitsChoice::Mode;
    DigitsRig r;
    bool named = false;
    EXPECT_EQ(r.digits({M::Channel, "Mainboard Temperature"}, &named), "33");
    EXPECT_TRUE(named);
    EXPECT_EQ(r.digits({M::Channel, "nvme drive"}, &named), "42");
    EXPECT_TRUE(named);
    EXPECT_EQ(r.digits({M::Channel, "amdgpu-pci-0300/temp1"}, &named), "52");
    EXPECT_TRUE(named);
    // Known, but without a reading: said so, not replaced by another's value.
    r.sensor.extraValues.erase(1);
    r.tick(5);
    EXPECT_EQ(r.digits({M::Channel, "NVMe drive"}, &named), "--");
    EXPECT_TRUE(named);
    // A name that is no temperature here: the hottest, and the caller hears it.
    EXPECT_EQ(r.digits({M::Channel, "CPU Fan"}, &named), "52");
    EXPECT_FALSE(named);
}

TEST(TrayDigits, TheMonitorPutsTheChosenTemperatureInTheRecordAfterEachReading) {
    using M = TrayDigitsChoice::Mode;
    Rig r;
    r.monitor.setTrayDigits({M::Hottest, {}});
    EXPECT_TRUE(r.tray.calls.empty()) << "nothing is shown before the first reading";
    r.monitor.load();
    ASSERT_FALSE(r.tray.calls.empty());
    EXPECT_EQ(r.tray.calls.back().record.readout.digits, "45");
    EXPECT_EQ(r.tray.calls.back().record.hIcon, TrayImage::Normal);

    const auto calls = r.tray.calls.size();
    r.tick(5);  // the same readings: the tray hears nothing
    EXPECT_EQ(r.tray.calls.size(), calls);
    r.sensor[SensorChannel::MbTemp] = 47;
    r.sensor[SensorChannel::CpuTemp] = 44;
    r.tick(5);
    EXPECT_EQ(r.tray.calls.back().record.readout.digits, "47");

    // In warning the digits stay and the warning is marked; the flip goes on.
    r.sensor[SensorChannel::CpuTemp] = 99;
    r.tick(5);
    r.monitor.tmrWarnTick();
    const TrayIconRecord& warned = r.tray.calls.back().record;
    EXPECT_EQ(warned.readout.digits, "99");
    EXPECT_TRUE(warned.readout.warning);
    EXPECT_EQ(warned.hIcon, TrayImage::Alert);
    EXPECT_EQ(trayTip(warned), kTipWarning);

    r.monitor.setTrayDigits({});
    EXPECT_EQ(r.tray.calls.back().record.readout.digits, "") << "switched off at once";
    const auto off = r.tray.calls.size();
    r.tick(5);
    EXPECT_EQ(r.tray.calls.size(), off);
}

TEST(TrayDigits, ANameThatIsNoTemperatureIsSaidOnceAndTheHottestShows) {
    Rig r;
    r.monitor.load();
    r.monitor.setTrayDigits(parseTrayDigits("GPU edge"));  // the board has no GPU
    EXPECT_EQ(r.monitor.trayRecord().readout.digits, "45");
    r.tick(5);
    r.tick(5);
    ASSERT_EQ(r.settings.notes.size(), 1U);
    EXPECT_NE(r.settings.notes[0].find("Digits=GPU edge"), std::string::npos) << r.settings.notes[0];
    r.monitor.setTrayDigits(parseTrayDigits("cpu temperature"));
    EXPECT_EQ(r.settings.notes.size(), 1U);
    EXPECT_EQ(r.monitor.trayRecord().readout.digits, "45");
}

// The menu's choice goes to its own group of the settings file; the monitor's
// group and an edit made meanwhile stay.
TEST(TrayDigits, TheChoiceIsStoredInTheTrayGroup) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/Velmon.ini";
    std::ofstream(path) << "[ZORVMonitor]\nCPUFan=2000\n";
    IniSettingsBackend settings(path);
    EXPECT_EQ(settings.readFrom("Tray", "Digits"), std::nullopt);
    settings.writeTo("Tray", "Digits", trayDigitsText({TrayDigitsChoice::Mode::Hottest, {}}));
    settings.write("CPUTemp", "70");
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    EXPECT_EQ(text.str(), "[ZORVMonitor]\nCPUFan=2000\nCPUTemp=70\n\n[Tray]\nDigits=hottest\n");
    IniSettingsBackend again(path);
    EXPECT_EQ(parseTrayDigits(again.readFrom("Tray", "Digits").value_or("")).mode, TrayDigitsChoice::Mode::Hottest);
}

}  // namespace
}  // namespace velmon::test
