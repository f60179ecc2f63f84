/*
 * Keeps one channel per catalogue entry and judges the watched ones against their thresholds.
 * load() joins each entry with the user's stored choices into its state. A poller then asks
 * due(kind) for the library handles to read and hands the readings back to take() in that same
 * order. There an implausible sample can be held back by the channel's SampleHold, and an accepted
 * one is judged through its AlarmDelay. The user's setters write to the settings at once and
 * recompute the state through stateFor(), which decides the threshold in force and whether a
 * channel is watched. Each state change is reported by index through the changed callback after it
 * happens.
 */
#include "ExtraSensors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "SettingsStore.h"
#include "Texts.h"

namespace velmon {

// Other has no channel kind of its own and takes Temperature's, which also picks its on-delay in
// judge().
ChannelKind ExtraChannel::kind() const {
    switch (entry.kind) {
    case ExtraKind::Fan: return ChannelKind::Fan;
    case ExtraKind::Volt: return ChannelKind::Voltage;
    default: return ChannelKind::Temperature;
    }
}

namespace {

// A user threshold overrides the library's default. Watched needs a kind other than Other, a
// threshold in force, and the user's tick or, with none stored, the library's Watch advice. So a
// Show entry with a default threshold is watched once ticked, while one with no threshold anywhere
// never is. Reading, alarm and stopped start empty.
ExtraState stateFor(const ExtraChannel& c) {
    ExtraState s;
    s.threshold = c.choice.threshold ? c.choice.threshold : c.entry.byDefault;
    const bool advised = c.entry.advice == ExtraAdvice::Watch;
    s.watched = c.entry.kind != ExtraKind::Other && s.threshold && c.choice.watched.value_or(advised);
    return s;
}

// Hysteresis for ending a warning: with a temperature threshold of 90 and a deadband of 5, only 85
// or below clears; a fan threshold of 300 with a deadband of 100 clears only above 400.
bool clearOf(ExtraKind kind, float v, const ExtraThreshold& t, const AlarmTiming& timing) {
    switch (kind) {
    case ExtraKind::Fan: return v > t.lower + static_cast<float>(timing.fanDeadband);
    case ExtraKind::Temp: return v <= t.upper - static_cast<float>(timing.tempDeadband);
    case ExtraKind::Volt: return v > t.lower + timing.voltDeadband && v < t.upper - timing.voltDeadband;
    case ExtraKind::Other: break;
    }
    return true;
}

}  // namespace

// A voltage exactly on either edge of its band warns; Other is never judged.
Verdict extraVerdict(ExtraKind kind, float v, const ExtraThreshold& t) {
    switch (kind) {
    case ExtraKind::Fan: return v <= t.lower ? Verdict::Warning : Verdict::Normal;
    case ExtraKind::Temp: return v >= t.upper ? Verdict::Warning : Verdict::Normal;
    case ExtraKind::Volt: return v > t.lower && v < t.upper ? Verdict::Normal : Verdict::Warning;
    case ExtraKind::Other: break;
    }
    return Verdict::Unjudged;
}

// Rebuilds every channel from scratch, so alarms, holds and delays from before are dropped.
void ExtraChannels::load(const Catalog& catalog, SettingsBackend& settings) {
    channels_.clear();
    channels_.reserve(catalog.entries.size());
    for (const CatalogEntry& e : catalog.entries) {
        ExtraChannel c;
        c.entry = e;
        c.choice = loadChoice(settings, e);
        c.state = stateFor(c);
        // Ticked in the file with no threshold line beside it (a hand edit): shown
        // only, and said, so the user knows what is missing. An empty threshold is
        // one Reset to Default took back, which says nothing. The tick stays stored.
        if (c.choice.watched.value_or(false) && !c.state.watched &&
            (e.kind == ExtraKind::Other || !settings.read(extraKey(e.id, "Threshold")))) {
            const std::string key = extraKey(e.id, "Watch") + "=True";
            settings.note(e.kind == ExtraKind::Other
                              ? key + " is not taken: " + e.id + " is not a sensor Velmon can watch"
                              : key + " is not taken: " + e.id + " has no threshold; set " +
                                    extraKey(e.id, "Threshold") + " to watch it");
        }
        channels_.push_back(std::move(c));
    }
}

// Linear search; parseCatalog keeps IDs unique, so the first match is the only one.
int ExtraChannels::find(std::string_view id) const {
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].entry.id == id) return static_cast<int>(i);
    return -1;
}

// Walks the channels as due() does, so the two lists line up position by position.
std::vector<int> ExtraChannels::dueChannels(ExtraKind kind) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].entry.kind == kind && channels_[i].state.watched) out.push_back(static_cast<int>(i));
    return out;
}

std::vector<std::int32_t> ExtraChannels::due(ExtraKind kind) const {
    std::vector<std::int32_t> out;
    due(kind, out);
    return out;
}

// Clearing keeps out's capacity, so a caller that reuses it from poll to poll need not allocate
// again.
void ExtraChannels::due(ExtraKind kind, std::vector<std::int32_t>& out) const {
    out.clear();
    for (const ExtraChannel& c : channels_)
        if (c.entry.kind == kind && c.state.watched) out.push_back(c.entry.index);
}

// Readings come in thousandths (45500 becomes 45.5) and pair with channels in due(kind)'s order;
// once values run out, the remaining channels are left alone. Returns true when any channel went
// from clear to alarm in this poll.
bool ExtraChannels::take(ExtraKind kind, const std::vector<std::int32_t>& values,
                         const std::function<std::optional<int>(std::int32_t)>& drive, const AlarmTiming& timing,
                         int elapsed) {
    bool rose = false;
    // The channels of due(kind), in its order, without a list of its own: this runs at every poll.
    std::size_t n = 0;
    for (std::size_t i = 0; i < channels_.size() && n < values.size(); ++i) {
        if (channels_[i].entry.kind != kind || !channels_[i].state.watched) continue;
        ExtraChannel& c = channels_[i];
        const int index = static_cast<int>(i);
        const std::int32_t value = values[n++];
        const ExtraState before = c.state;
        const bool wasUp = c.state.alarm;
        if (value == kFailedRead) {
            // No reading is no verdict: the alarm stands as it was, the rules start afresh.
            c.state.reading.reset();
            c.state.stopped = false;
            c.taken = false;
            c.hold.reset();
            c.delay.reset();
        } else {
            const float v = static_cast<float>(value) / 1000.0F;
            // The drive is asked only for a fan reading below half an RPM, and only when a drive
            // function was given.
            const std::optional<int> driveNow =
                kind == ExtraKind::Fan && v < 0.5F && drive ? drive(c.entry.index) : std::nullopt;
            bool implausible = false;
            // Only a reading taken since the last lost one is compared with, so after a failed
            // read the next sample is checked with no previous.
            const auto prev = c.taken ? c.state.reading : std::nullopt;
            switch (kind) {
            case ExtraKind::Fan:
                // Fan readings above 32767 are capped to fit an int16.
                implausible = fanImplausible(prev ? std::optional<std::int16_t>(static_cast<std::int16_t>(*prev)) : std::nullopt,
                                             static_cast<std::int16_t>(std::lround(std::min(v, 32767.0F))), c.drive, driveNow);
                break;
            case ExtraKind::Temp:
                implausible = temperatureImplausible(
                    prev ? std::optional<std::int16_t>(static_cast<std::int16_t>(std::lround(*prev))) : std::nullopt,
                    static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0F, 32767.0F))));
                break;
            case ExtraKind::Volt: implausible = voltageImplausible(prev, v); break;
            case ExtraKind::Other: break;
            }
            // When the hold keeps this sample back, reading, drive and alarm stay as they were and
            // nothing is judged.
            if (!c.hold.hold(implausible)) {
                c.state.reading = v;
                c.drive = driveNow;
                c.taken = true;
                const std::int16_t rpm = static_cast<std::int16_t>(std::lround(std::clamp(v, 0.0F, 32767.0F)));
                c.state.stopped = kind == ExtraKind::Fan && fanStopOf(rpm, c.drive) == FanStop::ByDesign;
                judge(c, timing, elapsed);
            }
        }
        rose = rose || (c.state.alarm && !wasUp);
        // Each changed channel is reported once per poll, after all its updates.
        if (!(c.state == before)) changed(index);
    }
    return rose;
}

// Counts only channels past their threshold and waiting out their delay, with at least 1 second
// left: an on-delay of 10 at age 7 gives 3, at age 12 gives 1.
std::optional<int> ExtraChannels::confirmIn(ExtraKind kind) const {
    std::optional<int> soonest;
    for (const ExtraChannel& c : channels_) {
        if (c.entry.kind != kind || !c.state.watched || c.state.alarm || !c.delay.age()) continue;
        const int left = std::max(1, c.onDelay - *c.delay.age());
        soonest = soonest ? std::min(*soonest, left) : left;
    }
    return soonest;
}

// Nothing is judged for an unwatched channel or without threshold or reading. A fan stopped by
// design counts as normal and clear, while a stalled fan waits at least kStallSeconds. An Unjudged
// step leaves the alarm as it was.
void ExtraChannels::judge(ExtraChannel& c, const AlarmTiming& timing, int elapsed) {
    if (!c.state.watched || !c.state.threshold || !c.state.reading) return;
    const float v = *c.state.reading;
    const ExtraThreshold& t = *c.state.threshold;
    Verdict plain = extraVerdict(c.entry.kind, v, t);
    bool clear = clearOf(c.entry.kind, v, t, timing);
    int onDelay = timing.onDelay[static_cast<std::size_t>(c.kind())];
    if (c.entry.kind == ExtraKind::Fan) {
        const std::int16_t rpm = static_cast<std::int16_t>(std::lround(std::clamp(v, 0.0F, 32767.0F)));
        const FanStop stop = fanStopOf(rpm, c.drive);
        if (stop == FanStop::ByDesign) {
            plain = Verdict::Normal;
            clear = true;
        } else if (stop == FanStop::Stall) {
            onDelay = std::max(onDelay, kStallSeconds);
        }
    }
    // Kept so confirmIn() can tell how much of this wait is left.
    c.onDelay = onDelay;
    switch (c.delay.step(plain, c.state.alarm, clear, elapsed, onDelay)) {
    case Verdict::Warning: c.state.alarm = true; break;
    case Verdict::Normal: c.state.alarm = false; break;
    case Verdict::Unjudged: break;
    }
}

bool ExtraChannels::anyAlarm() const { return firstAlarm() >= 0; }

int ExtraChannels::firstAlarm() const {
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].state.alarm) return static_cast<int>(i);
    return -1;
}

// at() throws std::out_of_range for a bad index. A threshold can make an unwatched channel
// watchable. The clearing check uses the plain verdict without deadband: a temperature alarm at 92
// under threshold 90 ends at once when the threshold becomes 95.
void ExtraChannels::setThreshold(int i, const ExtraThreshold& threshold, SettingsBackend& settings) {
    ExtraChannel& c = channels_.at(static_cast<std::size_t>(i));
    if (c.entry.kind == ExtraKind::Other) return;
    const ExtraState before = c.state;
    c.choice.threshold = threshold;
    settings.write(extraKey(c.entry.id, "Threshold"), thresholdText(c.entry.kind, threshold));
    c.state.threshold = threshold;
    c.state.watched = stateFor(c).watched;
    // A new threshold the reading no longer crosses ends the warning now.
    if (c.state.alarm && c.state.reading && extraVerdict(c.entry.kind, *c.state.reading, threshold) == Verdict::Normal) {
        c.state.alarm = false;
        c.delay.reset();
    }
    if (!(c.state == before)) changed(i);
}

// Unwatching resets the state to stateFor's, dropping reading, alarm and stopped, and restarts
// hold and delay so a later watch starts afresh; watching keeps everything until the next poll.
void ExtraChannels::setWatched(int i, bool watched, SettingsBackend& settings) {
    ExtraChannel& c = channels_.at(static_cast<std::size_t>(i));
    const ExtraState before = c.state;
    c.choice.watched = watched;
    settings.write(extraKey(c.entry.id, "Watch"), boolText(watched));
    c.state.watched = stateFor(c).watched;
    if (!c.state.watched) {
        c.state = stateFor(c);
        c.hold.reset();
        c.delay.reset();
        c.taken = false;
    }
    if (!(c.state == before)) changed(i);
}

// A name equal to the library's is stored empty, so the channel follows the library's name. The
// name is not part of the state, so changed() is called each time.
void ExtraChannels::rename(int i, const std::string& name, SettingsBackend& settings) {
    ExtraChannel& c = channels_.at(static_cast<std::size_t>(i));
    const std::string clean = safeText(name);
    c.choice.name = clean == c.entry.name ? std::string() : clean;
    settings.write(extraKey(c.entry.id, "Name"), c.choice.name);
    changed(i);
}

// Touches only channels with a threshold of their own and writes an empty value, which loadChoice
// reads as unset and load() passes over without a notice.
void ExtraChannels::resetThresholds(SettingsBackend& settings) {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        ExtraChannel& c = channels_[i];
        if (!c.choice.threshold) continue;
        const ExtraState before = c.state;
        c.choice.threshold.reset();
        settings.write(extraKey(c.entry.id, "Threshold"), "");
        const ExtraState fresh = stateFor(c);
        c.state.threshold = fresh.threshold;
        c.state.watched = fresh.watched;
        // The dereference is reached only while still watched, which stateFor allows only with a
        // threshold, so it always holds one.
        if (c.state.alarm && (!c.state.watched || !c.state.reading ||
                              extraVerdict(c.entry.kind, *c.state.reading, *c.state.threshold) == Verdict::Normal)) {
            c.state.alarm = false;
            c.delay.reset();
        }
        if (!(c.state == before)) changed(static_cast<int>(i));
    }
}

}  // namespace velmon
