#include "HistoryKeeping.h"

#include "HistoryWindow.h"
#include "InstanceBeacon.h"
#include "Monitor.h"
#include "TrayIcon.h"
#include "WarningLog.h"

namespace velmon::app {
namespace {

constexpr int kSaveEvery = 5 * 60 * 1000;

// The lines drawn across a channel's trace: a fan's or a temperature's
// threshold, a rail's two.
std::vector<float> thresholdLines(const WarningThresholds& t, int c) {
    if (c < 0 || c >= kChannelCount) return {};
    const auto i = slot(indexOf(channelAt(c)));
    switch (kindOf(channelAt(c))) {
    case ChannelKind::Fan: return {static_cast<float>(t.fan[i])};
    case ChannelKind::Temperature: return {static_cast<float>(t.temp[i])};
    case ChannelKind::Voltage: break;
    }
    return {t.volDn[i], t.volUp[i]};
}

}  // namespace

// The memory is taken here, once; nothing is added while Velmon runs.
HistoryKeeping::HistoryKeeping() : history_(boardHistoryChannels()) {}

HistoryKeeping::~HistoryKeeping() = default;

void HistoryKeeping::start(Monitor& core, const Clock& clock, window::TrayIcon& tray, InstanceBeacon& beacon,
                           std::function<void(const std::string&)> report) {
    file_.emplace(warningLogFolder(), std::move(report));
    file_->load(history_);
    kept_ = history_.revision();
    feed_.emplace(clock, history_);
    core.setOnReading([this](SensorChannel channel, std::optional<float> value) {
        feed_->reading(static_cast<int>(channel), value);
    });
    saver_.setInterval(kSaveEvery);
    QObject::connect(&saver_, &QTimer::timeout, [this] { save(); });
    saver_.start();
    beacon.setOnExportHistory([this](const std::string& path) { return exportHistoryCsv(history_, path); });
    window_ = std::make_unique<window::HistoryWindow>(
        history_, [&core](int c) { return thresholdLines(core.thresholds(), c); });
    tray.setOnHistory([this] {
        window_->showChannel(window_->isVisible() ? window_->channel() : static_cast<int>(SensorChannel::CpuTemp));
    });
    tray.setOnClearHistory([this] {
        history_.clear();
        save();
    });
}

void HistoryKeeping::save() {
    // While Velmon is switched off nothing changes, and the disk is left alone.
    if (!file_ || kept_ == history_.revision()) return;
    if (file_->save(history_)) kept_ = history_.revision();
}

}  // namespace velmon::app
