// The desktop notification of the warning state: its text, and when it is
// sent, updated and closed. Sending is a port; the tray program realises it
// over the session bus.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "MonitorState.h"

namespace velmon {

class ExtraChannels;
struct ExtraChannel;
class Monitor;

class NotificationPort {
public:
    virtual ~NotificationPort() = default;
    // Shows the notification, or replaces the text of the one already shown.
    virtual void show(const std::string& summary, const std::string& body) = 0;
    // Closes the notification if one is shown.
    virtual void close() = 0;
};

// The name the pages and the Summary give a channel: "CPU Fan", "+5V".
const char* channelName(SensorChannel channel);

// "CPU Fan: 0 RPM, warning at 2800 RPM or less" for one channel.
std::string alarmLine(SensorChannel channel, const ChannelReadings& readings,
                      const WarningThresholds& thresholds);
// What is said of a channel's dial, gauge or bar without its name, in the
// warning log's units: "1150 RPM, warning at 2800 RPM or less", "45 °C,
// warning at 80 °C or more", "3.3 V, warning at 2.9 V or less, or 3.7 V or
// more". A fan's threshold is lower, a temperature's upper; a voltage has both.
std::string readingSentence(SensorChannel channel, float value, float lower, float upper);
// One line per channel in warning, in channel order.
std::string alarmBody(const AlarmState& alarms, const ChannelReadings& readings,
                      const WarningThresholds& thresholds);
// The page of the first channel in warning; nothing in the normal state.
std::optional<Page> alarmPage(const AlarmState& alarms);
// The same with the sensors beyond the twelve: their page when only they warn.
std::optional<Page> alarmPage(const AlarmState& alarms, const ExtraChannels& extras);
// "GPU edge 104 °C, warning at 100 °C or more": an extra sensor by the name
// the user knows, with its reading.
std::string extraAlarmLine(const ExtraChannel& channel);
// The twelve's lines, then one per extra channel in warning.
std::string alarmBody(const AlarmState& alarms, const ChannelReadings& readings,
                      const WarningThresholds& thresholds, const ExtraChannels& extras);

// Follows the alarm flags after each alert tick: one notification when the
// warning state begins, its text replaced when the channels in warning
// change, closed when the normal state returns. Readings that move while the
// same channels stay in warning send nothing.
class AlarmNotifier {
public:
    AlarmNotifier(NotificationPort& port, bool enabled) : port_(port), enabled_(enabled) {}

    void update(const AlarmState& alarms, const ChannelReadings& readings,
                const WarningThresholds& thresholds);
    // The same, the extra sensors in warning named too.
    void update(const AlarmState& alarms, const ChannelReadings& readings,
                const WarningThresholds& thresholds, const ExtraChannels& extras);
    // The monitor as it stands: the notification names the warnings nobody
    // has acknowledged, and goes once they are acknowledged, or the monitor
    // is switched Off (on false; Off for 1 hour too). On again with a warning
    // still unacknowledged, it comes back.
    void follow(const Monitor& monitor, bool on);
    [[nodiscard]] bool shown() const { return shown_.any() || !shownExtras_.empty(); }

private:
    // The twelve's flags and the extra channels (by index) to name.
    void show(const AlarmState& alarms, const std::vector<int>& extraChannels, const ChannelReadings& readings,
              const WarningThresholds& thresholds, const ExtraChannels& extras);

    NotificationPort& port_;
    bool enabled_;
    AlarmState shown_;  // the channels the notification names
    std::vector<std::string> shownExtras_;  // and the extras', by ID
};

}  // namespace velmon
