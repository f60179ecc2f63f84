// One of the twelve as one value: its reading, the threshold it is judged
// by, its alarm and whether it is there. The monitor keeps its state per kind
// (MonitorState.h); whoever needs a channel whole asks for this, judges it
// with its kind's rule, and compares or draws it as one thing.
#pragma once

#include <optional>
#include <vector>

#include "ChannelCatalog.h"
#include "MonitorState.h"
#include "WarningRules.h"

namespace velmon {

struct ChannelState {
    SensorChannel channel = SensorChannel::CpuFan;
    bool watched = false;    // measured and, for a fan, fitted
    bool installed = true;   // a fan the user has not marked as not there
    bool failed = false;     // the last read failed: reading holds no value
    bool alarm = false;
    float reading = 0;       // RPM, whole degrees Celsius, or volts to 0.1 V
    // A fan's threshold is its lower end, a temperature's its upper; a voltage has both.
    float lower = 0, upper = 0;
    std::optional<int> drive;  // a fan's drive now, where it is known
    bool operator==(const ChannelState&) const = default;
};

// The channel as the monitor's per-kind state holds it; failed and drive are
// the reader's to add.
ChannelState channelState(SensorChannel channel, const ChannelReadings& readings, const WarningThresholds& thresholds,
                          const AlarmState& alarms = {}, const ChannelWatch& watch = {});

// The warning rule of the channel's kind: a failed read is not judged, a fan
// stopped by design is normal (AlarmRules.h).
Verdict verdictOf(const ChannelState& state);

// How far the reading is past its threshold, in the channel's unit: the
// larger, the worse; at or below 0 within it.
double pastThreshold(const ChannelState& state);

// The threshold's ends that are set: a fan's or a temperature's one, a
// voltage's lower and upper.
std::vector<float> thresholdEnds(const ChannelState& state);

}  // namespace velmon
