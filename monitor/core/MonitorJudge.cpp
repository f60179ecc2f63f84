// The rules of AlarmRules.h in the monitor: the hold of an implausible
// sample, fans stopped by design, and the on-delay and deadband. On the board
// (no drive known, timing 0, no hold) every step gives the immediate rule.
#include "Monitor.h"

#include "Texts.h"

namespace velmon {
namespace {

constexpr const char* kFanStopped = "stopped";

std::size_t at(int i) { return static_cast<std::size_t>(i); }
std::size_t at(SensorChannel c) { return static_cast<std::size_t>(c); }

ChannelKind kindOf(SensorChannel channel) {
    const int c = static_cast<int>(channel);
    if (c < kFanCount) return ChannelKind::Fan;
    return c < kFanCount + kTempCount ? ChannelKind::Temperature : ChannelKind::Voltage;
}

constexpr std::array<const char*, kChannelKinds> kOnDelayKeys{"FanOnDelay", "TempOnDelay", "VoltOnDelay"};

}  // namespace

namespace {

AlarmTiming storedTiming(SettingsStore& store, const AlarmTiming& d) {
    AlarmTiming t;
    for (int k = 0; k < kChannelKinds; ++k)
        t.onDelay[at(k)] = store.readInt(kOnDelayKeys[at(k)], static_cast<std::int16_t>(d.onDelay[at(k)]));
    t.fanDeadband = store.readInt("FanDeadband", d.fanDeadband);
    t.tempDeadband = store.readInt("TempDeadband", d.tempDeadband);
    t.voltDeadband = store.readSingle("VoltDeadband", d.voltDeadband);
    return clampTiming(t);
}

}  // namespace

void Monitor::loadAlarmTiming() {
    todays_ = ports_.sensor.todaysMachine();
    timing_ = storedTiming(store_, todays_ ? todaysTiming() : boardTiming());
    // The board's immediate rule is the twelve's alone: a sensor beyond them
    // is a part of today (a simulated GPU too) and has today's timing.
    extraTiming_ = todays_ ? timing_ : storedTiming(store_, todaysTiming());
}

void Monitor::setAlarmTiming(const AlarmTiming& timing) {
    timing_ = clampTiming(timing);
    extraTiming_ = timing_;
    for (int k = 0; k < kChannelKinds; ++k) store_.writeInt(kOnDelayKeys[at(k)], timing_.onDelay[at(k)]);
    store_.writeInt("FanDeadband", timing_.fanDeadband);
    store_.writeInt("TempDeadband", timing_.tempDeadband);
    store_.writeSingle("VoltDeadband", timing_.voltDeadband);
}

bool Monitor::fanStopped(int fan) const {
    if (fan < 0 || fan >= kFanCount || health_.failed(fanChannel(fan))) return false;
    return fanStopOf(readings_.fan[at(fan)], drive_[at(fan)]) == FanStop::ByDesign;
}

std::string Monitor::fanShownText(int fan) const {
    return fanStopped(fan) ? std::string(kFanStopped) : fanText(readings_.fan[at(fan)]);
}

bool Monitor::holdSample(SensorChannel channel, float sample, std::optional<int> drive) {
    const auto c = at(channel);
    if (!todays_) return false;
    const bool before = taken_[c];
    bool implausible = false;
    switch (kindOf(channel)) {
    case ChannelKind::Fan: {
        const int f = static_cast<int>(channel);
        implausible = fanImplausible(before ? std::optional<std::int16_t>(readings_.fan[at(f)]) : std::nullopt,
                                     static_cast<std::int16_t>(sample), drive_[at(f)], drive);
        break;
    }
    case ChannelKind::Temperature: {
        const int g = static_cast<int>(channel) - kFanCount;
        implausible = temperatureImplausible(before ? std::optional<std::int16_t>(readings_.temp[at(g)]) : std::nullopt,
                                             static_cast<std::int16_t>(sample));
        break;
    }
    case ChannelKind::Voltage: {
        const int i = static_cast<int>(channel) - kFanCount - kTempCount;
        implausible = voltageImplausible(before ? std::optional<float>(readings_.rounded[at(i)]) : std::nullopt, sample);
        break;
    }
    }
    return holds_[c].hold(implausible);
}

void Monitor::forgetSamples(SensorChannel channel) {
    taken_[at(channel)] = false;
    holds_[at(channel)].reset();
    delays_[at(channel)].reset();
}

bool Monitor::clearOfBand(SensorChannel channel) const {
    const int c = static_cast<int>(channel);
    switch (kindOf(channel)) {
    case ChannelKind::Fan:
        // A fan stopped by design is clear whatever its threshold says.
        return fanStopped(c) || fanClearOf(readings_.fan[at(c)], thresholds_.fan[at(c)], timing_.fanDeadband);
    case ChannelKind::Temperature: {
        const int g = c - kFanCount;
        return temperatureClearOf(readings_.temp[at(g)], thresholds_.temp[at(g)], timing_.tempDeadband);
    }
    case ChannelKind::Voltage: {
        const int i = c - kFanCount - kTempCount;
        return voltageClearOf(readings_.rounded[at(i)], thresholds_.volUp[at(i)], thresholds_.volDn[at(i)],
                              timing_.voltDeadband);
    }
    }
    return true;
}

bool Monitor::judgeRead(SensorChannel channel) {
    if (!watch_.watched(channel) || holds_[at(channel)].holding()) return false;
    int onDelay = timing_.onDelay[static_cast<std::size_t>(kindOf(channel))];
    const int c = static_cast<int>(channel);
    if (c < kFanCount && fanStopOf(readings_.fan[at(c)], drive_[at(c)]) == FanStop::Stall)
        onDelay = std::max(onDelay, kStallSeconds);
    const bool raised = alarms_.flags[at(channel)];
    switch (delays_[at(channel)].step(verdict(channel), raised, clearOfBand(channel), elapsed_, onDelay)) {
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
    if (c < kFanCount && fanStopOf(readings_.fan[at(c)], drive_[at(c)]) == FanStop::Stall)
        onDelay = std::max(onDelay, kStallSeconds);
    if (delays_[at(channel)].step(verdict(channel), false, true, 0, onDelay) == Verdict::Warning) raiseAlarm(channel);
}

}  // namespace velmon
