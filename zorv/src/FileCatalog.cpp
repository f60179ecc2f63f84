// The file source's sensors beyond the twelve, for tests and demonstrations
// of a machine of today without its chips:
//   sensor CHIP/FEATURE = VALUE              RPM, degrees C or volts, '.' decimal
//   sensor_limit CHIP/FEATURE = crit=100,emergency=105   (min, max, crit, emergency)
//   sensor_label CHIP/FEATURE = edge         the driver's label
//   sensor_drive CHIP/FEATURE = 0..255       a fan's drive, read at the call
// CHIP as libsensors names it ("amdgpu-pci-0300"); its driver is the part
// before the first '-'. The last line of a key wins, as for the channels.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "HwmonCatalog.h"
#include "Source.h"
#include "platform/Files.h"

namespace zorv {
namespace {

// '.' whatever the locale; nothing for a value that is not wholly a number.
std::optional<double> number(std::string_view text) {
    text = platform::trimBlanks(text);
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The value of the last "KEY ID = VALUE" line, or nothing.
std::optional<std::string> field(const std::vector<std::pair<std::string, std::string>>& lines, std::string_view key,
                                 std::string_view id) {
    std::optional<std::string> out;
    for (const auto& [k, v] : lines) {
        const std::string_view line = k;
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            (line[key.size()] == ' ' || line[key.size()] == '\t') && platform::trimBlanks(line.substr(key.size())) == id)
            out = v;
    }
    return out;
}

hwmon::Limits limitsFrom(std::string_view text) {
    hwmon::Limits l;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(',', at), text.size());
        const std::string_view item = text.substr(at, end - at);
        const std::size_t eq = item.find('=');
        if (eq != std::string_view::npos) {
            const std::string_view name = platform::trimBlanks(item.substr(0, eq));
            const auto v = number(item.substr(eq + 1));
            if (name == "min") l.min = v;
            if (name == "max") l.max = v;
            if (name == "crit") l.crit = v;
            if (name == "emergency") l.emergency = v;
        }
        at = end + 1;
    }
    return l;
}

}  // namespace

namespace hwmon {

std::vector<SensorFacts> sensorFactsFromText(std::string_view text) {
    const auto lines = parseKeyValues(text);
    std::vector<std::string> ids;
    for (const auto& [k, v] : lines) {
        const std::string_view line = k;
        if (line.substr(0, 7) != "sensor " && line.substr(0, 7) != "sensor\t") continue;
        const std::string id(platform::trimBlanks(line.substr(7)));
        const auto slash = id.find('/');
        if (slash == std::string::npos || slash == 0 || slash + 1 == id.size()) continue;
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    std::vector<SensorFacts> facts;
    for (const auto& id : ids) {
        SensorFacts s;
        s.chip = id.substr(0, id.find('/'));
        s.prefix = s.chip.substr(0, s.chip.find('-'));
        s.feature = id.substr(id.find('/') + 1);
        s.label = field(lines, "sensor_label", id).value_or(s.feature);
        if (s.label.empty()) s.label = s.feature;
        s.limits = limitsFrom(field(lines, "sensor_limit", id).value_or(std::string()));
        s.reading = number(field(lines, "sensor", id).value_or(std::string()));
        if (const auto d = number(field(lines, "sensor_drive", id).value_or(std::string())))
            s.drive = static_cast<int>(std::clamp(*d, 0.0, 255.0));
        facts.push_back(std::move(s));
    }
    return facts;
}

}  // namespace hwmon

const std::vector<CatalogEntry>& FileSource::catalog() {
    if (!catalog_) catalog_ = hwmon::buildCatalog(hwmon::sensorFactsFromText(text()));
    return *catalog_;
}

std::vector<std::optional<double>> FileSource::readCatalog(const std::vector<int>& sensors) {
    const auto& entries = catalog();
    std::vector<std::optional<double>> out(sensors.size());
    if (sensors.empty() || entries.empty()) return out;
    const auto lines = parseKeyValues(text());
    for (std::size_t k = 0; k < sensors.size(); ++k) {
        const int index = sensors[k];
        if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) continue;
        // A line the file no longer has is a failed read, as for a channel.
        out[k] = number(field(lines, "sensor", entries[static_cast<std::size_t>(index)].id).value_or(std::string()));
    }
    return out;
}

std::optional<int> FileSource::catalogDrive(int sensor) {
    const auto& entries = catalog();
    if (sensor < 0 || static_cast<std::size_t>(sensor) >= entries.size()) return std::nullopt;
    const auto d = number(field(parseKeyValues(text()), "sensor_drive", entries[static_cast<std::size_t>(sensor)].id)
                              .value_or(std::string()));
    if (!d) return std::nullopt;
    return static_cast<int>(std::clamp(*d, 0.0, 255.0));
}

}  // namespace zorv
