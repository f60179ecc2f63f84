/*
 * Keeps, per channel, the last hour of readings and seven days of minute summaries in one
 * ZeroPages block, with the channels' rings end to end, beside a Tier of running figures per
 * channel. add and gap turn the wall second into history's own second and call advance, which
 * empties the seconds passed over and closes the minutes left behind. They then write the hour
 * slot and the open minute's figures, and closeMinute folds those figures into a 5-byte record.
 * The read functions convert back with shift_, and HistoryFeed turns the clock steps it detects
 * into clockStepped before each add or gap.
 */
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
// Both slot functions take a non-negative time; add and gap pass only own seconds above zero.
constexpr std::size_t hourSlot(std::int64_t second) { return static_cast<std::size_t>(second % History::kHourSlots); }
constexpr std::size_t minuteSlot(std::int64_t minute) {
    return static_cast<std::size_t>(minute % History::kMinuteSlots);
}
// A step back of the clock smaller than this is taken as the same second.
constexpr std::int64_t kClockSkew = 60;
// The largest value a slot holds (its least, -32768, marks it empty).
constexpr double kSlotLimit = 32767.0;

std::int16_t stored(float value, std::uint16_t scale) {
    const double v = std::round(static_cast<double>(value) * scale);
    if (!(v == v)) return History::kEmpty;  // NaN
    // The clamp keeps the conversion defined and never gives -32768, so a real reading never reads
    // as kEmpty: -40000 steps are stored as -32767.
    return static_cast<std::int16_t>(std::clamp(v, -kSlotLimit, kSlotLimit));
}

// A kept value in other steps, rounded where they are coarser.
std::int16_t restep(std::int16_t v, std::uint16_t from, std::uint16_t to) {
    // Going from 1000 to 100 steps, 12345 becomes round(1234.5) = 1235, as std::round takes halves
    // away from zero.
    const double x = std::round(static_cast<double>(v) * to / from);
    return static_cast<std::int16_t>(std::clamp(x, -kSlotLimit, kSlotLimit));
}

// Whole minutes at or before a span of seconds.
constexpr std::int64_t floorMinutes(std::int64_t seconds) {
    // Rounds toward minus infinity: -61 seconds gives -2 minutes, 61 gives 1.
    return seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
}

// Empties a slot without writing one that is empty already: an untouched
// page stays untouched.
void empty(std::uint16_t& slot) {
    if (slot != 0) slot = 0;
}

}  // namespace

std::vector<HistoryChannel> boardHistoryChannels() {
    std::vector<HistoryChannel> list;
    // One entry per board channel in channelAt's order, with unit and steps chosen by kind; every
    // kind other than fan and temperature is taken as volts.
    for (int c = 0; c < kChannelCount; ++c) {
        HistoryChannel h;
        const ChannelInfo& info = channelInfo(channelAt(c));
        h.key = info.historyKey;
        h.caption = info.name;
        if (info.kind == ChannelKind::Fan) {
            h.unit = "RPM";
            h.scale = kFanScale;
        } else if (info.kind == ChannelKind::Temperature) {
            h.unit = "°C";
            h.scale = kTempScale;
        } else {
            h.unit = "V";
            h.scale = kVoltScale;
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
    case ExtraKind::Fan: h.unit = "RPM"; h.scale = kFanScale; break;
    case ExtraKind::Temp: h.unit = "°C"; h.scale = kTempScale; break;
    case ExtraKind::Volt: h.unit = "V"; h.scale = kVoltScale; break;
    // Other kinds have no unit or steps here, so they are left out of history.
    case ExtraKind::Other: return std::nullopt;
    }
    return h;
}

ZeroPages::ZeroPages(std::size_t bytes) : size_(bytes) {
    // A size of zero allocates nothing and leaves data_ null.
    if (bytes == 0) return;
#if defined(__unix__)
    // Private anonymous pages read as zeros and take memory only when written. If mapping fails,
    // calloc gives zeroed memory instead, and mapped_ stays false, which tells the destructor and
    // zero how the memory was taken.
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
        // The old contents move into a local that releases them at the end of the block, after the
        // other's are taken; a self-move changes nothing.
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
        // The lambda runs once; a failed or non-positive sysconf answer gives 4096.
        return s > 0 ? static_cast<std::size_t>(s) : std::size_t{4096};
    }();
    return size;
#else
    return 4096;
#endif
}

void ZeroPages::zero(std::size_t offset, std::size_t bytes) {
    // An offset at or past the end does nothing, and bytes is cut to what remains.
    if (offset >= size_) return;
    bytes = std::min(bytes, size_ - offset);
#if defined(__unix__)
    if (mapped_) {
        const std::size_t page = pageSize();
        // first rounds the start up to a page and last rounds the end down. Offset 100 with 9000
        // bytes on 4096-byte pages gives 4096 and 8192: that page is given back, and the edges 100
        // to 4095 and 8192 to 9099 are cleared with memset.
        const std::size_t first = (offset + page - 1) / page * page;
        const std::size_t last = (offset + bytes) / page * page;
        // After MADV_DONTNEED, private anonymous pages read as zeros again. When no whole page
        // lies inside, or madvise fails, the plain memset below clears the whole range.
        if (first < last && ::madvise(data_ + first, last - first, MADV_DONTNEED) == 0) {
            std::memset(data_ + offset, 0, first - offset);
            std::memset(data_ + last, 0, offset + bytes - last);
            return;
        }
    }
#endif
    std::memset(data_ + offset, 0, bytes);
}

ZeroPages ZeroPages::copy() const {
    ZeroPages out(size_);
    const std::size_t page = pageSize();
    for (std::size_t at = 0; at < size_; at += page) {
        const std::size_t n = std::min(page, size_ - at);
        const std::uint8_t* from = data_ + at;
        // Reading an untouched page costs nothing; writing one would take it.
        if (from[0] == 0 && std::memcmp(from, from + 1, n - 1) == 0) continue;
        std::memcpy(out.data_ + at, from, n);
    }
    return out;
}

History::History(std::vector<HistoryChannel> channels)
    : channels_(std::move(channels)), tiers_(channels_.size()),
      pages_(kRingBytes * channels_.size()) {
    // ownScale_ keeps each channel's finest steps, so clear can undo every rescale.
    for (const HistoryChannel& ch : channels_) ownScale_.push_back(ch.scale);
    ++revision_;
}

History History::copy() const {
    // Starting from an empty history takes no ring memory before pages_ is replaced by the
    // page-wise copy.
    History h({});
    h.channels_ = channels_;
    h.ownScale_ = ownScale_;
    h.tiers_ = tiers_;
    h.pages_ = pages_.copy();
    h.revision_ = revision_;
    h.shift_ = shift_;
    return h;
}

History::Rings History::rings(std::size_t c) const {
    std::uint8_t* base = pages_.data() + c * kRingBytes;
    // The hour ring is the block's first 7200 bytes, and the 5-byte minute records follow
    // directly.
    return {reinterpret_cast<std::uint16_t*>(base), base + kHourSlots * sizeof(std::uint16_t)};
}

void History::reset(std::size_t c) {
    // A reset channel has second and minute 0, so the next add or gap starts it afresh.
    tiers_[c] = Tier{};
    pages_.zero(c * kRingBytes, kRingBytes);
}

void History::clear() {
    std::fill(tiers_.begin(), tiers_.end(), Tier{});
    pages_.zero(0, pages_.size());
    // Besides the values, clear undoes every rescale and every clock shift.
    for (std::size_t c = 0; c < channels_.size(); ++c) channels_[c].scale = ownScale_[c];
    shift_ = 0;
    ++revision_;
}

void History::clockStepped(std::int64_t by) {
    // Only whole minutes move the history, so minute records stay on wall minutes: a step of -90
    // seconds moves it by -120, and a step of 59 not at all.
    const std::int64_t minutes = floorMinutes(by);
    if (minutes == 0) return;
    shift_ += minutes * 60;
    ++revision_;
}

std::int64_t History::endBefore(std::int64_t now) {
    const std::int64_t last = lastSecond();
    // Nothing moves when the history is empty or its newest second is less than kClockSkew after
    // now. Otherwise the shift lands the newest second at least one second before now: newest 1000
    // with now 900 gives a by of -101, a move of -120, and a newest of 880.
    if (last == 0 || last - now < kClockSkew) return 0;
    const std::int64_t before = shift_;
    clockStepped(now - last - 1);
    return shift_ - before;
}

bool History::fits(std::size_t c, std::uint16_t scale) const {
    const std::uint16_t from = channels_[c].scale;
    const auto fit = [&](std::uint16_t code) {
        // A value fits when, taken into the new steps, it stays within ±32767; a zero code is an
        // untouched slot and always fits.
        return code == 0 || std::fabs(static_cast<double>(valueOfCode(code)) * scale / from) <= kSlotLimit;
    };
    const Rings r = rings(c);
    for (int i = 0; i < kHourSlots; ++i)
        if (!fit(r.hour[i])) return false;
    for (std::size_t i = 0; i < std::size_t{kMinuteSlots}; ++i)
        if (!fit(r.minute(i).lo()) || !fit(r.minute(i).hi())) return false;
    const Tier& s = tiers_[c];
    // The open minute's min and max count only while it has readings.
    return s.count == 0 || (fit(code(s.min)) && fit(code(s.max)));
}

void History::rescale(std::size_t c, std::uint16_t scale) {
    const std::uint16_t from = channels_[c].scale;
    // A zero scale, or the current one, changes nothing.
    if (scale == 0 || scale == from) return;
    const Rings r = rings(c);
    // Only slots that hold a value are written: empty pages stay untouched.
    for (int i = 0; i < kHourSlots; ++i)
        if (r.hour[i] != 0) r.hour[i] = code(restep(valueOfCode(r.hour[i]), from, scale));
    for (std::size_t i = 0; i < std::size_t{kMinuteSlots}; ++i) {
        const MinuteSlot m = r.minute(i);
        // A record whose lo code is 0 is empty. The mean's place is kept as it is, since it is a
        // fraction of the span and not a value.
        if (m.lo() == 0) continue;
        m.set(code(restep(valueOfCode(m.lo()), from, scale)), code(restep(valueOfCode(m.hi()), from, scale)), m.place());
    }
    Tier& s = tiers_[c];
    if (s.count > 0) {
        s.min = restep(s.min, from, scale);
        s.max = restep(s.max, from, scale);
        // The sum is taken into the new steps as a whole, rounding once.
        s.sum = std::llround(static_cast<double>(s.sum) * scale / from);
    }
    channels_[c].scale = scale;
}

void History::closeMinute(std::size_t c) {
    Tier& s = tiers_[c];
    const Rings r = rings(c);
    const std::size_t ms = minuteSlot(s.minute);
    // An open minute without readings leaves an empty record.
    if (s.count == 0) {
        r.minute(ms).set(0, 0, 0);
    } else {
        const double mean = static_cast<double>(s.sum) / s.count;
        const int span = s.max - s.min;
        // place holds where the mean lies between min and max in 255ths: min 100, max 200 and mean
        // 150 give lround(127.5) = 128. A flat minute gives 0.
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
    // A second behind the newest is dropped here while it is less than kClockSkew back, and add
    // then writes into the newest second's slot. Further back, the channel is reset and started at
    // this second.
    if (s.second != 0 && second < s.second) {
        if (s.second - second < kClockSkew) return;  // stays the newest second
        reset(c);
    }
    if (s.second == 0) {
        s.second = static_cast<std::uint32_t>(second);
        s.minute = static_cast<std::uint32_t>(second / 60);
        // A first second starts both tiers and empties its own slot.
        empty(r.hour[hourSlot(second)]);
        return;
    }
    // Each second after the old newest, up to this one, is emptied, at most one full ring: old 100
    // and new 103 empty slots 101 to 103.
    const std::int64_t seconds = std::min<std::int64_t>(second - s.second, kHourSlots);
    for (std::int64_t k = 1; k <= seconds; ++k) empty(r.hour[hourSlot(second - seconds + k)]);
    s.second = static_cast<std::uint32_t>(second);
    const std::int64_t minute = second / 60;
    if (minute == s.minute) return;
    closeMinute(c);
    // On a new minute, the open one is closed into its record and the minutes skipped between are
    // emptied, at most all of them: minute 10 to minute 13 empties 12 and 11.
    const std::int64_t gaps = std::min<std::int64_t>(minute - s.minute - 1, kMinuteSlots);
    for (std::int64_t k = 0; k < gaps; ++k) {
        r.minute(minuteSlot(minute - 1 - k)).set(0, 0, 0);
    }
    s.minute = static_cast<std::uint32_t>(minute);
}

void History::add(int c, std::int64_t second, float value) {
    second = own(second);
    // The channel, the own second and the uint32 range of the Tier times are checked first; a call
    // that fails the check changes nothing.
    if (c < 0 || slot(c) >= tiers_.size() || second <= 0 || second > UINT32_MAX) return;
    HistoryChannel& ch = channels_[slot(c)];
    // A reading beyond the channel's steps: steps ten times coarser for it all.
    while (ch.scale >= 10 && std::fabs(std::round(static_cast<double>(value) * ch.scale)) > kSlotLimit)
        rescale(slot(c), static_cast<std::uint16_t>(ch.scale / 10));
    // The rescale comes before advance, so a minute that closes there folds figures already in the
    // new steps. For example, 40 V at 1000 steps is 40000, so the channel goes to 100 steps and
    // stores 4000; below 10 steps the loop stops and stored clamps.
    advance(slot(c), second);
    ++revision_;
    const std::int16_t v = stored(value, ch.scale);
    // A NaN value ends here, after advance, so the newest slot keeps what advance left in it.
    if (v == kEmpty) return;
    Tier& s = tiers_[slot(c)];
    rings(slot(c)).hour[hourSlot(s.second)] = code(v);
    if (s.count == 0 || v < s.min) s.min = v;
    if (s.count == 0 || v > s.max) s.max = v;
    // From 65535 readings on, min and max still follow the readings, but the sum and count no
    // longer change.
    if (s.count < UINT16_MAX) {
        s.sum += v;
        ++s.count;
    }
}

void History::gap(int c, std::int64_t second) {
    second = own(second);
    if (c < 0 || slot(c) >= tiers_.size() || second <= 0 || second > UINT32_MAX) return;
    advance(slot(c), second);
    ++revision_;
    // A gap empties the newest slot, even one that a reading filled in the same second.
    empty(rings(slot(c)).hour[hourSlot(tiers_[slot(c)].second)]);
}

float History::valueOf(int c, std::int16_t v) const {
    // Divides in double, then narrows: 1234 at 100 steps is 12.34.
    return static_cast<float>(static_cast<double>(v) / channels_[slot(c)].scale);
}

std::optional<float> History::readingAt(int c, std::int64_t second) const {
    second = own(second);
    const Tier& s = tiers_[slot(c)];
    // Only seconds in the hour that ends at the newest one answer: with a newest of 5000, seconds
    // 1401 to 5000.
    if (s.second == 0 || second > s.second || second <= static_cast<std::int64_t>(s.second) - kHourSlots ||
        second <= 0)
        return std::nullopt;
    const std::int16_t v = valueOfCode(rings(slot(c)).hour[hourSlot(second)]);
    if (v == kEmpty) return std::nullopt;
    return valueOf(c, v);
}

std::optional<History::Minute> History::minuteAt(int c, std::int64_t wallMinute) const {
    // shift_ is always a multiple of 60, so the minute goes into history's own time exactly.
    const std::int64_t minute = wallMinute - shift_ / 60;
    const Tier& s = tiers_[slot(c)];
    if (s.minute == 0 || minute > s.minute || minute <= static_cast<std::int64_t>(s.minute) - kMinuteSlots ||
        minute <= 0)
        return std::nullopt;
    // The open minute answers from the Tier with its exact mean. A closed one answers from its
    // record, with the mean rebuilt from place: lo 100, hi 200 and place 128 give about 150.2.
    if (minute == s.minute) {
        if (s.count == 0) return std::nullopt;
        return Minute{wallMinute, valueOf(c, s.min), valueOf(c, s.max),
                      static_cast<float>(static_cast<double>(s.sum) / s.count / channels_[slot(c)].scale)};
    }
    const Rings r = rings(slot(c));
    const std::size_t ms = minuteSlot(minute);
    const MinuteSlot m = r.minute(ms);
    const std::int16_t lo = valueOfCode(m.lo()), hi = valueOfCode(m.hi());
    if (lo == kEmpty) return std::nullopt;
    const float mean = static_cast<float>((lo + (hi - lo) * (m.place() / 255.0)) / channels_[slot(c)].scale);
    return Minute{wallMinute, valueOf(c, lo), valueOf(c, hi), mean};
}

void History::forEachReading(int c, const std::function<void(const Reading&)>& visit) const {
    const Tier& s = tiers_[slot(c)];
    if (s.second == 0) return;
    // Walks the own seconds of the ring's whole window and converts each one to wall time, as
    // readingAt takes a wall second.
    for (std::int64_t t = static_cast<std::int64_t>(s.second) - kHourSlots + 1; t <= s.second; ++t)
        if (const auto v = readingAt(c, wall(t))) visit({wall(t), *v});
}

void History::forEachMinute(int c, const std::function<void(const Minute&)>& visit) const {
    const Tier& s = tiers_[slot(c)];
    if (s.minute == 0) return;
    for (std::int64_t m = static_cast<std::int64_t>(s.minute) - kMinuteSlots + 1; m <= s.minute; ++m)
        if (const auto v = minuteAt(c, m + shift_ / 60)) visit(*v);
}

std::int64_t History::lastSecond() const {
    std::int64_t last = 0;
    for (const Tier& s : tiers_) last = std::max<std::int64_t>(last, s.second);
    // The newest own second across all channels, as wall time; an empty history stays 0.
    return last == 0 ? 0 : wall(last);
}

std::int64_t History::lastMinute() const {
    std::int64_t last = 0;
    for (const Tier& s : tiers_) last = std::max<std::int64_t>(last, s.minute);
    return last == 0 ? 0 : last + shift_ / 60;
}

void HistoryFeed::reading(int channel, std::optional<float> value) {
    using namespace std::chrono;
    const WallTime now = clock_.now();
    // The offset is the wall clock less elapsed time, nearly constant while nobody sets the clock.
    // A clock set 30 s forward raises it by 30000 ms and calls clockStepped(30), which moves
    // nothing, being under a minute.
    const auto offset = duration_cast<milliseconds>(now.time_since_epoch() - clock_.elapsed());
    // The wall clock moved against elapsed time since the last reading: it was set.
    if (lastOffset_ && abs(offset - *lastOffset_) >= kStep)
        history_.clockStepped(duration_cast<seconds>(offset - *lastOffset_).count());
    lastOffset_ = offset;
    // The second comes from the same now and goes to add or gap after any shift, which turn it
    // into the moved history's own time.
    const auto second = duration_cast<seconds>(now.time_since_epoch()).count();
    if (value) history_.add(channel, second, *value);
    else history_.gap(channel, second);
}

}  // namespace velmon
