// The alert timer and the tray record it changes.
#include "Monitor.h"

#include "Texts.h"
#include "TrayReadout.h"

namespace velmon {

// ---- Alerts ----------------------------------------------------------------------

void Monitor::refreshTrayIcon() {
    // The index flips between 0 and 1 on every call, so the icon alternates: from 0 it becomes 1
    // and shows Alert, and the next call brings back Normal.
    trayIconIndex_ = static_cast<std::int16_t>(1 - trayIconIndex_);
    tray_.hIcon = trayIconIndex_ == 0 ? TrayImage::Normal : TrayImage::Alert;
    ports_.tray.modify(tray_);
}

void Monitor::tmrWarnTick() {
    MainView& v = ports_.view;
    // Cleared at each tick, so the tray goes back to its quiet image and tip on the first tick
    // with nothing in alarm.
    warned_ = false;
    acks_.follow(alarms_);
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<SensorChannel>(c);
        // Flags set from outside the rules (the dialogs) get their mark here.
        showAlarmMark(channel);
        if (!alarms_.flags[slot(c)]) continue;
        // Toggling both labels once per 700 ms tick makes an alarmed channel's reading and Summary
        // text blink.
        v.setChannelTextShown(channel, Place::Reading, !v.channelTextShown(channel, Place::Reading));
        v.setChannelTextShown(channel, Place::Summary, !v.channelTextShown(channel, Place::Summary));
        if (!acks_.acknowledged(channel)) {
            ports_.beeper.simpleBeep();
            ports_.beeper.simpleBeep();
            ports_.beeper.simpleBeep();
            ports_.beeper.standardBeep();
        }
        refreshTrayIcon();
        warned_ = true;
    }
    // While one of the twelve warns, its flips are the icon's, as they always were.
    if (!extras_.empty() && alertExtras(!warned_)) warned_ = true;
    if (warned_) {
        // setTrayTip clears the detail and the warning mark, so both are filled in only after it.
        setTrayTip(tray_, kTipWarning);
        trayDetail(tray_.readout.detail, alarms_, readings_, thresholds_, health_, extras_, defaults_.ownScales);
        tray_.readout.warning = true;
    } else {
        tray_.hIcon = quietImage();
        setTrayTip(tray_, quietTip());
    }
    ports_.tray.modify(tray_);
}

void Monitor::acknowledge() {
    // Each channel the acknowledgement returns is passed on to the listener.
    for (const SensorChannel channel : acks_.acknowledge(alarms_))
        if (onAcknowledged_) onAcknowledged_(channel);
    for (int c = 0; c < extras_.size(); ++c) {
        // Skipping extras already acknowledged means the listener hears each extra warning once,
        // until extraChanged or alertExtras clears its mark.
        if (!extras_.at(c).state.alarm || extraAcknowledged(c)) continue;
        extraAcked_[slot(c)] = 1;
        if (onExtraAcknowledged_) onExtraAcknowledged_(c);
    }
}

// ---- Tray record ---------------------------------------------------------------

void Monitor::setTrayDigits(const TrayDigitsChoice& choice) {
    // An unchanged choice returns here, so its note about an unknown name is not said again.
    if (choice == digits_) return;
    digits_ = choice;
    digitsUnnamedSaid_ = false;
    refreshTrayDigits();
}

void Monitor::refreshTrayDigits() {
    // With digits Off but still shown, it runs once more so the record follows the choice.
    if (!loaded_ || (digits_.mode == TrayDigitsChoice::Mode::Off && tray_.readout.digits.empty())) return;
    bool named = false;
    std::string digits = velmon::trayDigits(digits_, {watch_, readings_, health_, extras_}, &named);
    if (digits_.mode == TrayDigitsChoice::Mode::Channel && !named && !digitsUnnamedSaid_) {
        digitsUnnamedSaid_ = true;
        ports_.settings.note("velmon: Digits=" + digits_.channel +
                             " in [Tray] names no temperature of this machine; the tray icon shows the hottest");
    }
    if (digits == tray_.readout.digits) return;
    tray_.readout.digits = std::move(digits);
    ports_.tray.modify(tray_);
}

void setTrayTip(TrayIconRecord& record, const std::string& text) {
    // The tip is filled with spaces, then gets at most one character less than its room, then a
    // null: with room for 64, a 100-character text keeps its first 63.
    record.szTip.fill(' ');
    const std::size_t n = text.size() < record.szTip.size() - 1 ? text.size() : record.szTip.size() - 1;
    for (std::size_t i = 0; i < n; ++i) record.szTip[i] = text[i];
    record.szTip[n] = '\0';
    // Callers that warn set the detail and the mark again after this call.
    record.readout.detail.clear();
    record.readout.warning = false;
}

std::string trayTip(const TrayIconRecord& record) { return trimAtNull(record.szTip.data(), record.szTip.size()); }

}  // namespace velmon
