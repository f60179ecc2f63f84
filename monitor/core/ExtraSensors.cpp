#include "ExtraSensors.h"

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
    explicit Cursor(std::string_view text) : text_(text) {}
    [[nodiscard]] bool done() const { return pos_ >= text_.size(); }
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

std::string_view orEmpty(std::string_view f) { return f == "-" ? std::string_view{} : f; }

// A name goes to the screen, the settings file and D-Bus: valid UTF-8 without
// control characters, and short. A driver's label is not always UTF-8.
std::string shown(std::string_view f) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(f.data());
    const std::size_t n = f.size();
    for (std::size_t i = 0; i < n && out.size() < kExtraNameLimit;) {
        const unsigned char b = p[i];
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        bool ok = len != 0 && i + len <= n && (len != 2 || b >= 0xC2);
        for (std::size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len == 3) {
            const unsigned cp = ((b & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6);
            ok = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
        }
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

std::optional<int> indexOf(std::string_view f) {
    if (f.empty() || f.size() > 6) return std::nullopt;
    int n = 0;
    for (char ch : f) {
        if (ch < '0' || ch > '9') return std::nullopt;
        n = n * 10 + (ch - '0');
    }
    return n;
}

bool finite(float v) { return std::isfinite(v) && std::fabs(v) < 1e6F; }

std::string number(float v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    std::string s = buf;
    return s == "-0" || s == "-0.0" || s == "-0.00" ? s.substr(1) : s;
}

}  // namespace

Catalog parseCatalog(std::string_view text) {
    Catalog out;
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
        e.name = shown(orEmpty(f[5]));
        e.label = shown(orEmpty(f[6]));
        if (e.name.empty()) e.name = e.label.empty() ? shown(e.id) : e.label;
        if (const auto v = parseSingle(orEmpty(f[7])); v && finite(*v)) e.value = *v;
        e.limits = shown(orEmpty(f[8]));
        e.byDefault = parseThreshold(e.kind, orEmpty(f[9]));
        e.advice = *advice;
        // A sensor to watch needs a threshold to watch it against.
        if (e.advice == ExtraAdvice::Watch && (!e.byDefault || e.kind == ExtraKind::Other)) e.advice = ExtraAdvice::Show;
        e.why = shown(orEmpty(f[11]));
        ids.insert(e.id);
        indexes.insert(e.index);
        out.entries.push_back(std::move(e));
    }
    return out;
}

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

ExtraChoice loadChoice(SettingsBackend& settings, const CatalogEntry& entry) {
    // An empty value is one the user reset: the library's holds.
    const auto stored = [&](std::string_view field) {
        auto v = settings.read(extraKey(entry.id, field));
        return v && !v->empty() ? v : std::nullopt;
    };
    ExtraChoice c;
    if (const auto w = stored("Watch")) {
        c.watched = parseBool(*w);
        if (!c.watched) settings.note(extraKey(entry.id, "Watch") + "=" + *w + " is not True or False; not taken");
    }
    if (const auto n = stored("Name")) c.name = shown(*n);
    if (const auto t = stored("Threshold")) {
        c.threshold = parseThreshold(entry.kind, *t);
        if (!c.threshold) settings.note(extraKey(entry.id, "Threshold") + "=" + *t + " is no threshold; not taken");
    }
    return c;
}

ChannelKind ExtraChannel::kind() const {
    switch (entry.kind) {
    case ExtraKind::Fan: return ChannelKind::Fan;
    case ExtraKind::Volt: return ChannelKind::Voltage;
    default: return ChannelKind::Temperature;
    }
}

namespace {

ExtraState stateFor(const ExtraChannel& c) {
    ExtraState s;
    s.threshold = c.choice.threshold ? c.choice.threshold : c.entry.byDefault;
    const bool advised = c.entry.advice == ExtraAdvice::Watch;
    s.watched = c.entry.kind != ExtraKind::Other && s.threshold && c.choice.watched.value_or(advised);
    return s;
}

// The immediate rule of each kind, on a reading and a threshold.
Verdict plainVerdict(ExtraKind kind, float v, const ExtraThreshold& t) {
    switch (kind) {
    case ExtraKind::Fan: return v <= t.lower ? Verdict::Warning : Verdict::Normal;
    case ExtraKind::Temp: return v >= t.upper ? Verdict::Warning : Verdict::Normal;
    case ExtraKind::Volt: return v > t.lower && v < t.upper ? Verdict::Normal : Verdict::Warning;
    case ExtraKind::Other: break;
    }
    return Verdict::Unjudged;
}

bool clearOf(ExtraKind kind, float v, const ExtraThreshold& t, const AlarmTiming& timing) {
    switch (kind) {
    case ExtraKind::Fan: return v > t.lower + static_cast<float>(timing.fanDeadband);
    case ExtraKind::Temp: return v <= t.upper - static_cast<float>(timing.tempDeadband);
    case ExtraKind::Volt: return v > t.lower + timing.voltDeadband && v < t.upper - timing.voltDeadband;
    case ExtraKind::Other: break;
    }
    return true;
}

}  // namespace

void ExtraChannels::load(const Catalog& catalog, SettingsBackend& settings) {
    channels_.clear();
    channels_.reserve(catalog.entries.size());
    for (const CatalogEntry& e : catalog.entries) {
        ExtraChannel c;
        c.entry = e;
        c.choice = loadChoice(settings, e);
        c.state = stateFor(c);
        channels_.push_back(std::move(c));
    }
}

int ExtraChannels::find(std::string_view id) const {
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].entry.id == id) return static_cast<int>(i);
    return -1;
}

std::vector<int> ExtraChannels::dueChannels(ExtraKind kind) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].entry.kind == kind && channels_[i].state.watched) out.push_back(static_cast<int>(i));
    return out;
}

std::vector<std::int32_t> ExtraChannels::due(ExtraKind kind) const {
    std::vector<std::int32_t> out;
    due(kind, out);
    return out;
}

void ExtraChannels::due(ExtraKind kind, std::vector<std::int32_t>& out) const {
    out.clear();
    for (const ExtraChannel& c : channels_)
        if (c.entry.kind == kind && c.state.watched) out.push_back(c.entry.index);
}

bool ExtraChannels::take(ExtraKind kind, const std::vector<std::int32_t>& values,
                         const std::function<std::optional<int>(std::int32_t)>& drive, const AlarmTiming& timing,
                         int elapsed) {
    bool rose = false;
    // The channels of due(kind), in its order, without a list of its own: this runs at every poll.
    std::size_t n = 0;
    for (std::size_t i = 0; i < channels_.size() && n < values.size(); ++i) {
        if (channels_[i].entry.kind != kind || !channels_[i].state.watched) continue;
        ExtraChannel& c = channels_[i];
        const int index = static_cast<int>(i);
        const std::int32_t value = values[n++];
        const ExtraState before = c.state;
        const bool wasUp = c.state.alarm;
        if (value == kFailedRead) {
            // No reading is no verdict: the alarm stands as it was, the rules start afresh.
            c.state.reading.reset();
            c.state.stopped = false;
            c.taken = false;
            c.hold.reset();
            c.delay.reset();
        } else {
            const float v = static_cast<float>(value) / 1000.0F;
            const std::optional<int> driveNow =
                kind == ExtraKind::Fan && v < 0.5F && drive ? drive(c.entry.index) : std::nullopt;
            bool implausible = false;
            const auto prev = c.taken ? c.state.reading : std::nullopt;
            switch (kind) {
            case ExtraKind::Fan:
                implausible = fanImplausible(prev ? std::optional<std::int16_t>(static_cast<std::int16_t>(*prev)) : std::nullopt,
                                             static_cast<std::int16_t>(std::lround(std::min(v, 32767.0F))), c.drive, driveNow);
                break;
            case ExtraKind::Temp:
                implausible = temperatureImplausible(
                    prev ? std::optional<std::int16_t>(static_cast<std::int16_t>(std::lround(*prev))) : std::nullopt,
                    static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0F, 32767.0F))));
                break;
            case ExtraKind::Volt: implausible = voltageImplausible(prev, v); break;
            case ExtraKind::Other: break;
            }
            if (!c.hold.hold(implausible)) {
                c.state.reading = v;
                c.drive = driveNow;
                c.taken = true;
                const std::int16_t rpm = static_cast<std::int16_t>(std::lround(std::clamp(v, 0.0F, 32767.0F)));
                c.state.stopped = kind == ExtraKind::Fan && fanStopOf(rpm, c.drive) == FanStop::ByDesign;
                judge(c, timing, elapsed);
            }
        }
        rose = rose || (c.state.alarm && !wasUp);
        if (!(c.state == before)) changed(index);
    }
    return rose;
}

void ExtraChannels::judge(ExtraChannel& c, const AlarmTiming& timing, int elapsed) {
    if (!c.state.watched || !c.state.threshold || !c.state.reading) return;
    const float v = *c.state.reading;
    const ExtraThreshold& t = *c.state.threshold;
    Verdict plain = plainVerdict(c.entry.kind, v, t);
    bool clear = clearOf(c.entry.kind, v, t, timing);
    int onDelay = timing.onDelay[static_cast<std::size_t>(c.kind())];
    if (c.entry.kind == ExtraKind::Fan) {
        const std::int16_t rpm = static_cast<std::int16_t>(std::lround(std::clamp(v, 0.0F, 32767.0F)));
        const FanStop stop = fanStopOf(rpm, c.drive);
        if (stop == FanStop::ByDesign) {
            plain = Verdict::Normal;
            clear = true;
        } else if (stop == FanStop::Stall) {
            onDelay = std::max(onDelay, kStallSeconds);
        }
    }
    switch (c.delay.step(plain, c.state.alarm, clear, elapsed, onDelay)) {
    case Verdict::Warning: c.state.alarm = true; break;
    case Verdict::Normal: c.state.alarm = false; break;
    case Verdict::Unjudged: break;
    }
}

bool ExtraChannels::anyAlarm() const { return firstAlarm() >= 0; }

int ExtraChannels::firstAlarm() const {
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].state.alarm) return static_cast<int>(i);
    return -1;
}

void ExtraChannels::setThreshold(int i, const ExtraThreshold& threshold, SettingsBackend& settings) {
    ExtraChannel& c = channels_.at(static_cast<std::size_t>(i));
    if (c.entry.kind == ExtraKind::Other) return;
    const ExtraState before = c.state;
    c.choice.threshold = threshold;
    settings.write(extraKey(c.entry.id, "Threshold"), thresholdText(c.entry.kind, threshold));
    c.state.threshold = threshold;
    c.state.watched = stateFor(c).watched;
    // A new threshold the reading no longer crosses ends the warning now.
    if (c.state.alarm && c.state.reading && plainVerdict(c.entry.kind, *c.state.reading, threshold) == Verdict::Normal) {
        c.state.alarm = false;
        c.delay.reset();
    }
    if (!(c.state == before)) changed(i);
}

void ExtraChannels::setWatched(int i, bool watched, SettingsBackend& settings) {
    ExtraChannel& c = channels_.at(static_cast<std::size_t>(i));
    const ExtraState before = c.state;
    c.choice.watched = watched;
    settings.write(extraKey(c.entry.id, "Watch"), boolText(watched));
    c.state.watched = stateFor(c).watched;
    if (!c.state.watched) {
        c.state = stateFor(c);
        c.hold.reset();
        c.delay.reset();
        c.taken = false;
    }
    if (!(c.state == before)) changed(i);
}

void ExtraChannels::rename(int i, const std::string& name, SettingsBackend& settings) {
    ExtraChannel& c = channels_.at(static_cast<std::size_t>(i));
    const std::string clean = shown(name);
    c.choice.name = clean == c.entry.name ? std::string() : clean;
    settings.write(extraKey(c.entry.id, "Name"), c.choice.name);
    changed(i);
}

void ExtraChannels::resetThresholds(SettingsBackend& settings) {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        ExtraChannel& c = channels_[i];
        if (!c.choice.threshold) continue;
        const ExtraState before = c.state;
        c.choice.threshold.reset();
        settings.write(extraKey(c.entry.id, "Threshold"), "");
        const ExtraState fresh = stateFor(c);
        c.state.threshold = fresh.threshold;
        c.state.watched = fresh.watched;
        if (c.state.alarm && (!c.state.watched || !c.state.reading ||
                              plainVerdict(c.entry.kind, *c.state.reading, *c.state.threshold) == Verdict::Normal)) {
            c.state.alarm = false;
            c.delay.reset();
        }
        if (!(c.state == before)) changed(static_cast<int>(i));
    }
}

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
