// The metrics export beside the monitor: an observer of the monitor's news
// that publishes the exposition text after every polling tick that read
// something and at every change of the warning state or of On/Off. Without an
// export no exporter is made.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Exposition.h"
#include "Monitor.h"

namespace velmon {

// The watched extra sensors as velmon.prom carries them.
std::vector<ExtraSample> extraSamples(const ExtraChannels& extras);

// Which channels the sensor library measures, as the monitor knows it.
std::array<bool, kChannelCount> measurableChannels(Monitor& monitor);

class MetricsExporter final : public MonitorObserver {
public:
    using Clock = std::function<std::int64_t()>;               // Unix time, milliseconds
    using Publish = std::function<void(const std::string& text)>;

    // Subscribes to the monitor's news for its lifetime.
    MetricsExporter(Monitor& monitor, std::function<bool()> monitoringOn, Clock clock, std::string version,
                    Publish publish);
    ~MetricsExporter() override;
    MetricsExporter(const MetricsExporter&) = delete;
    MetricsExporter& operator=(const MetricsExporter&) = delete;

    // Startup has taken the first full reading: publish it.
    void started();
    void ticked() override;
    void changed() override;

    [[nodiscard]] ExportSnapshot snapshot();

private:
    void publish();

    Monitor& monitor_;
    std::function<bool()> monitoringOn_;
    Clock clock_;
    std::string version_;
    Publish publish_;
    std::int64_t lastReadingMs_ = 0;
    bool publishedWarning_ = false;
    bool publishedOn_ = true;
    bool started_ = false;
    std::string text_;
};

// Where velmon.prom goes: the command line's directory wins over the
// setting (group Export, key TextfileDirectory); neither means no export.
// A relative directory on the command line is taken from the working
// directory; in the settings file it is refused with a message, since it
// would depend on where the desktop happened to start Velmon.
struct MetricsDirectoryChoice {
    std::string directory;  // empty: no export
    std::string message;    // for standard error, when the setting was refused
};
MetricsDirectoryChoice chooseMetricsDirectory(const std::optional<std::string>& commandLine,
                                              const std::optional<std::string>& setting,
                                              const std::string& workingDirectory);

}  // namespace velmon
