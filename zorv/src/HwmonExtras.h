// The hwmon source's sensors beyond the twelve: the catalogue, worked out
// once from the chips libsensors found, and the reads of its sensors by
// index. An index stands for its chip's full name and feature, so that after
// a new detection (a chip gone and back, renumbered) it reads the same sensor.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Catalog.h"
#include "HwmonCatalog.h"
#include "HwmonSensors.h"

namespace zorv::hwmon {

// The facts of every feature of the chips (in the order of their names) but
// those in `skip` ("chip/feature", what the twelve read): the reading now, the
// driver's own label from its sysfs file, a pwm beside a fan.
std::vector<SensorFacts> gatherFacts(Backend& backend, const std::set<std::string>& skip);

class HwmonExtras {
public:
    // Works the catalogue out, once; later calls keep it.
    void build(Backend& backend, const std::set<std::string>& skip);
    [[nodiscard]] bool built() const { return built_; }
    [[nodiscard]] const std::vector<CatalogEntry>& entries() const { return entries_; }
    // The chips were detected anew: each index finds its feature again by name.
    void rebind(Backend& backend);
    // The value now; nothing when the index is not in the catalogue or the read fails.
    std::optional<double> read(Backend& backend, int index);
    // Whether a sensor's chip went (its folder is gone or another one) rather
    // than the sensor failing alone (a card asleep, a drive busy): only then
    // are the chips worth detecting anew.
    [[nodiscard]] bool chipGone(int index) const;
    [[nodiscard]] const FeatureRef* feature(int index) const;

private:
    struct Slot {
        FeatureRef ref;
        std::optional<int> input;
        std::string folder;   // the chip's sysfs folder at the last detection
        unsigned long long inode = 0;
    };
    bool built_ = false;
    std::vector<CatalogEntry> entries_;
    std::vector<Slot> slots_;
};

}  // namespace zorv::hwmon
