// What each watched channel did: every reading of the last hour and the
// minimum, maximum and mean of each minute of the last 7 days, in memory
// taken once when Velmon starts. Adding a reading allocates nothing.
//
// Memory per channel (fixed, whatever the machine does):
//   hour:    3600 slots x int16                       =  7,200 bytes
//   minutes: 10,080 slots x (int16 min, int16 max,
//            uint8 place of the mean between them)    = 50,400 bytes
//   the open minute and the two tiers' times          =     24 bytes
//   together 57,624 bytes (56.3 KiB) a channel.
// The rings are pages that read as empty and take no RAM until history
// reaches them: a fresh channel holds about two pages, one with an hour's
// readings every 5 s about three (12 KiB), one with 7 days all of it. The
// channels' rings lie end to end, so 7 days of 39 channels take 2.2 MB
// (549 pages of 4 KiB), not a page more than they hold.
// Values are kept as 16-bit integers in the channel's own steps, as fine as
// the readings come: 1 RPM, 0.01 degree, 1 mV. A channel whose readings
// would not fit (a 230 V input) goes to steps ten times coarser, and only then.
//
// The rings run on history's own seconds, which follow the wall clock but
// never go back: a step of the clock, either way, moves the whole history
// with it (by whole minutes), so every row stays, in the order it was taken,
// and the newest reading stays the newest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LocalTime.h"
#include "platform/ByteCursor.h"

namespace velmon {

// One channel as history knows it: a name that stays across versions (the
// file's key), the caption the user knows it by, its unit and how many
// stored steps make one unit (1, 10, 100 or 1000).
struct HistoryChannel {
    std::string key;
    std::string caption;
    std::string unit;
    std::uint16_t scale = 1;
    // A channel the file had that this start of Velmon does not read (a
    // driver not loaded today): kept for its return, never fed. The Unix
    // second of the start that first found it missing; 0: present.
    std::int64_t absentSince = 0;
};

// Steps per unit as fine as a reading of the kind comes: RPM, degrees
// Celsius, volts (the library gives millivolts).
inline constexpr std::uint16_t kFanScale = 1, kTempScale = 100, kVoltScale = 1000;

// The system's twelve channels, in their order.
std::vector<HistoryChannel> boardHistoryChannels();

// Memory that reads as zeros and takes no RAM until it is written, given
// back when it is zeroed again (anonymous pages where the system has them).
class ZeroPages {
public:
    ZeroPages() = default;
    explicit ZeroPages(std::size_t bytes);
    ~ZeroPages();
    ZeroPages(ZeroPages&& other) noexcept;
    ZeroPages& operator=(ZeroPages&& other) noexcept;
    ZeroPages(const ZeroPages&) = delete;
    ZeroPages& operator=(const ZeroPages&) = delete;
    [[nodiscard]] std::uint8_t* data() const { return data_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    // Zeros again, and the pages wholly inside given back.
    void zero(std::size_t offset, std::size_t bytes);
    // The same bytes in memory of its own; the pages that read as zeros
    // are not written, so they take no RAM in the copy either.
    [[nodiscard]] ZeroPages copy() const;
    // The system's page size: a block that starts on one can be given back whole.
    static std::size_t pageSize();

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
};

struct ExtraChannel;
// A sensor beyond the twelve, keyed by its ID (which never looks like one of
// the twelve's keys); nothing when the ID is too long for the file's key.
std::optional<HistoryChannel> extraHistoryChannel(const ExtraChannel& channel);

class History {
public:
    static constexpr int kHourSlots = 3600;     // one per second
    static constexpr int kMinuteSlots = 10080;  // 7 days
    static constexpr std::int16_t kEmpty = INT16_MIN;

    struct Reading {
        std::int64_t second;  // Unix time
        float value;
    };
    struct Minute {
        std::int64_t minute;  // Unix time / 60
        float min, max, mean;
    };
    enum class Load { Loaded, Foreign, Damaged };
    // Channels of absent sensors kept at most, beside those read today.
    static constexpr std::size_t kAbsentLimit = 32;

    explicit History(std::vector<HistoryChannel> channels);
    // A copy, for a writer on another thread; empty pages stay untouched.
    [[nodiscard]] History copy() const;

    // Grows with every change, so a keeper can tell whether there is anything new to write.
    [[nodiscard]] std::uint64_t revision() const { return revision_; }
    [[nodiscard]] int channelCount() const { return static_cast<int>(channels_.size()); }
    [[nodiscard]] const HistoryChannel& channel(int c) const { return channels_[static_cast<std::size_t>(c)]; }
    // Bytes one channel's history holds, fixed at build time.
    static constexpr std::size_t bytesPerChannel();

    // A reading of channel c at the given second; a failed read is a gap.
    // A second before the channel's newest (a clock set back that nobody
    // said, see clockStepped) counts as the newest while it is less than a
    // minute back; further back it starts the channel afresh, as its tiers
    // could not stay in time order otherwise.
    void add(int c, std::int64_t second, float value);
    void gap(int c, std::int64_t second);
    void clear();

    // The wall clock was stepped by `by` seconds (negative: set back): the
    // whole history moves with it, by the whole minutes at or before `by`,
    // so the readings to come follow the newest without overlap.
    void clockStepped(std::int64_t by);
    // Seconds the history was moved by since it began (a multiple of 60).
    [[nodiscard]] std::int64_t moved() const { return shift_; }
    // At start: a history whose newest reading lies after `now` (the clock
    // was set back while Velmon was not running) is moved back to end before
    // it. The seconds it moved (0 or negative).
    std::int64_t endBefore(std::int64_t now);

    // The hour's readings of one channel, oldest first.
    void forEachReading(int c, const std::function<void(const Reading&)>& visit) const;
    // The minutes of one channel that had readings, oldest first; the minute
    // still running comes last.
    void forEachMinute(int c, const std::function<void(const Minute&)>& visit) const;
    // The newest second and minute any channel holds (0: none).
    [[nodiscard]] std::int64_t lastSecond() const;
    [[nodiscard]] std::int64_t lastMinute() const;
    [[nodiscard]] std::optional<float> readingAt(int c, std::int64_t second) const;
    [[nodiscard]] std::optional<Minute> minuteAt(int c, std::int64_t minute) const;

    // The file's bytes; load takes them back, matching channels by key, or
    // leaves the history as it was and says why not. Values kept in other
    // steps are taken into the channel's own (as fine as they fit). An absent
    // channel whose newest minute has left the 7 days is not written.
    [[nodiscard]] std::string save() const;
    Load load(platform::ByteSpan bytes);
    // The channels of a sound file that are not in `present`, as absent
    // ones: those whose newest minute lies within 7 days of `now`, newest
    // first, at most kAbsentLimit. Each is absent since `now`, or since the
    // time the file says for one that was missing before.
    static std::vector<HistoryChannel> absentChannels(platform::ByteSpan bytes,
                                                      const std::vector<HistoryChannel>& present,
                                                      std::int64_t now);

private:
    // A channel's running figures, beside its rings. Times are history's
    // own (the wall clock's less shift_).
    struct Tier {
        std::uint32_t second = 0;  // newest second in the hour ring, 0: none
        std::uint32_t minute = 0;  // the open minute, 0: none
        std::int64_t sum = 0;      // the open minute's readings
        std::uint16_t count = 0;
        std::int16_t min = 0, max = 0;
    };
    // A channel's rings in pages_: the hour's slots, then a record of 5 bytes
    // a minute (min, max, the mean's place), side by side so that a day of
    // minutes lies in two pages. A slot holds its value with the sign bit
    // flipped, so an untouched (zero) slot reads as kEmpty.
    static std::uint16_t load16(const std::uint8_t* p) {
        std::uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    // Writes only a value that differs: emptying an untouched page leaves it untouched.
    static void store16(std::uint8_t* p, std::uint16_t v) {
        if (load16(p) != v) std::memcpy(p, &v, sizeof v);
    }
    static constexpr std::size_t kMinuteBytes = 5;
    struct MinuteSlot {
        std::uint8_t* at;
        [[nodiscard]] std::uint16_t lo() const { return load16(at); }
        [[nodiscard]] std::uint16_t hi() const { return load16(at + 2); }
        [[nodiscard]] std::uint8_t place() const { return at[4]; }
        void set(std::uint16_t lo, std::uint16_t hi, std::uint8_t place) const {
            store16(at, lo);
            store16(at + 2, hi);
            if (at[4] != place) at[4] = place;
        }
    };
    struct Rings {
        std::uint16_t* hour;
        std::uint8_t* minutes;
        [[nodiscard]] MinuteSlot minute(std::size_t i) const { return {minutes + i * kMinuteBytes}; }
    };
    static constexpr std::uint16_t code(std::int16_t v) {
        return static_cast<std::uint16_t>(static_cast<std::uint16_t>(v) ^ 0x8000U);
    }
    static constexpr std::int16_t valueOfCode(std::uint16_t c) { return static_cast<std::int16_t>(c ^ 0x8000U); }
    static constexpr std::size_t kRingBytes = kHourSlots * 2 + kMinuteSlots * kMinuteBytes;
    [[nodiscard]] Rings rings(std::size_t c) const;
    void advance(std::size_t c, std::int64_t second);
    void closeMinute(std::size_t c);
    void reset(std::size_t c);
    [[nodiscard]] float valueOf(int c, std::int16_t stored) const;
    // The step of channel c made `scale` steps a unit: every value kept is
    // taken into it, rounded when it is coarser.
    void rescale(std::size_t c, std::uint16_t scale);
    // Whether every value kept fits in int16 at `scale`.
    [[nodiscard]] bool fits(std::size_t c, std::uint16_t scale) const;
    // The wall time of history's own second (and back).
    [[nodiscard]] std::int64_t wall(std::int64_t own) const { return own + shift_; }
    [[nodiscard]] std::int64_t own(std::int64_t wallSecond) const { return wallSecond - shift_; }
    // Checks a file's bytes whole, and hands each channel's record to each
    // (when given); moved hears the seconds the file's history was moved by.
    struct Parsed;
    static Load parse(platform::ByteSpan bytes, std::int64_t* moved, const std::function<void(const Parsed&)>& each);
    void take(const Parsed& p, std::size_t c);

    std::vector<HistoryChannel> channels_;
    std::vector<std::uint16_t> ownScale_;  // each channel's finest steps, as made
    std::vector<Tier> tiers_;
    ZeroPages pages_;
    std::uint64_t revision_ = 0;
    std::int64_t shift_ = 0;  // the wall clock less history's own seconds
};

constexpr std::size_t History::bytesPerChannel() { return kRingBytes + sizeof(Tier); }

// Feeds history from the polling cycle at the clock's time: a value for
// each read of a watched channel, nothing for a failed read (a gap). The
// wall clock is held against the clock's elapsed time at every reading: a
// step of the wall clock moves the history with it.
class HistoryFeed {
public:
    // A step smaller than this is the clocks' drift, or a rounding.
    static constexpr std::chrono::seconds kStep{10};
    HistoryFeed(const Clock& clock, History& history) : clock_(clock), history_(history) {}
    void reading(int channel, std::optional<float> value);

private:
    const Clock& clock_;
    History& history_;
    std::optional<std::chrono::milliseconds> lastOffset_;  // the wall clock less elapsed time
};

// The history as CSV: "time,channel,value,unit" and a row per reading in
// time order, then "minute,channel,min,max,mean,unit" and a row per minute,
// and, when a channel of the file was missing at this start,
// "absent since,channel,kept until" and a row for each. Times are local, ISO
// 8601 with the offset.
void writeHistoryCsv(const History& history, const std::function<void(std::string_view)>& out);

// A value in the channel's steps, without trailing zeros: "45", "5.1", "12.05".
std::string historyValueText(float value, std::uint16_t scale);

}  // namespace velmon
