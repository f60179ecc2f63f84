// Channels that stop being watched without the user choosing it: a lost
// sensor, a zorv.conf line that names nothing, a value stuck at a chip's
// error code, a board read without its compute lines. Each is said once,
// and while any stands the tray shows its mark and says which and why
// instead of the normal state.
#include "Monitor.h"

namespace velmon {
namespace {

}  // namespace

void Monitor::setSensorNotices(SensorNoticePort* notices) {
    notices_ = notices;
    if (notices_ && unwatched_.any()) notices_->unwatchedChanged(unwatched_);
}

Unwatched Monitor::unwatchedNow() {
    Unwatched out;
    const auto trouble = ports_.sensor.watchTrouble();
    if (!trouble) return out;
    out.source = trouble->source;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<SensorChannel>(c);
        // A read or two that failed are not worth a word; a lost sensor is.
        if (watch_.watched(channel) && health_.failed(channel) && !health_.lost(channel)) continue;
        out.channel[slot(c)] = trouble->channel[slot(c)];
    }
    return out;
}

void Monitor::updateUnwatched() {
    const Unwatched now = unwatchedNow();
    if (now != unwatched_) {
        unwatched_ = now;
        if (notices_) notices_->unwatchedChanged(unwatched_);
    }
    // The warning state's tip and flip stand over this; Off stays Off.
    if (inWarning() || tray_.hIcon == TrayImage::Off) return;
    setTrayTip(tray_, quietTip());
    tray_.hIcon = quietImage();
    ports_.tray.modify(tray_);
}

std::string Monitor::quietTip() const {
    for (int c = 0; c < kChannelCount; ++c)
        if (!unwatched_.channel[slot(c)].empty())
            return unwatchedText(static_cast<SensorChannel>(c), unwatched_.channel[slot(c)]);
    if (!unwatched_.source.empty()) return unwatched_.source;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<SensorChannel>(c);
        if (watch_.watched(channel) && health_.lost(channel)) return sensorLostTip(channel);
    }
    return kTipNormal;
}

TrayImage Monitor::quietImage() const {
    if (unwatched_.any()) return TrayImage::Unwatched;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<SensorChannel>(c);
        if (watch_.watched(channel) && health_.lost(channel)) return TrayImage::Unwatched;
    }
    return TrayImage::Normal;
}

// Said after the whole poll, so that channels lost for one reason in the
// same poll are said on one line.
void Monitor::sayLost(SensorChannel channel) {
    lostNow_[slot(static_cast<int>(channel))] = true;
    unwatchedPending_ = true;
}

void Monitor::sayBack(SensorChannel channel) {
    backNow_[slot(static_cast<int>(channel))] = true;
    unwatchedPending_ = true;
}

void Monitor::flushUnwatched() {
    if (!unwatchedPending_) return;
    unwatchedPending_ = false;
    updateUnwatched();
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<SensorChannel>(c);
        if (backNow_[slot(c)] && lostSaidPlainly_[slot(c)] && notices_) notices_->sensorBack(channel, sensorBackText(channel));
        if (backNow_[slot(c)]) lostSaidPlainly_[slot(c)] = false;
        if (!lostNow_[slot(c)] || !health_.lost(channel)) continue;
        // A reason the library gave was said with it; else the plain word.
        lostSaidPlainly_[slot(c)] = unwatched_.channel[slot(c)].empty();
        if (lostSaidPlainly_[slot(c)] && notices_) notices_->sensorLost(channel, sensorLostText(channel));
    }
    lostNow_ = {};
    backNow_ = {};
}

}  // namespace velmon
