/*
 * Adapts the running Monitor to the dialogs' DialogMonitor port. Interval reads and writes go
 * through one reference into the monitor's PollingIntervals. Each threshold setter writes the
 * monitor's threshold arrays first, then reports the affected channel through thresholdsChosen, so
 * a dialog's value counts as chosen even when it equals the default.
 */
#include "MonitorDialogs.h"

namespace velmon::dialogs {

namespace {

// Volt, and any value outside the named groups, falls out of the switch to the voltage interval,
// so a reference is always returned.
std::int16_t& intervalOf(PollingIntervals& p, IntervalGroup g) {
    switch (g) {
    case IntervalGroup::Fan: return p.fan;
    case IntervalGroup::Temp: return p.temp;
    case IntervalGroup::Volt: break;
    }
    return p.volt;
}

}  // namespace

std::int16_t MonitorDialogHost::interval(IntervalGroup group) const {
    return intervalOf(monitor_.intervals(), group);
}

void MonitorDialogHost::setInterval(IntervalGroup group, std::int16_t seconds) {
    intervalOf(monitor_.intervals(), group) = seconds;
}

bool MonitorDialogHost::fanConfigured(int fan) const {
    return monitor_.fanConfiguration().configured(fan);
}

bool MonitorDialogHost::channelPresent(int channel) const {
    // Channels outside 0 … kChannelCount-1 are reported absent before the cast, so presence()
    // never receives an out-of-range SensorChannel.
    return channel >= 0 && channel < kChannelCount && monitor_.presence().present(static_cast<SensorChannel>(channel));
}

// What a dialog sets is the user's choice, stored even where it is the default.
void MonitorDialogHost::setFanThreshold(int fan, std::int16_t rpm) {
    // at() checks the slot against the array's bounds and throws rather than writing past it; the
    // value is stored before the monitor is told the channel was chosen.
    monitor_.thresholds().fan.at(slot(fan)) = rpm;
    monitor_.thresholdsChosen(fanChannel(fan));
}

void MonitorDialogHost::setTemperatureThreshold(int gauge, std::int16_t celsius) {
    monitor_.thresholds().temp.at(slot(gauge)) = celsius;
    monitor_.thresholdsChosen(tempChannel(gauge));
}

void MonitorDialogHost::setVoltageThresholds(int input, float upper, float lower) {
    // The upper and lower limits share one slot index, and one thresholdsChosen call covers both.
    monitor_.thresholds().volUp.at(slot(input)) = upper;
    monitor_.thresholds().volDn.at(slot(input)) = lower;
    monitor_.thresholdsChosen(voltChannel(input));
}

void MonitorDialogHost::setThresholdsResetPending() { monitor_.thresholdsResetPending() = true; }

}  // namespace velmon::dialogs
