/*
 * Builds one channel's ChannelState from the monitor's per-kind arrays, then judges and measures
 * it by its kind's rule. channelState finds the slot in the kind's arrays through indexOf, so the
 * power fan reads readings.fan[1] and input 2 reads readings.rounded[2]. verdictOf, pastThreshold
 * and thresholdEnds each switch on kindOf; the voltage case breaks out of the switch and is
 * handled after it, so every path returns a value.
 */
#include "ChannelState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "AlarmRules.h"

namespace velmon {

ChannelState channelState(SensorChannel channel, const ChannelReadings& readings, const WarningThresholds& thresholds,
                          const AlarmState& alarms, const ChannelWatch& watch) {
    ChannelState s;
    s.channel = channel;
    s.watched = watch.watched(channel);
    s.alarm = alarms.flags[slot(channel)];
    // The index within the kind, not the channel's own number: In2 is channel 7 but index 2, and
    // every per-kind array is indexed this way.
    const auto i = slot(indexOf(channel));
    switch (kindOf(channel)) {
    case ChannelKind::Fan:
        s.installed = thresholds.installed[i];
        s.reading = readings.fan[i];
        s.lower = thresholds.fan[i];
        break;
    case ChannelKind::Temperature:
        s.reading = readings.temp[i];
        s.upper = thresholds.temp[i];
        break;
    case ChannelKind::Voltage:
        // A voltage is taken from the rounded readings, so the state holds volts to 0.1 V, the
        // same value the voltage rule judges.
        s.reading = readings.rounded[i];
        s.lower = thresholds.volDn[i];
        s.upper = thresholds.volUp[i];
        break;
    }
    return s;
}

Verdict verdictOf(const ChannelState& s) {
    // A failed read is turned away before its kind is looked at, so a reading that holds no value
    // never raises or clears a warning.
    if (s.failed) return Verdict::Unjudged;
    switch (kindOf(s.channel)) {
    case ChannelKind::Fan: {
        const auto rpm = static_cast<std::int16_t>(s.reading);
        // A fan the drive has stopped by design counts as normal before its speed is compared with
        // the lower end.
        if (fanStopOf(rpm, s.drive) == FanStop::ByDesign) return Verdict::Normal;
        return fanVerdict(rpm, static_cast<std::int16_t>(s.lower), s.installed);
    }
    // Whole thresholds: the floor of a reading is at or above one exactly when the reading is.
    case ChannelKind::Temperature:
        return temperatureVerdict(static_cast<std::int16_t>(std::floor(s.reading)), static_cast<std::int16_t>(s.upper));
    case ChannelKind::Voltage: break;
    }
    return voltageVerdict(s.reading, s.upper, s.lower);
}

double pastThreshold(const ChannelState& s) {
    const double v = s.reading;
    switch (kindOf(s.channel)) {
    case ChannelKind::Fan: return static_cast<double>(s.lower) - v;
    case ChannelKind::Temperature: return v - static_cast<double>(s.upper);
    case ChannelKind::Voltage: break;
    }
    // A voltage is out by whichever end it passes: with lower 2.9, upper 3.9 and reading 4.1 this
    // gives max(-1.2, 0.2) = 0.2; a reading of 3.5 gives max(-0.6, -0.4) = -0.4, within the band.
    return std::max(static_cast<double>(s.lower) - v, v - static_cast<double>(s.upper));
}

std::vector<float> thresholdEnds(const ChannelState& s) {
    switch (kindOf(s.channel)) {
    case ChannelKind::Fan: return {s.lower};
    case ChannelKind::Temperature: return {s.upper};
    case ChannelKind::Voltage: break;
    }
    return {s.lower, s.upper};
}

}  // namespace velmon
