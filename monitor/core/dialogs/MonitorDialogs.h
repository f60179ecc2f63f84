// The dialogs' view of the running monitor: frmStart's state.
#pragma once

#include "DialogPorts.h"
#include "Monitor.h"

namespace velmon::dialogs {

// Forwards each DialogMonitor call to a Monitor held by reference, so the Monitor must outlive the
// host; the overrides replace the port's defaults with this machine's presence, defaults, timing
// and extras.
class MonitorDialogHost final : public DialogMonitor {
public:
    explicit MonitorDialogHost(Monitor& monitor) : monitor_(monitor) {}

    [[nodiscard]] std::int16_t interval(IntervalGroup group) const override;
    void setInterval(IntervalGroup group, std::int16_t seconds) override;
    [[nodiscard]] bool fanConfigured(int fan) const override;
    [[nodiscard]] bool channelPresent(int channel) const override;
    // Reset to Default takes the monitor's machine defaults instead of the port's empty
    // WarningThresholds.
    [[nodiscard]] WarningThresholds defaultThresholds() const override {
        return monitor_.machineDefaults().thresholds;
    }
    void setFanThreshold(int fan, std::int16_t rpm) override;
    void setTemperatureThreshold(int gauge, std::int16_t celsius) override;
    void setVoltageThresholds(int input, float upper, float lower) override;
    void setThresholdsResetPending() override;
    // Timing is offered only when todaysMachine() holds; otherwise the dialog gets nothing, as it
    // would on the board.
    [[nodiscard]] std::optional<AlarmTiming> alarmTiming() const override {
        if (!monitor_.todaysMachine()) return std::nullopt;
        return monitor_.alarmTiming();
    }
    void setAlarmTiming(const AlarmTiming& timing) override { monitor_.setAlarmTiming(timing); }
    [[nodiscard]] const ExtraChannels& extras() const override { return monitor_.extras(); }
    void setExtraWatched(int channel, bool watched) override { monitor_.setExtraWatched(channel, watched); }
    void renameExtra(int channel, const std::string& name) override { monitor_.renameExtra(channel, name); }
    // The dialog's setExtraThreshold reaches the monitor as extraThresholdChanged.
    void setExtraThreshold(int channel, const ExtraThreshold& threshold) override {
        monitor_.extraThresholdChanged(channel, threshold);
    }
    void resetExtraThresholds() override { monitor_.resetExtraThresholds(); }
    // Both return references into the monitor's ports, valid as long as the monitor is.
    MainView& mainView() override { return monitor_.ports().view; }
    SettingsBackend& settings() override { return monitor_.ports().settings; }

private:
    Monitor& monitor_;
};

// The sensor library's choosing exports, and the monitor taking the channels
// anew after a reload.
class MonitorSensorChoice final : public SensorChoicePort {
public:
    explicit MonitorSensorChoice(Monitor& monitor) : monitor_(monitor) {}
    // When the library cannot list, its empty optional passes through unchanged.
    std::optional<std::string> sensorList() override { return monitor_.ports().sensor.sensorList(); }
    bool save(const std::string& choices, std::string& message) override {
        return monitor_.ports().sensor.saveChannelSensors(choices, message);
    }
    // The monitor takes its channels anew only when reloadSensors reports success; after a failed
    // reload the channels stay as they were.
    void reload() override {
        if (monitor_.ports().sensor.reloadSensors()) monitor_.sensorsChanged();
    }

private:
    Monitor& monitor_;
};

}  // namespace velmon::dialogs
