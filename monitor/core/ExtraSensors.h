// Sensors beyond the twelve channels: a GPU, the drives, more fans, as the
// sensor library's catalogue lists them (GetSensorCatalog). Each one is a
// channel of its own, with its own state, kept beside the twelve so that
// their rules stay as they are on the board. The library decides which
// sensors mean something and their default thresholds; the user's choices
// (watched, name, threshold) are stored by the sensor's ID, which survives
// reboots and renumbered chips.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AlarmRules.h"
#include "Ports.h"

namespace velmon {

enum class ExtraKind { Fan, Temp, Volt, Other };
enum class ExtraDevice { Cpu, Gpu, Drive, Board, Battery, Other };
// What the library advises: watched, only shown (no limit to trust), or never (junk).
enum class ExtraAdvice { Watch, Show, Junk };

// A name, a label or a why is cut to this many bytes (and kept valid UTF-8
// without control characters) wherever it comes from.
inline constexpr std::size_t kExtraNameLimit = 64;

// A name from the library or the user as it may be shown, stored and sent:
// valid UTF-8 (a stray byte becomes '?'), no control characters, cut near
// kExtraNameLimit.
std::string safeText(std::string_view text);

// ReadSensors' value for a failed read.
inline constexpr std::int32_t kFailedRead = INT32_MIN;

// A fan's lower RPM, a temperature's upper degrees Celsius (lower unused),
// a voltage's band in volts.
struct ExtraThreshold {
    float lower = 0.0F;
    float upper = 0.0F;
    bool operator==(const ExtraThreshold&) const = default;
};

// One line of the library's catalogue.
struct CatalogEntry {
    int index = 0;   // the library's handle for ReadSensors
    std::string id;  // "amdgpu-pci-0300/temp1"
    ExtraKind kind = ExtraKind::Other;
    ExtraDevice device = ExtraDevice::Other;
    std::string name;   // as the user knows it: "GPU edge"
    std::string label;  // the driver's
    std::optional<float> value;
    std::string limits;  // "crit=100,emergency=105", for the user to read
    std::optional<ExtraThreshold> byDefault;
    ExtraAdvice advice = ExtraAdvice::Show;
    std::string why;
};

struct Catalog {
    std::vector<CatalogEntry> entries;
    int skipped = 0;  // lines that did not parse
};
// GetSensorCatalog's text, read through a bounded cursor: a line that does
// not parse costs only itself, and so does a second line with an ID or an
// index already taken.
Catalog parseCatalog(std::string_view text);
// "95", "300", "0.9..1.3" as the catalogue and the settings write them.
std::optional<ExtraThreshold> parseThreshold(ExtraKind kind, std::string_view text);
std::string thresholdText(ExtraKind kind, const ExtraThreshold& threshold);
// The immediate rule of each kind, on a reading and a threshold: a fan at or
// below, a temperature at or above, a voltage on or outside its band warns.
Verdict extraVerdict(ExtraKind kind, float value, const ExtraThreshold& threshold);

// What the user set for one sensor; unset parts follow the library.
struct ExtraChoice {
    std::optional<bool> watched;
    std::string name;  // empty: the library's
    std::optional<ExtraThreshold> threshold;
    bool operator==(const ExtraChoice&) const = default;
};
// Keys of Velmon.ini: Sensor.<ID>.Watch, Sensor.<ID>.Name, Sensor.<ID>.Threshold.
std::string extraKey(std::string_view id, std::string_view field);
// A stored value that does not read is not taken, and said through note().
ExtraChoice loadChoice(SettingsBackend& settings, const CatalogEntry& entry);

// One extra channel's state now, as pages and exports show it.
struct ExtraState {
    std::optional<float> reading;  // degrees C, RPM, volts; nothing: no reading
    std::optional<ExtraThreshold> threshold;  // nothing: shown, never judged
    bool watched = false;
    bool alarm = false;
    bool stopped = false;  // a fan that stands still by design (its drive off)
    bool operator==(const ExtraState&) const = default;
};

struct ExtraChannel {
    CatalogEntry entry;
    ExtraChoice choice;
    ExtraState state;
    // The name the user knows: theirs, else the library's.
    [[nodiscard]] const std::string& name() const { return choice.name.empty() ? entry.name : choice.name; }
    [[nodiscard]] ChannelKind kind() const;

    // The rules' memory of this channel (AlarmRules.h).
    SampleHold hold;
    AlarmDelay delay;
    std::optional<int> drive;  // a fan's drive at its last read
    int onDelay = 0;           // seconds, as last judged
    bool taken = false;        // a reading was taken since it was last lost
};

// The extra channels, in the catalogue's order. Thresholds are judged by the
// rules of AlarmRules.h with the timing of a machine of today.
class ExtraChannels {
public:
    // Told of each channel whose state changed (its index), after the change.
    using Changed = std::function<void(int)>;

    // The catalogue and the user's stored choices for it; alarms start clear.
    void load(const Catalog& catalog, SettingsBackend& settings);
    [[nodiscard]] int size() const { return static_cast<int>(channels_.size()); }
    [[nodiscard]] bool empty() const { return channels_.empty(); }
    [[nodiscard]] const ExtraChannel& at(int i) const { return channels_.at(static_cast<std::size_t>(i)); }
    // The channel of an ID; -1 when none.
    [[nodiscard]] int find(std::string_view id) const;
    // The library's handles of the watched channels of a kind: one ReadSensors.
    [[nodiscard]] std::vector<std::int32_t> due(ExtraKind kind) const;
    // The same into out, whose room is kept from poll to poll.
    void due(ExtraKind kind, std::vector<std::int32_t>& out) const;
    // The indexes of those channels, in the same order as due().
    [[nodiscard]] std::vector<int> dueChannels(ExtraKind kind) const;

    // One poll of a kind: values as ReadSensors gave them for due(kind), in
    // its order; drive(handle) is asked for a fan reading 0. elapsed: seconds
    // since this kind's previous poll. Returns true when an alarm rose.
    bool take(ExtraKind kind, const std::vector<std::int32_t>& values,
              const std::function<std::optional<int>(std::int32_t)>& drive, const AlarmTiming& timing, int elapsed);
    [[nodiscard]] bool anyAlarm() const;
    // Seconds until a channel of the kind past its threshold has lasted its
    // on-delay; nothing when none waits.
    [[nodiscard]] std::optional<int> confirmIn(ExtraKind kind) const;
    // The first channel in warning; -1 when none.
    [[nodiscard]] int firstAlarm() const;

    // The user's changes, stored at once and judged at the next read (an
    // alarm whose channel is no longer watched, or whose new threshold the
    // reading no longer crosses, clears now).
    void setThreshold(int i, const ExtraThreshold& threshold, SettingsBackend& settings);
    void setWatched(int i, bool watched, SettingsBackend& settings);
    void rename(int i, const std::string& name, SettingsBackend& settings);
    // Thresholds back to the library's defaults (the watched choice and names stay).
    void resetThresholds(SettingsBackend& settings);

    void setOnChanged(Changed changed) { changed_ = std::move(changed); }

private:
    void judge(ExtraChannel& c, const AlarmTiming& timing, int elapsed);
    void changed(int i) const {
        if (changed_) changed_(i);
    }
    std::vector<ExtraChannel> channels_;
    Changed changed_;
};

// Texts as the pages and notices show them: "104 C", "1200 RPM", "1.25 V",
// "stopped", "no reading"; a threshold "100 C", "300 RPM", "0.90..1.30 V".
std::string extraValueText(const ExtraChannel& channel);
// A temperature's critical limit from its driver (the lower of crit and
// emergency, as the catalogue's limits give them); nothing for other kinds
// or without one.
std::optional<float> criticalLimit(const CatalogEntry& entry);
// "100 °C": that limit as shown; "" without one.
std::string criticalText(const CatalogEntry& entry);
std::string extraThresholdText(const ExtraChannel& channel);
// The device's heading on the page: "Processor", "Graphics", "Drives", "Board", "Battery", "Other".
const char* deviceHeading(ExtraDevice device);

}  // namespace velmon
