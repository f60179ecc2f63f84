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
    history_ = History(std::move(channels));
    file_.emplace(warningLogFolder(), std::move(report));
    file_->load(history_);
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
    QObject::connect(&saver_, &QTimer::timeout, [this] { save(); });
    saver_.start();
    beacon.setOnExportHistory([this](const std::string& path) { return exportHistoryCsv(history_, path); });
    tray.setOnHistory([this] {
        // The CPU's temperature first, where the machine has it.
        const int cpu = historyChannel(SensorChannel::CpuTemp);
        showWindow(window_ && window_->isVisible() ? window_->channel() : std::max(cpu, 0), {});
    });
    tray.setOnClearHistory([this] {
        if (!clearHistoryConfirmed(core_->ports().prompter, history_)) return;
        history_.clear();
        if (window_) window_->historyCleared();
        save();
    });
}

window::HistoryOpener HistoryKeeping::opener() {
    return [this](SensorChannel channel, std::function<void()> closed) {
        // A channel the machine lacks, or a click before start, has no history to show.
        if (const int c = historyChannel(channel); c >= 0 && core_ != nullptr) showWindow(c, std::move(closed));
        else if (closed) closed();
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
    }
    window_->showChannel(c, std::move(closed));
}

void HistoryKeeping::save() {
    // While Velmon is switched off nothing changes, and the disk is left alone.
    if (!file_ || kept_ == history_.revision()) return;
    if (file_->save(history_)) kept_ = history_.revision();
}

}  // namespace velmon::app
