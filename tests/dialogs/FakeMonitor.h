// A monitor for the dialogs' tests: it holds the state the dialogs change and
// writes every call into one log, so the order of steps can be checked.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DialogPorts.h"
#include "FakeViewAndSettings.h"

namespace velmon::dialogs::testing {

using Log = velmon::test::Log;

// Every setEnabled call appends "<name> on" or "<name> off" to the shared log, even when the state
// does not change. A new timer starts enabled.
class FakeTimer final : public Timer {
public:
    FakeTimer(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void setEnabled(bool enabled) override {
        enabled_ = enabled;
        log_.push_back(name_ + (enabled ? " on" : " off"));
    }
    [[nodiscard]] bool isEnabled() const override { return enabled_; }

private:
    // Held by reference, so the log must outlive the timer.
    Log& log_;
    std::string name_;
    bool enabled_ = true;
};

// The tests' one fake main window and settings store, with this log.
using FakeView = velmon::test::FakeView;
using FakeSettings = velmon::test::FakeSettings;


class FakeMonitor final : public DialogMonitor {
public:
    // log is declared before view and store, so it is already constructed when they take a
    // reference to it.
    FakeMonitor() : view(log), store(log) {}

    // The group is cast straight to an index with no range check. There are three groups.
    [[nodiscard]] std::int16_t interval(IntervalGroup g) const override {
        return intervals[static_cast<std::size_t>(g)];
    }
    void setInterval(IntervalGroup g, std::int16_t s) override {
        intervals[static_cast<std::size_t>(g)] = s;
        // Logged as "interval <group number> <seconds>", so a test can check both the value and
        // its order among the other steps.
        log.push_back("interval " + std::to_string(static_cast<int>(g)) + " " + std::to_string(s));
    }
    [[nodiscard]] bool fanConfigured(int fan) const override {
        // Fan and channel indexes are also used unchecked, against three fans and kChannelCount
        // channels.
        return configured[static_cast<std::size_t>(fan)];
    }
    [[nodiscard]] bool channelPresent(int channel) const override {
        return present[static_cast<std::size_t>(channel)];
    }
    // Each threshold setter stores the value and then logs a short tag naming the fan, gauge or
    // input, not the value.
    void setFanThreshold(int fan, std::int16_t rpm) override {
        fanThreshold[static_cast<std::size_t>(fan)] = rpm;
        log.push_back("fan " + std::to_string(fan));
    }
    void setTemperatureThreshold(int gauge, std::int16_t c) override {
        tempThreshold[static_cast<std::size_t>(gauge)] = c;
        log.push_back("temp " + std::to_string(gauge));
    }
    void setVoltageThresholds(int input, float up, float dn) override {
        voltUp[static_cast<std::size_t>(input)] = up;
        voltDn[static_cast<std::size_t>(input)] = dn;
        log.push_back("volt " + std::to_string(input));
    }
    // Only raises the flag. Nothing here clears it again.
    void setThresholdsResetPending() override {
        resetPending = true;
        log.push_back("reset pending");
    }
    // Empty unless a test sets timing, just as a machine that offers no timing would leave it.
    [[nodiscard]] std::optional<AlarmTiming> alarmTiming() const override { return timing; }
    void setAlarmTiming(const AlarmTiming& t) override {
        timing = t;
        log.push_back("alarm timing");
    }
    // The sensors beyond the twelve: none until a test loads a catalogue.
    void loadExtras(const char* catalog) { extraChannels.load(parseCatalog(catalog), store); }
    [[nodiscard]] const ExtraChannels& extras() const override { return extraChannels; }
    void setExtraWatched(int channel, bool watched) override {
        // The log line comes before the change, and the channel's id is read before ExtraChannels
        // acts on it.
        log.push_back("extra watch " + extraChannels.at(channel).entry.id + (watched ? " on" : " off"));
        extraChannels.setWatched(channel, watched, store);
    }
    void renameExtra(int channel, const std::string& name) override {
        log.push_back("extra name " + extraChannels.at(channel).entry.id + " '" + name + "'");
        extraChannels.rename(channel, name, store);
    }
    void setExtraThreshold(int channel, const ExtraThreshold& threshold) override {
        log.push_back("extra threshold " + extraChannels.at(channel).entry.id);
        extraChannels.setThreshold(channel, threshold, store);
    }
    void resetExtraThresholds() override {
        log.push_back("extra reset");
        extraChannels.resetThresholds(store);
    }
    MainView& mainView() override { return view; }
    SettingsBackend& settings() override { return store; }

    Log log;
    // The defaults are values a dialog would not write by chance, so a test can see which ones
    // changed: 5 s intervals, every fan configured, every channel present, 1000 RPM, 99 C and ±9
    // V.
    std::array<std::int16_t, 3> intervals{5, 5, 5};
    std::array<bool, 3> configured{true, true, true};
    std::array<bool, kChannelCount> present{true, true, true, true, true, true, true, true, true, true, true, true};
    std::array<std::int16_t, 3> fanThreshold{1000, 1000, 1000};
    std::array<std::int16_t, 2> tempThreshold{99, 99};
    std::array<float, 7> voltUp{9, 9, 9, 9, 9, 9, 9};
    std::array<float, 7> voltDn{-9, -9, -9, -9, -9, -9, -9};
    bool resetPending = false;
    std::optional<AlarmTiming> timing;  // offered by a machine of today only
    FakeView view;
    FakeSettings store;
    ExtraChannels extraChannels;
};

// A window whose close runs the form's unload, as unloading a form does.
template <typename Rules>
class FakeWindow final : public DialogWindow {
public:
    // Both references must outlive the window. close logs "close" first, then runs the rules'
    // formUnload.
    FakeWindow(Rules& rules, Log& log) : rules_(rules), log_(log) {}
    void close() override {
        log_.push_back("close");
        rules_.formUnload();
    }

private:
    Rules& rules_;
    Log& log_;
};

// information keeps only the last title and message. question always answers false, so dialogs
// take their "no" path.
class FakePrompter final : public Prompter {
public:
    explicit FakePrompter(Log& log) : log_(log) {}
    void information(const std::string& t, const std::string& text) override {
        title = t;
        message = text;
        log_.push_back("message");
    }
    bool question(const std::string&, const std::string&) override { return false; }
    std::string title;
    std::string message;

private:
    Log& log_;
};

// present reports whatever write or remove last left. written keeps the last path given.
class FakeAutostart final : public AutostartPort {
public:
    explicit FakeAutostart(Log& log) : log_(log) {}
    [[nodiscard]] bool present() const override { return exists; }
    void write(const std::string& path) override {
        exists = true;
        written = path;
        log_.push_back("autostart write");
    }
    void remove() override {
        exists = false;
        log_.push_back("autostart remove");
    }
    bool exists = false;
    std::string written;

private:
    Log& log_;
};

// A dialog made and shown, modeless in tests: nothing blocks.
template <typename Dialog, typename... Args>
std::unique_ptr<Dialog> shown(Args&&... args) {
    // The caller owns the dialog. show is called once before it is returned.
    auto d = std::make_unique<Dialog>(std::forward<Args>(args)...);
    d->show();
    return d;
}

}  // namespace velmon::dialogs::testing
