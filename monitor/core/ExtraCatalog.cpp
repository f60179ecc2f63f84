// The library's catalogue read through a bounded cursor, the user's stored
// choices, and the texts the pages and notices show.
#include "ExtraSensors.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "SettingsStore.h"
#include "Texts.h"

namespace velmon {
namespace {

// The catalogue's text is the library's: read within its bounds, a field at a time.
class Cursor {
public:
    // Hands out the catalogue text a line at a time; it keeps a view, not a copy, so the text must
    // outlive the cursor.
    explicit Cursor(std::string_view text) : text_(text) {}
    [[nodiscard]] bool done() const { return pos_ >= text_.size(); }
    // Returns the line without its '\n' and steps past it; a last line without '\n' ends at the
    // text's end. For "a\n\nb" the calls give "a", "", "b", and a final '\n' yields no empty line
    // after it.
    std::string_view line() {
        const std::size_t end = text_.find('\n', pos_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        const std::string_view l = text_.substr(pos_, stop - pos_);
        pos_ = stop == text_.size() ? stop : stop + 1;
        return l;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Splits at every tab and keeps empty fields, so there is always at least one: "a\t\tb" gives "a",
// "", "b", and a trailing tab adds an empty last field. The views point into line.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return out;
}

// A "-" is the catalogue's mark for a field with no value, read here as empty.
std::string_view orEmpty(std::string_view f) { return f == "-" ? std::string_view{} : f; }

// A name goes to the screen, the settings file and D-Bus: valid UTF-8 without
// control characters, and short. A driver's label is not always UTF-8.
}  // namespace

// Walks the bytes as UTF-8 sequences of one to four bytes. A bad lead byte, a short or malformed
// sequence, an overlong form, a surrogate or a code point past U+10FFFF costs one byte and yields
// '?', and ASCII control characters are dropped, so "a\x01b\xFF" gives "ab?". Copying stops once
// 64 bytes are out, but a sequence begun below that is appended whole, so the result can reach 67
// bytes.
std::string safeText(std::string_view f) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(f.data());
    const std::size_t n = f.size();
    for (std::size_t i = 0; i < n && out.size() < kExtraNameLimit;) {
        const unsigned char b = p[i];
        // Length from the lead byte: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4; a
        // continuation byte or 0xF8 and above gives 0, which fails below.
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        bool ok = len != 0 && i + len <= n && (len != 2 || b >= 0xC2);
        for (std::size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len == 3) {
            // The first two bytes already settle whether the code point is below U+0800 (overlong)
            // or among the surrogates U+D800..U+DFFF, since both bounds are multiples of 64; the
            // third byte cannot change either.
            const unsigned cp = ((b & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6);
            ok = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
        }
        // Lead 0xF0 needs a second byte of at least 0x90 (else overlong), and lead 0xF4 one below
        // 0x90 (else past U+10FFFF).
        if (ok && len == 4) ok = b <= 0xF4 && !(b == 0xF0 && p[i + 1] < 0x90) && !(b == 0xF4 && p[i + 1] >= 0x90);
        if (!ok) {
            out += '?';
            ++i;
        } else if (len == 1 && (b < 0x20 || b == 0x7F)) {
            ++i;
        } else {
            out.append(f.substr(i, len));
            i += len;
        }
    }
    return out;
}

namespace {

std::optional<ExtraKind> kindOf(std::string_view k) {
    if (k == "fan") return ExtraKind::Fan;
    if (k == "temp") return ExtraKind::Temp;
    if (k == "in") return ExtraKind::Volt;
    if (k == "other") return ExtraKind::Other;
    return std::nullopt;
}

std::optional<ExtraDevice> deviceOf(std::string_view d) {
    static constexpr std::pair<std::string_view, ExtraDevice> kDevices[] = {
        {"cpu", ExtraDevice::Cpu},     {"gpu", ExtraDevice::Gpu},         {"drive", ExtraDevice::Drive},
        {"board", ExtraDevice::Board}, {"battery", ExtraDevice::Battery}, {"other", ExtraDevice::Other}};
    for (const auto& [word, device] : kDevices)
        if (d == word) return device;
    return std::nullopt;
}

std::optional<ExtraAdvice> adviceOf(std::string_view a) {
    if (a == "watch") return ExtraAdvice::Watch;
    if (a == "show") return ExtraAdvice::Show;
    if (a == "junk") return ExtraAdvice::Junk;
    return std::nullopt;
}

// Plain decimal digits only, at most six, so the value fits an int: "42" gives 42, while "-1",
// "+1", "" and "1234567" give nothing.
std::optional<int> indexOf(std::string_view f) {
    if (f.empty() || f.size() > 6) return std::nullopt;
    int n = 0;
    for (char ch : f) {
        if (ch < '0' || ch > '9') return std::nullopt;
        n = n * 10 + (ch - '0');
    }
    return n;
}

// Magnitudes of a million or more are refused along with NaN and infinity.
bool finite(float v) { return std::isfinite(v) && std::fabs(v) < 1e6F; }

// Drops the sign of a negative zero: -0.004 at two decimals prints "-0.00" and comes back as
// "0.00". Only the 0, 1 and 2 decimal forms are caught.
std::string number(float v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    std::string s = buf;
    return s == "-0" || s == "-0.0" || s == "-0.00" ? s.substr(1) : s;
}

}  // namespace

// Each non-empty line must be "sensor" and eleven more tab-separated fields: index, ID, kind,
// device, name, label, value, limits, default threshold, advice, why. Any other shape, an unknown
// word, a bad index, an empty or "-" ID, or an ID or index seen on an earlier line is counted in
// skipped. So the first of two duplicates wins. Empty lines are passed over uncounted.
Catalog parseCatalog(std::string_view text) {
    Catalog out;
    // std::less<> lets count() look up the string_view field without building a string.
    std::set<std::string, std::less<>> ids;
    std::set<int> indexes;
    for (Cursor cur(text); !cur.done();) {
        const std::string_view line = cur.line();
        if (line.empty()) continue;
        const auto f = fields(line);
        if (f.size() != 12 || f[0] != "sensor") {
            ++out.skipped;
            continue;
        }
        CatalogEntry e;
        const auto index = indexOf(f[1]);
        const auto kind = kindOf(f[3]);
        const auto device = deviceOf(f[4]);
        const auto advice = adviceOf(f[10]);
        if (!index || f[2].empty() || f[2] == "-" || !kind || !device || !advice || ids.count(f[2]) != 0 ||
            indexes.count(*index) != 0) {
            ++out.skipped;
            continue;
        }
        e.index = *index;
        e.id = std::string(f[2]);
        e.kind = *kind;
        e.device = *device;
        e.name = safeText(orEmpty(f[5]));
        e.label = safeText(orEmpty(f[6]));
        // The name falls back to the label, then to the ID: with name "-" and label "edge", the
        // name is "edge".
        if (e.name.empty()) e.name = e.label.empty() ? safeText(e.id) : e.label;
        // A value that does not parse or is not finite only leaves value empty; the line is still
        // taken.
        if (const auto v = parseSingle(orEmpty(f[7])); v && finite(*v)) e.value = *v;
        e.limits = safeText(orEmpty(f[8]));
        e.byDefault = parseThreshold(e.kind, orEmpty(f[9]));
        e.advice = *advice;
        // A sensor to watch needs a threshold to watch it against.
        if (e.advice == ExtraAdvice::Watch && (!e.byDefault || e.kind == ExtraKind::Other)) e.advice = ExtraAdvice::Show;
        e.why = safeText(orEmpty(f[11]));
        ids.insert(e.id);
        indexes.insert(e.index);
        out.entries.push_back(std::move(e));
    }
    return out;
}

// A voltage needs a band "lo..hi" with lo strictly below hi: "0.9..1.3" gives {0.9, 1.3},
// "1.3..0.9" nothing. A fan takes one non-negative RPM as lower ("300" gives {300, 0}), and a
// temperature one value as upper ("95" gives {0, 95}). Empty text and Other give nothing.
std::optional<ExtraThreshold> parseThreshold(ExtraKind kind, std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (kind == ExtraKind::Volt) {
        const std::size_t dots = text.find("..");
        if (dots == std::string_view::npos) return std::nullopt;
        const auto lo = parseSingle(text.substr(0, dots));
        const auto hi = parseSingle(text.substr(dots + 2));
        if (!lo || !hi || !finite(*lo) || !finite(*hi) || *lo >= *hi) return std::nullopt;
        return ExtraThreshold{*lo, *hi};
    }
    const auto v = parseSingle(text);
    if (!v || !finite(*v)) return std::nullopt;
    if (kind == ExtraKind::Fan) return *v < 0 ? std::nullopt : std::optional(ExtraThreshold{*v, 0.0F});
    if (kind == ExtraKind::Temp) return ExtraThreshold{0.0F, *v};
    return std::nullopt;
}

std::string thresholdText(ExtraKind kind, const ExtraThreshold& t) {
    switch (kind) {
    case ExtraKind::Fan: return number(t.lower, 0);
    case ExtraKind::Temp: return singleText(t.upper);
    case ExtraKind::Volt: return number(t.lower, 2) + ".." + number(t.upper, 2);
    case ExtraKind::Other: break;
    }
    return {};
}

std::string extraKey(std::string_view id, std::string_view field) {
    return "Sensor." + std::string(id) + "." + std::string(field);
}

// An absent or empty key leaves that part unset, so the catalogue's value holds. A Watch that
// parseBool cannot read, or a Threshold that parseThreshold refuses, stays unset and is reported
// through note() with its key and stored text. A stored name is kept only after safeText.
ExtraChoice loadChoice(SettingsBackend& settings, const CatalogEntry& entry) {
    // An empty value is one the user reset: the library's holds.
    const auto stored = [&](std::string_view field) {
        auto v = settings.read(extraKey(entry.id, field));
        return v && !v->empty() ? v : std::nullopt;
    };
    ExtraChoice c;
    if (const auto w = stored("Watch")) {
        c.watched = parseBool(*w);
        if (!c.watched)
            settings.note(notTakenText(settings, extraKey(entry.id, "Watch"), *w, "True or False",
                                       "Velmon watches it as the sensor library advises."));
    }
    if (const auto n = stored("Name")) c.name = safeText(*n);
    if (const auto t = stored("Threshold")) {
        c.threshold = parseThreshold(entry.kind, *t);
        if (!c.threshold)
            settings.note(notTakenText(settings, extraKey(entry.id, "Threshold"), *t, "a threshold of this sensor",
                                       "Velmon takes the sensor library's default instead."));
    }
    return c;
}

// A fan stopped by design shows "stopped" even with a reading. Otherwise fans show whole RPM,
// temperatures whole degrees, and voltages and Other two decimals: 1.254 V shows "1.25 V".
std::string extraValueText(const ExtraChannel& c) {
    if (c.state.stopped) return "stopped";
    if (!c.state.reading) return "no reading";
    const float v = *c.state.reading;
    switch (c.entry.kind) {
    case ExtraKind::Fan: return fanText(static_cast<int>(std::lround(v))) + " RPM";
    case ExtraKind::Temp: return number(v, 0) + " °C";
    case ExtraKind::Volt: return number(v, 2) + " V";
    case ExtraKind::Other: return number(v, 2);
    }
    return {};
}

// Scans comma-separated name=value items for crit and emergency and keeps the lowest:
// "crit=100,emergency=95" gives 95. Items without '=', with other names, or with a number
// from_chars does not consume whole or that is not finite are passed over. Non-temperatures always
// give nothing.
std::optional<float> criticalLimit(const CatalogEntry& entry) {
    if (entry.kind != ExtraKind::Temp) return std::nullopt;
    std::optional<float> lowest;
    std::string_view rest = entry.limits;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = item.substr(0, eq);
        if (name != "crit" && name != "emergency") continue;
        float v = 0;
        const std::string_view number = item.substr(eq + 1);
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), v);
        if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(v)) continue;
        if (!lowest || v < *lowest) lowest = v;
    }
    return lowest;
}

std::string criticalText(const CatalogEntry& entry) {
    const std::optional<float> limit = criticalLimit(entry);
    return limit ? singleText(*limit) + " °C" : std::string();
}

// A voltage band is shown with "..." where thresholdText writes "..", so this text is for the
// page, not for the settings.
std::string extraThresholdText(const ExtraChannel& c) {
    if (!c.state.threshold) return {};
    const ExtraThreshold& t = *c.state.threshold;
    switch (c.entry.kind) {
    case ExtraKind::Fan: return number(t.lower, 0) + " RPM";
    case ExtraKind::Temp: return singleText(t.upper) + " °C";
    case ExtraKind::Volt: return number(t.lower, 2) + "..." + number(t.upper, 2) + " V";
    case ExtraKind::Other: break;
    }
    return {};
}

// Other and any value not listed fall to "Other".
const char* deviceHeading(ExtraDevice device) {
    switch (device) {
    case ExtraDevice::Cpu: return "Processor";
    case ExtraDevice::Gpu: return "Graphics";
    case ExtraDevice::Drive: return "Drives";
    case ExtraDevice::Board: return "Board";
    case ExtraDevice::Battery: return "Battery";
    case ExtraDevice::Other: break;
    }
    return "Other";
}

}  // namespace velmon
