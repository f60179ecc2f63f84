/*
 * Builds one editable row per extra sensor and holds the user's edits in the rows until apply. The
 * constructor copies each channel's catalogue entry along with its current watched flag, name and
 * threshold text, keeping a second copy of each as the opened value. The setters allow a tick only
 * on a row whose threshold parses. problem() checks changed thresholds, and apply() sends only the
 * fields that differ from their opened values, finding each channel again by its ID.
 */
#include "OtherSensorsRules.h"

#include <algorithm>
#include <array>

namespace velmon::dialogs {

namespace {

// The order the rows are grouped in; a channel whose device is not in this list gets no row.
constexpr std::array<ExtraDevice, 6> kDeviceOrder{ExtraDevice::Cpu,   ExtraDevice::Gpu,     ExtraDevice::Drive,
                                                  ExtraDevice::Board, ExtraDevice::Battery, ExtraDevice::Other};

// Strips spaces and tabs from both ends, and all-blank text gives an empty string; for example "
// 95 \t" gives "95".
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

const char* kindWords(ExtraKind kind) {
    switch (kind) {
    case ExtraKind::Fan: return "a fan's lowest speed in RPM, as 300";
    case ExtraKind::Temp: return "a temperature in \u00b0C, as 95";
    case ExtraKind::Volt: return "a band in volts, as 0.90..1.30";
    case ExtraKind::Other: break;
    }
    return "none";
}

// The live list's kind words, so that sensorValueText gives a catalogue value the same unit and
// decimals as a listed one; Other falls to "other", which sensorValueText shows with three
// decimals and no unit.
const char* kindKey(ExtraKind kind) {
    switch (kind) {
    case ExtraKind::Fan: return "fan";
    case ExtraKind::Temp: return "temp";
    case ExtraKind::Volt: return "in";
    case ExtraKind::Other: break;
    }
    return "other";
}

}  // namespace

// Other, and any kind not named here, has no unit and gives an empty string.
const char* extraUnit(ExtraKind kind) {
    switch (kind) {
    case ExtraKind::Fan: return "RPM";
    case ExtraKind::Temp: return "\u00b0C";
    case ExtraKind::Volt: return "V";
    case ExtraKind::Other: break;
    }
    return "";
}

OtherSensorsRules::OtherSensorsRules(DialogMonitor& monitor) : monitor_(monitor) {
    const ExtraChannels& extras = monitor_.extras();
    // The loop runs over devices on the outside and channels on the inside, so rows come grouped
    // by device and keep the extras' order within each device.
    for (const ExtraDevice device : kDeviceOrder) {
        for (int i = 0; i < extras.size(); ++i) {
            const ExtraChannel& c = extras.at(i);
            if (c.entry.device != device) continue;
            OtherSensorRow r;
            r.id = c.entry.id;
            r.kind = c.entry.kind;
            r.device = device;
            r.advice = c.entry.advice;
            r.libraryName = c.entry.name;
            r.label = c.entry.label;
            r.limits = c.entry.limits;
            r.why = c.entry.why;
            // The edited and opened copies start equal, so apply finds nothing changed until the
            // user edits a row.
            r.watched = r.openedWatched = c.state.watched;
            r.name = r.openedName = c.choice.name;
            // A channel without a threshold leaves both strings empty; the opened copy is in
            // thresholdText's form, and problem and apply compare it against the trimmed edit.
            if (c.state.threshold) r.threshold = r.openedThreshold = thresholdText(c.entry.kind, *c.state.threshold);
            rows_.push_back(std::move(r));
        }
    }
}

// The Other kind never has a threshold; every other kind parses its trimmed text, so empty or
// unreadable text gives nullopt.
std::optional<ExtraThreshold> OtherSensorsRules::typed(const OtherSensorRow& r) const {
    if (r.kind == ExtraKind::Other) return std::nullopt;
    return parseThreshold(r.kind, trimmed(r.threshold));
}

// row is an index into rows(); at() throws when it is out of range.
bool OtherSensorsRules::canWatch(int row) const { return typed(rows_.at(static_cast<std::size_t>(row))).has_value(); }

std::string OtherSensorsRules::tip(int row) const {
    const OtherSensorRow& r = rows_.at(static_cast<std::size_t>(row));
    const std::string what = r.id + (r.why.empty() ? std::string() : ": " + r.why);
    // The checks run from most to least binding: a kind that is never judged, then a missing
    // threshold, then the catalogue's advice.
    if (r.kind == ExtraKind::Other) return what + ". Not a reading Velmon judges: listed, never watched.";
    if (!canWatch(row))
        return what + ". No threshold: type one in its Threshold column (" + kindWords(r.kind) +
               ") before it can be watched.";
    if (r.advice == ExtraAdvice::Junk) return what + ". Not watched by default: its reading means nothing.";
    if (r.advice == ExtraAdvice::Show) return what + ". Not watched by default: tick it to be warned.";
    return what + ". Watched by default: it warns as the twelve channels do.";
}

std::string OtherSensorsRules::valueText(int row, const std::optional<SensorListing>& listing) const {
    const OtherSensorRow& r = rows_.at(static_cast<std::size_t>(row));
    // The live listing is matched on "chip/feature" against the row's ID; a listed sensor without
    // a value is passed over, and the monitor's state is used instead.
    if (listing) {
        for (const SensorEntry& s : listing->sensors)
            if (s.value && s.chip + "/" + s.feature == r.id) return sensorValueText(s);
    }
    const ExtraChannels& extras = monitor_.extras();
    // Looked up again by ID, since the monitor may have taken its sensors anew after the rows were
    // built.
    const int at = extras.find(r.id);
    if (at < 0) return "no reading";
    const ExtraChannel& c = extras.at(at);
    if (c.state.stopped) return "stopped";
    // In the live list's words, so that the rows read alike whichever gave the value.
    SensorEntry s;
    s.kind = kindKey(r.kind);
    // The monitor's last reading wins over the catalogue's value; with neither, s.value stays
    // empty and the text reads "no reading".
    if (const auto v = c.state.reading ? c.state.reading : c.entry.value) s.value = *v;
    return sensorValueText(s);
}

void OtherSensorsRules::setWatched(int row, bool watched) {
    OtherSensorRow& r = rows_.at(static_cast<std::size_t>(row));
    // A tick holds only where canWatch allows it, while unticking is always taken.
    r.watched = watched && canWatch(row);
}

void OtherSensorsRules::rename(int row, const std::string& name) {
    OtherSensorRow& r = rows_.at(static_cast<std::size_t>(row));
    // The library's own name typed out is no name of the user's.
    const std::string clean = trimmed(name);
    // For example, with library name "CPU", typing " CPU " stores an empty name, so the row shows
    // the library's name again.
    r.name = clean == r.libraryName ? std::string() : clean;
}

void OtherSensorsRules::setThreshold(int row, const std::string& text) {
    OtherSensorRow& r = rows_.at(static_cast<std::size_t>(row));
    if (r.kind == ExtraKind::Other) return;  // a switch or a count has none
    // The raw text is kept as typed; it is trimmed only when it is parsed or compared.
    r.threshold = text;
    // A box ticked against a threshold that no longer reads is not kept ticked.
    if (!canWatch(row)) r.watched = false;
}

std::string OtherSensorsRules::problem() const {
    for (const OtherSensorRow& r : rows_) {
        // A row passes when its trimmed text is unchanged since opening (even if it never parsed)
        // or when it parses; the first row that fails decides the message.
        if (trimmed(r.threshold) == r.openedThreshold || typed(r)) continue;
        const std::string name = r.name.empty() ? r.libraryName : r.name;
        if (trimmed(r.threshold).empty()) return name + ": a threshold is needed (" + kindWords(r.kind) + ").";
        return name + ": \"" + r.threshold + "\" is no threshold (" + kindWords(r.kind) + ").";
    }
    return {};
}

void OtherSensorsRules::apply() {
    // Nothing at all is sent while problem() has something to say.
    if (!problem().empty()) return;
    for (OtherSensorRow& r : rows_) {
        // Found by ID: the monitor may have taken its sensors anew meanwhile.
        const int channel = monitor_.extras().find(r.id);
        if (channel < 0) continue;
        // Only a threshold that differs from opening is sent, and it is sent before watched,
        // because the monitor needs a threshold to watch.
        if (trimmed(r.threshold) != r.openedThreshold) {
            if (const auto t = typed(r)) monitor_.setExtraThreshold(channel, *t);
            r.openedThreshold = trimmed(r.threshold);
        }
        if (r.watched != r.openedWatched) monitor_.setExtraWatched(channel, r.watched);
        if (r.name != r.openedName) monitor_.renameExtra(channel, r.name);
        // The opened values take on what was sent, so a second apply sends nothing more; a row
        // skipped because its sensor is gone keeps its old opened values.
        r.openedWatched = r.watched;
        r.openedName = r.name;
    }
}

}  // namespace velmon::dialogs
