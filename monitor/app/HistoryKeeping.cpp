#include "HistoryKeeping.h"

#include "ChannelState.h"
#include "ClearHistoryQuestion.h"
#include "HistoryWindow.h"
#include "InstanceBeacon.h"
#include "Monitor.h"
#include "TrayIcon.h"
#include "WarningLog.h"
#include "WarningRules.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace velmon::app {
namespace {

constexpr int kSaveEvery = 5 * 60 * 1000;
// How long a write may take before it is said: the file's, and an export
// (the asker waits 60 s for its answer).
constexpr std::chrono::seconds kSaveTime{30}, kExportTime{45};
// How long the end waits for the file to be written.
constexpr std::chrono::seconds kEndTime{5};

// The lines drawn across a channel's trace: a fan's or a temperature's
// threshold, a rail's two.
std::vector<float> thresholdLines(const WarningThresholds& t, int c) {
    if (c < 0 || c >= kChannelCount) return {};
    return thresholdEnds(channelState(channelAt(c), {}, t));
}

// An extra sensor's threshold lines, found by its ID; none when it has none now.
std::vector<float> extraThresholdLines(const ExtraChannels& extras, const std::string& id) {
    const int i = extras.find(id);
    if (i < 0 || !extras.at(i).state.threshold) return {};
    const ExtraThreshold& t = *extras.at(i).state.threshold;
    switch (extras.at(i).entry.kind) {
    case ExtraKind::Fan: return {t.lower};
    case ExtraKind::Temp: return {t.upper};
    case ExtraKind::Volt: return {t.lower, t.upper};
    case ExtraKind::Other: break;
    }
    return {};
}

// Whether a reading of one of the twelve was in warning by today's threshold
// (the shading is worked out when drawn: history keeps no warning state). A
// fan at 0 RPM is never shaded: without its drive, history cannot tell a fan
// stopped by design from one that failed, and a false warning misleads more
// than a missing one.
bool boardWarns(const WarningThresholds& t, int c, float value) {
    if (c < 0 || c >= kChannelCount) return false;
    ChannelState s = channelState(channelAt(c), {}, t);
    switch (kindOf(s.channel)) {
    case ChannelKind::Fan:
        if (value <= 0.5F) return false;
        s.reading = static_cast<float>(std::lround(value));
        break;
    case ChannelKind::Temperature: s.reading = value; break;
    case ChannelKind::Voltage: s.reading = std::round(value * 10.0F) / 10.0F; break;
    }
    return verdictOf(s) == Verdict::Warning;
}

// The same for a sensor beyond the twelve, by its threshold now.
bool extraWarns(const ExtraChannels& extras, const std::string& id, float value) {
    const int i = extras.find(id);
    if (i < 0 || !extras.at(i).state.threshold) return false;
    const ExtraKind kind = extras.at(i).entry.kind;
    // A fan at 0 RPM, as for the twelve.
    if (kind == ExtraKind::Fan && value <= 0.5F) return false;
    return extraVerdict(kind, value, *extras.at(i).state.threshold) == Verdict::Warning;
}

}  // namespace

// The memory is taken once, at start, when the extra sensors watched then
// are known; nothing is added while Velmon runs.
HistoryKeeping::HistoryKeeping() : history_({}) {}

HistoryKeeping::~HistoryKeeping() = default;

void HistoryKeeping::start(Monitor& core, const Clock& clock, window::TrayIcon& tray, InstanceBeacon& beacon,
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
    tray.setOnHistory([this] { showLatest(); });
    tray.setOnClearHistory([this] {
        if (!clearHistoryConfirmed(core_->ports().prompter, history_)) return;
        history_.clear();
        if (window_) window_->historyCleared();
        saveSoon();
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

window::HistoryOpener HistoryKeeping::opener() {
    return [this](SensorChannel channel, std::function<void()> closed) {
        // A channel the machine lacks, or a click before start, has no history to show.
        if (const int c = historyChannel(channel); c >= 0 && core_ != nullptr) showWindow(c, std::move(closed));
        else if (closed) closed();
    };
}

void HistoryKeeping::showLatest() {
    if (core_ == nullptr) return;
    // The CPU's temperature first, where the machine has it.
    const int cpu = historyChannel(SensorChannel::CpuTemp);
    showWindow(window_ && window_->isVisible() ? window_->channel() : std::max(cpu, 0), {});
}

window::ExtraHistoryOpener HistoryKeeping::extraOpener() {
    return [this](const std::string& id) {
        const auto it = extraChannels_.find(id);
        if (it != extraChannels_.end() && core_ != nullptr) showWindow(it->second, {});
    };
}

int HistoryKeeping::historyChannel(SensorChannel channel) const {
    const auto c = static_cast<std::size_t>(channel);
    return c < boardChannels_.size() ? boardChannels_[c] : -1;
}

void HistoryKeeping::showWindow(int c, std::function<void()> closed) {
    if (!window_) {
        // Which of the twelve a history channel is, or an extra sensor's ID.
        const auto lines = [this](int h) {
            if (h < 0 || slot(h) >= boardOf_.size()) return std::vector<float>{};
            if (boardOf_[slot(h)] < 0) return extraThresholdLines(core_->extras(), history_.channel(h).key);
            return thresholdLines(core_->thresholds(), boardOf_[slot(h)]);
        };
        window_ = std::make_unique<window::HistoryWindow>(history_, lines);
        window_->setWarningRule([this](int h, float value) {
            if (h < 0 || slot(h) >= boardOf_.size()) return false;
            if (boardOf_[slot(h)] < 0) return extraWarns(core_->extras(), history_.channel(h).key, value);
            return boardWarns(core_->thresholds(), boardOf_[slot(h)], value);
        });
        window_->setStartedAt(startedAt_);
        // "Save as CSV…" names a file as an export does, and is written the same way.
        window_->setExporter([this](const std::string& path, std::function<void(const std::string&)> done) {
            exportTo(path, std::move(done));
        });
    }
    window_->showChannel(c, std::move(closed));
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
