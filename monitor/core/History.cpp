#include "History.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AlarmNotice.h"
#include "ExtraSensors.h"
#include "LocalTime.h"
#include "MonitorState.h"

namespace velmon {
namespace {
constexpr std::size_t hourSlot(std::int64_t second) { return static_cast<std::size_t>(second % History::kHourSlots); }
constexpr std::size_t minuteSlot(std::int64_t minute) {
    return static_cast<std::size_t>(minute % History::kMinuteSlots);
}
// A step back of the clock smaller than this is taken as the same second.
constexpr std::int64_t kClockSkew = 60;

std::int16_t stored(float value, std::uint16_t scale) {
    const double v = std::round(static_cast<double>(value) * scale);
    if (!(v == v)) return History::kEmpty;  // NaN
    return static_cast<std::int16_t>(std::clamp(v, -32767.0, 32767.0));
}

}  // namespace

std::vector<HistoryChannel> boardHistoryChannels() {
    std::vector<HistoryChannel> list;
    for (int c = 0; c < kChannelCount; ++c) {
        HistoryChannel h;
        const ChannelInfo& info = channelInfo(channelAt(c));
        h.key = info.historyKey;
        h.caption = info.name;
        if (info.kind == ChannelKind::Fan) {
            h.unit = "RPM";
            h.scale = 1;
        } else if (info.kind == ChannelKind::Temperature) {
            h.unit = "°C";
            h.scale = 10;
        } else {
            h.unit = "V";
            h.scale = 100;
        }
        list.push_back(std::move(h));
    }
    return list;
}

std::optional<HistoryChannel> extraHistoryChannel(const ExtraChannel& channel) {
    // The history file keeps keys of up to 64 bytes.
    if (channel.entry.id.empty() || channel.entry.id.size() > 64) return std::nullopt;
    HistoryChannel h;
    h.key = channel.entry.id;
    h.caption = channel.name();
    switch (channel.entry.kind) {
    case ExtraKind::Fan: h.unit = "RPM"; h.scale = 1; break;
    case ExtraKind::Temp: h.unit = "°C"; h.scale = 10; break;
    case ExtraKind::Volt: h.unit = "V"; h.scale = 100; break;
    case ExtraKind::Other: return std::nullopt;
    }
    return h;
}

History::History(std::vector<HistoryChannel> channels) : channels_(std::move(channels)), stores_(channels_.size()) {
    clear();
}

void History::reset(Store& s) {
    s.hour.fill(kEmpty);
    s.lo.fill(kEmpty);
    s.hi.fill(kEmpty);
    s.place.fill(0);
    s.second = 0;
    s.minute = 0;
    s.sum = 0;
    s.count = 0;
}

void History::clear() {
    for (Store& s : stores_) reset(s);
    ++revision_;
}

void History::closeMinute(Store& s) {
    const std::size_t ms = minuteSlot(s.minute);
    if (s.count == 0) {
        s.lo[ms] = s.hi[ms] = kEmpty;
        s.place[ms] = 0;
    } else {
        s.lo[ms] = s.min;
        s.hi[ms] = s.max;
        const double mean = static_cast<double>(s.sum) / s.count;
        const int span = s.max - s.min;
        s.place[ms] = span == 0 ? 0
                                  : static_cast<std::uint8_t>(std::clamp(
                                        std::lround((mean - s.min) * 255.0 / span), 0L, 255L));
    }
    s.sum = 0;
    s.count = 0;
}

// Moves the channel's tiers on to second: the seconds and minutes between
// had no reading.
void History::advance(Store& s, std::int64_t second) {
    if (s.second != 0 && second < s.second) {
        if (s.second - second < kClockSkew) return;  // stays the newest second
        reset(s);
    }
    if (s.second == 0) {
        s.second = static_cast<std::uint32_t>(second);
        s.minute = static_cast<std::uint32_t>(second / 60);
        s.hour[hourSlot(second)] = kEmpty;
        return;
    }
    const std::int64_t seconds = std::min<std::int64_t>(second - s.second, kHourSlots);
    for (std::int64_t k = 1; k <= seconds; ++k) s.hour[hourSlot(second - seconds + k)] = kEmpty;
    s.second = static_cast<std::uint32_t>(second);
    const std::int64_t minute = second / 60;
    if (minute == s.minute) return;
    closeMinute(s);
    const std::int64_t gaps = std::min<std::int64_t>(minute - s.minute - 1, kMinuteSlots);
    for (std::int64_t k = 0; k < gaps; ++k) {
        const std::size_t ms = minuteSlot(minute - 1 - k);
        s.lo[ms] = s.hi[ms] = kEmpty;
    }
    s.minute = static_cast<std::uint32_t>(minute);
}

void History::add(int c, std::int64_t second, float value) {
    if (c < 0 || slot(c) >= stores_.size() || second <= 0 || second > UINT32_MAX) return;
    Store& s = stores_[slot(c)];
    advance(s, second);
    ++revision_;
    const std::int16_t v = stored(value, channels_[slot(c)].scale);
    if (v == kEmpty) return;
    s.hour[hourSlot(s.second)] = v;
    if (s.count == 0 || v < s.min) s.min = v;
    if (s.count == 0 || v > s.max) s.max = v;
    if (s.count < UINT16_MAX) {
        s.sum += v;
        ++s.count;
    }
}

void History::gap(int c, std::int64_t second) {
    if (c < 0 || slot(c) >= stores_.size() || second <= 0 || second > UINT32_MAX) return;
    Store& s = stores_[slot(c)];
    advance(s, second);
    ++revision_;
    s.hour[hourSlot(s.second)] = kEmpty;
}

float History::valueOf(int c, std::int16_t v) const {
    return static_cast<float>(static_cast<double>(v) / channels_[slot(c)].scale);
}

std::optional<float> History::readingAt(int c, std::int64_t second) const {
    const Store& s = stores_[slot(c)];
    if (s.second == 0 || second > s.second || second <= static_cast<std::int64_t>(s.second) - kHourSlots ||
        second <= 0)
        return std::nullopt;
    const std::int16_t v = s.hour[hourSlot(second)];
    if (v == kEmpty) return std::nullopt;
    return valueOf(c, v);
}

std::optional<History::Minute> History::minuteAt(int c, std::int64_t minute) const {
    const Store& s = stores_[slot(c)];
    if (s.minute == 0 || minute > s.minute || minute <= static_cast<std::int64_t>(s.minute) - kMinuteSlots ||
        minute <= 0)
        return std::nullopt;
    if (minute == s.minute) {
        if (s.count == 0) return std::nullopt;
        return Minute{minute, valueOf(c, s.min), valueOf(c, s.max),
                      static_cast<float>(static_cast<double>(s.sum) / s.count / channels_[slot(c)].scale)};
    }
    const std::size_t ms = minuteSlot(minute);
    if (s.lo[ms] == kEmpty) return std::nullopt;
    const float lo = valueOf(c, s.lo[ms]), hi = valueOf(c, s.hi[ms]);
    const float mean = static_cast<float>(
        (s.lo[ms] + (s.hi[ms] - s.lo[ms]) * (s.place[ms] / 255.0)) / channels_[slot(c)].scale);
    return Minute{minute, lo, hi, mean};
}

void History::forEachReading(int c, const std::function<void(const Reading&)>& visit) const {
    const Store& s = stores_[slot(c)];
    if (s.second == 0) return;
    for (std::int64_t t = static_cast<std::int64_t>(s.second) - kHourSlots + 1; t <= s.second; ++t)
        if (const auto v = readingAt(c, t)) visit({t, *v});
}

void History::forEachMinute(int c, const std::function<void(const Minute&)>& visit) const {
    const Store& s = stores_[slot(c)];
    if (s.minute == 0) return;
    for (std::int64_t m = static_cast<std::int64_t>(s.minute) - kMinuteSlots + 1; m <= s.minute; ++m)
        if (const auto v = minuteAt(c, m)) visit(*v);
}

std::int64_t History::lastSecond() const {
    std::int64_t last = 0;
    for (const Store& s : stores_) last = std::max<std::int64_t>(last, s.second);
    return last;
}

std::int64_t History::lastMinute() const {
    std::int64_t last = 0;
    for (const Store& s : stores_) last = std::max<std::int64_t>(last, s.minute);
    return last;
}

std::string historyValueText(float value, std::uint16_t scale) {
    const int decimals = scale >= 100 ? 2 : scale >= 10 ? 1 : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

namespace {

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char ch : text) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + '"';
}

}  // namespace

void writeHistoryCsv(const History& history, const std::function<void(std::string_view)>& out) {
    out("time,channel,value,unit\n");
    const int n = history.channelCount();
    std::string row;
    // All channels share the clock: walking the seconds walks every ring in
    // time order at once.
    if (const std::int64_t last = history.lastSecond(); last > 0) {
        for (std::int64_t t = std::max<std::int64_t>(1, last - History::kHourSlots + 1); t <= last; ++t) {
            std::string time;
            for (int c = 0; c < n; ++c) {
                const auto v = history.readingAt(c, t);
                if (!v) continue;
                if (time.empty()) time = isoLocalTime(std::chrono::system_clock::time_point(std::chrono::seconds(t)));
                const HistoryChannel& ch = history.channel(c);
                row = time + ',' + csvField(ch.caption) + ',' + historyValueText(*v, ch.scale) + ',' + ch.unit + '\n';
                out(row);
            }
        }
    }
    out("minute,channel,min,max,mean,unit\n");
    if (const std::int64_t last = history.lastMinute(); last > 0) {
        for (std::int64_t m = std::max<std::int64_t>(1, last - History::kMinuteSlots + 1); m <= last; ++m) {
            std::string time;
            for (int c = 0; c < n; ++c) {
                const auto v = history.minuteAt(c, m);
                if (!v) continue;
                if (time.empty())
                    time = isoLocalTime(std::chrono::system_clock::time_point(std::chrono::minutes(m)));
                const HistoryChannel& ch = history.channel(c);
                // The mean gets one more decimal than a reading: it lies between them.
                const auto meanScale = static_cast<std::uint16_t>(std::min(ch.scale * 10, 100));
                row = time + ',' + csvField(ch.caption) + ',' + historyValueText(v->min, ch.scale) + ',' +
                      historyValueText(v->max, ch.scale) + ',' + historyValueText(v->mean, meanScale) + ',' +
                      ch.unit + '\n';
                out(row);
            }
        }
    }
}

}  // namespace velmon
