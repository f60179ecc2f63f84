/*
 * Converts stored setting text to numbers and booleans and back. The free parse functions take
 * only plain decimal text and give nothing otherwise. The SettingsStore reads run them on the
 * backend's text and fall back to the caller's default when the key is absent or unreadable. Only
 * an unreadable value is reported, through the backend's note. Writes use singleText and boolText,
 * so the text reads back through the same parsers.
 */
#include "SettingsStore.h"

#include "platform/Files.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace velmon {
namespace {

std::string_view trimBlanks(std::string_view t) {
    return platform::trimIf(t, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

}  // namespace

std::optional<double> parseDecimal(std::string_view text) {
    text = trimBlanks(text);
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::string_view body = text;
    // from_chars takes no leading '+', so one is dropped here; a second, as in "++5", is refused.
    if (body.front() == '+') body.remove_prefix(1);
    if (body.empty() || body.front() == '+') return std::nullopt;
    // from_chars accepts "inf" and "nan"; settings never hold them.
    for (char c : body) {
        // Anything else, such as a letter or a comma as decimal point, is refused before
        // conversion.
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto res = std::from_chars(body.data(), body.data() + body.size(), value);
    // The whole text must be read: "1.2.3" stops at the second point and is refused, and "1e400"
    // is out of range and refused.
    if (res.ec != std::errc{} || res.ptr != body.data() + body.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<std::int16_t> parseInt16(std::string_view text) {
    const auto v = parseDecimal(text);
    if (!v) return std::nullopt;
    // The platform's integer conversion rounds halves to even.
    const double r = std::nearbyint(*v);
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::optional<float> parseSingle(std::string_view text) {
    const auto v = parseDecimal(text);
    if (!v) return std::nullopt;
    // A value beyond the largest float is refused rather than turned infinite.
    if (std::fabs(*v) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<bool> parseBool(std::string_view text) {
    const std::string_view t = trimBlanks(text);
    // "true" and "false" match in any letter case; otherwise any number counts, so "0" is false
    // and "2" or "0.5" is true.
    if (equalsNoCase(t, "true")) return true;
    if (equalsNoCase(t, "false")) return false;
    if (const auto v = parseDecimal(t)) return *v != 0.0;
    return std::nullopt;
}

std::string singleText(float value) {
    // An infinite or NaN value is written as 0, which the parsers accept.
    if (!std::isfinite(value)) return "0";
    if (value == 0.0F) return "0";  // no "-0"
    char buf[32];
    // to_chars without a precision gives the shortest text that reads back to the same float, so
    // 3.7f is written as "3.7".
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    if (res.ec != std::errc{}) return "0";
    return std::string(buf, res.ptr);
}

std::string boolText(bool value) { return value ? "True" : "False"; }

std::int16_t SettingsStore::readInt(const std::string& key, std::int16_t defaultValue) {
    const auto text = backend_.read(key);
    if (!text) return defaultValue;
    // An absent key gives the default silently; text that is present but unreadable gives the
    // default and is said.
    if (const auto v = parseInt16(*text)) return *v;
    sayNotTaken(key, *text, "a whole number from -32768 to 32767",
                "Velmon takes " + std::to_string(defaultValue) + " instead.");
    return defaultValue;
}

float SettingsStore::readSingle(const std::string& key, float defaultValue) {
    const auto text = backend_.read(key);
    if (!text) return defaultValue;
    if (const auto v = parseSingle(*text)) return *v;
    sayNotTaken(key, *text, "a number", "Velmon takes " + singleText(defaultValue) + " instead.");
    return defaultValue;
}

bool SettingsStore::readBool(const std::string& key, bool defaultValue) {
    const auto text = backend_.read(key);
    if (!text) return defaultValue;
    if (const auto v = parseBool(*text)) return *v;
    sayNotTaken(key, *text, "True or False", std::string("Velmon takes ") + boolText(defaultValue) + " instead.");
    return defaultValue;
}

std::int16_t SettingsStore::readInterval(const std::string& key, std::int16_t defaultValue) {
    const auto text = backend_.read(key);
    if (!text) return defaultValue;
    // Only a whole number from kMinInterval to kMaxInterval is taken: "0" and "61" fall back to
    // the default and are said, while "1.6" rounds to 2 and is taken.
    if (const auto v = parseInt16(*text); v && *v >= kMinInterval && *v <= kMaxInterval) return *v;
    // An hour between readings would leave a CPU at 99 C unwarned for an hour.
    sayNotTaken(key, *text,
                "an interval of " + std::to_string(kMinInterval) + " to " + std::to_string(kMaxInterval) + " seconds",
                "Velmon reads every " + std::to_string(defaultValue) + " seconds instead. Settings sets the interval.");
    return defaultValue;
}

std::string notTakenText(SettingsBackend& backend, const std::string& key, const std::string& text,
                         const std::string& what, const std::string& instead) {
    // A value longer than 24 characters shows as its first 24 followed by "...".
    const std::string shown = text.size() > 24 ? text.substr(0, 24) + "..." : text;
    const auto line = backend.line(key);
    // storedKey gives the key as the file holds it, prefix included, and the line number appears
    // only when the backend knows it.
    return "velmon: " + backend.storedKey(key) + "=" + shown + " in Velmon.ini is not " + what +
           (line ? " (line " + std::to_string(*line) + ")" : std::string()) + "; " + instead;
}

void SettingsStore::sayNotTaken(const std::string& key, const std::string& text, const std::string& what,
                                const std::string& instead) {
    // A SettingsSpace backend passes each distinct line on once, so a bad value read again and
    // again is reported once.
    backend_.note(notTakenText(backend_, key, text, what, instead));
}

void SettingsStore::writeInt(const std::string& key, int value) { backend_.write(key, std::to_string(value)); }
void SettingsStore::writeSingle(const std::string& key, float value) { backend_.write(key, singleText(value)); }
void SettingsStore::writeBool(const std::string& key, bool value) { backend_.write(key, boolText(value)); }
void SettingsStore::writeText(const std::string& key, const std::string& value) { backend_.write(key, value); }

}  // namespace velmon
