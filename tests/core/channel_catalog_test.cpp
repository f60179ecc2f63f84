// The catalogue of the twelve channels against the system's own table: kind
// and index, the Summary captions, the settings keys and which channel a page
// shows; and that each place keeps its own name for a channel.
#include <gtest/gtest.h>

#include <string>

#include "ChannelCatalog.h"
#include "MonitorState.h"

namespace velmon::test {
namespace {

std::string text(const char* s) { return s ? s : "(none)"; }

struct Row {
    SensorChannel channel;
    ChannelKind kind;
    int index;
    const char* summary;
    const char* lowerKey;
    const char* upperKey;
    const char* installedKey;
    bool shown;
};

using K = ChannelKind;
using S = SensorChannel;

const Row kRows[] = {
    {S::CpuFan, K::Fan, 0, "CPU:", "CPUFan", nullptr, "CPUInst", true},
    {S::PowerFan, K::Fan, 1, "Power:", "PowerFan", nullptr, "PowerInst", true},
    {S::ChassisFan, K::Fan, 2, "Chassis:", "ChassisFan", nullptr, "ChassisInst", true},
    {S::CpuTemp, K::Temperature, 0, "CPU:", nullptr, "CPUTemp", nullptr, true},
    {S::MbTemp, K::Temperature, 1, "Mainboard:", nullptr, "MBTemp", nullptr, true},
    {S::In0, K::Voltage, 0, "VCORE:", "VolDn0", "VolUp0", nullptr, true},
    {S::In1, K::Voltage, 1, "2.5Vb:", "VolDn1", "VolUp1", nullptr, false},
    {S::In2, K::Voltage, 2, "+3.3V:", "VolDn2", "VolUp2", nullptr, true},
    {S::In3, K::Voltage, 3, "+5V:", "VolDn3", "VolUp3", nullptr, true},
    {S::In4, K::Voltage, 4, "+12V:", "VolDn4", "VolUp4", nullptr, true},
    {S::In5, K::Voltage, 5, "-12V:", "VolDn5", "VolUp5", nullptr, true},
    {S::In6, K::Voltage, 6, "-5V:", "VolDn6", "VolUp6", nullptr, true},
};

TEST(ChannelCatalog, EveryChannelAsTheSystemNamesIt) {
    ASSERT_EQ(std::size(kRows), static_cast<std::size_t>(kChannelCount));
    for (const Row& r : kRows) {
        const ChannelInfo& info = channelInfo(r.channel);
        SCOPED_TRACE(info.name);
        EXPECT_EQ(info.channel, r.channel);
        EXPECT_EQ(kindOf(r.channel), r.kind);
        EXPECT_EQ(indexOf(r.channel), r.index);
        EXPECT_EQ(channelOf(r.kind, r.index), r.channel);
        EXPECT_EQ(text(info.summary), text(r.summary));
        EXPECT_EQ(text(info.lowerKey), text(r.lowerKey));
        EXPECT_EQ(text(info.upperKey), text(r.upperKey));
        EXPECT_EQ(text(info.installedKey), text(r.installedKey));
        EXPECT_EQ(info.shown, r.shown);
    }
}

TEST(ChannelCatalog, KindHelpersAgreeWithTheCatalogue) {
    EXPECT_EQ(countOf(ChannelKind::Fan), kFanCount);
    EXPECT_EQ(countOf(ChannelKind::Temperature), kTempCount);
    EXPECT_EQ(countOf(ChannelKind::Voltage), kVoltCount);
    EXPECT_EQ(fanChannel(2), SensorChannel::ChassisFan);
    EXPECT_EQ(tempChannel(1), SensorChannel::MbTemp);
    EXPECT_EQ(voltChannel(0), SensorChannel::In0);
    // An index outside its kind names no channel, not a channel of the next kind.
    EXPECT_EQ(static_cast<int>(channelOf(ChannelKind::Fan, 3)), kChannelCount);
    EXPECT_EQ(static_cast<int>(channelOf(ChannelKind::Voltage, -1)), kChannelCount);
    ChannelPresence all;
    EXPECT_FALSE(all.fan(3));
    EXPECT_FALSE(all.temp(2));
}

// The second core input has a different name in each place, and each place
// keeps its own.
TEST(ChannelCatalog, EachPlaceKeepsItsOwnName) {
    const struct {
        SensorChannel channel;
        const char* ChannelInfo::*field;
        const char* text;
    } cases[] = {
        {SensorChannel::In1, &ChannelInfo::summary, "2.5Vb:"},
        {SensorChannel::In1, &ChannelInfo::name, "2.5Vb"},
        {SensorChannel::In1, &ChannelInfo::dialog, "Second Core"},
        {SensorChannel::In1, &ChannelInfo::page, "VCORE"},
        {SensorChannel::In1, &ChannelInfo::library, "in1"},
        {SensorChannel::In1, &ChannelInfo::metric, "in1"},
        {SensorChannel::In1, &ChannelInfo::metricGroup, "vcore2"},
        {SensorChannel::MbTemp, &ChannelInfo::name, "Mainboard Temperature"},
        {SensorChannel::MbTemp, &ChannelInfo::dialog, "Mainboard Temp"},
        {SensorChannel::MbTemp, &ChannelInfo::library, "mb_temp"},
        {SensorChannel::MbTemp, &ChannelInfo::historyKey, "mb-temp"},
        {SensorChannel::MbTemp, &ChannelInfo::metric, "mainboard_temp"},
        // The CPU fan's dial tip has its trailing blank.
        {SensorChannel::CpuFan, &ChannelInfo::pictureTip, "CPU Fan "},
    };
    for (const auto& c : cases) EXPECT_EQ(text(channelInfo(c.channel).*c.field), c.text) << c.text;
}

}  // namespace
}  // namespace velmon::test
