// The sensors beyond the twelve in the monitor: the catalogue taken at load,
// each kind read with one call when its group is due, their warnings joined
// to the twelve's, and the user's changes, stored and shown at once.
#include "Monitor.h"
#include "PollPlan.h"

#include <algorithm>

namespace velmon {

void Monitor::loadExtras() {
    const std::optional<std::string> text = ports_.sensor.sensorCatalog();
    const Catalog catalog = text ? parseCatalog(*text) : Catalog{};
    if (catalog.skipped > 0) {
        machine_.note("velmon: " + std::to_string(catalog.skipped) + (catalog.skipped == 1 ? " line" : " lines") +
                      " of the sensor library's catalogue could not be read; those sensors are left out");
    }
    extras_.load(catalog, machine_);
    extraAcked_.assign(slot(extras_.size()), 0);
    ports_.view.extrasChanged(extras_, -1);
    if (extras_.empty()) return;
    // The first reading, as the twelve have theirs at load: every flag is
    // clear, so it only raises, and it starts the on-delay.
    for (const ExtraKind kind : {ExtraKind::Fan, ExtraKind::Temp, ExtraKind::Volt}) {
        const std::vector<std::int32_t> due = extras_.due(kind);
        if (due.empty()) continue;
        ports_.sensor.readSensors(due, extraValues_);
        const auto drive = [this](std::int32_t sensor) { return ports_.sensor.sensorDrive(sensor); };
        if (extras_.take(kind, extraValues_, drive, extraTiming_, 0)) ports_.tmrWarn.setEnabled(true);
        recordExtras(kind);
    }
}

void Monitor::recordExtras(ExtraKind kind) {
    if (!onExtraReading_) return;
    for (int c = 0; c < extras_.size(); ++c) {
        const ExtraChannel& x = extras_.at(c);
        if (x.entry.kind == kind && x.state.watched) onExtraReading_(c, x.state.reading);
    }
}

void Monitor::pollExtras(ExtraKind kind) {
    const auto k = static_cast<std::size_t>(kind);
    const int elapsed = extraSince_[k];
    extraSince_[k] = 0;
    extraConfirm_[k] = 0;
    extras_.due(kind, extraDue_);
    if (extraDue_.empty()) return;
    ports_.sensor.readSensors(extraDue_, extraValues_);
    const auto drive = [this](std::int32_t sensor) { return ports_.sensor.sensorDrive(sensor); };
    extras_.take(kind, extraValues_, drive, extraTiming_, elapsed);
    recordExtras(kind);
    // A sensor past its threshold is read again once its on-delay has run,
    // not a whole interval later: a lasting excess warns before the next
    // reading, a passing one still does not.
    const int interval = kind == ExtraKind::Fan ? intervals_.fan : kind == ExtraKind::Temp ? intervals_.temp : intervals_.volt;
    const int counter = kind == ExtraKind::Fan ? counters_.fan : kind == ExtraKind::Temp ? counters_.temp : counters_.volt;
    const int nextRead = counter >= interval ? interval : interval - counter;
    if (const auto in = extras_.confirmIn(kind); in && *in < nextRead) extraConfirm_[k] = *in;
    // As the twelve: a warning that stands is raised again at every read.
    bool warning = false;
    for (int c = 0; c < extras_.size() && !warning; ++c) {
        const ExtraChannel& x = extras_.at(c);
        warning = x.entry.kind == kind && x.state.watched && x.state.alarm;
    }
    if (!warning) return;
    ports_.tmrWarn.setEnabled(true);
    showAlarmPage(Page::Sensors);
}

void Monitor::confirmExtras() {
    for (std::size_t k = 0; k < extraConfirm_.size(); ++k) {
        // A kind read in this tick counts its wait from this tick on.
        if (extraConfirm_[k] <= 0 || extraSince_[k] == 0 || --extraConfirm_[k] > 0) continue;
        pollExtras(static_cast<ExtraKind>(k));
    }
}

int Monitor::quietTicks() const {
    int quiet = quietPollTicks(counters_, intervals_);
    for (const int confirm : extraConfirm_)
        if (confirm > 0) quiet = std::min(quiet, confirm - 1);
    return quiet;
}

void Monitor::extraChanged(int channel) {
    if (channel >= 0 && channel < extras_.size() && !extras_.at(channel).state.alarm &&
        slot(channel) < extraAcked_.size())
        extraAcked_[slot(channel)] = 0;
    ports_.view.extrasChanged(extras_, channel);
}

bool Monitor::extraAcknowledged(int channel) const {
    return channel >= 0 && slot(channel) < extraAcked_.size() && extraAcked_[slot(channel)] != 0;
}

bool Monitor::extrasSounding() const {
    for (int c = 0; c < extras_.size(); ++c)
        if (extras_.at(c).state.alarm && !extraAcknowledged(c)) return true;
    return false;
}

bool Monitor::alertExtras(bool flipTray) {
    bool warned = false;
    for (int c = 0; c < extras_.size(); ++c) {
        if (!extras_.at(c).state.alarm) {
            // Whoever lowered it, a new warning of it is new.
            if (slot(c) < extraAcked_.size()) extraAcked_[slot(c)] = 0;
            continue;
        }
        // Its mark blinks on its own page; here the beeps.
        if (!extraAcknowledged(c)) {
            ports_.beeper.simpleBeep();
            ports_.beeper.simpleBeep();
            ports_.beeper.simpleBeep();
            ports_.beeper.standardBeep();
        }
        warned = true;
    }
    // One flip a tick for them all: flips per sensor would cancel out in
    // pairs and leave the icon still while two sensors warn.
    if (warned && flipTray) refreshTrayIcon();
    return warned;
}

void Monitor::extraThresholdChanged(int channel, const ExtraThreshold& threshold) {
    if (channel < 0 || channel >= extras_.size()) return;
    extras_.setThreshold(channel, threshold, machine_);
}

void Monitor::setExtraWatched(int channel, bool watched) {
    if (channel < 0 || channel >= extras_.size()) return;
    extras_.setWatched(channel, watched, machine_);
}

void Monitor::renameExtra(int channel, const std::string& name) {
    if (channel < 0 || channel >= extras_.size()) return;
    extras_.rename(channel, name, machine_);
}

void Monitor::resetExtraThresholds() { extras_.resetThresholds(machine_); }

}  // namespace velmon
