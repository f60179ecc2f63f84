// What each sensor beyond the twelve is and whether it is watched by default.
// Pure: the facts of a chip feature in, a catalogue line out, so that every
// rule is tested without a chip. A default that warns on a healthy machine is
// a false alarm: a limit of doubtful meaning is never taken, and a sensor
// without a trustworthy one is shown, not watched.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Catalog.h"
#include "HwmonMap.h"

namespace zorv::hwmon {

// One chip feature as the catalogue needs it.
struct SensorFacts {
    std::string chip;     // full libsensors name: "amdgpu-pci-0300"
    std::string prefix;   // the driver's chip name: "amdgpu"
    std::string feature;  // "temp2"
    std::string label;    // after sensors.d; the feature name when none
    bool userLabel = false;  // the label is the user's (sensors.d), not the driver's
    Limits limits{};
    std::optional<double> reading;  // at the start
    std::optional<int> drive;       // a fan's pwmN beside it at the start, 0 .. 255
};

// The kind of a feature for the sensor list: "fan", "temp" or "in" for
// fanN, tempN and inN, "other" for the rest.
const char* featureKind(std::string_view feature);

// cpu | gpu | drive | board | battery | other, by the driver's chip name.
std::string deviceOf(std::string_view prefix);

// Whether an upper temperature limit means one: not 0, not -273.15 C or
// 65261.85 C (a drive's missing threshold), and within 40..150 C (a lower
// one would warn at idle).
bool trustedTempLimit(const std::optional<double>& limit);

// The catalogue: one entry per sensor in the order given (chips by name),
// named with the device's word; a second drive or card of a kind is "2".
std::vector<CatalogEntry> buildCatalog(const std::vector<SensorFacts>& sensors);

// The entry of one sensor; ordinal is its chip's place among the chips of its
// driver (1 for the first).
CatalogEntry catalogEntry(const SensorFacts& s, int ordinal = 1);

// The sensors a readings file's "sensor" lines name, in the order they first
// appear, with their "sensor_limit", "sensor_label" and "sensor_drive" lines
// (the file source, see FileCatalog.cpp).
std::vector<SensorFacts> sensorFactsFromText(std::string_view text);

}  // namespace zorv::hwmon
