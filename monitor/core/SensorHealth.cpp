/*
 * Turns failed reads into lost and back changes for each channel, and reports them.
 * SensorHealth::note is called once per read and gives a change only on the read that reaches the
 * threshold or ends a loss. SensorNotices keeps the text of each lost sensor and the current
 * unwatched reasons. After every change it rebuilds one notification body from both.
 */
#include "SensorHealth.h"

#include "AlarmNotice.h"

namespace velmon {

HealthChange SensorHealth::note(SensorChannel channel, bool failed) {
    const std::size_t i = slot(channel);
    // A channel without a slot is neither counted nor reported.
    if (i >= inARow_.size()) return HealthChange::None;
    // A good read clears the run, and Back comes only after a loss, so one or two failures
    // followed by a good read say nothing.
    if (!failed) {
        inARow_[i] = 0;
        if (!lost_[i]) return HealthChange::None;
        lost_[i] = false;
        return HealthChange::Back;
    }
    ++total_[i];
    if (inARow_[i] < kLostAfterFailures) ++inARow_[i];
    // The run count stops at the threshold while total_ keeps counting. With kLostAfterFailures 3,
    // failing reads give None, None, Lost, and then None for as long as the failures go on.
    if (lost_[i] || inARow_[i] < kLostAfterFailures) return HealthChange::None;
    lost_[i] = true;
    return HealthChange::Lost;
}

bool SensorHealth::anyLost() const {
    for (bool l : lost_) {
        if (l) return true;
    }
    return false;
}

std::string sensorLostText(SensorChannel channel) {
    return std::string(channelName(channel)) + " sensor lost: no reading after " +
           std::to_string(kLostAfterFailures) + " failed reads";
}

std::string sensorBackText(SensorChannel channel) { return std::string(channelName(channel)) + " sensor reads again"; }

std::string sensorLostTip(SensorChannel channel) { return "Sensor lost: " + std::string(channelName(channel)); }

void SensorNotices::sensorLost(SensorChannel channel, const std::string& text) {
    if (line_) line_("velmon: " + text);
    // Held by channel so that update can list every lost sensor in one body until sensorBack
    // clears it.
    lost_[static_cast<std::size_t>(channel)] = text;
    update();
}

void SensorNotices::sensorBack(SensorChannel channel, const std::string& text) {
    if (line_) line_("velmon: " + text);
    lost_[static_cast<std::size_t>(channel)].clear();
    update();
}

std::string unwatchedText(SensorChannel channel, const std::string& why) {
    return std::string(channelName(channel)) + " not watched: " + why;
}

bool Unwatched::any() const {
    if (!source.empty()) return true;
    for (const auto& why : channel)
        if (!why.empty()) return true;
    return false;
}

std::vector<std::string> unwatchedLines(const Unwatched& unwatched) {
    std::vector<std::string> out;
    std::array<bool, kChannelCount> done{};
    // Channels with the same reason share a line: the first one collects every later channel with
    // that exact text and marks it done. For example, +5V and +12V with the same reason give one
    // line naming both.
    for (int c = 0; c < kChannelCount; ++c) {
        const auto& why = unwatched.channel[static_cast<std::size_t>(c)];
        if (why.empty() || done[static_cast<std::size_t>(c)]) continue;
        std::string names;
        for (int d = c; d < kChannelCount; ++d) {
            if (unwatched.channel[static_cast<std::size_t>(d)] != why) continue;
            done[static_cast<std::size_t>(d)] = true;
            if (!names.empty()) names += ", ";
            names += channelName(static_cast<SensorChannel>(d));
        }
        out.push_back(names + " not watched: " + why);
    }
    // The source's reason comes last and names no channel.
    if (!unwatched.source.empty()) out.push_back(unwatched.source);
    return out;
}

void SensorNotices::unwatchedChanged(const Unwatched& now) {
    // Only what is new is said: a reason already said is not said again.
    Unwatched fresh;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto i = static_cast<std::size_t>(c);
        // A reason counts as new when it differs from the one last seen for that channel, so a
        // changed reason is said again.
        if (!now.channel[i].empty() && now.channel[i] != unwatched_.channel[i]) fresh.channel[i] = now.channel[i];
        if (now.channel[i].empty() && !unwatched_.channel[i].empty() && line_)
            line_("velmon: " + std::string(channelName(static_cast<SensorChannel>(c))) + " watched again");
    }
    if (now.source != unwatched_.source) fresh.source = now.source;
    if (now.source.empty() && !unwatched_.source.empty() && line_)
        line_("velmon: the sensor source is as zorv.conf says again");
    if (line_)
        for (const auto& l : unwatchedLines(fresh)) line_("velmon: " + l);
    // Stored whole after saying, so the next call compares against all of it; update shows every
    // current reason, not only the new ones.
    unwatched_ = now;
    update();
}

void SensorNotices::update() {
    // Without a notification port only the lines are said.
    if (!notification_) return;
    std::string body;
    for (const auto& text : lost_) {
        if (text.empty()) continue;
        if (!body.empty()) body += '\n';
        body += text;
    }
    for (const auto& text : unwatchedLines(unwatched_)) {
        if (!body.empty()) body += '\n';
        body += text;
    }
    // An empty body means every sensor reads and everything is watched, so the notification
    // closes. Any unwatched reason takes the summary ahead of a lost sensor.
    if (body.empty())
        notification_->close();
    else
        notification_->show(unwatched_.any() ? kNotWatchingSummary : kSensorLostSummary, body);
}

}  // namespace velmon
