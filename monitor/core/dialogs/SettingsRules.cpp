/*
 * Holds the Settings dialog's state from load to unload and turns it into effects. formLoad copies
 * the monitor's intervals, the autostart entry and the alarm timing into the form, and keeps the
 * same values as the opened copy. The edit handlers change only the form, while the reset applies
 * default thresholds at once. formUnload is reached through the window's closing after OK, Cancel
 * or the reset; it puts the intervals in force, stores them, and writes the timing and the
 * autostart entry. Cancel works by restoring the opened copy just before that closing.
 */
#include "SettingsRules.h"

#include <algorithm>
#include <utility>

#include "IntervalText.h"
#include "Texts.h"

namespace velmon::dialogs {

namespace {

// Settings keys of the three intervals, in IntervalGroup order; formUnload writes each group's
// seconds under the key at its index.
constexpr std::array<const char*, kIntervalGroups> kIntervalKeys{"FanInterval", "TempInterval",
                                                                 "VoltInterval"};

}  // namespace

SettingsRules::SettingsRules(DialogMonitor& monitor, Prompter& prompter, AutostartPort& autostart,
                             std::string programPath)
    : monitor_(monitor), prompter_(prompter), autostart_(autostart),
      programPath_(std::move(programPath)) {}

void SettingsRules::formLoad() {
    // A fresh form drops whatever an earlier opening left, such as a typed text or a changed tick.
    form_ = SettingsForm{};
    for (int i = 0; i < kIntervalGroups; ++i) {
        const auto seconds = monitor_.interval(static_cast<IntervalGroup>(i));
        openedIntervals_[static_cast<std::size_t>(i)] = seconds;
        form_.intervals[static_cast<std::size_t>(i)] = seconds;
        form_.txtSec[static_cast<std::size_t>(i)] = std::to_string(seconds);
        // Only the spin position is held to kSpinMin..kSpinMax; the box and the interval keep the
        // monitor's number even when it lies outside that range.
        form_.spinPosition[static_cast<std::size_t>(i)] =
            seconds < kSpinMin ? kSpinMin : (seconds > kSpinMax ? kSpinMax : seconds);
    }
    form_.chkRun = autostart_.present();
    openedRun_ = form_.chkRun;
    // Every reset row starts ticked, hidden rows included, so a reset also restores channels whose
    // box is not shown.
    form_.resetChecked.fill(true);
    refreshChannels();
    form_.timing = monitor_.alarmTiming();
    openedTiming_ = form_.timing;
    loaded_ = true;
}

int SettingsRules::setOnDelay(ChannelKind kind, int seconds) {
    const auto k = static_cast<std::size_t>(kind);
    // With no timing frame, or a kind outside the delay array, nothing is stored and 0 comes back.
    if (!form_.timing || k >= form_.timing->onDelay.size()) return 0;
    form_.timing->onDelay[k] = seconds;
    form_.timing = clampTiming(*form_.timing);
    return form_.timing->onDelay[k];
}

double SettingsRules::setDeadband(ChannelKind kind, double value) {
    if (!form_.timing) return 0;
    AlarmTiming& t = *form_.timing;
    switch (kind) {
    // Fan and temperature values are first held to 0..30000 so the narrowing to int16 cannot
    // overflow: 40000.0 becomes 30000 before clampTiming narrows it to its own range.
    case ChannelKind::Fan: t.fanDeadband = static_cast<std::int16_t>(std::clamp(value, 0.0, 30000.0)); break;
    case ChannelKind::Temperature: t.tempDeadband = static_cast<std::int16_t>(std::clamp(value, 0.0, 30000.0)); break;
    case ChannelKind::Voltage: t.voltDeadband = static_cast<float>(value); break;
    }
    // The value returned below is read after clampTiming, so the caller gets what was actually
    // kept.
    t = clampTiming(t);
    switch (kind) {
    case ChannelKind::Fan: return t.fanDeadband;
    case ChannelKind::Temperature: return t.tempDeadband;
    case ChannelKind::Voltage: return t.voltDeadband;
    }
    return 0;
}

void SettingsRules::refreshChannels() {
    for (int r = 0; r < kResetRows; ++r) {
        const SensorChannel channel = resetRowChannel(r);
        // A fan not fitted and a channel the machine lacks alike: no box, and it keeps its tick.
        const bool fitted = kindOf(channel) != ChannelKind::Fan || monitor_.fanConfigured(indexOf(channel));
        // Visibility is asked anew on each call, but ticks are left untouched, so hiding a row
        // does not drop it from a reset.
        form_.resetVisible[static_cast<std::size_t>(r)] = fitted && monitor_.channelPresent(static_cast<int>(channel));
    }
}

void SettingsRules::textChanged(int box, const std::string& text) {
    if (box < 0 || box >= kIntervalGroups) {
        return;
    }
    form_.txtSec[static_cast<std::size_t>(box)] = text;
    // Text that does not parse stays in the box but leaves the interval at the last text that did.
    if (const auto seconds = intervalFromText(text)) {
        form_.intervals[static_cast<std::size_t>(box)] = *seconds;
    }
}

std::string SettingsRules::spinPressed(int box, bool up) {
    if (box < 0 || box >= kIntervalGroups) {
        return {};
    }
    const auto i = static_cast<std::size_t>(box);
    form_.spinPosition[i] = spinStep(form_.txtSec[i], form_.spinPosition[i], up);
    // The spin control writes its buddy box (which runs the box's own rule),
    // then its change handler takes the box's number without the range test.
    textChanged(box, std::to_string(form_.spinPosition[i]));
    // This overrides whatever textChanged just set, since intervalFromSpinText skips the range
    // test; the text returned is the box's after the step.
    form_.intervals[i] = intervalFromSpinText(form_.txtSec[i]);
    return form_.txtSec[i];
}

void SettingsRules::setResetChecked(ResetRow row, bool checked) {
    form_.resetChecked[static_cast<std::size_t>(row)] = checked;
}

void SettingsRules::applyRow(ResetRow row) {
    MainView& view = monitor_.mainView();
    const WarningThresholds defaults = monitor_.defaultThresholds();
    const SensorChannel channel = resetRowChannel(static_cast<int>(row));
    // A fan's default goes to the Lower place of its row and a temperature's to the Upper place,
    // while a voltage sets both its upper and lower bound.
    if (kindOf(channel) == ChannelKind::Fan) {
        const int fan = indexOf(channel);
        const auto rpm = defaults.fan.at(static_cast<std::size_t>(fan));
        monitor_.setFanThreshold(fan, rpm);
        view.setChannelText(channel, Place::Lower, fanText(rpm));
        return;
    }
    if (kindOf(channel) == ChannelKind::Temperature) {
        const int gauge = indexOf(channel);
        const auto celsius = defaults.temp.at(static_cast<std::size_t>(gauge));
        monitor_.setTemperatureThreshold(gauge, celsius);
        view.setChannelText(channel, Place::Upper, temperaturePair(celsius));
        return;
    }
    const int input = indexOf(channel);
    const float upper = defaults.volUp.at(static_cast<std::size_t>(input));
    const float lower = defaults.volDn.at(static_cast<std::size_t>(input));
    monitor_.setVoltageThresholds(input, upper, lower);
    view.setChannelText(voltChannel(input), Place::Upper, voltText(upper));
    view.setChannelText(voltChannel(input), Place::Lower, voltText(lower));
}

void SettingsRules::resetClicked(DialogWindow& window) {
    for (int r = 0; r < kResetRows; ++r) {
        if (form_.resetChecked[static_cast<std::size_t>(r)]) {
            applyRow(static_cast<ResetRow>(r));
        }
    }
    // The sensors beyond the twelve have no boxes of their own: the reset covers them all.
    if (!monitor_.extras().empty()) monitor_.resetExtraThresholds();
    // Called even when no row was ticked.
    monitor_.setThresholdsResetPending();
    prompter_.information(kSettingsResetTitle, kSettingsResetText);
    // Closing runs formUnload, so the intervals in the boxes are stored here just as after OK.
    window.close();
}

void SettingsRules::okClicked(DialogWindow& window) { window.close(); }

void SettingsRules::cancelClicked(DialogWindow& window) {
    // Without a load there is no opened copy to restore, and formUnload will do nothing anyway.
    if (loaded_) {
        form_.intervals = openedIntervals_;
        form_.chkRun = openedRun_;
        form_.timing = openedTiming_;
    }
    okClicked(window);
}

void SettingsRules::formUnload() {
    if (!loaded_) {
        return;
    }
    // Cleared first, so a second close of the same load returns at once.
    loaded_ = false;
    for (int i = 0; i < kIntervalGroups; ++i) {
        const auto seconds = form_.intervals[static_cast<std::size_t>(i)];
        monitor_.setInterval(static_cast<IntervalGroup>(i), seconds);
        monitor_.settings().write(kIntervalKeys[static_cast<std::size_t>(i)], std::to_string(seconds));
    }
    // Stored only when changed: the settings of a user who never touched
    // them keep following the machine's defaults.
    if (form_.timing && form_.timing != openedTiming_) monitor_.setAlarmTiming(*form_.timing);
    if (form_.chkRun) {
        // Without its own path the program cannot name what the session should start.
        if (!programPath_.empty()) {
            autostart_.write(programPath_);
        }
    } else {
        // An unticked box removes the entry on every close, whether or not it was there.
        autostart_.remove();
    }
}

}  // namespace velmon::dialogs
