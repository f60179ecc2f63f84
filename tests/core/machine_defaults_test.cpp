// Default thresholds that fit the machine: the library's answer per channel,
// checked by what the gauges can show; the system's defaults where it has none.
#include <gtest/gtest.h>

#include "Fakes.h"
#include "LibraryBinding.h"
#include "MachineDefaults.h"
#include "ProgramFolderTest.h"

namespace velmon {
namespace {

using SC = SensorChannel;
using O = DefaultOrigin;

// Fan answers carry their minimum RPM in the lower field and leave upper at zero.
ChannelDefault fan(std::int32_t rpm, O o = O::Today) { return {o, rpm, 0}; }
// Temperature answers carry their limit in the upper field and leave lower at zero.
ChannelDefault temp(std::int32_t c, O o = O::Today) { return {o, 0, c}; }
// Rail answers are a lower and upper pair in thousandths of a volt, as the division by 100 and
// then by 10 in the checks below shows; unlike fan and temp, they default to the chip's origin.
ChannelDefault band(std::int32_t lo, std::int32_t hi, O o = O::Chip) { return {o, lo, hi}; }

// One channel's answer from the fake sensor, and whether machineDefaults is expected to keep it or
// fall back to the system's value.
struct Case {
    const char* name;
    SC channel;
    ChannelDefault answer;
    bool taken;
};

class Answers : public ::testing::TestWithParam<Case> {};

// The channel's index picks the field to check: 0 to 2 are fans, 3 and 4 are temperatures, and 5
// onward are rails offset by 5.
TEST_P(Answers, TakenOnlyWhereTheGaugesCanShowThem) {
    const Case& c = GetParam();
    test::FakeSensor sensor;
    sensor.defaults[static_cast<std::size_t>(c.channel)] = c.answer;
    // A default-constructed ChannelPresence is used here as having every channel present, so each
    // answer is asked for.
    const MachineDefaults d = machineDefaults(sensor, ChannelPresence{});
    const WarningThresholds system;
    const auto i = static_cast<std::size_t>(c.channel);
    EXPECT_EQ(d.origin[i], c.taken ? c.answer.origin : O::System);
    if (i < 3) {
        EXPECT_EQ(d.thresholds.fan[i], c.taken ? c.answer.lower : system.fan[i]);
    } else if (i < 5) {
        EXPECT_EQ(d.thresholds.temp[i - 3], c.taken ? c.answer.upper : system.temp[i - 3]);
    } else {
        // Truncating division is exact only because every rail value in the rows is a multiple of
        // 100; for example, 3000 and 3600 give 3.0 and 3.6. Off-step values round outward, which
        // the next test checks.
        EXPECT_EQ(d.thresholds.volDn[i - 5], c.taken ? static_cast<float>(c.answer.lower / 100) / 10.0F : system.volDn[i - 5]);
        EXPECT_EQ(d.thresholds.volUp[i - 5], c.taken ? static_cast<float>(c.answer.upper / 100) / 10.0F : system.volUp[i - 5]);
    }
}

// The rows test each gate: a fan of 0 or 10000 is refused while 9999 is kept, 65261 and -273 °C
// are refused, and reversed, empty or 0 to 255000 bands fall back.
INSTANTIATE_TEST_SUITE_P(
    Channels, Answers,
    ::testing::Values(Case{"FanOfToday", SC::CpuFan, fan(300), true},
                      Case{"FanMinimumOfTheChip", SC::ChassisFan, fan(450, O::Chip), true},
                      Case{"FanAtTheSpinBounds", SC::PowerFan, fan(9999), true},
                      Case{"FanOfZeroWouldNeverWarn", SC::CpuFan, fan(0), false},
                      Case{"FanBeyondTheDial", SC::CpuFan, fan(10000), false},
                      Case{"CpuOfToday", SC::CpuTemp, temp(95), true},
                      Case{"BoardLimit", SC::MbTemp, temp(75, O::Chip), true},
                      Case{"PlaceholderLimit", SC::CpuTemp, temp(65261), false},
                      Case{"BelowFreezing", SC::MbTemp, temp(-273), false},
                      Case{"RailBand", SC::In2, band(3000, 3600), true},
                      Case{"NegativeRailBand", SC::In5, band(-13200, -10800), true},
                      Case{"ReversedBand", SC::In3, band(5500, 4500), false},
                      Case{"EmptyBand", SC::In4, band(0, 0), false},
                      Case{"BiosNonsense", SC::In2, band(0, 255000), false}),
    [](const auto& row) { return std::string(row.param.name); });

// 3040 rounds down to 3.0 V and 3560 rounds up to 3.6 V, so the band on the gauge never sits
// inside the machine's band.
TEST(MachineDefaults, BandsAreRoundedOutwardToTheMarkersSteps) {
    test::FakeSensor sensor;
    sensor.defaults[static_cast<std::size_t>(SC::In2)] = band(3040, 3560);
    const MachineDefaults d = machineDefaults(sensor, ChannelPresence{});
    EXPECT_EQ(d.thresholds.volDn[2], 3.0F);
    EXPECT_EQ(d.thresholds.volUp[2], 3.6F);
}

TEST(MachineDefaults, AbsentChannelsAreNotAsked) {
    test::FakeSensor sensor;
    sensor.defaults.fill(fan(300));
    // Only CpuFan's bit is set, so each other channel must keep a zero count of asks.
    const auto presence = ChannelPresence::fromMask(1 << static_cast<int>(SC::CpuFan));
    const MachineDefaults d = machineDefaults(sensor, presence);
    for (int c = 1; c < kChannelCount; ++c) EXPECT_EQ(sensor.defaultAsks[static_cast<std::size_t>(c)], 0) << c;
    EXPECT_EQ(d.thresholds.fan[0], 300);
    // ChassisFan is not present, so the fake's 300 is never read and the system's value stays.
    EXPECT_EQ(d.thresholds.fan[1], 2700);
}

// With an empty fake, every group and the gauge base must equal the system's values.
TEST(MachineDefaults, WithoutAnswersEverythingIsTheSystems) {
    test::FakeSensor sensor;
    const MachineDefaults d = machineDefaults(sensor, ChannelPresence{});
    const WarningThresholds system;
    EXPECT_EQ(d.thresholds.fan, system.fan);
    EXPECT_EQ(d.thresholds.temp, system.temp);
    EXPECT_EQ(d.thresholds.volUp, system.volUp);
    EXPECT_EQ(d.thresholds.volDn, system.volDn);
    EXPECT_EQ(d.gaugeBase, kGaugeBase);
}

// The rows show the base rising in steps of 10 until the threshold is at most base + 48. Gauge 0
// never goes below 40 and gauge 1 never below 10; for example, 89 exceeds 40 + 48 = 88, so gauge 0
// moves to 50, where 98 holds it.
TEST(GaugeBase, RaisedUntilThePointerCanGoAboveTheDefault) {
    struct Row {
        int gauge, threshold, base;
    };
    for (const Row& r : {Row{0, 80, 40}, Row{0, 88, 40}, Row{0, 89, 50}, Row{0, 95, 50}, Row{0, 97, 50},
                         Row{0, 99, 60}, Row{0, 105, 60}, Row{1, 50, 10}, Row{1, 58, 10}, Row{1, 75, 30},
                         Row{1, 2, 10}}) {
        const int base = gaugeBaseFor(r.gauge, r.threshold);
        EXPECT_EQ(base, r.base) << r.gauge << " " << r.threshold;
        // This is the rule each row must meet: the top of the scale is base + 48.
        EXPECT_LE(r.threshold, base + 48) << r.threshold;
    }
}

// A desktop of today: fans idling at 600-900 RPM, a processor at 50 °C.
class TodaysMachine : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        r.sensor[SC::CpuFan] = 700;
        r.sensor[SC::PowerFan] = 900;
        r.sensor[SC::ChassisFan] = 600;
        r.sensor[SC::CpuTemp] = 50;
        r.sensor[SC::MbTemp] = 38;
        // Clearing every default first leaves the rails with no answer, so they keep the system's
        // values while fans and temperatures are set below.
        r.sensor.defaults.fill(std::nullopt);
        for (SC f : {SC::CpuFan, SC::PowerFan, SC::ChassisFan}) r.sensor.defaults[static_cast<std::size_t>(f)] = fan(300);
        r.sensor.defaults[static_cast<std::size_t>(SC::CpuTemp)] = temp(95, O::Chip);
        r.sensor.defaults[static_cast<std::size_t>(SC::MbTemp)] = temp(75);
    }
};

// Idle readings of 50 and 38 °C sit below limits of 95 and 75 °C, and fans of 600 to 900 RPM sit
// above 300, so startup raises no alarm.
TEST_F(TodaysMachine, FirstStartIsQuietAndWarnsOnRealFaults) {
    ASSERT_TRUE(r.taskbar.startup());
    EXPECT_FALSE(r.monitor.alarms().any());
    EXPECT_EQ(r.monitor.thresholds().fan, (std::array<std::int16_t, 3>{300, 300, 300}));
    EXPECT_EQ(r.monitor.thresholds().temp, (std::array<std::int16_t, 2>{95, 75}));
    // The gauges are drawn on scales of 10 °C slots from 0 °C, which reach
    // the defaults and hold the idle readings in their tubes.
    EXPECT_EQ(r.view.countDraws("gauge 0 50 95 0"), 1);
    EXPECT_EQ(r.view.countDraws("gauge 1 38 75 0"), 1);

    // Intervals of one tick make each tick() read every group, so each reading change below is
    // judged on the next tick.
    r.monitor.intervals() = {1, 1, 1};
    r.sensor[SC::CpuTemp] = 85;  // a healthy full load
    r.tick();
    EXPECT_FALSE(r.monitor.alarms().any());
    r.sensor[SC::CpuTemp] = 99;
    r.tick();
    EXPECT_TRUE(r.alarm(SC::CpuTemp));
    r.sensor[SC::CpuTemp] = 50;
    r.sensor[SC::ChassisFan] = 0;  // a stopped fan
    r.tick();
    EXPECT_FALSE(r.alarm(SC::CpuTemp));
    EXPECT_TRUE(r.alarm(SC::ChassisFan));
}

// Settings hold only the CPU fan and CPU temperature; every other channel still takes the
// machine's default.
TEST_F(TodaysMachine, SavedThresholdsWin) {
    r.settings.values = {{"CPUFan", "500"}, {"CPUTemp", "70"}};
    ASSERT_TRUE(r.taskbar.startup());
    EXPECT_EQ(r.monitor.thresholds().fan[0], 500);
    EXPECT_EQ(r.monitor.thresholds().fan[1], 300);
    EXPECT_EQ(r.monitor.thresholds().temp[0], 70);
    // The scale stays where the machine's default put it.
    EXPECT_EQ(r.view.countDraws("gauge 0 50 70 0"), 1);
}

// The drag reaches 100 at the top and 2 at the bottom, and the alarm follows each new threshold
// right away against the 50 °C reading.
TEST_F(TodaysMachine, TheTemperatureDragCoversTheRaisedScale) {
    ASSERT_TRUE(r.taskbar.startup());
    r.drags.temperaturePointerPressed(0, 8);
    r.drags.temperatureGaugeMoved(0, 6);  // delta -2: the top of the scale
    EXPECT_EQ(r.monitor.thresholds().temp[0], 100);
    // Each step of the pointer is two degrees on the scale of 10 °C slots.
    r.drags.temperatureGaugeMoved(0, 8 + 6);
    EXPECT_EQ(r.monitor.thresholds().temp[0], 92);
    r.drags.temperatureGaugeMoved(0, 8 + 6 + 24);
    EXPECT_EQ(r.monitor.thresholds().temp[0], 72);
    EXPECT_FALSE(r.alarm(SC::CpuTemp));  // 50 °C stays below it
    r.drags.temperatureGaugeMoved(0, 8 + 115);  // the bottom
    // A threshold of 2 °C is below the 50 °C reading, which is why the next line expects the
    // alarm.
    EXPECT_EQ(r.monitor.thresholds().temp[0], 2);
    EXPECT_TRUE(r.alarm(SC::CpuTemp));
    r.monitor.temperatureGaugeReleased(0);
}

// This library answers CpuFan from the chip at 400 and CpuTemp from today's table at 95. It
// reports an origin outside DefaultOrigin for In3 and gives no answer for MbTemp, and none of
// these prompts the user.
TEST(ChannelDefaultBinding, LibraryOriginsAreTakenAndUnknownOnesIgnored) {
    test::FakePrompter prompter;
    ZorvSensorPort port(prompter, [](int) {}, STANDIN_MASKED_DIR);
    const auto cpuFan = port.channelDefault(SC::CpuFan);
    ASSERT_TRUE(cpuFan);
    EXPECT_EQ(cpuFan->origin, O::Chip);
    EXPECT_EQ(cpuFan->lower, 400);
    const auto cpuTemp = port.channelDefault(SC::CpuTemp);
    ASSERT_TRUE(cpuTemp);
    EXPECT_EQ(cpuTemp->origin, O::Today);
    EXPECT_EQ(cpuTemp->upper, 95);
    EXPECT_FALSE(port.channelDefault(SC::In3));  // an origin this program does not know
    EXPECT_FALSE(port.channelDefault(SC::MbTemp));
    EXPECT_TRUE(prompter.infos.empty());
}

// A library in this folder lacks the defaults export, so every channel answers empty and nothing
// is said to the user.
TEST(ChannelDefaultBinding, LibraryWithoutTheExportKeepsTheSystemsDefaults) {
    test::FakePrompter prompter;
    ZorvSensorPort port(prompter, [](int) {}, STANDIN_DIR);
    for (int c = 0; c < kChannelCount; ++c) EXPECT_FALSE(port.channelDefault(static_cast<SC>(c))) << c;
    EXPECT_TRUE(prompter.infos.empty());
}

}  // namespace
}  // namespace velmon
