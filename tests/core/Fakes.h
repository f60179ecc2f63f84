// Recording fakes of the core's ports.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FakeViewAndSettings.h"
#include "Monitor.h"
#include "Taskbar.h"
#include "ThresholdDrag.h"

namespace velmon::test {

// Sensor port whose answers are plain public fields a test sets beforehand. It counts each read,
// mask query and default query so the test can check how often and in what order the core asked.
struct FakeSensor : SensorPort {
    std::array<std::int16_t, kChannelCount> values{};
    std::array<int, kChannelCount> reads{};
    std::string product;
    std::string error;  // what sourceError() reports
    std::string sourceError() override { return error; }
    std::string noChip;  // what noChipReason() reports
    std::string noChipReason() override { return noChip; }
    // Stays -1 until the first read. It then keeps how many channelMask calls had happened by
    // then, so a test can see whether the mask was asked before any channel was read.
    int maskCallsAtFirstRead = -1;
    std::int16_t read(SensorChannel c) override {
        if (maskCallsAtFirstRead < 0) maskCallsAtFirstRead = maskCalls;
        ++reads[static_cast<std::size_t>(c)];
        return values[static_cast<std::size_t>(c)];
    }
    // Clears the buffer, then copies the product name, cut to the buffer's length. A shorter name
    // leaves the rest of the buffer zero.
    void text(DmiText, TextBuffer& buffer) override {
        buffer.fill('\0');
        for (std::size_t i = 0; i < product.size() && i < buffer.size(); ++i) buffer[i] = product[i];
    }
    std::int16_t mbClock() override { return 0; }
    std::int32_t mask = kAllChannels;
    int maskCalls = 0;
    std::int32_t channelMask() override {
        ++maskCalls;
        return mask;
    }
    // What GetChannelDefault answers per channel; nothing: the system's default.
    std::array<std::optional<ChannelDefault>, kChannelCount> defaults{};
    std::array<int, kChannelCount> defaultAsks{};
    std::optional<ChannelDefault> channelDefault(SensorChannel c) override {
        ++defaultAsks[static_cast<std::size_t>(c)];
        return defaults[static_cast<std::size_t>(c)];
    }
    // GetReadFailures' answer: the channels whose last read failed.
    std::int32_t failures = 0;
    std::int32_t readFailures() override { return failures; }
    // GetWatchTrouble's answer; nothing: a library without the export.
    std::optional<WatchTrouble> trouble;
    std::optional<WatchTrouble> watchTrouble() override { return trouble; }
    // GetFanDrive's and GetMachineKind's answers: no drive, the board.
    std::array<std::optional<int>, 3> drives{};
    // Uses at(), so a fan index outside 0..2 throws std::out_of_range instead of reading past the
    // three entries.
    std::optional<int> fanDrive(int fan) override { return drives.at(static_cast<std::size_t>(fan)); }
    bool today = false;
    bool todaysMachine() override { return today; }
    // GetSimulated's answer: a machine.
    bool sim = false;
    bool simulated() override { return sim; }
    // GetSensorCatalog's text; nothing: a library without the export.
    std::optional<std::string> catalog;
    std::optional<std::string> sensorCatalog() override { return catalog; }
    // ReadSensors' values by index (thousandths); an index not here fails.
    std::map<std::int32_t, std::int32_t> extraValues;
    std::vector<std::vector<std::int32_t>> readSensorsCalls;
    // Gives one output per requested index, in request order. An index missing from extraValues
    // yields INT32_MIN and adds one to the returned failure count. For example, with extraValues
    // {0: 86000} and sensors {0, 5}, out becomes {86000, INT32_MIN} and the call returns 1. Each
    // request's index list is kept in readSensorsCalls.
    int readSensors(const std::vector<std::int32_t>& sensors, std::vector<std::int32_t>& out) override {
        readSensorsCalls.push_back(sensors);
        out.clear();
        int failed = 0;
        for (const std::int32_t s : sensors) {
            const auto it = extraValues.find(s);
            out.push_back(it == extraValues.end() ? INT32_MIN : it->second);
            failed += it == extraValues.end() ? 1 : 0;
        }
        return failed;
    }
    // GetSensorDrive's answers by index; nothing where none is known.
    std::map<std::int32_t, int> extraDrives;
    std::optional<int> sensorDrive(std::int32_t s) override {
        const auto it = extraDrives.find(s);
        return it == extraDrives.end() ? std::nullopt : std::optional<int>(it->second);
    }
    std::int16_t& operator[](SensorChannel c) { return values[static_cast<std::size_t>(c)]; }
    int readsOf(SensorChannel c) const { return reads[static_cast<std::size_t>(c)]; }
    void resetReads() { reads = {}; }
};

struct FakeCpuData : CpuDataPort {
    int calls = 0;
    std::int32_t writeCpuInfoIntoRegistry() override {
        ++calls;
        return 1;
    }
};

// Counts every setEnabled call by direction, even when the state does not change, so enabling
// twice counts two enables.
struct FakeTimer : Timer {
    bool enabled = false;
    int enables = 0, disables = 0;
    void setEnabled(bool e) override {
        enabled = e;
        (e ? enables : disables)++;
    }
    bool isEnabled() const override { return enabled; }
};

struct FakeBeeper : Beeper {
    int simple = 0, standard = 0;
    // One letter per beep in call order, 's' for simple and 'S' for standard, so "sS" means a
    // simple beep followed by a standard one.
    std::string order;
    void simpleBeep() override { ++simple; order += 's'; }
    void standardBeep() override { ++standard; order += 'S'; }
};

struct FakePrompter : Prompter {
    std::vector<std::pair<std::string, std::string>> infos, questions;
    bool answer = true;
    // What happens while the question waits (the event loop runs on).
    std::function<void()> whileAsked;
    void information(const std::string& t, const std::string& x) override { infos.emplace_back(t, x); }
    // whileAsked runs after the question is recorded and before the answer is returned. This lets
    // a test change state re-entrantly while the dialog would be open.
    bool question(const std::string& t, const std::string& x) override {
        questions.emplace_back(t, x);
        if (whileAsked) whileAsked();
        return answer;
    }
};

struct TrayCall {
    char op;  // 'a' add, 'm' modify, 'r' remove
    TrayIconRecord record;
};

// Keeps a copy of the whole record with each call, so tests can inspect the icon and tip of any
// step. popupMenu runs duringPopup inside the call, standing in for menu commands chosen while the
// menu is open.
struct FakeTray : TrayPort {
    std::vector<TrayCall> calls;
    int popups = 0;
    std::function<void()> duringPopup;
    std::pair<bool, bool> checks{false, false};
    void add(const TrayIconRecord& r) override { calls.push_back({'a', r}); }
    void modify(const TrayIconRecord& r) override { calls.push_back({'m', r}); }
    void remove(const TrayIconRecord& r) override { calls.push_back({'r', r}); }
    void popupMenu() override {
        ++popups;
        if (duringPopup) duringPopup();
    }
    void setMenuChecks(bool on, bool off) override { checks = {on, off}; }
    // Number of recorded calls whose op letter matches, e.g. count('m') for modifications.
    int count(char op) const {
        int n = 0;
        for (const auto& c : calls) n += c.op == op ? 1 : 0;
        return n;
    }
};

struct FakeLogo : LogoView {
    bool visible = false;
    int shows = 0, unloads = 0;
    bool isVisible() const override { return visible; }
    void show() override {
        visible = true;
        ++shows;
    }
    void unload() override {
        visible = false;
        ++unloads;
    }
};

struct FakeEnv : Environment {
    bool another = false;
    double dpi = 96.0;
    std::string dir = "/nonexistent-velmon-dir";
    std::vector<int> quits;
    bool anotherInstanceRunning() override { return another; }
    double logicalDpiX() const override { return dpi; }
    std::string programDirectory() const override { return dir; }
    void quit(int status) override { quits.push_back(status); }
};

// A board with every reading comfortably inside its thresholds.
inline void setHealthyReadings(FakeSensor& s) {
    s[SensorChannel::CpuFan] = 4000;
    s[SensorChannel::PowerFan] = 3500;
    s[SensorChannel::ChassisFan] = 2500;
    s[SensorChannel::CpuTemp] = 45;
    s[SensorChannel::MbTemp] = 35;
    s[SensorChannel::In0] = 2000;
    s[SensorChannel::In1] = 2500;
    s[SensorChannel::In2] = 3300;
    s[SensorChannel::In3] = 5000;
    s[SensorChannel::In4] = 12000;
    s[SensorChannel::In5] = -12000;
    s[SensorChannel::In6] = -5000;
}

// Members are built in declaration order. The fakes come first, then ports, which takes references
// to all of them, then the monitor, then the taskbar and drags, which take the monitor. Reordering
// these members would hand out references to objects not yet built. The constructor only sets
// healthy readings; loading and startup are left to each test.
struct Rig {
    FakeSensor sensor;
    FakeCpuData cpu;
    FakeSettings settings;
    FakeTimer tmrMonitor, tmrWarn;
    FakeBeeper beeper;
    FakePrompter prompter;
    FakeTray tray;
    FakeView view;
    FakeLogo logo;
    FakeEnv env;
    Ports ports{sensor, cpu, settings, tmrMonitor, tmrWarn, beeper, prompter, tray, view, logo, env};
    Monitor monitor{ports};
    Taskbar taskbar{ports, monitor};
    // The pages' threshold drags: pointer rows in, values to the monitor.
    ThresholdDrag drags{&monitor};

    Rig() { setHealthyReadings(sensor); }
    // Calls the polling tick directly n times, regardless of whether the fake monitor timer is
    // enabled.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) monitor.tmrMonitorTick();
    }
    bool alarm(SensorChannel c) { return monitor.alarms().flags[static_cast<std::size_t>(c)]; }
};

}  // namespace velmon::test
