#include "HistoryKeeping.h"

#include "InstanceBeacon.h"
#include "Monitor.h"
#include "WarningLog.h"

#include <algorithm>
#include <chrono>

namespace velmon::app {
namespace {

constexpr int kSaveEvery = 5 * 60 * 1000;
// How long a write may take before it is said: the file's, and an export
// (the asker waits 60 s for its answer).
constexpr std::chrono::seconds kSaveTime{30}, kExportTime{45};
// How long the end waits for the file to be written.
constexpr std::chrono::seconds kEndTime{5};

}  // namespace

// The memory is taken once, at start, when the extra sensors watched then
// are known; nothing is added while Velmon runs.
HistoryKeeping::HistoryKeeping() : history_({}) {}

HistoryKeeping::~HistoryKeeping() = default;

void HistoryKeeping::start(Monitor& core, const Clock& clock, InstanceBeacon& beacon,
                           std::function<void(const std::string&)> report) {
    core_ = &core;
    startedAt_ = std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
    report_ = report;
    // Of the twelve, those the machine measures; a channel it lacks would
    // hold nothing but take its memory. The sensors beyond the twelve
    // watched now get channels of their own, keyed by their IDs, so the file
    // gives each its history back.
    std::vector<HistoryChannel> channels;
    const std::vector<HistoryChannel> board = boardHistoryChannels();
    boardChannels_.fill(-1);
    for (int c = 0; c < kChannelCount; ++c) {
        if (!core.presence().present(channelAt(c))) continue;
        boardChannels_[slot(c)] = static_cast<int>(channels.size());
        boardOf_.push_back(c);
        channels.push_back(board[slot(c)]);
    }
    const ExtraChannels& extras = core.extras();
    for (int i = 0; i < extras.size(); ++i) {
        if (!extras.at(i).state.watched) continue;
        if (const auto h = extraHistoryChannel(extras.at(i))) {
            extraChannels_.emplace(h->key, static_cast<int>(channels.size()));
            boardOf_.push_back(-1);
            channels.push_back(*h);
        }
    }
    // Channels of the file that this start lacks (a driver not loaded today)
    // come after these, kept for their return.
    const std::size_t present = channels.size();
    file_.emplace(warningLogFolder(), std::move(report));
    history_ = file_->open(std::move(channels), startedAt_);
    for (int c = static_cast<int>(present); c < history_.channelCount(); ++c) {
        int twelve = -1;
        for (int b = 0; b < kChannelCount; ++b)
            if (history_.channel(c).key == channelInfo(channelAt(b)).historyKey) twelve = b;
        boardOf_.push_back(twelve);
    }
    kept_ = history_.revision();
    feed_.emplace(clock, history_);
    core.setOnReading([this](SensorChannel channel, std::optional<float> value) {
        if (const int c = historyChannel(channel); c >= 0) feed_->reading(c, value);
    });
    // A sensor watched only later, or come with a new catalogue, has no channel.
    core.setOnExtraReading([this, &core](int channel, std::optional<float> value) {
        const auto it = extraChannels_.find(core.extras().at(channel).entry.id);
        if (it != extraChannels_.end()) feed_->reading(it->second, value);
    });
    saver_.setInterval(kSaveEvery);
    QObject::connect(&saver_, &QTimer::timeout, [this] { saveSoon(); });
    saver_.start();
    QObject::connect(&jobPoll_, &QTimer::timeout, [this] { pollJobs(); });
    beacon.setOnExportHistory([this](const std::string& path, InstanceBeacon::Answer answer) {
        exportTo(path, std::move(answer));
    });
}

void HistoryKeeping::pollJobs() {
    jobs_.poll();
    // Quick while an answer is awaited; slowly while only a late write goes on.
    if (jobs_.atWork() == 0) jobPoll_.stop();
    else jobPoll_.start(jobs_.inTime() > 0 ? 100 : 2000);
}

void HistoryKeeping::exportTo(const std::string& path, std::function<void(const std::string&)> done) {
    // The copy is the history as it stands now; the watch goes on adding to its own.
    auto copy = std::make_shared<const History>(history_.copy());
    auto answered = std::make_shared<bool>(false);
    const auto answer = [done, answered](const std::string& why) {
        if (std::exchange(*answered, true)) return;
        done(why);
    };
    const bool started = jobs_.start([copy, path] { return exportHistoryCsv(*copy, path); }, answer, kExportTime,
                                     [answer, path] {
                                         answer(path + " is not written after " + std::to_string(kExportTime.count()) +
                                                " s (a disk or a mount that does not answer?); Velmon goes on "
                                                "watching and finishes it if it can");
                                     });
    if (!started) {
        answer("earlier exports are still being written; try again once they are done");
        return;
    }
    pollJobs();
}

void HistoryKeeping::saveSoon() {
    // While Velmon is switched off nothing changes, and the disk is left alone.
    if (!file_ || kept_ == history_.revision() || saving_) return;
    const std::uint64_t revision = history_.revision();
    auto bytes = std::make_shared<const std::string>(history_.save());
    const bool started = jobs_.start(
        [folder = file_->folder(), path = file_->path(), bytes] { return HistoryFile::write(folder, path, *bytes); },
        [this, revision](const std::string& why) {
            saving_ = false;
            if (file_->saved(why)) kept_ = revision;
        },
        kSaveTime,
        [this] {
            file_->saved("it is not written after " + std::to_string(kSaveTime.count()) +
                         " s (a disk or a mount that does not answer?); Velmon goes on watching and writes it "
                         "again once that write has ended");
        });
    if (!started) return;  // tried again at the next turn
    saving_ = true;
    pollJobs();
}

int HistoryKeeping::historyChannel(SensorChannel channel) const {
    const auto c = static_cast<std::size_t>(channel);
    return c < boardChannels_.size() ? boardChannels_[c] : -1;
}

void HistoryKeeping::save() {
    using namespace std::chrono;
    const auto until = steady_clock::now() + kEndTime;
    // A write still at work ends first: the last one written is the newest.
    if (saving_) jobs_.finish(kEndTime);
    saveSoon();
    jobs_.finish(duration_cast<milliseconds>(std::max(until - steady_clock::now(), steady_clock::duration::zero())));
    if (saving_ && report_)
        report_("velmon: the history could not be written to " + file_->path() + " within " +
                std::to_string(kEndTime.count()) + " s; the file keeps what it held");
}

}  // namespace velmon::app
