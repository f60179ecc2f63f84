/*
 * Reads each threshold and fan flag through the settings backend and records, per key, whether the
 * value is the user's own and what text the load took, so that put() later writes only owned or
 * changed values unless storeEverything is set. beginLoad() clears that record and must come
 * before the reads, endLoad() after them. On a machine of today, a file with every non-fan
 * threshold key filled has the keys equal to the board's defaults set aside; reads of those return
 * this machine's fallback, collect one note for endLoad(), and dropBoardDefaults() removes
 * whichever the user has not made their own.
 */
#include "StoredThresholds.h"

#include <cmath>

#include "ChannelCatalog.h"

namespace velmon {
namespace {

// The cast truncates toward zero, so 55.9 with unit "C" reads "55 C".
std::string wholeText(double v, const char* unit) { return std::to_string(static_cast<long>(v)) + " " + unit; }
std::string voltsText(double v) { return singleText(static_cast<float>(v)) + " V"; }

// The board's default of a key, where the key is a threshold's.
std::optional<float> boardDefaultOf(const std::string& key) {
    // The first channel naming the key answers; within a channel the lower key is checked before
    // the upper.
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelInfo& info = channelInfo(static_cast<SensorChannel>(c));
        if (info.lowerKey && key == info.lowerKey) return info.defaultLower;
        if (info.upperKey && key == info.upperKey) return info.defaultUpper;
    }
    return std::nullopt;
}

// What earlier versions wrote at every exit on the boards, whatever the
// machine had: each input's band and both temperatures.
bool writtenByAnEarlierExit(SettingsBackend& settings) {
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelInfo& info = channelInfo(static_cast<SensorChannel>(c));
        // Fan keys do not count toward the test; only the voltage and temperature keys must all be
        // there.
        if (info.kind == ChannelKind::Fan) continue;
        for (const char* key : {info.lowerKey, info.upperKey}) {
            if (key == nullptr) continue;
            const auto text = settings.read(key);
            // One missing or empty key means the file is not taken as an earlier version's, and
            // nothing is set aside.
            if (!text || text->empty()) return false;
        }
    }
    return true;
}

}  // namespace

void StoredThresholds::beginLoad(bool machineOfToday) {
    keys_.clear();
    boardDefaults_.clear();
    gaveWay_.clear();
    if (!machineOfToday || !writtenByAnEarlierExit(settings_)) return;
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelInfo& info = channelInfo(static_cast<SensorChannel>(c));
        for (const char* key : {info.lowerKey, info.upperKey}) {
            if (key == nullptr) continue;
            const auto text = settings_.read(key);
            const auto written = text ? parseDecimal(*text) : std::nullopt;
            // The key comes from the same channel table, so boardDefaultOf always finds it here;
            // the parsed text is cast to float before comparing, so it matches a float default at
            // that precision.
            if (written && static_cast<float>(*written) == *boardDefaultOf(key)) boardDefaults_.insert(key);
        }
    }
}

void StoredThresholds::endLoad() {
    if (gaveWay_.empty()) return;
    std::string keys;
    for (const std::string& k : gaveWay_) keys += (keys.empty() ? "" : ", ") + k;
    settings_.note("velmon: " + keys + " in Velmon.ini " + (gaveWay_.size() == 1 ? "is the" : "are the") +
                   " 1997 board's default, which earlier versions stored at every exit, not a threshold of yours; "
                   "this machine's own default holds instead, and the line goes at the next save");
    gaveWay_.clear();
}

void StoredThresholds::took(const std::string& key, StoredAs how, const std::optional<std::string>& text,
                            const std::string& defaultText) {
    Key& k = keys_[key];
    // Only Taken and Clamped are the user's; for Missing and Unreadable the default's text is
    // kept, so a later put() of that same default writes nothing.
    k.owned = how == StoredAs::Taken || how == StoredAs::Clamped;
    k.chosen = false;
    k.taken = k.owned ? *text : defaultText;
}

std::int16_t StoredThresholds::whole(const char* key, ThresholdRange range, std::int16_t fallback, const char* unit) {
    const auto text = settings_.read(key);
    // A set-aside key is treated as Missing: its text was present when beginLoad() read it, it is
    // not owned, and it is only named in the note when this machine's fallback differs.
    if (boardDefaults_.count(key) != 0) {
        const auto d = boardDefaultOf(key);
        if (d && static_cast<std::int16_t>(*d) != fallback) gaveWay_.push_back(std::string(key) + "=" + *text);
        took(key, StoredAs::Missing, text, std::to_string(fallback));
        return fallback;
    }
    const StoredNumber n = storedNumber(text, range, fallback, true);
    const auto value = static_cast<std::int16_t>(n.value);
    if (n.how == StoredAs::Unreadable)
        store_.sayNotTaken(key, *text, "a number", "Velmon takes the default, " + wholeText(fallback, unit) + ", instead.");
    if (n.how == StoredAs::Clamped)
        store_.sayNotTaken(key, *text,
                           "within the scale of " + wholeText(range.low, unit) + " to " + wholeText(range.high, unit),
                           "Velmon takes " + wholeText(value, unit) + " instead.");
    took(key, n.how, text, std::to_string(value));
    return value;
}

float StoredThresholds::volts(const char* key, ThresholdRange range, float fallback) {
    const auto text = settings_.read(key);
    if (boardDefaults_.count(key) != 0) {
        const auto d = boardDefaultOf(key);
        if (d && *d != fallback) gaveWay_.push_back(std::string(key) + "=" + *text);
        took(key, StoredAs::Missing, text, singleText(fallback));
        return fallback;
    }
    const StoredNumber n = storedNumber(text, range, fallback, false);
    const auto value = static_cast<float>(n.value);
    if (n.how == StoredAs::Unreadable)
        store_.sayNotTaken(key, *text, "a number", "Velmon takes the default, " + voltsText(fallback) + ", instead.");
    if (n.how == StoredAs::Clamped)
        store_.sayNotTaken(key, *text, "within the scale of " + voltsText(range.low) + " to " + voltsText(range.high),
                           "Velmon takes " + voltsText(value) + " instead.");
    took(key, n.how, text, singleText(value));
    return value;
}

bool StoredThresholds::installed(const char* key) {
    const auto text = settings_.read(key);
    const auto v = text ? parseBool(*text) : std::nullopt;
    // readBool decides the value; parseBool only decides whether the file's text makes the flag
    // the user's own.
    const bool value = store_.readBool(key, true);
    took(key, v ? StoredAs::Taken : StoredAs::Missing, text, boolText(value));
    return value;
}

void StoredThresholds::chosen(const char* key) {
    Key& k = keys_[key];
    k.owned = true;
    k.chosen = true;
}

void StoredThresholds::put(const char* key, const std::string& text) {
    const auto it = keys_.find(key);
    // Without all_, a key never read is not written, nor one whose text equals what the load took
    // unless chosen() marked it; for example, a key loaded as Missing with default "1000" is
    // skipped at "1000" and written at "1200".
    if (!all_ && (it == keys_.end() || (!it->second.chosen && it->second.taken == text))) return;
    settings_.write(key, text);
    Key& k = keys_[key];
    k.owned = true;
    k.chosen = false;
    k.taken = text;
}

void StoredThresholds::dropBoardDefaults() {
    for (const std::string& key : boardDefaults_)
        if (!owned(key)) settings_.remove(key);
    boardDefaults_.clear();
}

bool StoredThresholds::owned(const std::string& key) const {
    const auto it = keys_.find(key);
    return it != keys_.end() && it->second.owned;
}

}  // namespace velmon
