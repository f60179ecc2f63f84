// A channel taken whole out of the monitor's per-kind state, and the one rule
// per kind it is judged by.
#include <gtest/gtest.h>

#include "ChannelState.h"

namespace velmon {
namespace {

// Every channel has values of its own, so a state taken from the wrong slot shows.
struct Board {
    // Voltage bounds are left as WarningThresholds builds them; the rows' voltage limits (1.5 to
    // 3.7, 2.9 to 3.9, 11.0 to 13.0, -5.7 to -4.3) come from there.
    ChannelReadings readings;
    WarningThresholds thresholds;
    AlarmState alarms;
    Board() {
        readings.fan = {1100, 0, 640};
        readings.temp = {52, 38};
        readings.rounded = {1.2F, 1.3F, 3.3F, 5.1F, 12.2F, -12.1F, -5.0F};
        thresholds.fan = {700, 600, 500};
        thresholds.installed = {true, false, true};
        thresholds.temp = {85, 60};
        // Only In4's alarm flag is set, so its row alone expects an alarm.
        alarms.flags[slot(SensorChannel::In4)] = true;
    }
};

struct Expected {
    SensorChannel channel;
    float reading, lower, upper;
    bool installed, alarm;
};

// Fans take their threshold as lower and 0 as upper, temperatures the reverse, and voltages take
// both. Temperatures and voltages count as installed with no flag of their own, and the default
// watch marks every row watched.
TEST(ChannelStateTest, EachChannelIsTakenFromItsOwnSlot) {
    const Board b;
    const Expected rows[] = {
        {SensorChannel::CpuFan, 1100, 700, 0, true, false},   {SensorChannel::PowerFan, 0, 600, 0, false, false},
        {SensorChannel::ChassisFan, 640, 500, 0, true, false}, {SensorChannel::CpuTemp, 52, 0, 85, true, false},
        {SensorChannel::MbTemp, 38, 0, 60, true, false},       {SensorChannel::In0, 1.2F, 1.5F, 3.7F, true, false},
        {SensorChannel::In2, 3.3F, 2.9F, 3.9F, true, false},   {SensorChannel::In4, 12.2F, 11.0F, 13.0F, true, true},
        {SensorChannel::In6, -5.0F, -5.7F, -4.3F, true, false},
    };
    for (const Expected& e : rows) {
        const ChannelState s = channelState(e.channel, b.readings, b.thresholds, b.alarms);
        SCOPED_TRACE(channelInfo(e.channel).name);
        EXPECT_EQ(s.channel, e.channel);
        EXPECT_FLOAT_EQ(s.reading, e.reading);
        EXPECT_FLOAT_EQ(s.lower, e.lower);
        EXPECT_FLOAT_EQ(s.upper, e.upper);
        EXPECT_EQ(s.installed, e.installed);
        EXPECT_EQ(s.alarm, e.alarm);
        EXPECT_TRUE(s.watched);
    }
}

// A ChannelWatch with the power fan not fitted and the mainboard temperature not present marks
// just those two unwatched. The CPU temperature stays watched.
TEST(ChannelStateTest, AChannelNotWatchedSaysSo) {
    const Board b;
    ChannelWatch watch;
    watch.fans.fitted = {1, 0, 1};
    watch.presence.flags[slot(SensorChannel::MbTemp)] = false;
    EXPECT_FALSE(channelState(SensorChannel::PowerFan, b.readings, b.thresholds, {}, watch).watched);
    EXPECT_FALSE(channelState(SensorChannel::MbTemp, b.readings, b.thresholds, {}, watch).watched);
    EXPECT_TRUE(channelState(SensorChannel::CpuTemp, b.readings, b.thresholds, {}, watch).watched);
}

struct VerdictCase {
    const char* what;
    ChannelState state;
    Verdict verdict;
};

// The helpers fill ChannelState in order: channel, watched, installed, two further flags left
// false, then reading, lower bound, upper bound and drive. A fan's threshold goes in the lower
// bound and a temperature's in the upper.
ChannelState fan(float rpm, float threshold, bool installed = true, std::optional<int> drive = std::nullopt) {
    ChannelState s{SensorChannel::CpuFan, true, installed, false, false, rpm, threshold, 0, drive};
    return s;
}
ChannelState temp(float celsius, float threshold) {
    return {SensorChannel::MbTemp, true, true, false, false, celsius, 0, threshold, std::nullopt};
}
ChannelState volt(float volts, float lower, float upper) {
    return {SensorChannel::In3, true, true, false, false, volts, lower, upper, std::nullopt};
}
ChannelState failed(ChannelState s) {
    s.failed = true;
    return s;
}

TEST(ChannelStateTest, EachKindIsJudgedByItsOwnRule) {
    const VerdictCase cases[] = {
        {"fan above its threshold", fan(1100, 700), Verdict::Normal},
        {"fan at its threshold", fan(700, 700), Verdict::Warning},
        {"fan the user says is not there", fan(0, 700, false), Verdict::Unjudged},
        {"fan stopped with its drive off", fan(0, 700, true, 0), Verdict::Normal},
        {"fan at 0 without a drive to read", fan(0, 700, true), Verdict::Warning},
        {"failed fan read", failed(fan(0, 700)), Verdict::Unjudged},
        {"temperature below its threshold", temp(59, 60), Verdict::Normal},
        {"temperature a fraction below", temp(59.9F, 60), Verdict::Normal},
        {"temperature at its threshold", temp(60, 60), Verdict::Warning},
        {"failed temperature read", failed(temp(127, 60)), Verdict::Unjudged},
        {"voltage inside its band", volt(5.1F, 4.5F, 5.5F), Verdict::Normal},
        {"voltage on its upper end", volt(5.5F, 4.5F, 5.5F), Verdict::Warning},
        {"voltage on its lower end", volt(4.5F, 4.5F, 5.5F), Verdict::Warning},
    };
    for (const VerdictCase& c : cases) EXPECT_EQ(verdictOf(c.state), c.verdict) << c.what;
}

// pastThreshold is how far a reading is beyond its threshold. For a fan it is threshold minus
// speed (700 - 500 = 200), for a temperature reading minus threshold (70 - 60 = 10), and for a
// voltage the distance beyond the nearer end (5.8 - 5.5 = 0.3, 4.5 - 4.0 = 0.5), negative inside
// the band. thresholdEnds lists one end for fans and temperatures and both for voltages.
TEST(ChannelStateTest, HowFarPastAndWhichEndsFollowTheKind) {
    EXPECT_DOUBLE_EQ(pastThreshold(fan(500, 700)), 200.0);
    EXPECT_DOUBLE_EQ(pastThreshold(temp(70, 60)), 10.0);
    EXPECT_NEAR(pastThreshold(volt(5.8F, 4.5F, 5.5F)), 0.3, 1e-6);
    EXPECT_NEAR(pastThreshold(volt(4.0F, 4.5F, 5.5F)), 0.5, 1e-6);
    EXPECT_LT(pastThreshold(volt(5.0F, 4.5F, 5.5F)), 0.0);
    EXPECT_EQ(thresholdEnds(fan(0, 700)), (std::vector<float>{700}));
    EXPECT_EQ(thresholdEnds(temp(0, 60)), (std::vector<float>{60}));
    EXPECT_EQ(thresholdEnds(volt(0, 4.5F, 5.5F)), (std::vector<float>{4.5F, 5.5F}));
}

}  // namespace
}  // namespace velmon
