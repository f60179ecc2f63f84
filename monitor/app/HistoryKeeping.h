// The tray program's history: the memory taken at start, the file taken back
// and kept every five minutes and at the end, the polling cycle's readings,
// the export a second start asks for, and the tray's History and Clear history.
// The file and the exports are written off the watch's thread (FileJobs):
// a FIFO, a hung mount or a sleeping disk never holds the polling cycle.
#pragma once

#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileJobs.h"
#include "History.h"
#include "HistoryFile.h"
#include "MainWindow.h"
#include "MonitorState.h"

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
    // The same for a sensor beyond the twelve: nothing for one not watched
    // since the start, which has no history.
    [[nodiscard]] window::ExtraHistoryOpener extraOpener();
    // The window as the tray's History opens it: on the channel it shows,
    // else the CPU's temperature, else the first.
    void showLatest();
    // Keeps the history in its file at the end, when it changed since it
    // was last kept: waits for the write a few seconds at most.
    void save();

private:
    // Starts writing the file, when it changed and no write is at work.
    void saveSoon();
    // Writes the CSV to path off the watch's thread; done hears how it went.
    void exportTo(const std::string& path, std::function<void(const std::string&)> done);
    // Polls the jobs while they are at work.
    void pollJobs();
    // One of the twelve's history channel; -1 when the machine lacks it.
    [[nodiscard]] int historyChannel(SensorChannel channel) const;
    // The window on history channel c, made at its first showing.
    void showWindow(int c, std::function<void()> closed);

    Monitor* core_ = nullptr;
    std::function<void(const std::string&)> report_;
    std::int64_t startedAt_ = 0;  // Unix seconds
    History history_;
    std::optional<HistoryFile> file_;
    std::optional<HistoryFeed> feed_;
    QTimer saver_;
    FileJobs jobs_;
    QTimer jobPoll_;
    bool saving_ = false;  // a write of the file at work
    // Made when the user first asks for it: an idle tray holds no window.
    std::unique_ptr<window::HistoryWindow> window_;
    std::optional<std::uint64_t> kept_;  // the revision in the file
    std::map<std::string, int> extraChannels_;  // a watched extra's ID: its history channel
    std::array<int, kChannelCount> boardChannels_{};  // one of the twelve: its history channel, -1: none
    std::vector<int> boardOf_;  // a history channel: which of the twelve, -1: an extra
};

}  // namespace velmon::app
