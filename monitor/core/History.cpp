#include "History.h"

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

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

// Empties a slot without writing one that is empty already: an untouched
// page stays untouched.
void empty(std::uint16_t& slot) {
    if (slot != 0) slot = 0;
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

ZeroPages::ZeroPages(std::size_t bytes) : size_(bytes) {
    if (bytes == 0) return;
#if defined(__unix__)
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
        data_ = static_cast<std::uint8_t*>(p);
        mapped_ = true;
        return;
    }
#endif
    data_ = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    if (data_ == nullptr) throw std::bad_alloc();
}

ZeroPages::~ZeroPages() {
#if defined(__unix__)
    if (mapped_) {
        ::munmap(data_, size_);
        return;
    }
#endif
    std::free(data_);
}

ZeroPages::ZeroPages(ZeroPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ZeroPages& ZeroPages::operator=(ZeroPages&& other) noexcept {
    if (this != &other) {
        ZeroPages gone(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

std::size_t ZeroPages::pageSize() {
#if defined(__unix__)
    static const std::size_t size = [] {
        const long s = ::sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<std::size_t>(s) : std::size_t{4096};
    }();
    return size;
#else
    return 4096;
#endif
}

void ZeroPages::zero(std::size_t offset, std::size_t bytes) {
    if (offset >= size_) return;
    bytes = std::min(bytes, size_ - offset);
#if defined(__unix__)
    if (mapped_) {
        const std::size_t page = pageSize();
        const std::size_t first = (offset + page - 1) / page * page;
        const std::size_t last = (offset + bytes) / page * page;
        if (first < last && ::madvise(data_ + first, last - first, MADV_DONTNEED) == 0) {
            std::memset(data_ + offset, 0, first - offset);
            std::memset(data_ + last, 0, offset + bytes - last);
            return;
        }
    }
#endif
    std::memset(data_ + offset, 0, bytes);
}

History::History(std::vector<HistoryChannel> channels)
    : channels_(std::move(channels)), tiers_(channels_.size()),
      pages_(kRingBytes * channels_.size()) {
    ++revision_;
}

History::Rings History::rings(std::size_t c) const {
    std::uint8_t* base = pages_.data() + c * kRingBytes;
    return {reinterpret_cast<std::uint16_t*>(base), base + kHourSlots * sizeof(std::uint16_t)};
}

void History::reset(std::size_t c) {
    tiers_[c] = Tier{};
    pages_.zero(c * kRingBytes, kRingBytes);
}

void History::clear() {
    std::fill(tiers_.begin(), tiers_.end(), Tier{});
    pages_.zero(0, pages_.size());
    ++revision_;
}

void History::closeMinute(std::size_t c) {
    Tier& s = tiers_[c];
    const Rings r = rings(c);
    const std::size_t ms = minuteSlot(s.minute);
    if (s.count == 0) {
        r.minute(ms).set(0, 0, 0);
    } else {
        const double mean = static_cast<double>(s.sum) / s.count;
        const int span = s.max - s.min;
        const auto place = span == 0 ? std::uint8_t{0}
                                     : static_cast<std::uint8_t>(std::clamp(
                                           std::lround((mean - s.min) * 255.0 / span), 0L, 255L));
        r.minute(ms).set(code(s.min), code(s.max), place);
    }
    s.sum = 0;
    s.count = 0;
}

// Moves the channel's tiers on to second: the seconds and minutes between
// had no reading.
void History::advance(std::size_t c, std::int64_t second) {
    Tier& s = tiers_[c];
    const Rings r = rings(c);
    if (s.second != 0 && second < s.second) {
        if (s.second - second < kClockSkew) return;  // stays the newest second
        reset(c);
    }
    if (s.second == 0) {
        s.second = static_cast<std::uint32_t>(second);
        s.minute = static_cast<std::uint32_t>(second / 60);
        empty(r.hour[hourSlot(second)]);
        return;
    }
    const std::int64_t seconds = std::min<std::int64_t>(second - s.second, kHourSlots);
    for (std::int64_t k = 1; k <= seconds; ++k) empty(r.hour[hourSlot(second - seconds + k)]);
    s.second = static_cast<std::uint32_t>(second);
    const std::int64_t minute = second / 60;
    if (minute == s.minute) return;
    closeMinute(c);
    const std::int64_t gaps = std::min<std::int64_t>(minute - s.minute - 1, kMinuteSlots);
    for (std::int64_t k = 0; k < gaps; ++k) {
        r.minute(minuteSlot(minute - 1 - k)).set(0, 0, 0);
    }
    s.minute = static_cast<std::uint32_t>(minute);
}

void History::add(int c, std::int64_t second, float value) {
    if (c < 0 || slot(c) >= tiers_.size() || second <= 0 || second > UINT32_MAX) return;
    advance(slot(c), second);
    ++revision_;
    const std::int16_t v = stored(value, channels_[slot(c)].scale);
    if (v == kEmpty) return;
    Tier& s = tiers_[slot(c)];
    rings(slot(c)).hour[hourSlot(s.second)] = code(v);
    if (s.count == 0 || v < s.min) s.min = v;
    if (s.count == 0 || v > s.max) s.max = v;
    if (s.count < UINT16_MAX) {
        s.sum += v;
        ++s.count;
    }
}

void History::gap(int c, std::int64_t second) {
    if (c < 0 || slot(c) >= tiers_.size() || second <= 0 || second > UINT32_MAX) return;
    advance(slot(c), second);
    ++revision_;
    empty(rings(slot(c)).hour[hourSlot(tiers_[slot(c)].second)]);
}

float History::valueOf(int c, std::int16_t v) const {
    return static_cast<float>(static_cast<double>(v) / channels_[slot(c)].scale);
}

std::optional<float> History::readingAt(int c, std::int64_t second) const {
    const Tier& s = tiers_[slot(c)];
    if (s.second == 0 || second > s.second || second <= static_cast<std::int64_t>(s.second) - kHourSlots ||
        second <= 0)
        return std::nullopt;
    const std::int16_t v = valueOfCode(rings(slot(c)).hour[hourSlot(second)]);
    if (v == kEmpty) return std::nullopt;
    return valueOf(c, v);
}

std::optional<History::Minute> History::minuteAt(int c, std::int64_t minute) const {
    const Tier& s = tiers_[slot(c)];
    if (s.minute == 0 || minute > s.minute || minute <= static_cast<std::int64_t>(s.minute) - kMinuteSlots ||
        minute <= 0)
        return std::nullopt;
    if (minute == s.minute) {
        if (s.count == 0) return std::nullopt;
        return Minute{minute, valueOf(c, s.min), valueOf(c, s.max),
                      static_cast<float>(static_cast<double>(s.sum) / s.count / channels_[slot(c)].scale)};
    }
    const Rings r = rings(slot(c));
    const std::size_t ms = minuteSlot(minute);
    const MinuteSlot m = r.minute(ms);
    const std::int16_t lo = valueOfCode(m.lo()), hi = valueOfCode(m.hi());
    if (lo == kEmpty) return std::nullopt;
    const float mean = static_cast<float>((lo + (hi - lo) * (m.place() / 255.0)) / channels_[slot(c)].scale);
    return Minute{minute, valueOf(c, lo), valueOf(c, hi), mean};
}

void History::forEachReading(int c, const std::function<void(const Reading&)>& visit) const {
    const Tier& s = tiers_[slot(c)];
    if (s.second == 0) return;
    for (std::int64_t t = static_cast<std::int64_t>(s.second) - kHourSlots + 1; t <= s.second; ++t)
        if (const auto v = readingAt(c, t)) visit({t, *v});
}

void History::forEachMinute(int c, const std::function<void(const Minute&)>& visit) const {
    const Tier& s = tiers_[slot(c)];
    if (s.minute == 0) return;
    for (std::int64_t m = static_cast<std::int64_t>(s.minute) - kMinuteSlots + 1; m <= s.minute; ++m)
        if (const auto v = minuteAt(c, m)) visit(*v);
}

std::int64_t History::lastSecond() const {
    std::int64_t last = 0;
    for (const Tier& s : tiers_) last = std::max<std::int64_t>(last, s.second);
    return last;
}

std::int64_t History::lastMinute() const {
    std::int64_t last = 0;
    for (const Tier& s : tiers_) last = std::max<std::int64_t>(last, s.minute);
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
