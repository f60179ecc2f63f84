/*
 * Builds and reads the catalogue of sensors beyond the twelve. gatherFacts collects each feature
 * not in skip, buildCatalog turns the facts into entries, and build keeps one slot per fact in the
 * same order, so a catalogue index is a slot index. rebind after a new detection finds each slot's
 * input and folder again by chip name. HwmonSource::catalog builds once, skipping the twelve's
 * features, and readCatalog retries a read through redetect when chipGone says the chip itself
 * went.
 */
#include "HwmonExtras.h"

#include <sys/stat.h>

#include "HwmonDrive.h"
#include "HwmonSource.h"
#include "Source.h"
#include "platform/Files.h"

namespace zorv::hwmon {

std::vector<SensorFacts> gatherFacts(Backend& backend, const std::set<std::string>& skip) {
    std::vector<SensorFacts> out;
    for (const ChipInfo* chip : byName(backend.chips())) {
        for (const FeatureInfo& f : chip->features) {
            if (skip.count(chip->name + "/" + f.name)) continue;
            SensorFacts s;
            s.chip = chip->name;
            s.prefix = chip->prefix;
            s.feature = f.name;
            s.label = f.label;
            s.limits = f.limits;
            if (const auto input = backend.inputOf({chip->name, f.name})) s.reading = backend.read(*input);
            if (!chip->path.empty()) {
                // libsensors gives the user's label where sensors.d sets one, else
                // the driver's file, else the feature's name.
                const std::string text = readSmallFile(chip->path + "/" + f.name + "_label");
                const std::string own(platform::trimBlanks(std::string_view(text).substr(0, text.find('\n'))));
                // The label is the user's when libsensors' label differs from what the driver
                // would give: its label file's first line, else the feature name.
                s.userLabel = f.label != (own.empty() ? f.name : own);
                if (const auto fan = fanNumberOf(f.name)) s.drive = readFanDrive(chip->path, *fan);
            }
            out.push_back(std::move(s));
        }
    }
    return out;
}

void HwmonExtras::build(Backend& backend, const std::set<std::string>& skip) {
    // built_ is set before the work, so later calls keep the first catalogue even if the backend's
    // chips change.
    if (built_) return;
    built_ = true;
    const std::vector<SensorFacts> facts = gatherFacts(backend, skip);
    entries_ = buildCatalog(facts);
    slots_.clear();
    for (const auto& f : facts) slots_.push_back({{f.chip, f.feature}, std::nullopt, {}, 0});
    rebind(backend);
}

namespace {
std::optional<unsigned long long> inodeOf(const std::string& folder) {
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0) return std::nullopt;
    return static_cast<unsigned long long>(st.st_ino);
}
}  // namespace

void HwmonExtras::rebind(Backend& backend) {
    for (auto& slot : slots_) {
        slot.input = backend.inputOf(slot.ref);
        slot.folder.clear();
        for (const auto& chip : backend.chips())
            if (chip.name == slot.ref.chip) slot.folder = chip.path;
        // A folder that cannot be stat'ed stores inode 0.
        slot.inode = inodeOf(slot.folder).value_or(0);
    }
}

bool HwmonExtras::chipGone(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= slots_.size()) return false;
    const Slot& slot = slots_[static_cast<std::size_t>(index)];
    // A slot whose feature was not found at the last rebind counts as gone.
    if (!slot.input) return true;
    const auto inode = inodeOf(slot.folder);
    // A changed inode means the folder was removed and created again, even if the path is the
    // same.
    return !inode || *inode != slot.inode;
}

std::optional<double> HwmonExtras::read(Backend& backend, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= slots_.size()) return std::nullopt;
    const auto& input = slots_[static_cast<std::size_t>(index)].input;
    return input ? backend.read(*input) : std::nullopt;
}

const FeatureRef* HwmonExtras::feature(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= slots_.size()) return nullptr;
    return &slots_[static_cast<std::size_t>(index)].ref;
}

const std::vector<CatalogEntry>& HwmonSource::catalog() {
    if (!extras_.built()) {
        std::set<std::string> twelve;
        for (int i = 0; i < kChannelCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            // A mapped channel counts only when it has an input. A pinned feature always counts.
            if (map_.channels[at] && inputs_[at]) twelve.insert(map_.channels[at]->chip + "/" + map_.channels[at]->feature);
            if (pinned_[at]) twelve.insert(pinned_[at]->chip + "/" + pinned_[at]->feature);
        }
        // The 1997 board is the twelve and nothing else.
        if (lm78Board_) {
            for (const auto& chip : backend_->chips())
                for (const auto& f : chip.features) twelve.insert(chip.name + "/" + f.name);
        }
        extras_.build(*backend_, twelve);
    }
    return extras_.entries();
}

std::vector<std::optional<double>> HwmonSource::readCatalog(const std::vector<int>& sensors) {
    catalog();
    std::vector<std::optional<double>> out(sensors.size());
    if (sensors.empty()) return out;
    followCatalogChanges(sensors);
    bool retried = false;
    for (std::size_t k = 0; k < sensors.size(); ++k) {
        if (!extras_.feature(sensors[k])) continue;
        out[k] = extras_.read(*backend_, sensors[k]);
        // A chip gone: found again at most once a second, and once a call.
        if (!out[k] && !retried && extras_.chipGone(sensors[k]) && redetect(false)) {
            retried = true;
            out[k] = extras_.read(*backend_, sensors[k]);
        }
    }
    return out;
}

std::optional<int> HwmonSource::catalogDrive(int sensor) {
    catalog();
    const FeatureRef* ref = extras_.feature(sensor);
    // Only fanN features can have a drive.
    if (!ref || !fanNumberOf(ref->feature)) return std::nullopt;
    return driveOf(*ref);
}

}  // namespace zorv::hwmon
