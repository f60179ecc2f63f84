// The process-wide monitor state: configuration, thresholds, readings and
// alarm flags. Plain values; Monitor and Taskbar change them by the rules.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ChannelCatalog.h"
#include "Ports.h"

namespace velmon {

constexpr SensorChannel fanChannel(int fan) { return channelOf(ChannelKind::Fan, fan); }
constexpr SensorChannel tempChannel(int gauge) { return channelOf(ChannelKind::Temperature, gauge); }
constexpr SensorChannel voltChannel(int input) { return channelOf(ChannelKind::Voltage, input); }

// Per-board fan flags from MBFAN.INI; a fan with 0 is never read.
struct FanConfiguration {
    std::array<std::int16_t, kFanCount> fitted{1, 1, 1};  // CPU, POWER, CHASSIS
    [[nodiscard]] bool configured(int fan) const { return fitted[static_cast<std::size_t>(fan)] != 0; }
    // The 16-bit sum of the three values.
    [[nodiscard]] std::int16_t fanCount() const {
        return static_cast<std::int16_t>(fitted[0] + fitted[1] + fitted[2]);
    }
};

// Which of the twelve channels the sensor source can measure, taken once at
// startup from the library's channel mask. A library without the mask has
// them all. An absent channel is never read, never judged and shown as absent.
struct ChannelPresence {
    std::array<bool, kChannelCount> flags = kEveryChannel;
    [[nodiscard]] bool present(SensorChannel channel) const {
        const auto i = static_cast<std::size_t>(channel);
        return i < flags.size() && flags[i];
    }
    [[nodiscard]] bool fan(int i) const { return present(fanChannel(i)); }
    [[nodiscard]] bool temp(int i) const { return present(tempChannel(i)); }
    [[nodiscard]] bool volt(int i) const { return present(voltChannel(i)); }
    // Bit i of the mask stands for channel i in SensorChannel order.
    static ChannelPresence fromMask(std::int32_t mask) {
        ChannelPresence p;
        for (std::size_t i = 0; i < p.flags.size(); ++i) p.flags[i] = ((mask >> i) & 1) != 0;
        return p;
    }
};

// Whether the monitor watches a channel: the sensor library can measure it
// and, for a fan, the board's MBFAN.INI entry fits it. The one question every
// rule asks, the same way for fans, temperatures and voltages: a channel that
// is not watched is never read, never judged, never stored and shown as absent.
struct ChannelWatch {
    FanConfiguration fans;
    ChannelPresence presence;
    [[nodiscard]] bool watched(SensorChannel channel) const {
        if (!presence.present(channel)) return false;
        return kindOf(channel) != ChannelKind::Fan || fans.configured(indexOf(channel));
    }
    [[nodiscard]] bool fan(int i) const { return watched(fanChannel(i)); }
    [[nodiscard]] bool temp(int i) const { return watched(tempChannel(i)); }
    [[nodiscard]] bool volt(int i) const { return watched(voltChannel(i)); }
};

// The watch for the board's MBFAN.INI flags and what the library measures: a
// fan the machine cannot measure is not fitted, whatever the board's entry says.
inline ChannelWatch watchFor(const FanConfiguration& board, const ChannelPresence& presence) {
    ChannelWatch w{board, presence};
    for (int f = 0; f < kFanCount; ++f)
        if (!presence.fan(f)) w.fans.fitted[static_cast<std::size_t>(f)] = 0;
    return w;
}

struct PollingIntervals {
    std::int16_t fan = 5, temp = 5, volt = 5;  // seconds
};

// The system's defaults, as the catalogue gives them.
struct WarningThresholds {
    static constexpr float lowerOf(const ChannelInfo& c) { return c.defaultLower; }
    static constexpr float upperOf(const ChannelInfo& c) { return c.defaultUpper; }
    static constexpr bool yes(const ChannelInfo&) { return true; }
    std::array<std::int16_t, kFanCount> fan = kindColumn<std::int16_t, kFanCount>(ChannelKind::Fan, lowerOf);  // RPM
    std::array<bool, kFanCount> installed = kindColumn<bool, kFanCount>(ChannelKind::Fan, yes);
    std::array<std::int16_t, kTempCount> temp =
        kindColumn<std::int16_t, kTempCount>(ChannelKind::Temperature, upperOf);  // degrees Celsius
    std::array<float, kVoltCount> volUp = kindColumn<float, kVoltCount>(ChannelKind::Voltage, upperOf);
    std::array<float, kVoltCount> volDn = kindColumn<float, kVoltCount>(ChannelKind::Voltage, lowerOf);

    bool operator==(const WarningThresholds&) const = default;
};

inline constexpr int scaleBaseOf(const ChannelInfo& c) { return c.scaleBase; }
// The first whole volt of each voltage bar's scale.
inline constexpr std::array<int, kVoltCount> kVoltageScaleBase =
    kindColumn<int, kVoltCount>(ChannelKind::Voltage, scaleBaseOf);
// Scale start of the CPU and mainboard gauges.
inline constexpr std::array<int, kTempCount> kGaugeBase = kindColumn<int, kTempCount>(ChannelKind::Temperature, scaleBaseOf);

struct ChannelReadings {
    std::array<std::int16_t, kFanCount> fan{};
    std::array<std::int16_t, kTempCount> temp{};
    std::array<float, kVoltCount> volts{};    // as read
    std::array<float, kVoltCount> rounded{};  // to 0.1 V; every display and rule uses these
};

struct ShownReadings {
    std::array<std::int16_t, kFanCount> fan{};
    std::array<std::int16_t, kTempCount> temp{};
    std::array<float, kVoltCount> rounded{};
};

// One flag per channel in SensorChannel order.
struct AlarmState {
    std::array<bool, kChannelCount> flags{};
    [[nodiscard]] bool any() const {
        for (bool f : flags) {
            if (f) return true;
        }
        return false;
    }
    bool& fan(int i) { return flags[slot(static_cast<int>(fanChannel(i)))]; }
    bool& temp(int i) { return flags[slot(static_cast<int>(tempChannel(i)))]; }
    bool& volt(int i) { return flags[slot(static_cast<int>(voltChannel(i)))]; }
};

struct PollTickCounters {
    std::int16_t fan = 0, temp = 0, volt = 0;
};

enum class PageChoice { None, Fan, Temp, Volt };

// Which ends a drag holds; the rows it was grabbed at are the page's.
struct TemperatureDragState {
    std::array<bool, kTempCount> dragging{};  // CPUTempDragging, MBTempDragging
};

struct VoltageDragState {
    std::array<bool, kVoltCount> upDragging{};
    std::array<bool, kVoltCount> dnDragging{};
    std::int16_t dragIndex = 0;  // VoltDragIndex
};

// Tooltip texts of the tray icon.
inline constexpr const char* kTipNormal = "System is in normal state";
inline constexpr const char* kTipWarning = "System is in warning state";
inline constexpr const char* kTipOff = "Velmora is Off";
inline constexpr const char* kTitle = "Velmora";

// The tray record's tip field: the text, a NUL, then blanks to 64 (cut at 63).
void setTrayTip(TrayIconRecord& record, const std::string& text);
// The tip text up to its NUL.
std::string trayTip(const TrayIconRecord& record);

}  // namespace velmon
