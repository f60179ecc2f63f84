// The rules of AlarmRules.h in the monitor: the hold of an implausible
// sample, fans stopped by design, and the on-delay and deadband. On the board
// (no drive known, timing 0, no hold) every step gives the immediate rule.
#include "Monitor.h"

#include <cmath>

#include "Texts.h"

namespace velmon {
namespace {

constexpr const char* kFanStopped = "stopped";


constexpr std::array<const char*, kChannelKinds> kOnDelayKeys{"FanOnDelay", "TempOnDelay", "VoltOnDelay"};

}  // namespace

namespace {

// A stored on-delay or deadband within what the Settings dialog takes; past
// it, or no number, the default holds and the user is told: an on-delay of
// an hour, or a deadband no reading ever clears, would keep a warning from
// coming or from ending.
struct TimingKey {
    const char* what;  // "an on-delay"
    const char* unit;
    double max;
    bool whole;        // rounded as the integer conversion rounds, halves to even
};

double timingValue(SettingsStore& store, const std::string& key, const TimingKey& k, double fallback, bool say) {
    const auto text = store.backend().read(key);
    if (!text) return fallback;
    if (const auto v = parseDecimal(*text); v && *v >= 0 && *v <= k.max) return k.whole ? std::nearbyint(*v) : *v;
    const auto number = [&k](double v) {
        return k.whole ? std::to_string(static_cast<int>(v)) : singleText(static_cast<float>(v));
    };
    if (say) {
        store.sayNotTaken(key, *text, std::string(k.what) + " of 0 to " + number(k.max) + " " + k.unit,
                          "Velmon takes " + number(fallback) + " " + k.unit + " instead. Settings sets it.");
    }
    return fallback;
}

// say: false where the same keys were read (and said) for the twelve already.
AlarmTiming storedTiming(SettingsStore& store, const AlarmTiming& d, bool say = true) {
    constexpr TimingKey kOnDelay{"an on-delay", "seconds", kMaxOnDelay, true};
    AlarmTiming t;
    for (int k = 0; k < kChannelKinds; ++k)
        t.onDelay[slot(k)] = static_cast<int>(timingValue(store, kOnDelayKeys[slot(k)], kOnDelay, d.onDelay[slot(k)], say));
    t.fanDeadband = static_cast<std::int16_t>(
        timingValue(store, "FanDeadband", {"a deadband", "RPM", kMaxFanDeadband, true}, d.fanDeadband, say));
    t.tempDeadband = static_cast<std::int16_t>(
        timingValue(store, "TempDeadband", {"a deadband", "°C", kMaxTempDeadband, true}, d.tempDeadband, say));
    t.voltDeadband = static_cast<float>(
        timingValue(store, "VoltDeadband", {"a deadband", "V", kMaxVoltDeadband, false}, d.voltDeadband, say));
    return clampTiming(t);
}

}  // namespace

void Monitor::loadAlarmTiming() {
    todays_ = ports_.sensor.todaysMachine();
    timing_ = storedTiming(store_, todays_ ? todaysTiming() : boardTiming());
    // The board's immediate rule is the twelve's alone: a sensor beyond them
    // is a part of today (a simulated GPU too) and has today's timing.
    extraTiming_ = todays_ ? timing_ : storedTiming(store_, todaysTiming(), false);
}

void Monitor::setAlarmTiming(const AlarmTiming& timing) {
    timing_ = clampTiming(timing);
    extraTiming_ = timing_;
    for (int k = 0; k < kChannelKinds; ++k) store_.writeInt(kOnDelayKeys[slot(k)], timing_.onDelay[slot(k)]);
    store_.writeInt("FanDeadband", timing_.fanDeadband);
    store_.writeInt("TempDeadband", timing_.tempDeadband);
    store_.writeSingle("VoltDeadband", timing_.voltDeadband);
}

bool Monitor::fanStopped(int fan) const {
    if (fan < 0 || fan >= kFanCount || health_.failed(fanChannel(fan))) return false;
    return fanStopOf(readings_.fan[slot(fan)], drive_[slot(fan)]) == FanStop::ByDesign;
}

std::string Monitor::fanShownText(int fan) const {
    return fanStopped(fan) ? std::string(kFanStopped) : fanText(readings_.fan[slot(fan)]);
}

bool Monitor::holdSample(SensorChannel channel, float sample, std::optional<int> drive) {
    const auto c = slot(channel);
    if (!todays_) return false;
    const bool before = taken_[c];
    bool implausible = false;
    switch (kindOf(channel)) {
    case ChannelKind::Fan: {
        const int f = indexOf(channel);
        implausible = fanImplausible(before ? std::optional<std::int16_t>(readings_.fan[slot(f)]) : std::nullopt,
                                     static_cast<std::int16_t>(sample), drive_[slot(f)], drive);
        break;
    }
    case ChannelKind::Temperature: {
        const int g = indexOf(channel);
        implausible = temperatureImplausible(before ? std::optional<std::int16_t>(readings_.temp[slot(g)]) : std::nullopt,
                                             static_cast<std::int16_t>(sample));
        break;
    }
    case ChannelKind::Voltage: {
        const int i = indexOf(channel);
        implausible = voltageImplausible(before ? std::optional<float>(readings_.rounded[slot(i)]) : std::nullopt, sample);
        break;
    }
    }
    return holds_[c].hold(implausible);
}

void Monitor::forgetSamples(SensorChannel channel) {
    taken_[slot(channel)] = false;
    holds_[slot(channel)].reset();
    delays_[slot(channel)].reset();
}

bool Monitor::clearOfBand(SensorChannel channel) const {
    const int c = static_cast<int>(channel);
    switch (kindOf(channel)) {
    case ChannelKind::Fan:
        // A fan stopped by design is clear whatever its threshold says.
        return fanStopped(c) || fanClearOf(readings_.fan[slot(c)], thresholds_.fan[slot(c)], timing_.fanDeadband);
    case ChannelKind::Temperature: {
        const int g = indexOf(channel);
        return temperatureClearOf(readings_.temp[slot(g)], thresholds_.temp[slot(g)], timing_.tempDeadband);
    }
    case ChannelKind::Voltage: {
        const int i = indexOf(channel);
        return voltageClearOf(readings_.rounded[slot(i)], thresholds_.volUp[slot(i)], thresholds_.volDn[slot(i)],
                              timing_.voltDeadband);
    }
    }
    return true;
}

bool Monitor::judgeRead(SensorChannel channel) {
    if (!watch_.watched(channel) || holds_[slot(channel)].holding()) return false;
    int onDelay = timing_.onDelay[static_cast<std::size_t>(kindOf(channel))];
    const int c = static_cast<int>(channel);
    if (kindOf(channel) == ChannelKind::Fan && fanStopOf(readings_.fan[slot(c)], drive_[slot(c)]) == FanStop::Stall)
        onDelay = std::max(onDelay, kStallSeconds);
    const bool raised = alarms_.flags[slot(channel)];
    switch (delays_[slot(channel)].step(verdict(channel), raised, clearOfBand(channel), elapsed_, onDelay)) {
    case Verdict::Warning: raiseAlarm(channel); return true;
    case Verdict::Normal: clearAlarm(channel); break;
    case Verdict::Unjudged: break;
    }
    return false;
}

void Monitor::judgeFirst(SensorChannel channel) {
    if (health_.failed(channel)) return;
    const int c = static_cast<int>(channel);
    int onDelay = timing_.onDelay[static_cast<std::size_t>(kindOf(channel))];
    if (kindOf(channel) == ChannelKind::Fan && fanStopOf(readings_.fan[slot(c)], drive_[slot(c)]) == FanStop::Stall)
        onDelay = std::max(onDelay, kStallSeconds);
    if (delays_[slot(channel)].step(verdict(channel), false, true, 0, onDelay) == Verdict::Warning) raiseAlarm(channel);
}

}  // namespace velmon
