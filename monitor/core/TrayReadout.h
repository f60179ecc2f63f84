// What the tray says beyond the system's sentence: under "System is in
// warning state", each channel in warning by the name the user knows, with
// its reading; and, when the user asks for it, a temperature as digits in the
// icon. The record's own tip field stays the system's sentence.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "MonitorState.h"
#include "SensorHealth.h"

namespace velmon {

class ExtraChannels;

// One channel in warning as the tip shows it: "CPU Fan 0 RPM",
// "CPU Temperature 99 °C", "+5V 4.2 V", "CPU Fan no reading" after a failed read.
// fineVolts: a rail in the decimals that tell it from its limits (today's machines).
std::string trayLine(SensorChannel channel, const ChannelReadings& readings, const WarningThresholds& thresholds,
                     bool failed, bool fineVolts);

// The tip's lines under the sentence: the twelve in warning in channel order,
// then the extra sensors in warning ("GPU edge 104 °C"). At most kTrayLines
// lines; more are counted on a last line ("and 3 more").
inline constexpr int kTrayLines = 8;
std::string trayDetail(const AlarmState& alarms, const ChannelReadings& readings, const WarningThresholds& thresholds,
                       const SensorHealth& health, const ExtraChannels& extras, bool fineVolts);
// The same into out, whose room is kept from tick to tick.
void trayDetail(std::string& out, const AlarmState& alarms, const ChannelReadings& readings,
                const WarningThresholds& thresholds, const SensorHealth& health, const ExtraChannels& extras,
                bool fineVolts);
// Room for the most the tip holds: kTrayLines lines of a long name and its reading.
inline constexpr std::size_t kTrayDetailRoom = 1024;

// Which temperature the icon shows: none (the system's images), the hottest
// watched one, or one the user named.
struct TrayDigitsChoice {
    enum class Mode { Off, Hottest, Channel };
    Mode mode = Mode::Off;
    std::string channel;  // Mode::Channel: a temperature's name or an extra sensor's ID
    bool operator==(const TrayDigitsChoice&) const = default;
};
// Digits= of the group [Tray]: empty, "Off" or "None": off; "hottest": the
// hottest; anything else: that channel. Case does not matter.
TrayDigitsChoice parseTrayDigits(std::string_view text);
std::string trayDigitsText(const TrayDigitsChoice& choice);

// What the icon is to show for the choice: "47", "104", "-5", "--" for a chosen
// channel without a reading; empty for none at all (the icon keeps its image).
// A choice that names no temperature shows the hottest; named says whether
// the name was found.
struct TrayTemperatures {
    const ChannelWatch& watch;
    const ChannelReadings& readings;
    const SensorHealth& health;
    const ExtraChannels& extras;
};
std::string trayDigits(const TrayDigitsChoice& choice, const TrayTemperatures& temps, bool* named = nullptr);

// A temperature as the icon's digits: whole degrees, held to -99 .. 999.
std::string digitsOf(float celsius);

}  // namespace velmon
