// The watch without a display: the core's window, tray, logo, beeper and
// message boxes have nothing to show, so they only keep what the core asks
// back of them. What a message box would say goes to standard error.
#pragma once

#include "Ports.h"

#include <array>
#include <cstdio>

namespace velmon::app {

class SilentBeeper final : public Beeper {
public:
    void simpleBeep() override {}
    void standardBeep() override {}
};

// Nobody answers a question: No, which leaves everything as it was.
class StderrPrompter final : public Prompter {
public:
    void information(const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "velmon: %s: %s\n", title.c_str(), text.c_str());
        std::fflush(stderr);
    }
    bool question(const std::string& title, const std::string& text) override {
        information(title, text);
        return false;
    }
};

class NoTray final : public TrayPort {
public:
    void add(const TrayIconRecord&) override {}
    void modify(const TrayIconRecord&) override {}
    void remove(const TrayIconRecord&) override {}
    void popupMenu() override {}
    void setMenuChecks(bool, bool) override {}
};

class NoLogo final : public LogoView {
public:
    [[nodiscard]] bool isVisible() const override { return false; }
    void show() override {}
    void unload() override {}
};

// A window never shown; a blinking text is remembered as the core left it.
class NoWindow final : public MainView {
public:
    NoWindow() {
        for (auto& places : shown_) places.fill(true);
    }
    void setChannelText(SensorChannel, Place, const std::string&) override {}
    void setChannelTextShown(SensorChannel channel, Place place, bool shown) override {
        shown_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(place)] = shown;
    }
    [[nodiscard]] bool channelTextShown(SensorChannel channel, Place place) const override {
        return shown_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(place)];
    }
    void setPictureShown(SensorChannel, bool) override {}
    void setPictureTip(SensorChannel, const std::string&) override {}
    void setThresholdMovable(SensorChannel, Place, bool) override {}
    void setFanBoxOffered(int, bool) override {}
    void setPageShown(Page, bool) override {}
    void setChecked(int, bool) override {}
    void drawFanDial(int, int, int) override {}
    void drawFanNeedle(int, int) override {}
    void drawFanZone(int, int) override {}
    void clearFanDial(int) override {}
    void drawTemperatureGauge(int, int, int, int) override {}
    void drawVoltageBar(int, int, float, float, float) override {}
    [[nodiscard]] bool isWindowVisible() const override { return false; }
    void showWindow() override {}
    void hideWindow() override {}
    void setTopmost(bool) override {}

private:
    std::array<std::array<bool, 4>, kChannelCount> shown_{};
};

}  // namespace velmon::app
