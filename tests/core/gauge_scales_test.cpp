// The gauges on a machine whose chips the library knows: dials that end near
// the fans' speeds, thermometers of 10 °C slots that hold an idle reading,
// rail readings with the decimals that tell them from their limits, and a
// lost sensor's gauge shown as lost. The LM78 board keeps its fixed scales.
#include <gtest/gtest.h>

#include "Fakes.h"
#include "GaugeScales.h"
#include "MachineDefaults.h"
#include "ProgramFolderTest.h"

#include <algorithm>
#include <tuple>

namespace velmon {
namespace {

using SC = SensorChannel;
using O = DefaultOrigin;

TEST(FanFullScale, EndsNearTheFansSpeedAndThreshold) {
    struct Row {
        int speed, threshold, full;
    };
    for (const Row& r : {Row{0, 300, 2500}, Row{720, 300, 2500}, Row{1150, 300, 2500}, Row{2000, 300, 2500},
                         Row{2001, 300, 2500 * 2}, Row{900, 2100, 5000}, Row{2410, 1800, 5000}, Row{4000, 0, 5000},
                         Row{4560, 2800, 10000}, Row{12000, 0, 10000}, Row{0, 9999, 10000}}) {
        EXPECT_EQ(fanFullScale(r.speed, r.threshold), r.full) << r.speed << " " << r.threshold;
    }
}

TEST(GaugeSteps, TwoDegreesPerStepFromTheBase) {
    struct Row {
        int celsius, base, step, steps;
    };
    for (const Row& r : {Row{48, 0, 2, 24}, Row{49, 0, 2, 24}, Row{97, 0, 2, 48}, Row{-5, 0, 2, -3},
                         Row{33, 10, 2, 21}, Row{48, 40, 1, 48}, Row{-5, 40, 1, -5}}) {
        EXPECT_EQ(gaugeSteps(r.celsius, r.base, r.step), r.steps) << r.celsius << " " << r.base << " " << r.step;
    }
    for (int steps = 0; steps <= 50; ++steps) EXPECT_EQ(gaugeSteps(gaugeCelsius(steps, 0, 2), 0, 2), steps);
}

TEST(MachineGaugeBase, FromZeroRaisedOnlyForADefaultBeyond98) {
    struct Row {
        int threshold, base;
    };
    for (const Row& r : {Row{60, 0}, Row{95, 0}, Row{97, 0}, Row{98, 0}, Row{99, 10}, Row{110, 20}, Row{150, 60}}) {
        EXPECT_EQ(machineGaugeBaseFor(r.threshold), r.base) << r.threshold;
        EXPECT_LE(r.threshold, r.base + 98) << r.threshold;
    }
}

TEST(FineVolts, AsManyDecimalsAsTellTheReadingFromItsLimits) {
    struct Row {
        float volts, upper, lower;
        const char* text;
    };
    for (const Row& r : {Row{2.88F, 3.6F, 2.9F, "2.88"},     // 2.9 beside a limit of 2.9
                         Row{3.344F, 3.6F, 3.0F, "3.3"},     // one decimal tells it
                         Row{2.9F, 3.6F, 2.9F, "2.9"},       // at the limit: the same text
                         Row{3.3004F, 3.6F, 3.3F, "3.3"},    // within a millivolt
                         Row{12.06F, 12.1F, 11.0F, "12.06"}, Row{12.04F, 12.1F, 11.0F, "12.0"},
                         Row{-12.04F, -10.3F, -12.0F, "-12.04"}, Row{2.8951F, 3.6F, 2.9F, "2.895"},
                         Row{3.35F, 3.6F, 3.0F, "3.3"}}) {  // the system's rounding for one decimal
        EXPECT_EQ(fineVoltText(r.volts, r.upper, r.lower), r.text) << r.volts;
    }
}

// A desktop of today, read through a library that knows its chip.
class TodaysGauges : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        r.sensor[SC::CpuFan] = 1150;
        r.sensor[SC::PowerFan] = 2410;
        r.sensor[SC::ChassisFan] = 4560;
        r.sensor[SC::CpuTemp] = 48;
        r.sensor[SC::MbTemp] = 33;
        r.sensor[SC::In2] = 2880;
        r.sensor.defaults.fill(std::nullopt);
        for (SC f : {SC::CpuFan, SC::PowerFan, SC::ChassisFan})
            r.sensor.defaults[static_cast<std::size_t>(f)] = ChannelDefault{O::Today, 300, 0};
        r.sensor.defaults[static_cast<std::size_t>(SC::CpuTemp)] = ChannelDefault{O::Chip, 0, 95};
        r.sensor.defaults[static_cast<std::size_t>(SC::In2)] = ChannelDefault{O::Chip, 2900, 3600};
    }
    int last(const std::string& what) {
        const auto& d = r.view.draws;
        const auto it = std::find(d.rbegin(), d.rend(), what);
        return it == d.rend() ? -1 : static_cast<int>(d.rend() - it) - 1;
    }
};

TEST_F(TodaysGauges, DialsThermometersAndRailsFitTheMachine) {
    ASSERT_TRUE(r.taskbar.startup());
    // Each dial's scale is set before it is drawn.
    for (const auto& [fan, full, dial] : {std::tuple{0, 2500, "dial 0 300 1150"}, std::tuple{1, 5000, "dial 1 300 2410"},
                                          std::tuple{2, 10000, "dial 2 300 4560"}}) {
        const int scale = last("fanscale " + std::to_string(fan) + " " + std::to_string(full));
        ASSERT_GE(scale, 0) << fan;
        EXPECT_GT(last(dial), scale) << fan;
    }
    // Both thermometers on 2 °C steps from 0 °C: 48 and 33 stand in their tubes.
    EXPECT_EQ(r.view.countDraws("tempstep 0 2"), 1);
    EXPECT_EQ(r.view.countDraws("gauge 0 48 95 0"), 1);
    EXPECT_EQ(r.view.countDraws("gauge 1 33 50 0"), 1);
    // 2.88 V beside its lower limit of 2.9 V, on the page and the Summary.
    EXPECT_EQ(r.view.text(Ctl::VoltLabel, 2), "2.88");
    EXPECT_EQ(r.view.text(Ctl::VoltSummaryValue, 2), "2.88");
    EXPECT_EQ(r.view.text(Ctl::VoltDnLabel, 2).value_or("2.9"), "2.9");
}

TEST_F(TodaysGauges, AFanThatOutrunsItsDialGetsTheNextOne) {
    ASSERT_TRUE(r.taskbar.startup());
    r.monitor.intervals() = {1, 1, 1};
    r.view.draws.clear();
    r.sensor[SC::CpuFan] = 1900;  // still on the 2500 dial
    r.tick();
    EXPECT_EQ(r.view.countDraws("needle 0 1900"), 1);
    EXPECT_EQ(r.view.countDraws("dial 0"), 0);
    r.sensor[SC::CpuFan] = 2300;  // beyond four fifths of it
    r.tick();
    EXPECT_EQ(r.view.countDraws("fanscale 0 5000"), 1);
    EXPECT_EQ(r.view.countDraws("dial 0 300 2300"), 1);
    // A threshold spun beyond the dial's reach redraws it on a larger one.
    r.view.draws.clear();
    for (int i = 0; i < 37; ++i) r.monitor.fanSpinChanged(0, true);
    EXPECT_EQ(r.view.countDraws("fanscale 0 10000"), 0);  // 4000: four fifths of 5000
    EXPECT_EQ(r.view.countDraws("zone 0 4000"), 1);
    r.monitor.fanSpinChanged(0, true);
    EXPECT_EQ(r.view.countDraws("fanscale 0 10000"), 1);  // 4100
    EXPECT_EQ(r.view.countDraws("dial 0 4100 2300"), 1);
}

TEST_F(TodaysGauges, ReadingsFollowInTheirDecimals) {
    ASSERT_TRUE(r.taskbar.startup());
    r.monitor.intervals() = {1, 1, 1};
    r.sensor[SC::In2] = 2870;  // rounds to 2.9 as before: no new bar, a new text
    r.tick();
    EXPECT_EQ(r.view.text(Ctl::VoltLabel, 2), "2.87");
    r.sensor[SC::In2] = 3312;
    r.tick();
    EXPECT_EQ(r.view.text(Ctl::VoltLabel, 2), "3.3");
    EXPECT_EQ(r.view.text(Ctl::VoltSummaryValue, 2), "3.3");
}

TEST_F(TodaysGauges, ALostSensorsGaugeIsShownLostUntilItReadsAgain) {
    ASSERT_TRUE(r.taskbar.startup());
    r.monitor.intervals() = {1, 1, 1};
    r.view.draws.clear();
    r.sensor.failures = (1 << static_cast<int>(SC::CpuFan)) | (1 << static_cast<int>(SC::CpuTemp)) |
                        (1 << static_cast<int>(SC::In2));
    r.tick();
    for (SC c : {SC::CpuFan, SC::CpuTemp, SC::In2})
        EXPECT_EQ(r.view.countDraws("lost " + std::to_string(static_cast<int>(c))), 1) << static_cast<int>(c);
    EXPECT_EQ(r.view.text(Ctl::FanSpeedLabel, 0), "no reading");
    EXPECT_EQ(r.view.text(Ctl::VoltLabel, 2), "no reading");
    r.tick();  // said once
    EXPECT_EQ(r.view.countDraws("lost"), 3);
    r.sensor.failures = 0;
    r.tick();
    EXPECT_EQ(r.view.countDraws("needle 0 1150"), 1);
    EXPECT_EQ(r.view.countDraws("gauge 0 48 95 0"), 1);
    EXPECT_EQ(r.view.text(Ctl::VoltLabel, 2), "2.88");
}

// A source changed while running to one without the machine's defaults
// takes the fixed scales back.
TEST_F(TodaysGauges, ASourceWithoutTheMachinesDefaultsBringsTheFixedScalesBack) {
    ASSERT_TRUE(r.taskbar.startup());
    r.view.draws.clear();
    r.sensor.defaults.fill(std::nullopt);
    r.monitor.sensorsChanged();
    // The CPU and power fans' dials of 2500 and 5000 go back to 10000; the
    // chassis fan's was 10000 already.
    EXPECT_EQ(r.view.countDraws("fanscale 0 10000"), 1);
    EXPECT_EQ(r.view.countDraws("fanscale 1 10000"), 1);
    EXPECT_EQ(r.view.countDraws("fanscale 2"), 0);
    EXPECT_EQ(r.view.countDraws("tempstep 0 1"), 1);
    EXPECT_EQ(r.view.countDraws("tempstep 1 1"), 1);
    r.view.draws.clear();
    r.monitor.sensorsChanged();  // nothing more to take back
    EXPECT_EQ(r.view.countDraws("fanscale"), 0);
    EXPECT_EQ(r.view.countDraws("tempstep"), 0);
}

class SystemGauges : public test::ProgramFolderTest {};

TEST_F(SystemGauges, TheLm78KeepsItsFixedScales) {
    r.sensor[SC::CpuFan] = 4560;
    r.sensor[SC::CpuTemp] = 45;
    r.sensor[SC::In2] = 3312;
    ASSERT_TRUE(r.taskbar.startup());
    EXPECT_EQ(r.view.countDraws("fanscale"), 0);
    EXPECT_EQ(r.view.countDraws("tempstep"), 0);
    EXPECT_EQ(r.view.text(Ctl::VoltLabel, 2).value_or(""), "");  // the bar's drawing writes it
}

}  // namespace
}  // namespace velmon
