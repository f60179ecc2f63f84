// The monitor's readings, thresholds and warning state as a Prometheus text
// exposition, for node_exporter's textfile collector. A pure function of a
// snapshot, so the text is tested by value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MonitorState.h"

namespace velmon {

// A watched sensor beyond the twelve: where it is, what the user calls it,
// its reading now and whether it warns.
struct ExtraSample {
    enum class Unit { Celsius, Rpm, Volts };
    Unit unit = Unit::Celsius;
    std::string chip;    // as libsensors names it: "nvme-pci-0100"
    std::string sensor;  // "temp1"
    std::string label;   // the driver's: "Composite"
    std::string name;    // as the user knows it: "NVMe drive"
    std::optional<float> reading;  // nothing: no reading, no sample
    bool alarm = false;
};

struct ExportSnapshot {
    ChannelReadings readings;
    WarningThresholds thresholds;
    FanConfiguration fans;
    // Channels the sensor library can measure; a fan must also be configured.
    std::array<bool, kChannelCount> measurable = kEveryChannel;
    AlarmState alarms;
    // The last read failed: the reading's sample is left out, so that
    // staleness and absent() see it. And the failed reads since the start.
    std::array<bool, kChannelCount> noReading{};
    std::array<std::uint64_t, kChannelCount> readFailures{};
    bool monitoring = true;           // false while switched Off
    std::int64_t lastReadingMs = 0;   // Unix time of the last reading, milliseconds
    std::string version;
    // The watched sensors beyond the twelve, in the catalogue's order.
    std::vector<ExtraSample> extras;

    // Any channel or extra sensor in warning.
    [[nodiscard]] bool inWarning() const;
    // Present for the export: measurable and, for a fan, configured.
    [[nodiscard]] bool present(SensorChannel channel) const;
    // Present and read: a reading to export.
    [[nodiscard]] bool hasReading(SensorChannel channel) const;
};

// The label values, in SensorChannel order within each group.
template <ChannelKind kind, int count>
constexpr std::array<const char*, count> groupLabels() {
    std::array<const char*, count> labels{};
    for (int i = 0; i < count; ++i) labels[slot(i)] = channelInfo(channelOf(kind, i)).metricGroup;
    return labels;
}
inline constexpr auto kFanLabels = groupLabels<ChannelKind::Fan, kFanCount>();
inline constexpr auto kSensorLabels = groupLabels<ChannelKind::Temperature, kTempCount>();
inline constexpr auto kInputLabels = groupLabels<ChannelKind::Voltage, kVoltCount>();
inline constexpr std::array<const char*, kChannelCount> kChannelLabels = [] {
    std::array<const char*, kChannelCount> labels{};
    for (const ChannelInfo& c : kChannelCatalog) labels[slot(c.channel)] = c.metric;
    return labels;
}();

// The whole file, every family with its HELP and TYPE lines.
std::string expositionText(const ExportSnapshot& snapshot);
// As above, into out (cleared first), so a caller can keep its buffer.
void appendExposition(const ExportSnapshot& snapshot, std::string& out);

}  // namespace velmon
