#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// The twelve channels in the order Velmon visits them: the order of the
// reading exports (ZORV_READINGS of zorv.h) and of every channel mask. A new
// channel goes at the end, with its row below and its export there.
enum class Channel : int { CpuFan, PowerFan, ChassisFan, CpuTemp, MbTemp, In0, In1, In2, In3, In4, In5, In6 };
inline constexpr int kChannelCount = 12;

enum class ChannelKind { Fan, Temp, Volt };

// Each channel once: its kind, its name in the file source, the scenario
// files and the maps of zorv.conf, its description in listings, a rail's
// nominal volts (0: a core input, which has none of its own), the system's
// own default thresholds (those of the LM78 board; RPM, degrees Celsius, mV;
// 0 where the channel has no such end) and the simulated board's reading:
// its centre and largest drift either side, in the unit of the export, well
// inside those thresholds.
struct ChannelRow {
    Channel channel;
    ChannelKind kind;
    std::string_view name;
    std::string_view description;
    double nominalVolts;
    std::int32_t systemLower, systemUpper;
    double simCentre, simDrift;
};
inline constexpr std::array<ChannelRow, kChannelCount> kChannels = {{
    {Channel::CpuFan, ChannelKind::Fan, "cpu_fan", "CPU fan", 0, 2800, 0, 4500, 120},
    {Channel::PowerFan, ChannelKind::Fan, "power_fan", "Power fan", 0, 2700, 0, 3300, 90},
    {Channel::ChassisFan, ChannelKind::Fan, "chassis_fan", "Chassis fan", 0, 1800, 0, 2400, 80},
    {Channel::CpuTemp, ChannelKind::Temp, "cpu_temp", "CPU temperature", 0, 0, 80, 45, 2.4},
    {Channel::MbTemp, ChannelKind::Temp, "mb_temp", "Mainboard temperature", 0, 0, 50, 33, 1.4},
    {Channel::In0, ChannelKind::Volt, "in0", "VCORE", 0, 1500, 3700, 2000, 30},
    {Channel::In1, ChannelKind::Volt, "in1", "Second core", 0, 1300, 3700, 2000, 30},
    {Channel::In2, ChannelKind::Volt, "in2", "+3.3V", 3.3, 2900, 3900, 3300, 35},
    {Channel::In3, ChannelKind::Volt, "in3", "+5V", 5.0, 4500, 5500, 5000, 60},
    {Channel::In4, ChannelKind::Volt, "in4", "+12V", 12.0, 11000, 13000, 12000, 150},
    {Channel::In5, ChannelKind::Volt, "in5", "-12V", -12.0, -13700, -10300, -12000, 150},
    {Channel::In6, ChannelKind::Volt, "in6", "-5V", -5.0, -5700, -4300, -5000, 60},
}};
// The table is indexed by channel: each row in its place.
static_assert([] {
    for (std::size_t i = 0; i < kChannels.size(); ++i)
        if (static_cast<std::size_t>(kChannels[i].channel) != i) return false;
    return true;
}());

inline constexpr const ChannelRow& channelRow(Channel c) { return kChannels[static_cast<std::size_t>(c)]; }
inline constexpr ChannelKind kindOf(Channel c) { return channelRow(c).kind; }
inline constexpr bool isVoltage(Channel c) { return kindOf(c) == ChannelKind::Volt; }
inline constexpr bool isFan(Channel c) { return kindOf(c) == ChannelKind::Fan; }
// The kind as GetSensorList names it.
inline constexpr const char* kindWord(Channel c) {
    return kindOf(c) == ChannelKind::Fan ? "fan" : kindOf(c) == ChannelKind::Temp ? "temp" : "in";
}

inline constexpr std::array<std::string_view, kChannelCount> kChannelNames = [] {
    std::array<std::string_view, kChannelCount> names{};
    for (const ChannelRow& r : kChannels) names[static_cast<std::size_t>(r.channel)] = r.name;
    return names;
}();

inline constexpr std::string_view channelName(Channel c) { return channelRow(c).name; }

inline std::optional<Channel> channelFromName(std::string_view name) {
    for (int i = 0; i < kChannelCount; ++i)
        if (kChannelNames[static_cast<std::size_t>(i)] == name) return static_cast<Channel>(i);
    return std::nullopt;
}

// Where a channel's default warning threshold comes from; the numbers are the export's.
enum class DefaultOrigin : std::int32_t { System = 0, Chip = 1, Today = 2 };

// A channel's default on this machine. Fans: lower in RPM (warns at or
// below). Temperatures: upper in whole degrees Celsius (warns at or above).
// Voltages: lower and upper in mV on the 0.1 V steps (warns unless strictly
// between). System: both 0, the caller keeps its own defaults.
struct ChannelDefault {
    DefaultOrigin origin = DefaultOrigin::System;
    std::int32_t lower = 0;
    std::int32_t upper = 0;
    std::string why;  // the limit or the reason behind it, for listings: "crit 100 C"
    bool operator==(const ChannelDefault&) const = default;
};
using ChannelDefaults = std::array<ChannelDefault, kChannelCount>;

// Nearest integer, clamped to the 16-bit range; NaN reads 0.
inline std::int16_t clamp16(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    if (r >= std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
    if (r <= std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(r);
}

// Why a value from a chip is none its kind can have (a chip's error code, or
// past what a part can measure), in a few words: "stuck at -128 C". Empty for
// a plausible value. Units: RPM, degrees Celsius, volts.
std::string implausibleWhy(Channel channel, double value);

}  // namespace zorv
