// The tray program's History window and its menu items, over the history
// that HistoryKeeping keeps: made when the user first asks for it.
#pragma once

#include "HistoryKeeping.h"
#include "MainWindow.h"

#include <functional>
#include <memory>

namespace velmon::window {
class HistoryWindow;
class TrayIcon;
}  // namespace velmon::window

namespace velmon::app {

class HistoryView {
public:
    explicit HistoryView(HistoryKeeping& keeping);
    ~HistoryView();
    HistoryView(const HistoryView&) = delete;
    HistoryView& operator=(const HistoryView&) = delete;
    // The tray menu's History and Clear history.
    void attach(window::TrayIcon& tray);
    // What opens the History window on a channel from the main window.
    [[nodiscard]] window::HistoryOpener opener();
    // The same for a sensor beyond the twelve: nothing for one not watched
    // since the start, which has no history.
    [[nodiscard]] window::ExtraHistoryOpener extraOpener();
    // The window as the tray's History opens it: on the channel it shows,
    // else the CPU's temperature, else the first.
    void showLatest();

private:
    // The window on history channel c, made at its first showing.
    void showWindow(int c, std::function<void()> closed);

    HistoryKeeping& keeping_;
    std::unique_ptr<window::HistoryWindow> window_;
};

}  // namespace velmon::app
