// frmStart's state and the handlers that change it: the initial reading, the
// polling cycle, the alert timer, the fan check boxes and spin controls, page
// switching, the threshold drags and the redraw after a threshold reset.
#pragma once

#include <functional>

#include "AlarmAcknowledge.h"
#include "AlarmRules.h"
#include "ChannelState.h"
#include "ExtraSensors.h"
#include "MachineDefaults.h"
#include "MonitorNews.h"
#include "MonitorState.h"
#include "Ports.h"
#include "SensorHealth.h"
#include "SettingsSpace.h"
#include "SettingsStore.h"
#include "StoredThresholds.h"
#include "TrayReadout.h"
#include "WarningRules.h"

namespace velmon {

// Everything outside the core, by reference; the app owns the objects.
struct Ports {
    SensorPort& sensor;
    CpuDataPort& cpuData;
    SettingsBackend& settings;
    Timer& tmrMonitor;  // 1000 ms, the polling cycle
    Timer& tmrWarn;     // 700 ms, the alerts
    Beeper& beeper;
    Prompter& prompter;
    TrayPort& tray;
    MainView& view;
    LogoView& logo;
    Environment& env;
};

class Monitor final : public MainWindowEvents {
public:
    explicit Monitor(Ports ports);

    // frmStart's load, after the window's layout: the first full reading and
    // the thresholds. Leaves tmrMonitor enabled and tmrWarn as the alarms left it.
    void load();
    // frmStart's unload: saves the installed flags and thresholds: on the
    // board every one, elsewhere the user's own (StoredThresholds.h). Does
    // nothing before load(), so an early end never stores defaults.
    void unload();
    [[nodiscard]] bool loaded() const { return loaded_; }

    // MainWindowEvents
    void tmrMonitorTick() override;
    void tmrWarnTick() override;
    void fanCheckClicked(int fan, bool checked) override;
    void fanSpinChanged(int fan, bool up) override;
    void formActivated() override;
    void pageButtonPressed(int button) override;
    void windowClosedByOval() override;
    void thresholdDragStarted(SensorChannel channel, Place end) override;
    void thresholdDragged(SensorChannel channel, Place end, float value) override;
    void thresholdBarPassed(SensorChannel channel) override;
    [[nodiscard]] ThresholdScale thresholdScale(SensorChannel channel) const override;
    void temperatureGaugeReleased(int gauge) override;
    void temperaturePageReleased() override;
    void voltageBarReleased() override;
    void voltageMarkerReleased(bool overUpper) override;
    void voltagePageReleased() override;
    void backgroundReleased() override;
    void extraThresholdChanged(int channel, const ExtraThreshold& threshold) override;

    // Sensors beyond the twelve (MonitorExtras.cpp): the library's catalogue
    // with the user's choices, read with their kind's group.
    [[nodiscard]] const ExtraChannels& extras() const { return extras_; }
    void setExtraWatched(int channel, bool watched);
    void renameExtra(int channel, const std::string& name);
    // Reset to Default: the library's thresholds again (names and choices stay).
    void resetExtraThresholds();
    // The catalogue taken anew from the library with the user's choices; the
    // view hears the whole list changed. At load() and when the sensors change.
    void loadExtras();
    // The warning state: any of the twelve or any extra sensor in warning.
    [[nodiscard]] bool inWarning() const { return alarms_.any() || extras_.anyAlarm(); }
    // The extra channel in warning was acknowledged by the user.
    [[nodiscard]] bool extraAcknowledged(int channel) const;
    // Told of each extra channel the user acknowledged, for the warning log.
    void setOnExtraAcknowledged(std::function<void(int)> heard) { onExtraAcknowledged_ = std::move(heard); }
    // Told of each read of a watched extra channel: its reading, or nothing
    // when it has none (a failed read).
    void setOnExtraReading(std::function<void(int, std::optional<float>)> heard) {
        onExtraReading_ = std::move(heard);
    }
    // The extras' on-delay and deadband: the user's stored timing, else
    // today's, since extras exist only on machines of today (or in the sim).
    [[nodiscard]] const AlarmTiming& extraTiming() const { return extraTiming_; }

    // ShowAlarmPage: only while the window is hidden and a warning stands
    // that nobody has acknowledged.
    void showAlarmPage(Page page);
    // The hidden window shown on a page, asked for by the user.
    void openOnPage(Page page);
    // Whether the window has that page: the Sensors page only with sensors beyond the twelve.
    [[nodiscard]] bool hasPage(int page) const {
        return page >= 0 && page < kPages && (page != static_cast<int>(Page::Sensors) || !extras_.empty());
    }
    // Page shown, the others hidden.
    void turnToPage(Page page);
    // The user has seen the warnings that stand: they stop beeping and no
    // longer bring the window up, until their channel is normal again.
    void acknowledge();
    [[nodiscard]] const AlarmAcknowledge& acknowledgements() const { return acks_; }
    // Told of each channel the user acknowledged, for the warning log.
    void setOnAcknowledged(std::function<void(SensorChannel)> heard) { onAcknowledged_ = std::move(heard); }
    // Told of each read of a watched channel: its value as read (a rail's
    // volts to the millivolt, not rounded as shown), or nothing for a failed
    // read. A sample held as implausible is no reading yet.
    void setOnReading(std::function<void(SensorChannel, std::optional<float>)> heard) {
        onReading_ = std::move(heard);
    }
    // Told after each polling tick, and by the event loop after other events.
    MonitorNews& news() { return news_; }
    // RefreshTrayIcon: flips TrayIconIndex and the record's image.
    void refreshTrayIcon();
    // The temperature the tray icon carries as digits, from the next reading
    // on (now, once loaded). A name that is no temperature here is said once
    // through the settings' notes, and the hottest shows instead.
    void setTrayDigits(const TrayDigitsChoice& choice);
    [[nodiscard]] const TrayDigitsChoice& trayDigits() const { return digits_; }
    // The three fans' check box states as the core last set or saw them.
    [[nodiscard]] bool fanChecked(int fan) const { return checked_[static_cast<std::size_t>(fan)]; }

    // Shared state, for the tray, the dialogs and the window's layout.
    FanConfiguration& fanConfiguration() { return watch_.fans; }
    // What the machine can measure; set once by startup, before load().
    [[nodiscard]] const ChannelPresence& presence() const { return watch_.presence; }
    void setPresence(const ChannelPresence& presence) { watch_.presence = presence; }
    // The board's MBFAN.INI flags before presence cuts them; set by startup.
    void setBoardFans(const FanConfiguration& fans) { boardFans_ = fans; }
    // The sensor library's map changed (a choice of sensors, zorv.conf edited):
    // the channel mask and this machine's defaults are taken anew.
    void sensorsChanged();
    // What sensorsChanged does with the new watch: a channel that goes keeps
    // its thresholds in the settings and stops warning; one that comes is
    // read at once with its stored thresholds, else the machine's defaults.
    void presenceChanged(const ChannelWatch& next, const MachineDefaults& defaults);
    // Which channels are watched: the two above together.
    [[nodiscard]] const ChannelWatch& watch() const { return watch_; }
    // This machine's default thresholds and gauge scales; set once by startup, before load().
    [[nodiscard]] const MachineDefaults& machineDefaults() const { return defaults_; }
    void setMachineDefaults(const MachineDefaults& defaults) { defaults_ = defaults; }
    PollingIntervals& intervals() { return intervals_; }
    WarningThresholds& thresholds() { return thresholds_; }
    [[nodiscard]] const WarningThresholds& thresholds() const { return thresholds_; }
    [[nodiscard]] const ChannelReadings& readings() const { return readings_; }
    [[nodiscard]] const ShownReadings& shown() const { return shown_; }
    AlarmState& alarms() { return alarms_; }
    [[nodiscard]] const AlarmState& alarms() const { return alarms_; }
    [[nodiscard]] const PollTickCounters& counters() const { return counters_; }
    // Ticks the timer may sleep through: none of them reads, nor confirms an
    // extra sensor past its threshold.
    [[nodiscard]] int quietTicks() const;
    [[nodiscard]] PageChoice pageChoice() const { return pageChoice_; }
    [[nodiscard]] const TemperatureDragState& temperatureDrag() const { return tempDrag_; }
    [[nodiscard]] const VoltageDragState& voltageDrag() const { return voltDrag_; }
    TrayIconRecord& trayRecord() { return tray_; }
    [[nodiscard]] std::int16_t trayIconIndex() const { return trayIconIndex_; }
    void setTrayIconIndex(std::int16_t index) { trayIconIndex_ = index; }
    float& dpiFactor() { return dpiFactor_; }
    // Set by the Settings dialog after it reset thresholds; formActivated redraws.
    bool& thresholdsResetPending() { return resetPending_; }
    SettingsStore& settings() { return store_; }
    // The keys of this machine's thresholds and sensors: the simulated
    // board's under "Simulated.", apart from a real machine's.
    SettingsBackend& machineSettings() { return machine_; }
    [[nodiscard]] const StoredThresholds& storedThresholds() const { return stored_; }
    // A dialog set the channel's thresholds (Reset to Default): they are the
    // user's from now on, stored as the board stores them.
    void thresholdsChosen(SensorChannel channel);
    [[nodiscard]] const Ports& ports() const { return ports_; }

    // Failed reads per channel, as the sensor library reported them.
    [[nodiscard]] const SensorHealth& health() const { return health_; }
    // One of the twelve whole: reading or failed read, threshold, alarm, presence.
    [[nodiscard]] ChannelState state(SensorChannel channel) const;
    // Where a lost sensor is said; none by default. What is not watched
    // already (found at load, before the notices were there) is said at once.
    void setSensorNotices(SensorNoticePort* notices);
    // The tray's tooltip when nothing warns: the normal state's, or what is
    // not watched and why (a lost sensor among them).
    [[nodiscard]] std::string quietTip() const;
    // The tray's image when nothing warns: the normal one, marked while a
    // channel is not watched.
    [[nodiscard]] TrayImage quietImage() const;
    // What is not watched now and why; asks the sensor library again and
    // says what changed. The tray follows when nothing warns.
    void updateUnwatched();
    [[nodiscard]] const Unwatched& unwatched() const { return unwatched_; }

    // On-delay and deadband in force: the stored ones, else the machine's
    // defaults (the board's are off). Taken at load().
    [[nodiscard]] const AlarmTiming& alarmTiming() const { return timing_; }
    // The Settings dialog's choice: in force from the next read, and stored.
    void setAlarmTiming(const AlarmTiming& timing);
    // Whether the library calls this a machine of today (see AlarmRules.h).
    [[nodiscard]] bool todaysMachine() const { return todays_; }
    // The fan reads 0 RPM with its drive off: stopped by design, shown as such.
    [[nodiscard]] bool fanStopped(int fan) const;

    // Alarm helpers with the side effects the rules give them: raising
    // enables tmrWarn; clearing makes the channel's page and Summary labels visible.
    void raiseAlarm(SensorChannel channel);
    void clearAlarm(SensorChannel channel);

private:
    // One ReadSensors of the watched extras of a kind, judged; elapsed_ as the group's.
    void pollExtras(ExtraKind kind);
    // The view hears a changed extra; an alarm gone takes its acknowledgement along.
    void extraChanged(int channel);
    // tmrWarn's beeps and tray flips for the extras in warning; true when one is.
    bool alertExtras(bool flipTray);
    [[nodiscard]] bool extrasSounding() const;
    // The channel's verdict from its reading and threshold, by its kind's rule.
    [[nodiscard]] Verdict verdict(SensorChannel channel) const;
    // A watched channel's alarm raised or cleared by its verdict; true on a warning.
    bool evaluate(SensorChannel channel);
    // The fan's installed flag and its check box after a reading.
    void showFanState(int fan, std::int16_t speed, bool firstReading);
    void readFan(int fan);
    void runFanGroup();
    void runTempGroup();
    void runVoltGroup();
    void readVoltages();
    void setChecked(int fan, bool checked);
    void checkClickRules(int fan, bool checked);
    void drawGauge(int gauge);
    void drawBar(int input);
    // The whole dial, on a machine's own scale the one fitted to its speed and threshold.
    void drawDial(int fan, int threshold, int speed);
    // A rail's reading in the decimals that tell it from its limits.
    void showFineVolts(int input);
    void showTempSummary(int gauge);
    void endTemperatureDrag(int gauge);
    void setValueLabelsVisible(SensorChannel channel);
    void showAlarmMark(SensorChannel channel);
    void storeThresholds(SensorChannel channel);
    void loadThresholds(SensorChannel channel);
    void showChannel(SensorChannel channel);
    // Notes one read of a watched channel against the library's failure
    // mask; true when it failed. Says a lost or returning sensor.
    bool noteRead(SensorChannel channel, std::int32_t failures);
    // The page and Summary labels of a channel without a reading.
    void showNoReading(SensorChannel channel);
    [[nodiscard]] Unwatched unwatchedNow();
    void sayLost(SensorChannel channel);
    // The record's digits after a reading; the tray hears a change.
    void refreshTrayDigits();
    void sayBack(SensorChannel channel);
    // Says what sayLost and sayBack noted since the last time.
    void flushUnwatched();
    // AlarmRules.h in the monitor (MonitorJudge.cpp).
    void loadAlarmTiming();
    // True when a read's sample is held as implausible: nothing is taken.
    bool holdSample(SensorChannel channel, float sample, std::optional<int> drive);
    // Notes that a channel's sample was taken as its reading.
    void takeSample(SensorChannel channel) { taken_[static_cast<std::size_t>(channel)] = true; }
    // A lost sensor's samples are not the ones its next reading follows.
    void forgetSamples(SensorChannel channel);
    // A read's judgement, with the on-delay and the deadband; true on a warning.
    bool judgeRead(SensorChannel channel);
    // The first reading's judgement: it only raises, and starts the on-delay.
    void judgeFirst(SensorChannel channel);
    [[nodiscard]] bool clearOfBand(SensorChannel channel) const;
    // The speed label's text: "stopped" for a fan stopped by design.
    [[nodiscard]] std::string fanShownText(int fan) const;

    Ports ports_;
    SettingsSpace shared_{ports_.settings};
    SettingsSpace machine_{ports_.settings};
    SettingsStore store_;
    StoredThresholds stored_{machine_};
    bool simulated_ = false;
    // The machine's keys, the rule of saving and the timing, at load and
    // when the sensor library's source changes.
    void chooseMachine();
    ChannelWatch watch_;
    FanConfiguration boardFans_;
    MachineDefaults defaults_;
    PollingIntervals intervals_;
    WarningThresholds thresholds_;
    ChannelReadings readings_;
    ShownReadings shown_;
    AlarmState alarms_;
    PollTickCounters counters_;
    PageChoice pageChoice_ = PageChoice::None;
    TemperatureDragState tempDrag_;
    VoltageDragState voltDrag_;
    TrayIconRecord tray_;
    std::int16_t trayIconIndex_ = 0;
    float dpiFactor_ = 1.0F;
    bool resetPending_ = false;
    bool loaded_ = false;
    bool warned_ = false;
    std::array<bool, kFanCount> checked_{};
    SensorHealth health_;
    SensorNoticePort* notices_ = nullptr;
    Unwatched unwatched_;
    std::array<bool, kChannelCount> lostSaidPlainly_{};
    std::array<bool, kChannelCount> lostNow_{}, backNow_{};
    bool unwatchedPending_ = false;
    AlarmAcknowledge acks_;
    std::function<void(SensorChannel)> onAcknowledged_;
    MonitorNews news_;
    std::function<void(SensorChannel, std::optional<float>)> onReading_;
    void record(SensorChannel channel, std::optional<float> value) {
        if (onReading_) onReading_(channel, value);
    }
    // Labels that say "no reading": the next good read rewrites them, changed or not.
    std::array<bool, kChannelCount> noReadingShown_{};
    AlarmTiming timing_;
    bool todays_ = false;
    ExtraChannels extras_;
    std::vector<char> extraAcked_;  // per extra channel, as acks_ for the twelve
    std::vector<std::int32_t> extraDue_, extraValues_;  // kept from poll to poll
    // Per kind (fan, temperature, voltage): seconds since its extras were
    // read, and until a read that confirms one past its threshold (0: none).
    std::array<int, 3> extraSince_{};
    std::array<int, 3> extraConfirm_{};
    void confirmExtras();
    AlarmTiming extraTiming_;
    std::function<void(int)> onExtraAcknowledged_;
    std::function<void(int, std::optional<float>)> onExtraReading_;
    // Passes each watched extra of a kind, as just read, to onExtraReading_.
    void recordExtras(ExtraKind kind);
    std::array<std::optional<int>, kFanCount> drive_{};
    std::array<bool, kFanCount> stoppedShown_{};
    std::array<SampleHold, kChannelCount> holds_{};
    std::array<AlarmDelay, kChannelCount> delays_{};
    std::array<bool, kChannelCount> taken_{};
    int elapsed_ = 0;  // seconds since the running group's previous read
    std::array<int, kFanCount> fanScale_{10000, 10000, 10000};  // as last sent to the view
    std::array<int, kTempCount> tempStep_{1, 1};
    std::array<std::string, kVoltCount> fineShown_{};
    TrayDigitsChoice digits_;
    bool digitsUnnamedSaid_ = false;
};

}  // namespace velmon
