// The polling cycle feeds history: a value for each read of a watched
// channel, in its group's turn; nothing for a channel that is not watched; a
// gap for a failed read, never a 0.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "Fakes.h"

namespace velmon {
namespace {

using test::Rig;
using Heard = std::vector<std::pair<SensorChannel, std::optional<float>>>;

struct FeedRig : Rig {
    Heard heard;
    FeedRig() {
        monitor.setOnReading([this](SensorChannel c, std::optional<float> v) { heard.emplace_back(c, v); });
    }
};

TEST(HistoryFeed, EachReadOfAWatchedChannelInItsGroupsTurn) {
    FeedRig r;
    r.monitor.fanConfiguration().fitted = {1, 0, 1};  // no power fan on this board
    r.monitor.load();
    r.heard.clear();
    r.monitor.intervals() = {1, 2, 5};
    r.sensor[SensorChannel::In2] = 3312;  // a +3.3 V rail the panel shows as 3.3
    r.tick(5);
    std::map<SensorChannel, int> reads;
    for (const auto& [c, v] : r.heard) {
        ASSERT_TRUE(v.has_value());
        ++reads[c];
    }
    EXPECT_EQ(reads[SensorChannel::CpuFan], 5);
    EXPECT_EQ(reads.count(SensorChannel::PowerFan), 0U) << "a fan the board does not have was recorded";
    EXPECT_EQ(reads[SensorChannel::CpuTemp], 2);
    EXPECT_EQ(reads[SensorChannel::In3], 1);
    // Values as read: whole RPM and degrees, volts to the millivolt, not
    // rounded to the tenth the panel shows.
    const auto valueOf = [&](SensorChannel c) {
        for (const auto& [ch, v] : r.heard)
            if (ch == c) return *v;
        return -1.0F;
    };
    EXPECT_EQ(valueOf(SensorChannel::CpuFan), 4000);
    EXPECT_EQ(valueOf(SensorChannel::CpuTemp), 45);
    EXPECT_FLOAT_EQ(valueOf(SensorChannel::In3), 5.0F);
    EXPECT_FLOAT_EQ(valueOf(SensorChannel::In2), 3.312F);
}

TEST(HistoryFeed, AFailedReadIsAGap) {
    for (const SensorChannel channel : {SensorChannel::CpuFan, SensorChannel::CpuTemp, SensorChannel::In4}) {
        SCOPED_TRACE(static_cast<int>(channel));
        FeedRig r;
        r.monitor.load();
        r.heard.clear();
        r.sensor[channel] = 0;
        r.sensor.failures = 1 << static_cast<int>(channel);
        r.tick(5);
        int gaps = 0;
        for (const auto& [c, v] : r.heard) {
            if (c == channel) {
                EXPECT_FALSE(v.has_value()) << "a failed read was recorded as " << *v;
                ++gaps;
            } else {
                EXPECT_TRUE(v.has_value());
            }
        }
        EXPECT_EQ(gaps, 1);
    }
}

}  // namespace
}  // namespace velmon
