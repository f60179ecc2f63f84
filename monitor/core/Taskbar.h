// frmTaskbar: startup and exit, the tray icon's mouse messages, On and Off,
// and the end of the session.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "LocalTime.h"
#include "Monitor.h"

namespace velmon {

class Taskbar final : public TaskbarEvents {
public:
    Taskbar(Ports ports, Monitor& monitor);

    // Runs before frmStart's load (startup step 8) so the window can lay
    // itself out from the fan configuration and DpiFactor.
    void setMainWindowLayout(std::function<void(Monitor&)> layout) { layout_ = std::move(layout); }

    // Startup steps 1 to 10. False when the program ends; exitStatus() then
    // says with which status (Environment::quit has been called with it too).
    bool startup();
    [[nodiscard]] int exitStatus() const { return exitStatus_; }

    // TaskbarEvents
    void trayMessage(std::uint32_t message) override;
    void menuOn() override;
    void menuOff() override;
    void menuExit() override;
    // Off, and On again by itself an hour later; "On" ends it early.
    void menuOffForHour() override;
    // Off for the span given, On again by itself at its end (velmon --off).
    void menuOffFor(std::chrono::seconds span);
    // The span of the Off that runs or ran last, for the log's words.
    [[nodiscard]] std::chrono::seconds shelfSpan() const { return shelfSpan_; }
    // The warnings that stand are acknowledged, as closing the window does.
    void menuAcknowledge() override;
    // "Show Monitor": the window opens as the left click opens it, and one
    // already up comes to the front. Nothing while Off.
    void menuShowMonitor() override;
    // The wall clock and a timer that looks at it while Off for 1 hour; without
    // them "Off for 1 hour" is plain Off.
    void setShelfClock(const Clock* clock, Timer* timer) {
        clock_ = clock;
        shelfTimer_ = timer;
    }
    // The shelf timer's tick: On again once the hour is over.
    void shelfTick();
    // Told when Off for 1 hour begins (with its end) and when it ends by itself.
    void setOnShelf(std::function<void(std::optional<WallTime>)> heard) { onShelf_ = std::move(heard); }
    [[nodiscard]] std::optional<WallTime> offUntil() const { return offUntil_; }
    // Another start of Velmon asks for the window, as a left click on the
    // icon would: the logo closes and, while On, the main window shows.
    void showWindowRequested();
    // The desktop notification was activated: as showWindowRequested, with
    // the hidden window opening on the page given.
    void alarmNoticeActivated(Page page);

    // frmTaskbar is closed for good (the application quits): as sessionEnding.
    void queryUnload() override;

    // SIGTERM, SIGHUP, SIGINT or the real end of the program: save the
    // thresholds as Exit does and remove the tray icon. Runs once; later calls
    // do nothing.
    void sessionEnding();

    // The session manager asks for the state to be saved. That is no end: a
    // log-off may be cancelled and a session save is routine, so only the
    // thresholds are saved and polling, alerts and the icon go on.
    void sessionSaveRequested();

    [[nodiscard]] bool isOn() const { return on_; }
    [[nodiscard]] bool busy() const { return busy_; }
    [[nodiscard]] std::uint32_t lastMessage() const { return lastMessage_; }
    [[nodiscard]] const std::string& mbfanPath() const { return mbfanPath_; }
    [[nodiscard]] const std::string& boardName() const { return boardName_; }

private:
    void end(int status);
    void openWindow(std::optional<Page> page);
    void removeIcon();
    void endShelf();

    Ports ports_;
    Monitor& monitor_;
    std::function<void(Monitor&)> layout_;
    bool on_ = true;
    bool busy_ = false;
    std::uint32_t lastMessage_ = 0;
    bool ended_ = false;
    bool iconAdded_ = false;
    int exitStatus_ = 0;
    std::string mbfanPath_;
    std::string boardName_;
    const Clock* clock_ = nullptr;
    Timer* shelfTimer_ = nullptr;
    std::optional<WallTime> offUntil_;
    std::chrono::seconds shelfSpan_ = std::chrono::hours(1);
    std::function<void(std::optional<WallTime>)> onShelf_;
};

// Startup's messages.
inline constexpr const char* kConflictMessage =
    "You have already installed Intel LDCM, this program cannot run simultaneously !";
inline constexpr const char* kNoChipMessage = "Your mainboard has no LM75/78 chipsets !";
// The sensor library's source is named wrongly: a setting to mend, not a board.
inline constexpr int kUnknownSourceStatus = 2;
inline constexpr auto kShelfSpan = std::chrono::hours(1);
inline constexpr const char* kExitQuestion = "Do you want to exit Velmora ?";

}  // namespace velmon
