#include "HistoryView.h"

#include "ChannelState.h"
#include "ClearHistoryQuestion.h"
#include "HistoryWindow.h"
#include "Monitor.h"
#include "TrayIcon.h"
#include "WarningRules.h"

#include <algorithm>
#include <cmath>

namespace velmon::app {
namespace {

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

HistoryView::HistoryView(HistoryKeeping& keeping) : keeping_(keeping) {}

HistoryView::~HistoryView() = default;

void HistoryView::attach(window::TrayIcon& tray) {
    tray.setOnHistory([this] { showLatest(); });
    tray.setOnClearHistory([this] {
        if (keeping_.core() == nullptr || !clearHistoryConfirmed(keeping_.core()->ports().prompter, keeping_.history()))
            return;
        keeping_.history().clear();
        if (window_) window_->historyCleared();
        keeping_.saveSoon();
    });
}

window::HistoryOpener HistoryView::opener() {
    return [this](SensorChannel channel, std::function<void()> closed) {
        // A channel the machine lacks, or a click before start, has no history to show.
        if (const int c = keeping_.historyChannel(channel); c >= 0 && keeping_.core() != nullptr) showWindow(c, std::move(closed));
        else if (closed) closed();
    };
}

void HistoryView::showLatest() {
    if (keeping_.core() == nullptr) return;
    // The CPU's temperature first, where the machine has it.
    const int cpu = keeping_.historyChannel(SensorChannel::CpuTemp);
    showWindow(window_ && window_->isVisible() ? window_->channel() : std::max(cpu, 0), {});
}

window::ExtraHistoryOpener HistoryView::extraOpener() {
    return [this](const std::string& id) {
        const int c = keeping_.extraChannel(id);
        if (c >= 0 && keeping_.core() != nullptr) showWindow(c, {});
    };
}

void HistoryView::showWindow(int c, std::function<void()> closed) {
    if (!window_) {
        // Which of the twelve a history channel is, or an extra sensor's ID.
        const auto lines = [this](int h) {
            const std::vector<int>& boardOf = keeping_.boardOf();
            const History& history = keeping_.history();
            const Monitor* core = keeping_.core();
            if (h < 0 || slot(h) >= boardOf.size()) return std::vector<float>{};
            if (boardOf[slot(h)] < 0) return extraThresholdLines(core->extras(), history.channel(h).key);
            return thresholdLines(core->thresholds(), boardOf[slot(h)]);
        };
        window_ = std::make_unique<window::HistoryWindow>(keeping_.history(), lines);
        window_->setWarningRule([this](int h, float value) {
            const std::vector<int>& boardOf = keeping_.boardOf();
            const History& history = keeping_.history();
            const Monitor* core = keeping_.core();
            if (h < 0 || slot(h) >= boardOf.size()) return false;
            if (boardOf[slot(h)] < 0) return extraWarns(core->extras(), history.channel(h).key, value);
            return boardWarns(core->thresholds(), boardOf[slot(h)], value);
        });
        window_->setStartedAt(keeping_.startedAt());
        // "Save as CSV…" names a file as an export does, and is written the same way.
        window_->setExporter([this](const std::string& path, std::function<void(const std::string&)> done) {
            keeping_.exportTo(path, std::move(done));
        });
    }
    window_->showChannel(c, std::move(closed));
}

}  // namespace velmon::app
