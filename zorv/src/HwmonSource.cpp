/*
 * HwmonSource turns the features libsensors found into the fixed channels. The constructor detects
 * chips, maps the channels and pins each measured channel to the sensor it found. Each measured
 * read first goes through followHwmonChanges or followCatalogChanges, which call lookForChanges
 * about once per poll pass. lookForChanges asks the notices, or compares the folder signature once
 * a second when there are none, and calls redetect when the chips changed. redetect replaces the
 * backend, maps again under the pinning rule of mapChannels, and rebinds the extras. The backend,
 * inputs_, driveFiles_ and the pass bits are shared state that redetection and notices reset.
 */
#include "HwmonSource.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "HwmonDefaults.h"
#include "HwmonDrive.h"

namespace zorv {
namespace hwmon {

namespace {
// Minimum gap between two detections that are not forced, and between signature comparisons when
// there are no notices.
constexpr double kRedetectGap = 1.0;  // seconds
// Where inotify says nothing (sysfs), a new chip is found within this.
constexpr double kFullLook = 60.0;  // seconds
}

HwmonSource::HwmonSource(std::unique_ptr<Backend> backend, const Config& config, Opener reopen, Watch watch,
                         Clock clock, std::unique_ptr<HwmonNotices> notices)
    : backend_(std::move(backend)),
      user_(userMapFromConfig(config)),
      reopen_(std::move(reopen)),
      watch_(std::move(watch)),
      clock_(clock ? std::move(clock) : steadyClock()),
      notices_(std::move(notices)) {
    // followChips and the signature need the first backend's chips. Both timers start now, so the
    // first unforced redetection is refused for a second and the first full look without a notice
    // waits kFullLook.
    followChips();
    if (watch_) signature_ = watch_();
    lastDetect_ = lastWatch_ = clock_();
    mapChannels();
    // measured_ is fixed here. Only these channels get pins. pinning_ is set after the first
    // mapChannels, so that first map is kept just as it was resolved.
    measured_ = channelMask();
    for (int i = 0; i < kChannelCount; ++i)
        if (measured_ & (1u << i)) pinned_[static_cast<std::size_t>(i)] = map_.channels[static_cast<std::size_t>(i)];
    pinning_ = true;
}

namespace {

// Takes the prefix of the chip if it is still listed. Otherwise it takes the text before the first
// '-', so "abc-isa-0290" gives "abc", and a name without '-' is returned whole.
std::string prefixOf(const std::vector<ChipInfo>& chips, const std::string& name) {
    for (const auto& c : chips)
        if (c.name == name) return c.prefix;
    // A chip gone: its name starts with the driver's.
    return name.substr(0, name.find('-'));
}

// The first chip with that name decides. An absent chip gives false.
bool hasFeature(const std::vector<ChipInfo>& chips, const FeatureRef& ref) {
    for (const auto& c : chips)
        if (c.name == ref.chip) return c.has(ref.feature);
    return false;
}

// in3 .. in6: the pins whose compute lines make the LM78's +5 V, +12 V and negative rails.
bool isRailOfLm78(Channel c) {
    const int i = static_cast<int>(c);
    // Relies on In3 .. In6 being contiguous in Channel; both ends are included.
    return i >= static_cast<int>(Channel::In3) && i <= static_cast<int>(Channel::In6);
}

}  // namespace

// For each LM78-family chip, in5 and in6 are read; "negative" counts the rails that read at all
// and "positive" those above 0 V. For example, in5 reads 4.9 and in6 fails: 1 == 1, so true. With
// in5 at -12.1 and in6 at 4.0 it is 1 of 2, and the chip does not count. The first chip that
// qualifies returns true.
bool lacksComputeLines(const std::vector<ChipInfo>& chips, Backend& backend) {
    for (const auto& chip : chips) {
        if (chip.prefix != "lm78" && chip.prefix != "lm79" && chip.prefix != "w83781d") continue;
        int negative = 0, positive = 0;
        for (const char* rail : {"in5", "in6"}) {
            const auto input = backend.inputOf({chip.name, rail});
            const auto v = input ? backend.read(*input) : std::nullopt;
            if (!v) continue;
            ++negative;
            // Through its compute line a negative rail is never above 0 V.
            if (*v > 0.0) ++positive;
        }
        if (negative > 0 && positive == negative) return true;
    }
    return false;
}

// The steps run in this order: resolve the user map over the current chips, record zorv.conf lines
// that matched nothing, apply the pins, take input handles from the final map, then set the LM78
// flags.
void HwmonSource::mapChannels() {
    const auto& chips = backend_->chips();
    map_ = resolveMap(chips, user_);
    configTrouble_ = {};
    for (int i = 0; i < kChannelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const auto& wanted = user_.channels[at];
        // Only a user line that has a chip pattern and resolved to nothing is reported.
        if (wanted && !wanted->chipPattern.empty() && !map_.channels[at])
            configTrouble_[at] = "zorv.conf names " + wanted->chipPattern + "/" + wanted->feature + ", not there";
    }
    if (pinning_) {
        // Only the user moves a channel: after a new detection each one reads
        // the sensor it read, under its name or, renumbered, its driver's.
        for (int i = 0; i < kChannelCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            auto& pin = pinned_[at];
            auto& slot = map_.channels[at];
            // A channel not measured at the start stays unmapped, even when a new chip now offers
            // its feature.
            if (!pin) {
                slot.reset();
                continue;
            }
            // The pinned feature is still there, so it is kept. If instead the resolved slot has
            // the same feature on a chip with the same prefix, the chip was renumbered: with pin
            // "abc-isa-0290/fan1" and slot "abc-isa-0228/fan1", the pin follows the slot.
            if (hasFeature(chips, *pin)) {
                slot = pin;
            } else if (slot && slot->feature == pin->feature && prefixOf(chips, slot->chip) == prefixOf(chips, pin->chip)) {
                pin = slot;
            } else {
                slot = pin;  // gone: it fails until it is back
            }
        }
    }
    // Handles from the previous session are dropped, so none is read through the new backend.
    inputs_ = {};
    for (int i = 0; i < kChannelCount; ++i) {
        const auto& ref = map_.channels[static_cast<std::size_t>(i)];
        if (!ref) continue;
        inputs_[static_cast<std::size_t>(i)] = backend_->inputOf(*ref);
        if (!inputs_[static_cast<std::size_t>(i)]) {
            map_.notes.push_back(std::string(channelName(static_cast<Channel>(i))) + ": " + ref->chip + "/" +
                                 ref->feature + " has no readable input");
            map_.why[static_cast<std::size_t>(i)] = "no such sensor (" + ref->chip + "/" + ref->feature + " cannot be read)";
        }
    }
    lm78Board_ = isLm78Board(chips);
    rawRails_ = lm78Board_ && lacksComputeLines(chips, *backend_);
    if (rawRails_) map_.notes.push_back(std::string("in3 .. in6: ") + kNoComputeLines);
}

// For example, a read fails at t=10.0 and detection runs. Another failure at 10.4 is refused; one
// at 11.0 is allowed. lastDetect_ moves before the new session opens.
bool HwmonSource::redetect(bool force) {
    const double now = clock_();
    if (!reopen_ || (!force && now - lastDetect_ < kRedetectGap)) return false;
    lastDetect_ = now;
    // One libsensors session at a time: the old one ends (sensors_cleanup)
    // before the new one detects (sensors_init).
    backend_.reset();
    // Taken before detecting: a chip that comes meanwhile makes it differ at
    // the next look, rather than hide in it.
    if (watch_) signature_ = watch_();
    // The extras hold handles of the old session and are bound to the new backend.
    backend_ = reopen_();
    followChips();
    mapChannels();
    extras_.rebind(*backend_);
    ++redetections_;
    return true;
}

// Kept pwm files are dropped even without notices, because chip folders may differ after a
// detection. Chips without a path are not followed.
void HwmonSource::followChips() {
    driveFiles_.clear();
    if (!notices_) return;
    std::vector<std::string> folders;
    for (const auto& chip : backend_->chips())
        if (!chip.path.empty()) folders.push_back(chip.path);
    notices_->follow(folders);
}

// The notices are asked once per pass over what is read: once per poll. A
// pass ends when a channel or a sensor beyond the twelve is read again; the
// twelve and the kinds of the rest, each in a call of its own, share it.
void HwmonSource::followHwmonChanges(Channel channel) {
    // Inside an open pass, a channel read for the first time is only marked. A channel read again
    // starts a new poll: look, then a new pass holding just this channel. For example, after A, B,
    // C, reading A again looks. Without notices passOpen_ stays false and every read looks;
    // lookForChanges limits this by time.
    if (!watch_) return;
    const std::uint32_t bit = 1u << static_cast<int>(channel);
    if (notices_ && passOpen_ && !(pass_ & bit)) {
        pass_ |= bit;
        return;
    }
    lookForChanges();
    startPass();
    pass_ |= bit;
}

void HwmonSource::followCatalogChanges(const std::vector<int>& sensors) {
    if (!watch_) return;
    const auto passed = [this](int s) {
        return s >= 0 && static_cast<std::size_t>(s) < extrasPass_.size() && extrasPass_[static_cast<std::size_t>(s)];
    };
    // One call with several sensors counts as a single step of the pass. Any of them already read
    // ends the pass.
    if (!notices_ || !passOpen_ || std::any_of(sensors.begin(), sensors.end(), passed)) {
        lookForChanges();
        startPass();
    }
    for (int s : sensors) {
        if (s < 0) continue;
        // Negative indices are ignored, and the pass vector grows to the highest index seen.
        if (static_cast<std::size_t>(s) >= extrasPass_.size()) extrasPass_.resize(static_cast<std::size_t>(s) + 1, 0);
        extrasPass_[static_cast<std::size_t>(s)] = 1;
    }
}

void HwmonSource::startPass() {
    pass_ = 0;
    std::fill(extrasPass_.begin(), extrasPass_.end(), 0);
    // A pass can only stay open when there are notices to ask.
    passOpen_ = notices_ != nullptr;
}

void HwmonSource::lookForChanges() {
    if (!watch_) return;
    const double now = clock_();
    if (notices_) {
        const unsigned changed = notices_->changes();
        // Changed files make the backend reopen its kept files and drop the kept pwm files.
        if (changed & HwmonNotices::kFiles) {
            backend_->reopenFiles();
            driveFiles_.clear();
        }
        // With no folder notice, the signature is compared only after kFullLook. Last compared 30
        // s ago gives no compare; at 60 s it is compared anyway, which covers sysfs, where inotify
        // reports nothing.
        if (!(changed & HwmonNotices::kFolder) && now - lastWatch_ < kFullLook) return;
        lastWatch_ = now;
        // A folder notice with an unchanged signature means only a watched file was replaced.
        // followChips watches the new one and also drops the pwm files.
        if (watch_() != signature_)
            redetect(true);
        else if (changed & HwmonNotices::kFolder)
            followChips();  // a configuration file replaced: watch the new one
        return;
    }
    if (now - lastWatch_ < kRedetectGap) return;
    lastWatch_ = now;
    // The old numbers may now name other chips: reading on would mix them up.
    if (watch_() != signature_) redetect(true);
}

std::int16_t HwmonSource::read(Channel channel) {
    const auto at = static_cast<std::size_t>(channel);
    const std::uint32_t bit = 1u << static_cast<int>(channel);
    // A channel not measured at the start answers 0 without looking for changes.
    if (!(measured_ & bit)) return 0;
    followHwmonChanges(channel);
    // The lambda reads inputs_ at each call, so the retry after a redetection uses the new
    // handles.
    auto value = [&]() -> std::optional<double> {
        return inputs_[at] ? backend_->read(*inputs_[at]) : std::nullopt;
    };
    auto v = value();
    // One failed read allows one unforced detection and one retry.
    if (!v && redetect(false)) v = value();
    // The user's factor applies before any judgment or conversion.
    if (v) v = *v * map_.factor[at];
    // A pin voltage is no rail: it is answered as always, but as a failed
    // read, so that it is judged nothing until the compute lines are there.
    if (v && rawRails_ && isRailOfLm78(channel) && !map_.fromUser[at]) {
        noteRead(channel, false);
        return toExportUnits(channel, *v);
    }
    // The LM78 board's values are taken as they come, as they always were.
    v = lm78Board_ ? (noteRead(channel, v.has_value()), v) : judged(channel, v);
    return v ? toExportUnits(channel, *v) : 0;
}

std::optional<int> HwmonSource::fanDrive(Channel channel) {
    const auto at = static_cast<std::size_t>(channel);
    // Only a fan channel with both a mapped feature and a readable input has a drive.
    if (!isFan(channel) || !inputs_[at] || !map_.channels[at])
        return std::nullopt;
    return driveOf(*map_.channels[at]);
}

std::optional<int> HwmonSource::driveOf(const FeatureRef& ref) {
    const auto fan = fanNumberOf(ref.feature);
    // The 1997 board is judged by its own rule, whatever pwm its chip has.
    if (!fan || isLm78Board(backend_->chips())) return std::nullopt;
    for (const auto& chip : backend_->chips()) {
        if (chip.name != ref.chip) continue;
        if (!notices_) return readFanDrive(chip.path, *fan);
        // Kept open while the chip's folder is watched: a file that comes or
        // goes there drops them all.
        return readFanDrive(chip.path, *fan, [this](const std::string& path) {
            // try_emplace builds KeptFile(path, true) only at the first use of a path. A missing
            // file is therefore not tried again until driveFiles_ is cleared, and a failed read
            // yields an empty string.
            return driveFiles_.try_emplace(path, path, true).first->second.read().value_or(std::string());
        });
    }
    return std::nullopt;
}

bool HwmonSource::todaysMachine() {
    const auto& chips = backend_->chips();
    // No chips at all also gives false.
    return !chips.empty() && !isLm78Board(chips);
}

// Taken from the current handles, so after a detection it can differ from measured_.
std::uint32_t HwmonSource::channelMask() {
    std::uint32_t mask = 0;
    for (int i = 0; i < kChannelCount; ++i)
        if (inputs_[static_cast<std::size_t>(i)]) mask |= 1u << i;
    return mask;
}

ChannelNotes HwmonSource::watchTrouble() {
    ChannelNotes out = Source::watchTrouble();
    for (int i = 0; i < kChannelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // zorv.conf trouble overrides the base note, and the missing compute lines override both
        // for a built-in, mapped rail.
        if (!configTrouble_[at].empty()) out[at] = configTrouble_[at];
        if (rawRails_ && isRailOfLm78(static_cast<Channel>(i)) && !map_.fromUser[at] && map_.channels[at])
            out[at] = kNoComputeLines;
    }
    return out;
}

ChannelNotes HwmonSource::targets() {
    ChannelNotes out;
    const ChannelStates states = channelStates();
    for (int i = 0; i < kChannelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        out[at] = states[at].target;
        // A sensor gone for now is still the one the channel reads.
        if (out[at].empty() && pinned_[at]) out[at] = pinned_[at]->chip + "/" + pinned_[at]->feature;
    }
    return out;
}

// Only a channel whose zorv.conf line names nothing and that had a previous target is kept on it.
// The chip pattern is used as an exact chip name. The channel joins measured_ and pinned_ so that
// it survives detection, and the note names both the missing line and the kept sensor.
void HwmonSource::keepTargets(const ChannelNotes& previous) {
    for (int i = 0; i < kChannelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (configTrouble_[at].empty() || previous[at].empty()) continue;
        const auto target = parseFeatureTarget(previous[at]);
        if (!target || target->chipPattern.empty()) continue;
        const FeatureRef ref{target->chipPattern, target->feature};
        const auto input = hasFeature(backend_->chips(), ref) ? backend_->inputOf(ref) : std::nullopt;
        if (!input) continue;
        map_.channels[at] = ref;
        map_.factor[at] = target->factor;
        map_.why[at].clear();
        inputs_[at] = input;
        pinned_[at] = ref;
        measured_ |= 1u << i;
        configTrouble_[at] += "; still reading " + previous[at];
    }
}

ChannelDefaults HwmonSource::defaults() {
    ChannelMap present;
    // Fans get their speed now, read again through the backend.
    std::array<std::optional<double>, kChannelCount> now{};
    for (int i = 0; i < kChannelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (!map_.channels[at] || !inputs_[at]) continue;
        present[at] = map_.channels[at];
        if (isFan(static_cast<Channel>(i))) now[at] = backend_->read(*inputs_[at]);
    }
    // A divider the user gave applies to the driver's limits as to the reading.
    std::vector<ChipInfo> chips = backend_->chips();
    for (int i = 0; i < kChannelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (!isVoltage(static_cast<Channel>(i)) || !present[at] || map_.factor[at] == 1.0) continue;
        for (auto& chip : chips)
            for (auto& f : chip.features)
                if (chip.name == present[at]->chip && f.name == present[at]->feature)
                    for (auto* limit : {&f.limits.min, &f.limits.max, &f.limits.crit})
                        if (*limit) **limit *= map_.factor[at];
    }
    return machineDefaults(chips, present, now);
}

std::vector<SensorInfo> HwmonSource::sensors() {
    std::vector<SensorInfo> out;
    for (const auto* chip : byName(backend_->chips())) {
        for (const auto& f : chip->features) {
            SensorInfo s;
            s.kind = featureKind(f.name);
            s.chip = chip->name;
            s.feature = f.name;
            s.label = f.label;
            // A feature without an input handle has no value.
            if (const auto input = backend_->inputOf({chip->name, f.name})) s.value = backend_->read(*input);
            // When several channels read the same feature, the last one's name is kept.
            for (int i = 0; i < kChannelCount; ++i) {
                const auto& ref = map_.channels[static_cast<std::size_t>(i)];
                if (ref && inputs_[static_cast<std::size_t>(i)] && ref->chip == chip->name && ref->feature == f.name)
                    s.channel = channelName(static_cast<Channel>(i));
            }
            out.push_back(std::move(s));
        }
    }
    return out;
}

ChannelStates HwmonSource::channelStates() {
    ChannelStates out;
    for (int i = 0; i < kChannelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const auto& ref = map_.channels[at];
        if (ref && inputs_[at]) {
            out[at].target = ref->chip + "/" + ref->feature;
            if (map_.factor[at] != 1.0) {
                char factor[32];
                // %g keeps it short: a factor of 1.68 appends " * 1.68".
                std::snprintf(factor, sizeof factor, " * %g", map_.factor[at]);
                out[at].target += factor;
            }
        } else {
            out[at].why = map_.why[at];
        }
    }
    return out;
}

Source::Trouble HwmonSource::trouble() {
    // Checked first, because without the library there are no chips either and the second message
    // would mislead.
    if (!backend_->libraryLoaded()) {
        return {std::string("The hwmon source needs libsensors (") + kLibSensors +
                    "), which could not be loaded. Install it (the package libsensors5 on Debian and Ubuntu), "
                    "or choose another source with ZORV_SOURCE.",
                false};
    }
    if (backend_->chips().empty()) {
        return {"libsensors finds no sensor chip under /sys/class/hwmon. Load the driver of the mainboard's "
                "sensor chip (sensors-detect of lm-sensors names it), or choose another source with ZORV_SOURCE.",
                true};
    }
    return {};
}

std::string HwmonSource::listing(const Config& config) {
    std::string out;
    // Each row goes through this 512-byte buffer, so a longer row is cut.
    char line[512];
    const std::string conf = sensorsConfigPath();
    out += "libsensors configuration: " + (conf.empty() ? std::string("the system's (/etc/sensors3.conf, /etc/sensors.d)") : conf) + "\n";
    out += "zorv.conf: " + (config.path.empty() ? std::string("none found") : config.path) + "\n\n";

    const auto& chips = backend_->chips();
    if (chips.empty()) out += "no chips found\n";
    for (const auto& chip : chips) {
        out += chip.name + "\n";
        for (const auto& f : chip.features) {
            const auto input = backend_->inputOf({chip.name, f.name});
            std::optional<double> v;
            if (input) v = backend_->read(*input);
            // A feature with a handle whose read fails shows "unreadable"; one without a handle
            // shows "-".
            if (v)
                std::snprintf(line, sizeof line, "  %-12s %-20s %12.3f\n", f.name.c_str(), f.label.c_str(), *v);
            else
                std::snprintf(line, sizeof line, "  %-12s %-20s %12s\n", f.name.c_str(), f.label.c_str(),
                              input ? "unreadable" : "-");
            out += line;
        }
    }

    out += "\nmap in force (a channel without a feature is absent: Velmon neither shows nor judges it):\n";
    for (int i = 0; i < kChannelCount; ++i) {
        const auto& ref = map_.channels[static_cast<std::size_t>(i)];
        const std::string name(channelName(static_cast<Channel>(i)));
        if (ref && inputs_[static_cast<std::size_t>(i)]) {
            const std::string target = ref->chip + "/" + ref->feature;
            const char* from = map_.fromUser[static_cast<std::size_t>(i)] ? "zorv.conf" : "built in";
            std::string label;
            for (const auto& chip : backend_->chips())
                if (chip.name == ref->chip)
                    for (const auto& f : chip.features)
                        if (f.name == ref->feature && f.label != f.name) label = "\"" + f.label + "\"";
            std::snprintf(line, sizeof line, "  %-12s = %-32s %-10s %s\n", name.c_str(), target.c_str(), from,
                          label.c_str());
        } else {
            std::snprintf(line, sizeof line, "  %-12s = %-32s %s\n", name.c_str(), "-",
                          map_.why[static_cast<std::size_t>(i)].c_str());
        }
        out += line;
    }
    out += "\ndefaults (Velmon's thresholds until the user sets one):\n";
    // defaults() reads the fans again.
    const ChannelDefaults defs = defaults();
    for (int i = 0; i < kChannelCount; ++i) {
        const auto channel = static_cast<Channel>(i);
        const std::string text = inputs_[static_cast<std::size_t>(i)]
                                     ? "default " + describeDefault(channel, defs[static_cast<std::size_t>(i)])
                                     : std::string("absent");
        std::snprintf(line, sizeof line, "  %-12s %s\n", std::string(channelName(channel)).c_str(), text.c_str());
        out += line;
    }
    std::vector<std::string> notes = backend_->notes();
    notes.insert(notes.end(), map_.notes.begin(), map_.notes.end());
    if (!notes.empty()) {
        out += "\nnotes:\n";
        for (const auto& n : notes) out += "  " + n + "\n";
    }
    return out;
}

}  // namespace hwmon

// open reads the configuration path at each call, so a detection uses the path in force at that
// time.
std::unique_ptr<Source> makeHwmonSource(const Config& config) {
    auto open = [] { return hwmon::openLibSensors(hwmon::kLibSensors, hwmon::sensorsConfigPath()); };
    const std::string conf = hwmon::sensorsConfigPath();
    std::vector<std::string> folders{"/sys/class/hwmon"};
    if (conf.empty()) {
        folders.insert(folders.end(), {"/etc/sensors3.conf", "/etc/sensors.d"});
    } else {
        folders.push_back(conf);
    }
    return std::make_unique<hwmon::HwmonSource>(
        open(), config, open,
        [] {
            // The configuration's stamp is part of the signature, so a changed configuration also
            // leads to a new detection.
            return hwmon::hwmonSignature("/sys/class/hwmon") +
                   hwmon::sensorsConfigSignature(hwmon::sensorsConfigPath());
        },
        steadyClock(), std::make_unique<hwmon::HwmonNotices>(std::move(folders)));
}

}  // namespace zorv
