// Threshold drags split in two: the page's piece turns pointer rows into
// values, the monitor takes values only for an end that a drag holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Fakes.h"
#include "ThresholdDrag.h"

namespace velmon {
namespace {

using test::Rig;
using SC = SensorChannel;

std::string name(SensorChannel c) { return channelInfo(c).library; }

// A core that answers the drag's questions from `scale` and notes what it hears.
struct CoreLog final : MainWindowEvents {
    ThresholdScale scale;
    std::vector<std::string> heard;
    void thresholdDragStarted(SensorChannel c, Place end) override {
        heard.push_back("start " + name(c) + (end == Place::Upper ? " up" : " down"));
    }
    // A value heard moves its end, as the monitor does.
    void thresholdDragged(SensorChannel c, Place end, float v) override {
        heard.push_back((end == Place::Upper ? "up " : "down ") + name(c) + " " + std::to_string(std::lround(v * 10)));
        (end == Place::Upper ? scale.upper : scale.lower) = v;
    }
    void thresholdBarPassed(SensorChannel c) override { heard.push_back("passed " + name(c)); }
    [[nodiscard]] ThresholdScale thresholdScale(SensorChannel) const override { return scale; }

    void tmrMonitorTick() override {}
    void tmrWarnTick() override {}
    void fanCheckClicked(int, bool) override {}
    void fanSpinChanged(int, bool) override {}
    void formActivated() override {}
    void pageButtonPressed(int) override {}
    void windowClosedByOval() override {}
    void temperatureGaugeReleased(int) override {}
    void temperaturePageReleased() override {}
    void voltageBarReleased() override {}
    void voltageMarkerReleased(bool) override {}
    void voltagePageReleased() override {}
    void backgroundReleased() override {}
};

TEST(ThresholdDragPiece, AnUnwatchedChannelHearsNothing) {
    CoreLog core;  // watched: false
    ThresholdDrag drag{&core};
    drag.temperaturePointerPressed(0, 8);
    drag.voltageMarkerPressed(3, true, 2);
    drag.voltageBarMoved(3, 20);
    core.scale.draggingUpper = true;  // even a drag the core thinks held: no row, no value
    drag.voltageBarMoved(3, 20);
    EXPECT_TRUE(core.heard.empty());
}

TEST(ThresholdDragPiece, GaugeStepsOfTwoDegreesOnAMachinesScale) {
    CoreLog core;
    core.scale = {.watched = true, .base = 0, .degreesPerStep = 2};
    ThresholdDrag drag{&core};
    drag.temperaturePointerPressed(1, 8.4);  // grabbed at row 8
    drag.temperatureGaugeMoved(1, 20);       // not held yet: nothing
    core.scale.draggingUpper = true;
    drag.temperatureGaugeMoved(1, 6);    // delta -2: the top, 50 steps of 2 °C
    drag.temperatureGaugeMoved(1, 14);   // delta 6: 46 steps
    drag.temperatureGaugeMoved(1, 124);  // delta 116: off the scale
    EXPECT_EQ(core.heard, (std::vector<std::string>{"start mb_temp up", "up mb_temp 1000", "up mb_temp 920"}));
}

TEST(ThresholdDragPiece, EachHeldEndOfABandMovesThenTheChannelIsJudged) {
    struct Case {
        const char* what;
        bool up, down;
        double y;
        std::vector<std::string> heard;
    };
    // Bar of +5V: scale 3 … 7 V, band 4.5 … 5.5 V, grabbed at row 0.
    const std::vector<Case> cases{
        {"passing over", false, false, 60, {"passed in3"}},
        {"upper held", true, false, 6, {"up in3 70"}},
        {"upper refused", true, false, 3, {"passed in3"}},
        {"lower held", false, true, 142, {"passed in3", "down in3 31"}},
        {"lower refused", false, true, 143, {"passed in3", "passed in3"}},
        // Both held: the upper moves first and bounds the lower as it is now.
        {"both, upper refused", true, true, 100, {"passed in3", "down in3 43"}},
        {"both, upper moved", true, true, 70, {"up in3 51", "passed in3"}},
    };
    for (const Case& c : cases) {
        CoreLog core;
        core.scale = {.watched = true, .base = 3, .upper = 5.5F, .lower = 4.5F};
        ThresholdDrag drag{&core};
        drag.voltageMarkerPressed(3, true, 0);
        core.heard.clear();
        core.scale.draggingUpper = c.up;
        core.scale.draggingLower = c.down;
        drag.voltageBarMoved(3, c.y);
        EXPECT_EQ(core.heard, c.heard) << c.what;
    }
}

// Values reach the monitor only for an end a drag holds, and only such as a
// page can give; anything else leaves thresholds, texts and drawings alone.
TEST(ThresholdValues, RefusedWithoutAHeldEndOrAUsableValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        SensorChannel start;
        Place startEnd;
        SensorChannel channel;
        Place end;
        float value;
    };
    const Case cases[] = {
        {"no drag held", SC::In4, Place::Upper, SC::CpuTemp, Place::Upper, 60},
        {"the other gauge's drag", SC::MbTemp, Place::Upper, SC::CpuTemp, Place::Upper, 60},
        {"a gauge has no lower end", SC::CpuTemp, Place::Upper, SC::CpuTemp, Place::Lower, 60},
        {"not a number", SC::CpuTemp, Place::Upper, SC::CpuTemp, Place::Upper, nan},
        {"beyond any stored degrees", SC::CpuTemp, Place::Upper, SC::CpuTemp, Place::Upper, 1e9F},
        {"the other end of the band", SC::In3, Place::Upper, SC::In3, Place::Lower, 4.0F},
        {"a band's end not a number", SC::In3, Place::Upper, SC::In3, Place::Upper, nan},
        {"a fan's threshold is no drag's", SC::CpuFan, Place::Lower, SC::CpuFan, Place::Lower, 900},
        {"a reading is no end", SC::In3, Place::Reading, SC::In3, Place::Reading, 6.0F},
        {"no such channel", SC::In3, Place::Upper, static_cast<SensorChannel>(kChannelCount), Place::Upper, 6.0F},
    };
    for (const Case& c : cases) {
        Rig r;
        r.monitor.load();
        r.monitor.thresholdDragStarted(c.start, c.startEnd);
        const WarningThresholds before = r.monitor.thresholds();
        const auto texts = r.view.texts;
        r.view.draws.clear();
        r.monitor.thresholdDragged(c.channel, c.end, c.value);
        EXPECT_EQ(r.monitor.thresholds().temp, before.temp) << c.what;
        EXPECT_EQ(r.monitor.thresholds().volUp, before.volUp) << c.what;
        EXPECT_EQ(r.monitor.thresholds().volDn, before.volDn) << c.what;
        EXPECT_EQ(r.monitor.thresholds().fan, before.fan) << c.what;
        EXPECT_EQ(r.view.texts, texts) << c.what;
        EXPECT_TRUE(r.view.draws.empty()) << c.what;
    }
}

TEST(ThresholdValues, TheScaleIsAskedNotCopied) {
    Rig r;
    r.monitor.load();
    ThresholdScale s = r.monitor.thresholdScale(SC::In3);
    EXPECT_TRUE(s.watched);
    EXPECT_FALSE(s.draggingUpper || s.draggingLower);
    EXPECT_EQ(s.base, 3);
    EXPECT_FLOAT_EQ(s.upper, 5.5F);
    EXPECT_FLOAT_EQ(s.lower, 4.5F);
    r.monitor.thresholdDragStarted(SC::In3, Place::Lower);
    r.monitor.thresholdDragged(SC::In3, Place::Lower, 4.0F);
    s = r.monitor.thresholdScale(SC::In3);
    EXPECT_TRUE(s.draggingLower);
    EXPECT_FALSE(s.draggingUpper);
    EXPECT_FLOAT_EQ(s.lower, 4.0F);
    EXPECT_EQ(r.view.text(Ctl::VoltDnLabel, 3), "4.0");
    r.monitor.voltageBarReleased();
    EXPECT_FALSE(r.monitor.thresholdScale(SC::In3).draggingLower);

    s = r.monitor.thresholdScale(SC::CpuTemp);
    EXPECT_EQ(s.base, 40);
    EXPECT_EQ(s.degreesPerStep, 1);
    EXPECT_FLOAT_EQ(s.upper, 80.0F);
    EXPECT_FALSE(r.monitor.thresholdScale(static_cast<SensorChannel>(-1)).watched);
}

}  // namespace
}  // namespace velmon
