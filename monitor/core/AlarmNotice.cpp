#include "AlarmNotice.h"

#include "Texts.h"

namespace velmon {
const char* channelName(SensorChannel channel) {
    const int c = static_cast<int>(channel);
    return c >= 0 && c < kChannelCount ? channelInfo(channel).name : "";
}

std::string alarmLine(SensorChannel channel, const ChannelReadings& readings,
                      const WarningThresholds& thresholds) {
    const int c = static_cast<int>(channel);
    std::string line = std::string(channelInfo(channel).name) + ": ";
    if (kindOf(channel) == ChannelKind::Fan) {
        return line + fanText(readings.fan[slot(c)]) + " RPM, warning at " + fanText(thresholds.fan[slot(c)]) +
               " RPM or less";
    }
    if (kindOf(channel) == ChannelKind::Temperature) {
        const int g = indexOf(channel);
        return line + temperatureText(readings.temp[slot(g)]) + ", warning at " +
               temperatureText(thresholds.temp[slot(g)]) + " or more";
    }
    const int v = indexOf(channel);
    return line + voltText(readings.rounded[slot(v)]) + " V, warning at " + voltText(thresholds.volDn[slot(v)]) +
           " V or less, or " + voltText(thresholds.volUp[slot(v)]) + " V or more";
}

std::string alarmBody(const AlarmState& alarms, const ChannelReadings& readings,
                      const WarningThresholds& thresholds) {
    std::string body;
    for (int c = 0; c < kChannelCount; ++c) {
        if (!alarms.flags[slot(c)]) continue;
        if (!body.empty()) body += '\n';
        body += alarmLine(static_cast<SensorChannel>(c), readings, thresholds);
    }
    return body;
}

std::optional<Page> alarmPage(const AlarmState& alarms) {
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
    if (!enabled_ || alarms.flags == shown_.flags) return;
    if (alarms.any()) {
        port_.show(kTipWarning, alarmBody(alarms, readings, thresholds));
    } else {
        port_.close();
    }
    shown_ = alarms;
}

}  // namespace velmon
