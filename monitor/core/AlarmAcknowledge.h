// Which warnings the user has acknowledged. An acknowledged warning goes on
// blinking and keeps the tray in the warning state, but no longer beeps and no
// longer brings the window up; the moment its channel is normal again the
// acknowledgement is gone, so the same fault coming back alarms in full.
#pragma once

#include <array>
#include <vector>

#include "MonitorState.h"

namespace velmon {

class AlarmAcknowledge {
public:
    // Acknowledges every channel now in warning; returns those that were not yet.
    std::vector<SensorChannel> acknowledge(const AlarmState& alarms) {
        std::vector<SensorChannel> fresh;
        for (std::size_t c = 0; c < acked_.size(); ++c) {
            if (!alarms.flags[c] || acked_[c]) continue;
            acked_[c] = true;
            fresh.push_back(static_cast<SensorChannel>(c));
        }
        return fresh;
    }
    // The channel is normal (or no longer judged): a new warning of it is new.
    void cleared(SensorChannel channel) { acked_[index(channel)] = false; }
    // Forgets acknowledgements of channels whose flag is down, whoever lowered it.
    void follow(const AlarmState& alarms) {
        for (std::size_t c = 0; c < acked_.size(); ++c)
            if (!alarms.flags[c]) acked_[c] = false;
    }
    [[nodiscard]] bool acknowledged(SensorChannel channel) const { return acked_[index(channel)]; }
    // A channel in warning that nobody has acknowledged: it beeps and may pop the window.
    [[nodiscard]] bool sounding(const AlarmState& alarms, SensorChannel channel) const {
        return alarms.flags[index(channel)] && !acked_[index(channel)];
    }
    [[nodiscard]] bool anySounding(const AlarmState& alarms) const {
        for (std::size_t c = 0; c < acked_.size(); ++c)
            if (alarms.flags[c] && !acked_[c]) return true;
        return false;
    }

private:
    static std::size_t index(SensorChannel channel) { return static_cast<std::size_t>(channel); }
    std::array<bool, kChannelCount> acked_{};
};

}  // namespace velmon
