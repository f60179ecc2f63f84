// The watch's history: the memory taken at start, the file taken back and
// kept every five minutes and at the end, the polling cycle's readings and
// the export a second start asks for. QtCore only; the tray program's window
// on it is HistoryView.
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
#include "MonitorState.h"

namespace velmon {
class Monitor;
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
    void start(Monitor& core, const Clock& clock, InstanceBeacon& beacon,
               std::function<void(const std::string&)> report);
    // Keeps the history in its file at the end, when it changed since it
    // was last kept: waits for the write a few seconds at most.
    void save();

    // Starts writing the file, when it changed and no write is at work.
    void saveSoon();
    // Writes the CSV to path off the watch's thread; done hears how it went.
    void exportTo(const std::string& path, std::function<void(const std::string&)> done);
    // One of the twelve's history channel; -1 when the machine lacks it.
    [[nodiscard]] int historyChannel(SensorChannel channel) const;
    // A watched extra sensor's history channel by its ID; -1 for one not
    // watched since the start.
    [[nodiscard]] int extraChannel(const std::string& id) const {
        const auto it = extraChannels_.find(id);
        return it == extraChannels_.end() ? -1 : it->second;
    }
    // A history channel: which of the twelve it is, -1 for an extra sensor.
    [[nodiscard]] const std::vector<int>& boardOf() const { return boardOf_; }
    [[nodiscard]] History& history() { return history_; }
    [[nodiscard]] Monitor* core() const { return core_; }
    [[nodiscard]] std::int64_t startedAt() const { return startedAt_; }

private:
    // Polls the jobs while they are at work.
    void pollJobs();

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
    std::optional<std::uint64_t> kept_;  // the revision in the file
    std::map<std::string, int> extraChannels_;  // a watched extra's ID: its history channel
    std::array<int, kChannelCount> boardChannels_{};  // one of the twelve: its history channel, -1: none
    std::vector<int> boardOf_;  // a history channel: which of the twelve, -1: an extra
};

}  // namespace velmon::app
