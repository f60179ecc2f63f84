// The channels watched change while Velmon runs: the user chose other
// sensors, or zorv.conf was edited. Each channel that comes or goes is
// treated as at load and unload, one channel at a time.
#include "Monitor.h"

#include "Geometry.h"
#include "Texts.h"

namespace velmon {

void Monitor::sensorsChanged() {
    // A new source may be another kind of machine (the board's sim to a
    // machine of today's hwmon): its rules and default timing come with it.
    const bool wasToday = todays_;
    if (loaded_) loadAlarmTiming();
    const ChannelPresence presence = ChannelPresence::fromMask(ports_.sensor.channelMask());
    const MachineDefaults defaults = velmon::machineDefaults(ports_.sensor, presence);
    if (loaded_ && (todays_ != wasToday || ports_.sensor.simulated() != simulated_)) {
        // What the user set on the machine that goes stays in its keys; the
        // one that comes starts from its own, as at load.
        for (int c = 0; c < kChannelCount; ++c)
            if (watch_.watched(static_cast<SensorChannel>(c))) storeThresholds(static_cast<SensorChannel>(c));
        chooseMachine();
        defaults_ = defaults;
        stored_.beginLoad(todays_ && !simulated_);
        for (int c = 0; c < kChannelCount; ++c)
            if (watch_.watched(static_cast<SensorChannel>(c))) loadThresholds(static_cast<SensorChannel>(c));
        stored_.endLoad();
    }
    presenceChanged(watchFor(boardFans_, presence), defaults);
    // The library's catalogue may have changed with its configuration.
    if (loaded_) loadExtras();
}

void Monitor::presenceChanged(const ChannelWatch& next, const MachineDefaults& defaults) {
    if (!loaded_) {
        watch_ = next;
        defaults_ = defaults;
        return;
    }
    const ChannelWatch before = watch_;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<SensorChannel>(c);
        if (!before.watched(channel) || next.watched(channel)) continue;
        // What the user set for it stays in the settings, for when it comes back.
        storeThresholds(channel);
        alarms_.flags[slot(c)] = false;
        setValueLabelsVisible(channel);
        ports_.view.setChannelText(channel, Place::Summary, "");
    }
    watch_ = next;
    defaults_ = defaults;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<SensorChannel>(c);
        if (!before.watched(channel) && next.watched(channel)) loadThresholds(channel);
    }

    std::array<int, kFanCount> fans{};
    for (int f = 0; f < kFanCount; ++f) fans[slot(f)] = watch_.fans.fitted[slot(f)];
    ports_.view.showChannels(fans, watch_.presence.flags);
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<SensorChannel>(c);
        if (watch_.watched(channel)) showChannel(channel);
    }
    // An edit that names nothing, or a channel that went, is said now.
    unwatchedPending_ = true;
    flushUnwatched();
}

// A watched channel read now and shown as load() shows it, then judged.
void Monitor::showChannel(SensorChannel channel) {
    MainView& v = ports_.view;
    const int c = static_cast<int>(channel);
    if (kindOf(channel) == ChannelKind::Fan) {
        const std::int16_t speed = ports_.sensor.read(channel);
        readings_.fan[slot(c)] = speed;
        showFanState(c, speed, true);
        v.setChannelText(channel, Place::Reading, fanText(speed));
        v.setChannelText(channel, Place::Summary, fanText(speed));
        v.setChannelText(channel, Place::Lower, fanText(thresholds_.fan[slot(c)]));
        shown_.fan[slot(c)] = speed;
        drawDial(c, thresholds_.fan[slot(c)], speed);
    } else if (kindOf(channel) == ChannelKind::Temperature) {
        const int g = indexOf(channel);
        readings_.temp[slot(g)] = ports_.sensor.read(channel);
        if (g == 0) v.setPictureShown(channel, readings_.temp[0] > 0);
        showTempSummary(g);
        shown_.temp[slot(g)] = readings_.temp[slot(g)];
        drawGauge(g);
    } else {
        const int i = indexOf(channel);
        readings_.volts[slot(i)] = geometry::voltsFromMillivolts(ports_.sensor.read(channel));
        readings_.rounded[slot(i)] = geometry::roundVolts(readings_.volts[slot(i)]);
        v.setChannelText(channel, Place::Summary, voltText(readings_.rounded[slot(i)]));
        shown_.rounded[slot(i)] = readings_.rounded[slot(i)];
        drawBar(i);
    }
    evaluate(channel);
}

}  // namespace velmon
