/*
 * Turns the facts gathered about each hwmon sensor into catalog entries. `featureKind` sorts a
 * feature into fan, temp, in or other, and `deviceOf` sorts its driver prefix into cpu, gpu,
 * drive, battery, board or other. A per-kind verdict then decides whether the sensor is watched
 * (with a threshold), only shown, or set aside as junk, and records why. `nameOf` and `limitsText`
 * add a display name and the limits worth showing. `buildCatalog` numbers the chips of each driver
 * in input order and calls `catalogEntry` once per sensor, keeping the input order.
 */
#include "HwmonCatalog.h"

#include <charconv>
#include <cmath>
#include <map>

#include "Channels.h"
#include "HwmonDefaults.h"

namespace zorv::hwmon {
namespace {

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
// The 0.01 tolerance lets a value read back with float error, such as 65261.849, still match the
// sentinel constants below.
bool near(double a, double b) { return std::fabs(a - b) < 0.01; }

// The values drivers report where a drive or a zone sets no limit.
constexpr double kNoThresholdHigh = 65261.85, kNoThresholdLow = -273.15;
// Inputs that are not connected read these (an open diode, a register's ends).
constexpr double kUnconnected[] = {-62.0, 127.0, -128.0, 255.0};

std::string num(double v) { return catalogNumber(v, 2); }
std::string volts(double v) { return catalogNumber(v, 3); }

// "0.90": volts with two places, '.' whatever the locale.
std::string twoPlaces(double v) {
    char text[32];
    // `to_chars` never consults the locale, so the separator is always '.', which printf-style
    // formatting does not promise.
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
    return std::string(text, r.ptr);
}

// `watch` is one of "watch", "show" or "junk". `threshold` is filled only by `watchAt`, and `why`
// is the reason shown to the user.
struct Verdict {
    std::string threshold, watch, why;
};
Verdict watchAt(std::string threshold, std::string why) { return {std::move(threshold), "watch", std::move(why)}; }
Verdict show(std::string why) { return {{}, "show", std::move(why)}; }
Verdict junk(std::string why) { return {{}, "junk", std::move(why)}; }

// Why an upper limit means nothing, for a sensor shown rather than watched.
std::string noLimitWhy(const std::optional<double>& limit, const char* owner) {
    // A sentinel limit is quoted with its value. Any other case gives "drive" only for "the
    // drive"; both "the driver" and "the zone" read "driver".
    if (limit && near(*limit, kNoThresholdHigh)) return num(*limit) + " C: " + owner + " sets no limit";
    if (limit && near(*limit, kNoThresholdLow)) return num(*limit) + " C: " + owner + " sets no limit";
    return std::string("no limit from its ") + (std::string_view(owner) == "the drive" ? "drive" : "driver");
}

std::string featureNumber(std::string_view feature) {
    // Everything from the first digit on: "temp12" gives "12", "fan1" gives "1", and a name
    // without digits gives "".
    const auto at = feature.find_first_of("0123456789");
    return at == std::string_view::npos ? std::string() : std::string(feature.substr(at));
}

Verdict tempVerdict(const SensorFacts& s, const std::string& device) {
    const Limits& l = s.limits;
    // These junk checks come before any device test, so an unconnected or impossible reading is
    // junk even on a GPU, drive or battery.
    if (s.reading) {
        for (const double code : kUnconnected)
            if (near(*s.reading, code)) return junk("reads " + num(code) + " C: not connected");
        if (!implausibleWhy(Channel::CpuTemp, *s.reading).empty())
            return junk("reads " + num(*s.reading) + " C: no sensor measures so");
    }
    if (device == "battery") return show("a battery's temperature: no limit to watch");
    if (device == "gpu") {
        if (trustedTempLimit(l.crit)) return watchAt(num(*l.crit), "crit " + num(*l.crit) + " C from " + s.prefix);
        if (trustedTempLimit(l.emergency))
            return watchAt(num(*l.emergency), "emergency " + num(*l.emergency) + " C from " + s.prefix);
        return show(noLimitWhy(l.crit, "the driver"));
    }
    // A drive's max is its warning temperature: the drive says when it is too hot.
    const bool composite = s.prefix == "nvme" && (s.label == "Composite" || s.feature == "temp1");
    if (composite || s.prefix == "drivetemp") {
        if (trustedTempLimit(l.max)) return watchAt(num(*l.max), "max " + num(*l.max) + " C from the drive");
        // A drivetemp drive with no usable max but a trusted crit is not shown here; it falls
        // through to the crit-minus-margin rule below.
        if (s.prefix == "nvme" || !trustedTempLimit(l.crit)) return show(noLimitWhy(l.max, "the drive"));
    }
    if (s.prefix == "acpitz") {
        if (trustedTempLimit(l.crit)) return watchAt(num(*l.crit), "crit " + num(*l.crit) + " C from acpitz");
        return show(noLimitWhy(l.crit, "the zone"));
    }
    // The threshold is crit less `kCritMarginC`, and it is used only if that result stays above 40
    // C; otherwise the checks below decide.
    if (trustedTempLimit(l.crit) && *l.crit - kCritMarginC > 40)
        return watchAt(num(*l.crit - kCritMarginC), "crit " + num(*l.crit) + " C from " + s.prefix);
    // Reached only when the crit rule above did not apply, so these drivers get a fixed ceiling.
    if (s.prefix == "k10temp" || s.prefix == "zenpower")
        return watchAt(std::to_string(kTodayZenCpuC), s.prefix + " has no limit and runs to 95 C");
    if (device == "cpu")
        return watchAt(std::to_string(kTodayCpuC), "no limit from " + s.prefix + ": today's processors run to 95 C");
    if (s.prefix == "nvme") return show(noLimitWhy(l.max, "the drive"));
    return show(noLimitWhy(l.crit, "the driver"));
}

// A fan minimum the fan already turns below, or one from another age of fans, is no limit.
std::optional<double> trustedFanMin(const SensorFacts& s) {
    const auto& m = s.limits.min;
    // Only 100..3000 RPM counts as a minimum. A minimum at or above the current speed (min 600
    // while reading 500) would warn at once, so it is dropped.
    if (!m || *m < 100 || *m > 3000) return std::nullopt;
    if (s.reading && *s.reading > 0 && *m >= *s.reading) return std::nullopt;
    return m;
}

Verdict fanVerdict(const SensorFacts& s, const std::string& device) {
    const std::string n = featureNumber(s.feature);
    if (s.reading && !implausibleWhy(Channel::CpuFan, *s.reading).empty())
        return junk("reads " + num(*s.reading) + " RPM: not connected");
    const bool turns = s.reading && *s.reading > 0;
    const std::string stall = "a stall below " + std::to_string(kTodayFanRpm) + " RPM";
    // A fan that reads 0 or gives no reading is watched only if it has a drive. That means a drive
    // of 0 or below, or a GPU fan.
    if (!turns) {
        if (!s.drive) return show("stands still and has no drive");
        // A header the board drives and that reads 0 has no fan on it, most
        // likely: watching it would warn at once. A card's own fan is always there.
        if (*s.drive > 0 && device != "gpu") return show("reads 0 RPM while driven: no fan on the header");
    }
    if (const auto min = trustedFanMin(s)) return watchAt(num(*min), "min " + num(*min) + " RPM from " + s.prefix);
    // Getting here with `!turns` means `s.drive` exists, since the case without a drive returned
    // above, so the dereference holds.
    if (!turns && *s.drive == 0) return watchAt(std::to_string(kTodayFanRpm), "stopped by its drive: " + stall);
    return watchAt(std::to_string(kTodayFanRpm), (s.drive ? "driven by pwm" + n : std::string("turns")) + ": " + stall);
}

// Only a band the driver gives around the reading: 0/0 (unused inputs),
// min above max and a band that does not hold the value now mean nothing.
bool voltBand(const SensorFacts& s) {
    const auto &lo = s.limits.min, &hi = s.limits.max;
    if (!lo || !hi || !s.reading || !std::isfinite(*lo) || !std::isfinite(*hi)) return false;
    const double v = *s.reading, centre = std::fabs(v);
    // The band must hold the reading strictly, the reading's magnitude must be at least 0.1 V, and
    // the width must be at most half of it. For example, 12.1 V in 11.4..12.6 has width 1.2 ≤ 6.05
    // and passes, while 3.3 V in 0..4.08 has width 4.08 > 1.65 and fails.
    return *lo < *hi && *lo < v && v < *hi && centre >= 0.1 && (*hi - *lo) <= centre * 0.5;
}

Verdict voltVerdict(const SensorFacts& s, const std::string& device) {
    if (s.reading && !implausibleWhy(Channel::In0, *s.reading).empty())
        return junk("reads " + num(*s.reading) + " V: no input measures so");
    if (device == "battery") return show("a battery's voltage: its charger watches it");
    if (!voltBand(s)) {
        const auto &lo = s.limits.min, &hi = s.limits.max;
        // 0/0 marks an unused input, so it reads as no limit rather than as a band.
        if (lo && hi && !(*lo == 0 && *hi == 0))
            return show("min " + volts(*lo) + " V, max " + volts(*hi) + " V: no band around it");
        return show("no limit from its driver");
    }
    // The band is widened outward to two places: a min of 11.424 becomes 11.42 and a max of 12.576
    // becomes 12.58. The 1e-6 keeps an exact 11.40, stored as 11.39999…, from dropping to 11.39.
    const double lo = std::floor(*s.limits.min * 100 + 1e-6) / 100, hi = std::ceil(*s.limits.max * 100 - 1e-6) / 100;
    return watchAt(twoPlaces(lo) + ".." + twoPlaces(hi),
                   "min " + volts(*s.limits.min) + " V, max " + volts(*s.limits.max) + " V from " + s.prefix);
}

Verdict otherVerdict(const SensorFacts& s) {
    if (startsWith(s.feature, "intrusion")) return junk("intrusion switch");
    if (s.feature == "beep_enable") return junk("beep switch");
    if (s.feature.find("_vid") != std::string::npos) return junk("the processor's requested voltage");
    // Matched by prefix, so "power1" and "pwm2" are both junk here whatever follows.
    for (const char* kind : {"power", "energy", "curr", "humidity", "pwm"})
        if (startsWith(s.feature, kind)) return junk(std::string(kind) + ": listed, not watched");
    return junk("not a fan, temperature or voltage");
}

// The limits that mean something, for the user to see.
std::string limitsText(const SensorFacts& s, const std::string& kind) {
    std::string out;
    auto add = [&](const char* name, const std::optional<double>& v) {
        if (!v) return;
        // Entries are joined with commas, with no leading comma, e.g. "max=80,crit=100".
        out += (out.empty() ? "" : ",") + std::string(name) + "=" + num(*v);
    };
    const Limits& l = s.limits;
    if (kind == "temp") {
        if (trustedTempLimit(l.max)) add("max", l.max);
        if (trustedTempLimit(l.crit)) add("crit", l.crit);
        if (trustedTempLimit(l.emergency)) add("emergency", l.emergency);
    } else if (kind == "fan") {
        // `add` skips an empty optional, so a fan without a trusted minimum shows no limits.
        add("min", trustedFanMin(s));
    } else if (kind == "in" && l.min && l.max && std::isfinite(*l.min) && std::isfinite(*l.max) && *l.min < *l.max) {
        out = "min=" + volts(*l.min) + ",max=" + volts(*l.max);
    }
    return out;
}

// "GPU", "NVMe drive 2": the device's word, numbered from its second chip.
std::string numbered(const char* word, int ordinal) {
    // The first chip of a driver gets the bare word; the second gives "GPU 2".
    return ordinal > 1 ? std::string(word) + " " + std::to_string(ordinal) : std::string(word);
}

// The driver's label, or a word for a feature that has none.
std::string part(const SensorFacts& s, const std::string& kind) {
    // A label that differs from the feature name came from the driver or the user.
    if (s.label != s.feature) return s.label;
    const std::string n = featureNumber(s.feature);
    if (kind == "fan") return n == "1" ? "fan" : "fan " + n;
    if (kind == "temp") return n == "1" ? "temp" : "temp " + n;
    return s.feature;
}

std::string nameOf(const SensorFacts& s, const std::string& kind, const std::string& device, int ordinal) {
    // A user's label is used as it stands, with no device word added.
    if (s.userLabel) return s.label;
    // temp1 or Composite is the drive's own temperature, so it takes the drive's name alone.
    const bool first = s.feature == "temp1" || s.label == "Composite";
    if (s.prefix == "nvme" || s.prefix == "drivetemp") {
        const std::string base = numbered(s.prefix == "nvme" ? "NVMe drive" : "SATA drive", ordinal);
        return kind == "temp" && first ? base : base + " " + part(s, kind);
    }
    if (s.prefix == "acpitz") {
        const std::string base = numbered("ACPI zone", ordinal);
        return s.feature == "temp1" ? base : base + " " + featureNumber(s.feature);
    }
    if (s.prefix == "acpi_fan") {
        const std::string base = numbered("ACPI fan", ordinal);
        return s.feature == "fan1" ? base : base + " " + part(s, kind);
    }
    if (device == "gpu") return numbered("GPU", ordinal) + " " + part(s, kind);
    if (device == "cpu") return "CPU " + part(s, kind);
    if (device == "battery") {
        const std::string base = numbered("Battery", ordinal);
        if (kind == "in") return base + " voltage";
        if (kind == "temp") return base + " temperature";
        return base + " " + s.label;
    }
    if (device == "board") {
        if (kind == "fan" && s.label == s.feature) return "Fan " + featureNumber(s.feature);
        return s.label;
    }
    // Unknown devices are named by driver prefix, numbered, followed by the label.
    return numbered(s.prefix.c_str(), ordinal) + " " + s.label;
}

}  // namespace

const char* featureKind(std::string_view feature) {
    // The name of a measuring feature is its type and its number ("in3");
    // switches and flags such as intrusion0, beep_enable or cpu0_vid are
    // other things, whatever letters they begin with.
    for (const char* kind : {"fan", "temp", "in"}) {
        const std::string_view k(kind);
        // Needs at least one character after the type and only digits after it: "in3" matches,
        // "in" does not, and "intrusion0" fails on its 't'.
        if (feature.size() > k.size() && feature.substr(0, k.size()) == k &&
            feature.find_first_not_of("0123456789", k.size()) == std::string_view::npos)
            return kind;
    }
    return "other";
}

std::string deviceOf(std::string_view p) {
    if (p == "k10temp" || p == "coretemp" || p == "zenpower" || p == "cpu_thermal" || p == "soc_thermal" ||
        p == "via_cputemp")
        return "cpu";
    if (p == "amdgpu" || p == "radeon" || p == "nouveau" || p == "i915" || p == "xe") return "gpu";
    if (p == "nvme" || p == "drivetemp") return "drive";
    if (startsWith(p, "BAT") || p.find("battery") != std::string_view::npos) return "battery";
    // Super-I/O chips and the platforms' own fans and zones: the board.
    for (const char* board : {"nct", "it87", "it86", "it88", "w83", "f71", "f81", "sch5", "asus", "gigabyte",
                              "thinkpad", "dell_smm", "acpitz", "acpi_fan", "lm78", "lm75", "lm85", "adt7", "emc"})
        if (startsWith(p, board)) return "board";
    return "other";
}

bool trustedTempLimit(const std::optional<double>& limit) {
    if (!limit || !std::isfinite(*limit)) return false;
    if (near(*limit, kNoThresholdHigh) || near(*limit, kNoThresholdLow)) return false;
    // Only 40..150 C counts, after the non-finite and sentinel values are excluded.
    return *limit >= 40.0 && *limit <= 150.0;
}

CatalogEntry catalogEntry(const SensorFacts& s, int ordinal) {
    const std::string kind = featureKind(s.feature);
    const std::string device = deviceOf(s.prefix);
    // Each kind has its own verdict; any feature that is not fan, temp or in is junk.
    Verdict v;
    if (kind == "temp")
        v = tempVerdict(s, device);
    else if (kind == "fan")
        v = fanVerdict(s, device);
    else if (kind == "in")
        v = voltVerdict(s, device);
    else
        v = otherVerdict(s);
    return {s.chip + "/" + s.feature, kind, device, nameOf(s, kind, device, ordinal), s.label, limitsText(s, kind),
            v.threshold, v.watch, v.why};
}

std::vector<CatalogEntry> buildCatalog(const std::vector<SensorFacts>& sensors) {
    // The place of each chip among its driver's, in the order given.
    std::map<std::string, std::vector<std::string>> chipsOf;
    // A name is added only when the chip differs from the previous sensor's chip with the same
    // prefix. This assumes each chip's sensors arrive together.
    for (const auto& s : sensors) {
        auto& names = chipsOf[s.prefix];
        if (names.empty() || names.back() != s.chip) names.push_back(s.chip);
    }
    std::vector<CatalogEntry> out;
    // Exactly one entry per sensor, in input order.
    out.reserve(sensors.size());
    for (const auto& s : sensors) {
        const auto& names = chipsOf[s.prefix];
        int ordinal = 1;
        // The ordinal is 1-based and comes from the last position where the chip's name appears in
        // its driver's list.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == s.chip) ordinal = static_cast<int>(i) + 1;
        out.push_back(catalogEntry(s, ordinal));
    }
    return out;
}

}  // namespace zorv::hwmon
