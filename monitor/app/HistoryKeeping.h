// The tray program's history: the memory taken at start, the file taken back
// and kept every five minutes and at the end, the polling cycle's readings,
// the export a second start asks for, and the tray's History and Clear history.
#pragma once

#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "History.h"
#include "HistoryFile.h"
#include "MainWindow.h"

namespace velmon {
class Monitor;
namespace window {
class HistoryWindow;
class TrayIcon;
}  // namespace window
}  // namespace velmon

namespace velmon::app {

class InstanceBeacon;

class HistoryKeeping {
public:
    HistoryKeeping();
    ~HistoryKeeping();
    HistoryKeeping(const HistoryKeeping&) = delete;
    HistoryKeeping& operator=(const HistoryKeeping&) = delete;

    // Once this Velmon is the one that runs: report hears what is said of the file.
    void start(Monitor& core, const Clock& clock, window::TrayIcon& tray, InstanceBeacon& beacon,
               std::function<void(const std::string&)> report);
    // What opens the History window on a channel from the main window.
    [[nodiscard]] window::HistoryOpener opener();
    // Keeps the history in its file (at the end), when it changed since it was last kept.
    void save();

private:
    History history_;
    std::optional<HistoryFile> file_;
    std::optional<HistoryFeed> feed_;
    QTimer saver_;
    std::unique_ptr<window::HistoryWindow> window_;
    std::optional<std::uint64_t> kept_;  // the revision in the file
    std::map<std::string, int> extraChannels_;  // a watched extra's ID: its history channel
};

}  // namespace velmon::app
