/*
 * Builds the tray's texts from one tick's readings: a line for each channel in warning, the digits
 * choice read from the settings and written back, and the digits themselves. trayLine formats one
 * channel, and trayDetail gathers those lines for the twelve and the extra sensors into a capped
 * block. trayDigits picks a named temperature or the hottest one, applying the same
 * watched-and-healthy test to each candidate.
 */
#include "TrayReadout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "ExtraSensors.h"
#include "GaugeScales.h"
#include "Texts.h"

namespace velmon {
namespace {

// Compares byte by byte, ignoring case as std::tolower sees it; strings of different lengths never
// match.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    // Text that is empty or all blanks gives an empty view.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The twelve's temperature shown: the CPU's 0 or less is "N/A" on the
// Summary, a sensor the board does not have.
std::optional<float> twelveTemperature(int gauge, const TrayTemperatures& t) {
    const SensorChannel channel = tempChannel(gauge);
    // An unwatched channel, or one whose read failed, gives no temperature, so it never wins the
    // hottest and never shows digits.
    if (!t.watch.watched(channel) || t.health.failed(channel)) return std::nullopt;
    const std::int16_t c = t.readings.temp[slot(gauge)];
    if (gauge == 0 && c <= 0) return std::nullopt;
    return static_cast<float>(c);
}

std::optional<float> extraTemperature(const ExtraChannel& c) {
    if (c.entry.kind != ExtraKind::Temp || !c.state.watched) return std::nullopt;
    return c.state.reading;
}

}  // namespace

std::string trayLine(SensorChannel channel, const ChannelReadings& readings, const WarningThresholds& thresholds,
                     bool failed, bool fineVolts) {
    const std::string name = channelInfo(channel).name;
    // A failed read shows the name with kNoReading, never a stale number.
    if (failed) return name + " " + kNoReading;
    const int i = indexOf(channel);
    switch (kindOf(channel)) {
    case ChannelKind::Fan: return name + " " + fanText(readings.fan[slot(i)]) + " RPM";
    case ChannelKind::Temperature: return name + " " + std::to_string(readings.temp[slot(i)]) + " °C";
    case ChannelKind::Voltage: break;
    }
    // With fineVolts, the text uses the rail's upper and lower thresholds to decide its decimals;
    // otherwise the rounded reading is shown.
    const std::string volts = fineVolts
                                  ? fineVoltText(readings.volts[slot(i)], thresholds.volUp[slot(i)], thresholds.volDn[slot(i)])
                                  : voltText(readings.rounded[slot(i)]);
    return name + " " + volts + " V";
}

std::string trayDetail(const AlarmState& alarms, const ChannelReadings& readings, const WarningThresholds& thresholds,
                       const SensorHealth& health, const ExtraChannels& extras, bool fineVolts) {
    std::string out;
    trayDetail(out, alarms, readings, thresholds, health, extras, fineVolts);
    return out;
}

void trayDetail(std::string& out, const AlarmState& alarms, const ChannelReadings& readings,
                const WarningThresholds& thresholds, const SensorHealth& health, const ExtraChannels& extras,
                bool fineVolts) {
    // Cleared first, so a buffer reused from an earlier tick keeps its capacity but none of its
    // old text.
    out.clear();
    int lines = 0, more = 0;
    const auto add = [&](const std::string& line) {
        // After kTrayLines lines, further ones are only counted: with 11 in warning, 8 are written
        // and the last line reads "and 3 more".
        if (lines == kTrayLines) {
            ++more;
            return;
        }
        if (!out.empty()) out += '\n';
        out += line;
        ++lines;
    };
    for (int c = 0; c < kChannelCount; ++c) {
        if (!alarms.flags[slot(c)]) continue;
        const auto channel = channelAt(c);
        add(trayLine(channel, readings, thresholds, health.failed(channel), fineVolts));
    }
    for (int c = 0; c < extras.size(); ++c) {
        const ExtraChannel& e = extras.at(c);
        if (e.state.alarm) add(e.name() + " " + extraValueText(e));
    }
    // The count line comes on top of the kTrayLines lines and is added only when something was
    // left out.
    if (more > 0) out += "\nand " + std::to_string(more) + " more";
}

TrayDigitsChoice parseTrayDigits(std::string_view text) {
    const std::string_view t = trimmed(text);
    // Empty or blank text, and off, none or false in any case, give the default Off choice.
    if (t.empty() || sameText(t, "off") || sameText(t, "none") || sameText(t, "false")) return {};
    if (sameText(t, "hottest")) return {TrayDigitsChoice::Mode::Hottest, {}};
    // Any other text is kept trimmed but with its own case; it is matched later against names
    // without regard to case.
    return {TrayDigitsChoice::Mode::Channel, std::string(t)};
}

std::string trayDigitsText(const TrayDigitsChoice& choice) {
    switch (choice.mode) {
    case TrayDigitsChoice::Mode::Off: return "Off";
    case TrayDigitsChoice::Mode::Hottest: return "hottest";
    case TrayDigitsChoice::Mode::Channel: return choice.channel;
    }
    // Reached only for a mode value outside the enum.
    return "Off";
}

std::string digitsOf(float celsius) {
    if (!std::isfinite(celsius)) return "--";
    // Clamped before rounding, so 1500.2 shows as 999 and -120 as -99; NaN and infinities show as
    // "--".
    const long whole = std::lround(std::clamp(celsius, -99.0F, 999.0F));
    return std::to_string(whole);
}

std::string trayDigits(const TrayDigitsChoice& choice, const TrayTemperatures& t, bool* named) {
    if (named) *named = false;
    if (choice.mode == TrayDigitsChoice::Mode::Off) return {};
    if (choice.mode == TrayDigitsChoice::Mode::Channel) {
        for (int g = 0; g < kTempCount; ++g) {
            const ChannelInfo& info = channelInfo(tempChannel(g));
            // A temperature matches by either its shown name or its library name.
            if (!sameText(choice.channel, info.name) && !sameText(choice.channel, info.library)) continue;
            if (named) *named = true;
            const auto v = twelveTemperature(g, t);
            // A channel that is found but has no reading shows "--" rather than falling back to
            // the hottest.
            return v ? digitsOf(*v) : "--";
        }
        for (int c = 0; c < t.extras.size(); ++c) {
            const ExtraChannel& e = t.extras.at(c);
            if (e.entry.kind != ExtraKind::Temp) continue;
            if (!sameText(choice.channel, e.name()) && !sameText(choice.channel, e.entry.id)) continue;
            if (named) *named = true;
            // A sensor the user names is read only while watched.
            const auto v = extraTemperature(e);
            // An extra sensor that is found but not watched also shows "--".
            return v ? digitsOf(*v) : "--";
        }
    }
    // Reached for Hottest and for a Channel choice that names nothing; named then stays false.
    std::optional<float> hottest;
    const auto take = [&hottest](std::optional<float> v) {
        if (v && (!hottest || *v > *hottest)) hottest = v;
    };
    for (int g = 0; g < kTempCount; ++g) take(twelveTemperature(g, t));
    for (int c = 0; c < t.extras.size(); ++c) take(extraTemperature(t.extras.at(c)));
    // Empty when no temperature is readable at all, so the icon keeps its image.
    return hottest ? digitsOf(*hottest) : std::string();
}

}  // namespace velmon
