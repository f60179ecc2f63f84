/*
 * Builds snapshots of the monitor for the metrics exposition, decides when to publish them, and
 * picks the export directory. The exporter publishes nothing before started(). A tick in which a
 * polling group ran stamps the reading time and publishes. Any other tick or change publishes only
 * when the warning state or On/Off differs from the last publication.
 */
#include "MetricsExport.h"

#include <string_view>

namespace velmon {

// ---- Exporter ----------------------------------------------------------------

std::array<bool, kChannelCount> measurableChannels(Monitor& monitor) {
    return monitor.presence().flags;
}

MetricsExporter::MetricsExporter(Monitor& monitor, std::function<bool()> monitoringOn, Clock clock,
                                 std::string version, Publish publish)
    : monitor_(monitor),
      monitoringOn_(std::move(monitoringOn)),
      clock_(std::move(clock)),
      version_(std::move(version)),
      publish_(std::move(publish)) {
    text_.reserve(4096);
    // Paired with the unsubscribe in the destructor.
    monitor_.news().subscribe(*this);
}

MetricsExporter::~MetricsExporter() { monitor_.news().unsubscribe(*this); }

ExportSnapshot MetricsExporter::snapshot() {
    ExportSnapshot s;
    s.readings = monitor_.readings();
    s.thresholds = monitor_.thresholds();
    s.fans = monitor_.fanConfiguration();
    s.measurable = measurableChannels(monitor_);
    s.alarms = monitor_.alarms();
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<SensorChannel>(c);
        s.noReading[static_cast<std::size_t>(c)] = monitor_.health().failed(channel);
        s.readFailures[static_cast<std::size_t>(c)] = monitor_.health().failures(channel);
    }
    // With no monitoringOn callback, monitoring counts as on; changed() uses the same rule.
    s.monitoring = monitoringOn_ ? monitoringOn_() : true;
    s.extras = extraSamples(monitor_.extras());
    s.lastReadingMs = lastReadingMs_;
    s.version = version_;
    return s;
}

void MetricsExporter::publish() {
    const ExportSnapshot s = snapshot();
    // These are the values changed() compares against, and they are taken from the very snapshot
    // that gets published.
    publishedWarning_ = s.inWarning();
    publishedOn_ = s.monitoring;
    appendExposition(s, text_);
    if (publish_) publish_(text_);
}

void MetricsExporter::started() {
    started_ = true;
    // This makes the first publication carry the time of the startup reading.
    lastReadingMs_ = clock_();
    publish();
}

void MetricsExporter::ticked() {
    if (!started_) return;
    // A group that ran this tick has its counter back at 0.
    const PollTickCounters& c = monitor_.counters();
    // On a tick where no group ran, lastReadingMs_ stays as it was and the tick publishes only
    // through changed().
    if (c.fan == 0 || c.temp == 0 || c.volt == 0) {
        lastReadingMs_ = clock_();
        publish();
        return;
    }
    changed();
}

void MetricsExporter::changed() {
    if (!started_) return;
    const bool on = monitoringOn_ ? monitoringOn_() : true;
    // Example: the last publication showed no warning with monitoring on. An alarm raised while
    // monitoring stays on makes inWarning() differ, so this publishes once; the return to normal
    // publishes once more.
    if (monitor_.inWarning() != publishedWarning_ || on != publishedOn_) publish();
}

std::vector<ExtraSample> extraSamples(const ExtraChannels& extras) {
    std::vector<ExtraSample> out;
    for (int i = 0; i < extras.size(); ++i) {
        const ExtraChannel& c = extras.at(i);
        if (!c.state.watched) continue;
        ExtraSample e;
        switch (c.entry.kind) {
        case ExtraKind::Fan: e.unit = ExtraSample::Unit::Rpm; break;
        case ExtraKind::Temp: e.unit = ExtraSample::Unit::Celsius; break;
        case ExtraKind::Volt: e.unit = ExtraSample::Unit::Volts; break;
        // This continue moves on to the next extra, so extras of kind Other never reach the
        // output, just like unwatched ones.
        case ExtraKind::Other: continue;
        }
        // "nvme-pci-0100/temp1": the chip, then the feature.
        const std::size_t slash = c.entry.id.rfind('/');
        e.chip = slash == std::string::npos ? c.entry.id : c.entry.id.substr(0, slash);
        e.sensor = slash == std::string::npos ? std::string() : c.entry.id.substr(slash + 1);
        e.label = c.entry.label;
        e.name = c.name();
        e.reading = c.state.reading;
        e.alarm = c.state.alarm;
        out.push_back(std::move(e));
    }
    return out;
}

// ---- Where the file goes -----------------------------------------------------

MetricsDirectoryChoice chooseMetricsDirectory(const std::optional<std::string>& commandLine,
                                              const std::optional<std::string>& setting,
                                              const std::string& workingDirectory) {
    if (commandLine) {
        // The command-line value is used as given, without trimming. A relative value is joined to
        // the working directory with one slash: prom under /srv becomes /srv/prom. An empty value
        // yields the working directory itself, ending in a slash.
        if (!commandLine->empty() && commandLine->front() == '/') return {*commandLine, {}};
        std::string base = workingDirectory;
        if (base.empty() || base.back() != '/') base += '/';
        return {base + *commandLine, {}};
    }
    if (!setting) return {};
    // Only spaces and tabs are trimmed. A setting that is blank after trimming means no export and
    // no message.
    std::string_view dir = *setting;
    while (!dir.empty() && (dir.front() == ' ' || dir.front() == '\t')) dir.remove_prefix(1);
    while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\t')) dir.remove_suffix(1);
    if (dir.empty()) return {};
    // A relative setting yields an empty directory together with the message.
    if (dir.front() != '/') {
        return {{},
                "velmon: TextfileDirectory in group Export of Velmon.ini must be an absolute path, not '" +
                    std::string(dir) + "'; no metrics are written"};
    }
    return {std::string(dir), {}};
}

}  // namespace velmon
