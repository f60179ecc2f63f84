/*
 * Builds the text of the warning notification and decides when it is sent, replaced or closed. The
 * free functions turn each channel in warning into one line (the twelve fixed channels from
 * readings and thresholds, extra sensors from their own value and threshold text) and join the
 * lines into a body; alarmPage picks the page to open. Both AlarmNotifier::update overloads and
 * follow end in show, which compares the warning set with the one last shown and calls the
 * NotificationPort only when that set changes. follow leaves out acknowledged warnings, so
 * acknowledging one shrinks or closes the notification.
 */
#include "AlarmNotice.h"

#include <array>
#include <cmath>

#include "ExtraSensors.h"
#include "Monitor.h"
#include "Texts.h"

namespace velmon {
const char* channelName(SensorChannel channel) {
    const int c = static_cast<int>(channel);
    // Values outside the channel range give an empty name instead of reaching channelInfo.
    return c >= 0 && c < kChannelCount ? channelInfo(channel).name : "";
}

std::string alarmLine(SensorChannel channel, const ChannelReadings& readings,
                      const WarningThresholds& thresholds) {
    const int c = static_cast<int>(channel);
    std::string line = std::string(channelInfo(channel).name) + ": ";
    // Fans index their arrays by the channel number itself; temperatures and voltages by their
    // index within their kind, from indexOf.
    if (kindOf(channel) == ChannelKind::Fan) {
        return line + fanText(readings.fan[slot(c)]) + " RPM, warning at " + fanText(thresholds.fan[slot(c)]) +
               " RPM or less";
    }
    if (kindOf(channel) == ChannelKind::Temperature) {
        const int g = indexOf(channel);
        return line + temperatureText(readings.temp[slot(g)]) + ", warning at " +
               temperatureText(thresholds.temp[slot(g)]) + " or more";
    }
    // Every channel that is neither fan nor temperature is treated as a voltage and checked
    // against both volDn and volUp.
    const int v = indexOf(channel);
    return line + voltText(readings.rounded[slot(v)]) + " V, warning at " + voltText(thresholds.volDn[slot(v)]) +
           " V or less, or " + voltText(thresholds.volUp[slot(v)]) + " V or more";
}

std::string readingSentence(SensorChannel channel, float value, float lower, float upper) {
    // lround rounds halves away from zero: 44.5 becomes 45. Voltages pass to voltText unrounded.
    const auto whole = [](float v) { return static_cast<int>(std::lround(v)); };
    if (kindOf(channel) == ChannelKind::Fan)
        return fanText(whole(value)) + " RPM, warning at " + fanText(whole(lower)) + " RPM or less";
    if (kindOf(channel) == ChannelKind::Temperature)
        return std::to_string(whole(value)) + " \u00B0C, warning at " + std::to_string(whole(upper)) + " \u00B0C or more";
    return voltText(value) + " V, warning at " + voltText(lower) + " V or less, or " + voltText(upper) + " V or more";
}

std::string alarmBody(const AlarmState& alarms, const ChannelReadings& readings,
                      const WarningThresholds& thresholds) {
    std::string body;
    for (int c = 0; c < kChannelCount; ++c) {
        // Newlines go only between lines; no channel in warning gives an empty body.
        if (!alarms.flags[slot(c)]) continue;
        if (!body.empty()) body += '\n';
        body += alarmLine(static_cast<SensorChannel>(c), readings, thresholds);
    }
    return body;
}

std::optional<Page> alarmPage(const AlarmState& alarms) {
    // Only the first flagged channel in channel order decides the page.
    for (int c = 0; c < kChannelCount; ++c) {
        if (!alarms.flags[slot(c)]) continue;
        if (kindOf(channelAt(c)) == ChannelKind::Fan) return Page::Fan;
        if (kindOf(channelAt(c)) == ChannelKind::Temperature) return Page::Temp;
        return Page::Volt;
    }
    return std::nullopt;
}

void AlarmNotifier::update(const AlarmState& alarms, const ChannelReadings& readings,
                           const WarningThresholds& thresholds) {
    // An empty ExtraChannels means extras shown before count as gone, so the next show drops them
    // from the notification.
    update(alarms, readings, thresholds, ExtraChannels{});
}

std::optional<Page> alarmPage(const AlarmState& alarms, const ExtraChannels& extras) {
    // The twelve take precedence: Sensors is chosen only when none of them warns and an extra
    // does.
    if (const auto page = alarmPage(alarms)) return page;
    if (extras.anyAlarm()) return Page::Sensors;
    return std::nullopt;
}

std::string extraAlarmLine(const ExtraChannel& channel) {
    std::string line = channel.name() + " " + extraValueText(channel);
    const std::string threshold = extraThresholdText(channel);
    // No threshold text, or ExtraKind::Other, leaves just the name and value.
    if (threshold.empty()) return line;
    switch (channel.entry.kind) {
    case ExtraKind::Fan: return line + ", warning at " + threshold + " or less";
    case ExtraKind::Temp: return line + ", warning at " + threshold + " or more";
    case ExtraKind::Volt: return line + ", warning outside " + threshold;
    case ExtraKind::Other: break;
    }
    return line;
}

std::string alarmBody(const AlarmState& alarms, const ChannelReadings& readings,
                      const WarningThresholds& thresholds, const ExtraChannels& extras) {
    std::string body = alarmBody(alarms, readings, thresholds);
    for (int c = 0; c < extras.size(); ++c) {
        if (!extras.at(c).state.alarm) continue;
        if (!body.empty()) body += '\n';
        body += extraAlarmLine(extras.at(c));
    }
    return body;
}

void AlarmNotifier::update(const AlarmState& alarms, const ChannelReadings& readings,
                           const WarningThresholds& thresholds, const ExtraChannels& extras) {
    // Every extra in alarm is named here, acknowledged or not; only follow filters
    // acknowledgements.
    std::vector<int> warning;
    for (int c = 0; c < extras.size(); ++c)
        if (extras.at(c).state.alarm) warning.push_back(c);
    show(alarms, warning, readings, thresholds, extras);
}

void AlarmNotifier::follow(const Monitor& monitor, bool on) {
    AlarmState sounding;
    std::vector<int> extras;
    // With on false both sets stay empty, so show closes a notification that is shown.
    if (on) {
        const AlarmState& alarms = monitor.alarms();
        for (int c = 0; c < kChannelCount; ++c)
            sounding.flags[slot(c)] = monitor.acknowledgements().sounding(alarms, channelAt(c));
        for (int c = 0; c < monitor.extras().size(); ++c)
            if (monitor.extras().at(c).state.alarm && !monitor.extraAcknowledged(c)) extras.push_back(c);
    }
    show(sounding, extras, monitor.readings(), monitor.thresholds(), monitor.extras());
}

void AlarmNotifier::show(const AlarmState& alarms, const std::vector<int>& extraChannels,
                         const ChannelReadings& readings, const WarningThresholds& thresholds,
                         const ExtraChannels& extras) {
    // While disabled nothing is sent and shown_ never changes, so shown() stays false.
    if (!enabled_) return;
    std::vector<std::string> warning;
    for (const int c : extraChannels) warning.push_back(extras.at(c).entry.id);
    // The extras are compared as an ordered list of IDs. With the same set, changed readings send
    // nothing: the body keeps the numbers from when the set last changed.
    if (alarms.flags == shown_.flags && warning == shownExtras_) return;
    if (alarms.any() || !warning.empty()) {
        std::string body = alarmBody(alarms, readings, thresholds);
        // Built from the filtered extraChannels instead of the four-argument alarmBody, which
        // would name every extra in alarm.
        for (const int c : extraChannels) body += (body.empty() ? "" : "\n") + extraAlarmLine(extras.at(c));
        port_.show(kTipWarning, body);
    } else {
        port_.close();
    }
    // Stored only after the port call, so the next comparison is against what the notification now
    // says.
    shown_ = alarms;
    shownExtras_ = std::move(warning);
}

}  // namespace velmon
