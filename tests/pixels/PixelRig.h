// The tray program as main.cpp wires it, minus the desktop: the core and the
// real main window (built on first show), reading a board through its own copy
// of libzorv.so. Readings, settings, clock and screen are fixed, so every grab
// of the window comes out the same, run after run.
#pragma once

#include "Fakes.h"

#include "LazyMainWindow.h"
#include "LibraryBinding.h"
#include "MonitorDialogs.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace velmon::pixels {

namespace fs = std::filesystem;

// Where a board's readings come from: a zorv.conf "source" line, its file
// under the boards folder, and the settings a user of that machine has stored.
struct Board {
    std::string name;
    std::string source;  // "file:" or "sim:", the file's name follows
    std::string file;
    std::map<std::string, std::string> settings;
};

inline fs::path boardsFolder() {
    const char* d = std::getenv("VELMON_PIXELS_BOARDS");
    return d ? d : "";
}

// A libzorv.so of its own per start: its zorv.conf beside it names the source.
inline fs::path libraryFor(const Board& board, const fs::path& work) {
    const char* lib = std::getenv("ZORV_TEST_LIB");
    if (lib == nullptr) return {};
    fs::create_directories(work);
    fs::copy_file(lib, work / "libzorv.so", fs::copy_options::overwrite_existing);
    std::ofstream(work / "zorv.conf") << "source = " << board.source << (boardsFolder() / board.file).string() << "\n";
    return work;
}

// What the real environment says, from the screen Qt gives the window.
struct ScreenEnv final : Environment {
    bool anotherInstanceRunning() override { return false; }
    [[nodiscard]] double logicalDpiX() const override { return QGuiApplication::primaryScreen()->logicalDotsPerInchX(); }
    // No MBFAN.INI there: every fan is fitted, as on a board the file does not name.
    [[nodiscard]] std::string programDirectory() const override { return "/nonexistent-velmon-pixels"; }
    void quit(int status) override { quits.push_back(status); }
    std::vector<int> quits;
};

class Rig {
public:
    Rig(const Board& board, const fs::path& work)
        : sensor_(prompter_, [](int) {}, libraryFor(board, work).string()) {
        settings_.values["ShowLogo"] = "0";
        for (const auto& [key, value] : board.settings) settings_.values[key] = value;
        taskbar_.setMainWindowLayout([this](Monitor& m) {
            const auto& fitted = m.fanConfiguration().fitted;
            window_.layOut({fitted[0], fitted[1], fitted[2]}, m.dpiFactor());
            window_.showPresence(m.presence());
        });
        window_.setEvents(&monitor_);
    }

    // Startup, as the tray program runs it; false when it ended.
    bool start() { return taskbar_.startup(); }
    // A left click on the tray icon: the window opens.
    void clickTrayIcon() { taskbar_.trayMessage(513); }
    void poll(int ticks) {
        for (int i = 0; i < ticks; ++i) monitor_.tmrMonitorTick();
    }
    void alertTick() { monitor_.tmrWarnTick(); }

    Monitor& monitor() { return monitor_; }
    window::LazyMainWindow& window() { return window_; }
    Prompter& prompter() { return prompter_; }
    test::FakePrompter& prompts() { return prompter_; }
    [[nodiscard]] const std::vector<std::string>& notes() const { return settings_.notes; }

private:
    test::FakePrompter prompter_;
    ZorvSensorPort sensor_;
    test::FakeCpuData cpu_;
    test::FakeSettings settings_;
    test::FakeTimer tmrMonitor_, tmrWarn_;
    test::FakeBeeper beeper_;
    test::FakeTray tray_;
    window::LazyMainWindow window_;
    test::FakeLogo logo_;
    ScreenEnv env_;
    Ports ports_{sensor_, cpu_, settings_, tmrMonitor_, tmrWarn_, beeper_, prompter_, tray_, window_, logo_, env_};
    Monitor monitor_{ports_};
    Taskbar taskbar_{ports_, monitor_};
};

}  // namespace velmon::pixels
