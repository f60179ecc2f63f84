// Ports that cost next to nothing, so the measurements show the core alone.
#pragma once

#include "Monitor.h"

namespace velmon::bench {

// ConstSensor hands back the same readings on every poll, which keeps the core's work identical
// from tick to tick. Benches may change entries in values before load to steer a run. For example,
// bench_tick lowers the first entry to put one channel in warning.
struct ConstSensor : SensorPort {
    // read indexes this array by the channel's numeric value, so the order of the entries follows
    // the order of SensorChannel.
    std::array<std::int16_t, kChannelCount> values{4000, 3500, 2500, 45, 35, 2000, 2500, 3300, 5000, 12000, -12000, -5000};
    std::int16_t read(SensorChannel c) override { return values[static_cast<std::size_t>(c)]; }
    // The DMI text comes back as all zero bytes.
    void text(DmiText, TextBuffer& b) override { b.fill('\0'); }
    std::int16_t mbClock() override { return 0; }
    // Sensors beyond the twelve: a catalogue and each one's constant value
    // by index; none unless a bench sets them.
    std::string catalog;
    // Each entry is the value of the sensor whose index equals its position. bench_tick's add
    // keeps this true by pushing one value per catalogue line.
    std::vector<std::int32_t> extraValues;
    std::optional<std::string> sensorCatalog() override {
        // An empty catalogue reports no catalogue at all, so the monitor watches only the twelve.
        if (catalog.empty()) return std::nullopt;
        return catalog;
    }
    // out is resized to the request, and each requested index picks its value from extraValues.
    // The call always returns 0.
    int readSensors(const std::vector<std::int32_t>& sensors, std::vector<std::int32_t>& out) override {
        out.resize(sensors.size());
        for (std::size_t i = 0; i < sensors.size(); ++i) out[i] = extraValues[static_cast<std::size_t>(sensors[i])];
        return 0;
    }
};
struct NullCpu : CpuDataPort {
    // This always returns 1 and writes nothing.
    std::int32_t writeCpuInfoIntoRegistry() override { return 1; }
};
struct NullSettings : SettingsBackend {
    std::optional<std::string> read(const std::string&) override { return std::nullopt; }
    void write(const std::string&, const std::string&) override {}
};
// NullTimer only records the enabled flag and never fires, so a tick runs only when a bench calls
// it.
struct NullTimer : Timer {
    bool on = false;
    void setEnabled(bool e) override { on = e; }
    bool isEnabled() const override { return on; }
};
// Both kinds of beep add to one count, so a bench can see alerts without any sound.
struct CountingBeeper : Beeper {
    long beeps = 0;
    void simpleBeep() override { ++beeps; }
    void standardBeep() override { ++beeps; }
};
struct NullPrompter : Prompter {
    void information(const std::string&, const std::string&) override {}
    // Every question is answered no.
    bool question(const std::string&, const std::string&) override { return false; }
};
struct NullTray : TrayPort {
    long calls = 0;
    void add(const TrayIconRecord&) override { ++calls; }
    void modify(const TrayIconRecord&) override { ++calls; }
    void remove(const TrayIconRecord&) override { ++calls; }
    void popupMenu() override {}
    void setMenuChecks(bool, bool) override {}
};
// draws counts calls to the draw methods (clearFanDial is not counted). bench_tick reads it after
// many ticks to tell whether a tick redrew.
struct NullView : MainView {
    long draws = 0;
    bool shown = false;
    void setChannelText(SensorChannel, Place, const std::string&) override {}
    void setChannelTextShown(SensorChannel, Place, bool) override {}
    // Every channel's text is reported as shown.
    bool channelTextShown(SensorChannel, Place) const override { return true; }
    void setPictureShown(SensorChannel, bool) override {}
    void setPictureTip(SensorChannel, const std::string&) override {}
    void setThresholdMovable(SensorChannel, Place, bool) override {}
    void setFanBoxOffered(int, bool) override {}
    void setPageShown(Page, bool) override {}
    void setChecked(int, bool) override {}
    void drawFanDial(int, int, int) override { ++draws; }
    void drawFanNeedle(int, int) override { ++draws; }
    void drawFanZone(int, int) override { ++draws; }
    void clearFanDial(int) override {}
    void drawTemperatureGauge(int, int, int, int) override { ++draws; }
    void drawVoltageBar(int, int, float, float, float) override { ++draws; }
    // shown follows only showWindow and hideWindow, and it starts hidden.
    bool isWindowVisible() const override { return shown; }
    void showWindow() override { shown = true; }
    void hideWindow() override { shown = false; }
    void setTopmost(bool) override {}
};
struct NullLogo : LogoView {
    bool isVisible() const override { return false; }
    void show() override {}
    void unload() override {}
};
struct NullEnv : Environment {
    bool anotherInstanceRunning() override { return false; }
    double logicalDpiX() const override { return 96; }
    std::string programDirectory() const override { return "."; }
    void quit(int) override {}
};

// Members are built in declaration order. So ports must come after every port it refers to, and
// monitor must come after ports.
struct Bench {
    ConstSensor sensor;
    NullCpu cpu;
    NullSettings settings;
    NullTimer tmrMonitor, tmrWarn;
    CountingBeeper beeper;
    NullPrompter prompter;
    NullTray tray;
    NullView view;
    NullLogo logo;
    NullEnv env;
    Ports ports{sensor, cpu, settings, tmrMonitor, tmrWarn, beeper, prompter, tray, view, logo, env};
    Monitor monitor{ports};
};

}  // namespace velmon::bench
