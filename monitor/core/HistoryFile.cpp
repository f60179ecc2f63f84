/*
 * Turns a History into one binary file and back, and keeps that file in the folder it was given.
 * save writes a header, one record per kept channel and a trailing FNV-1a hash. parse checks the
 * header, the hash and each record, and hands each record to a callback. load runs parse once only
 * to check the file, and a second time to fill the history through take. HistoryFile reads the
 * file up to a size limit, sets aside a file that fails the checks, reports a failure only once
 * until it clears, and writes the CSV export.
 */
#include "HistoryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AtomicFile.h"
#include "ChannelCatalog.h"
#include "platform/RegularFile.h"

namespace velmon {
namespace {

// Every file opens with these bytes; parse calls a file without them Foreign, not Damaged.
constexpr std::string_view kMagic = "VELMONHI";
// Version 2 adds the clock shift, the caption, the unit and absentSince; parse still reads version
// 1, which leaves them empty or zero.
constexpr std::uint32_t kVersion = 2;
// Keys are cut to this length on write and refused above it on read; captions and units use
// kTextLimit, so every length fits the one length byte.
constexpr std::size_t kKeyLimit = 64;
constexpr std::size_t kTextLimit = 255;
// More channels than any machine has: a count beyond it is no history of ours.
constexpr std::uint32_t kChannelLimit = 1024;
// Further than any clock was ever set: a move beyond it is no history of ours.
constexpr std::int64_t kMoveLimit = std::int64_t{1} << 34;

// All numbers are little-endian, low byte first: put16 of 0x1234 appends 0x34 then 0x12, and the
// wider writers build on it.
void put8(std::string& out, std::uint8_t v) { out.push_back(static_cast<char>(v)); }
void put16(std::string& out, std::uint16_t v) {
    put8(out, static_cast<std::uint8_t>(v));
    put8(out, static_cast<std::uint8_t>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}
void put64(std::string& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}
// A text of at most kTextLimit bytes, cut where a character begins.
void putText(std::string& out, std::string_view text, std::size_t limit) {
    // The cut walks back over UTF-8 continuation bytes (10xxxxxx). With limit 3 and "ab°" (a, b,
    // C2, B0), text[3] is B0, so cut drops to 2 and "ab" is written.
    if (text.size() > limit) {
        std::size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) --cut;
        text = text.substr(0, cut);
    }
    put8(out, static_cast<std::uint8_t>(text.size()));
    out.append(text);
}

// Refuses a missing length byte, a length over the limit, or fewer bytes left than the length; an
// empty text is accepted here and judged by the caller.
std::optional<std::string> takeText(platform::ByteCursor& in, std::size_t limit) {
    const auto length = in.u8();
    if (!length || *length > limit || !in.span().contains(in.pos(), *length)) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(in.span().data() + in.pos()), *length);
    in.skip(*length);
    return text;
}

bool knownScale(std::uint16_t scale) { return scale == 1 || scale == 10 || scale == 100 || scale == 1000; }

// Makes each prefix that ends before a slash, then the whole path. The search starts at index 1,
// so a leading "/" gives no empty or root part. For "/a/b" it makes "/a", then "/a/b". Existing
// folders pass; the first other mkdir error is returned, else 0.
int makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) return 0;
    }
}

}  // namespace

// 32-bit FNV-1a. save appends it over every byte before it, and parse checks the last four bytes
// against the rest.
std::uint32_t historyHash(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h = 2166136261U;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 16777619U;
    }
    return h;
}

// One channel's record as the file holds it.
struct History::Parsed {
    std::string key, caption, unit;
    std::uint16_t scale = 0;
    std::uint32_t absentSince = 0;
    std::uint32_t second = 0, minute = 0;
    std::int64_t sum = 0;
    std::uint16_t count = 0;
    // Stored as raw 16-bit patterns; save writes the tier's min and max as unsigned, and parse
    // casts them back.
    std::int16_t lo = 0, hi = 0;
    platform::ByteSpan rings;  // the hour ring, the minutes' min, max and places
};

// newest is the latest minute over all channels, so an absent channel's age is measured against
// the newest data in the history, not against the clock.
std::string History::save() const {
    std::uint32_t newest = 0;
    for (const Tier& s : tiers_) newest = std::max(newest, s.minute);
    // An absent channel is written while its minutes are within the 7 days.
    std::vector<std::size_t> kept;
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        // A channel with no minute, or whose last minute is kMinuteSlots or more behind newest,
        // has nothing left in the minute window. Only absent channels are dropped for it; present
        // ones are always written.
        const bool gone = tiers_[c].minute == 0 || std::int64_t{tiers_[c].minute} + kMinuteSlots <= newest;
        if (channels_[c].absentSince == 0 || !gone) kept.push_back(c);
    }
    std::string out;
    out.reserve(32 + kept.size() * (bytesPerChannel() + 96));
    out.append(kMagic);
    put32(out, kVersion);
    put32(out, static_cast<std::uint32_t>(kept.size()));
    put32(out, kHourSlots);
    put32(out, kMinuteSlots);
    // The signed shift goes out as its two's complement bit pattern; parse rebuilds it from two
    // 32-bit halves.
    put64(out, static_cast<std::uint64_t>(shift_));
    for (const std::size_t c : kept) {
        const Tier& s = tiers_[c];
        const Rings r = rings(c);
        const HistoryChannel& ch = channels_[c];
        putText(out, ch.key, kKeyLimit);
        putText(out, ch.caption, kTextLimit);
        putText(out, ch.unit, kTextLimit);
        put16(out, ch.scale);
        // absentSince is clamped into the 32-bit field, so a negative time becomes 0, which reads
        // back as present.
        put32(out, static_cast<std::uint32_t>(std::clamp<std::int64_t>(ch.absentSince, 0, UINT32_MAX)));
        put32(out, s.second);
        put32(out, s.minute);
        put64(out, static_cast<std::uint64_t>(s.sum));
        put16(out, s.count);
        put16(out, static_cast<std::uint16_t>(s.min));
        put16(out, static_cast<std::uint16_t>(s.max));
        // The file keeps the values as they are; only memory flips their sign bit.
        for (int i = 0; i < kHourSlots; ++i) put16(out, static_cast<std::uint16_t>(valueOfCode(r.hour[i])));
        for (std::size_t i = 0; i < std::size_t{kMinuteSlots}; ++i)
            put16(out, static_cast<std::uint16_t>(valueOfCode(r.minute(i).lo())));
        for (std::size_t i = 0; i < std::size_t{kMinuteSlots}; ++i)
            put16(out, static_cast<std::uint16_t>(valueOfCode(r.minute(i).hi())));
        for (std::size_t i = 0; i < std::size_t{kMinuteSlots}; ++i) put8(out, r.minute(i).place());
    }
    // Appended last, so the hash covers the header and every record.
    put32(out, historyHash(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
    return out;
}

History::Load History::parse(platform::ByteSpan bytes, std::int64_t* moved,
                             const std::function<void(const Parsed&)>& each) {
    // Foreign means the bytes are some other format or layout, and Damaged means ours but cut
    // short or inconsistent. The caller uses the difference to choose the report text.
    if (!bytes.matches(0, kMagic)) return Load::Foreign;
    platform::ByteCursor in(bytes, kMagic.size());
    const auto version = in.u32le();
    if (!version) return Load::Damaged;
    if (*version != 1 && *version != kVersion) return Load::Foreign;
    const auto count = in.u32le();
    const auto hourSlots = in.u32le();
    const auto minuteSlots = in.u32le();
    if (!count || !hourSlots || !minuteSlots) return Load::Damaged;
    // The ring sizes are fixed when the program is built, so a file made with other slot counts
    // cannot be mapped and counts as Foreign.
    if (*hourSlots != kHourSlots || *minuteSlots != kMinuteSlots || *count > kChannelLimit) return Load::Foreign;
    std::int64_t shift = 0;
    if (*version >= 2) {
        const auto low = in.u32le();
        const auto high = in.u32le();
        if (!low || !high) return Load::Damaged;
        shift = static_cast<std::int64_t>(static_cast<std::uint64_t>(*low) | (static_cast<std::uint64_t>(*high) << 32));
        // The shift must be whole minutes and within ±2^34 seconds, or the file is Damaged.
        if (shift % 60 != 0 || shift > kMoveLimit || shift < -kMoveLimit) return Load::Damaged;
    }
    if (bytes.size() < 4) return Load::Damaged;
    const std::size_t body = bytes.size() - 4;
    // The header is read from the whole buffer before this check. The records are then read
    // through cur, which ends before the hash, so a record cannot run into it.
    if (historyHash(bytes.data(), body) != bytes.u32le(body)) return Load::Damaged;
    platform::ByteCursor cur(*bytes.sub(0, body), in.pos());
    // moved is set only once the hash holds, so a bad file never changes the caller's shift.
    if (moved != nullptr) *moved = shift;

    // One Parsed is reused for every record. Caption and unit are cleared each time, so a version
    // 1 record does not inherit the previous record's text.
    Parsed p;
    for (std::uint32_t n = 0; n < *count; ++n) {
        const auto key = takeText(cur, kKeyLimit);
        if (!key || key->empty()) return Load::Damaged;
        p.key = *key;
        p.caption.clear();
        p.unit.clear();
        if (*version >= 2) {
            const auto caption = takeText(cur, kTextLimit);
            // The unit is read only when the caption was read, so a failure in either ends the
            // parse as Damaged.
            const auto unit = caption ? takeText(cur, kTextLimit) : std::nullopt;
            if (!unit) return Load::Damaged;
            p.caption = *caption;
            p.unit = *unit;
        }
        const auto scale = cur.u16le();
        const auto absent = *version >= 2 ? cur.u32le() : std::optional<std::uint32_t>(0);
        const auto second = cur.u32le();
        const auto minute = cur.u32le();
        const auto sumLow = cur.u32le();
        const auto sumHigh = cur.u32le();
        const auto sumCount = cur.u16le();
        const auto lo = cur.u16le();
        const auto hi = cur.u16le();
        if (!scale || !absent || !second || !minute || !sumLow || !sumHigh || !sumCount || !lo || !hi)
            return Load::Damaged;
        // Times that do not belong together are no history Velmon wrote.
        if (*minute != *second / 60) return Load::Damaged;
        // The rings hold 2 bytes per hour slot and 5 per minute slot (min, max, place). A shorter
        // remainder is Damaged.
        const auto rings = cur.span().sub(cur.pos(), kHourSlots * 2 + kMinuteSlots * 5);
        if (!rings) return Load::Damaged;
        cur.skip(rings->size());
        p.scale = *scale;
        p.absentSince = *absent;
        p.second = *second;
        p.minute = *minute;
        p.sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(*sumLow) | (static_cast<std::uint64_t>(*sumHigh) << 32));
        p.count = *sumCount;
        p.lo = static_cast<std::int16_t>(*lo);
        p.hi = static_cast<std::int16_t>(*hi);
        p.rings = *rings;
        // A null callback makes the pass a check only.
        if (each) each(p);
    }
    // Bytes left between the last record and the hash mean the count was wrong.
    if (cur.remaining() != 0) return Load::Damaged;
    return Load::Loaded;
}

void History::take(const Parsed& p, std::size_t c) {
    // A key the file holds twice ends as its last entry, as if written over.
    reset(c);
    Tier& s = tiers_[c];
    const Rings r = rings(c);
    s.second = p.second;
    s.minute = p.minute;
    s.sum = p.sum;
    s.count = p.count;
    s.min = p.lo;
    s.max = p.hi;
    platform::ByteCursor data(p.rings, 0);
    // Only what holds a value is written: the pages of empty slots stay untouched.
    for (int i = 0; i < kHourSlots; ++i)
        if (const std::uint16_t v = code(static_cast<std::int16_t>(*data.u16le())); v != 0) r.hour[i] = v;
    // Offset 0 of a minute entry holds its min and offset 2 its max. The outer loop reads every
    // min and then every max, matching save's order.
    for (const std::size_t field : {std::size_t{0}, std::size_t{2}})
        for (std::size_t i = 0; i < std::size_t{kMinuteSlots}; ++i)
            store16(r.minute(i).at + field, code(static_cast<std::int16_t>(*data.u16le())));
    for (std::size_t i = 0; i < std::size_t{kMinuteSlots}; ++i)
        if (const std::uint8_t v = *data.u8(); v != 0) r.minute(i).at[4] = v;
    // Into the channel's own steps: finer only as far as every value fits.
    channels_[c].scale = p.scale;
    // A file kept in finer steps than this machine's own is brought down to the machine's scale.
    if (p.scale > ownScale_[c]) {
        rescale(c, ownScale_[c]);
        return;
    }
    // Otherwise it tries each step from the machine's own scale toward the file's, finest first,
    // and takes the first that every value fits. With own 1000 and file 10 it tries 1000, then
    // 100; if neither fits, the channel stays at 10.
    for (std::uint16_t finer = ownScale_[c]; finer > p.scale; finer = static_cast<std::uint16_t>(finer / 10)) {
        if (fits(c, finer)) {
            rescale(c, finer);
            return;
        }
    }
}

History::Load History::load(platform::ByteSpan bytes) {
    // The first pass only looks; the history changes only for a sound file.
    const Load looked = parse(bytes, nullptr, {});
    if (looked != Load::Loaded) return looked;
    // Clearing waits until the first pass has passed, so a bad file leaves the current history
    // unchanged.
    clear();
    std::int64_t moved = 0;
    parse(bytes, &moved, [this](const Parsed& p) {
        int c = 0;
        while (c < channelCount() && channels_[slot(c)].key != p.key) ++c;
        // A channel this machine no longer has, or one kept in steps no
        // Velmon writes, is left out.
        if (c < channelCount() && knownScale(p.scale)) take(p, slot(c));
    });
    shift_ = moved;
    return Load::Loaded;
}

// Finds channels the file holds but `present` lacks. They are kept only if their scale is known,
// they hold a reading, and their newest minute is still in the window. They are returned newest
// first, at most kAbsentLimit of them.
std::vector<HistoryChannel> History::absentChannels(platform::ByteSpan bytes,
                                                    const std::vector<HistoryChannel>& present,
                                                    std::int64_t now) {
    struct Found {
        HistoryChannel channel;
        std::int64_t newest;  // wall minute
    };
    std::vector<Found> found;
    // Built once on first call and shared by all later calls.
    static const std::vector<HistoryChannel> board = boardHistoryChannels();
    std::int64_t moved = 0;
    const Load result = parse(bytes, &moved, [&](const Parsed& p) {
        const auto same = [&p](const HistoryChannel& h) { return h.key == p.key; };
        if (std::any_of(present.begin(), present.end(), same) || !knownScale(p.scale) || p.second == 0) return;
        // A file that records no absence time gets `now`, so the channel counts as absent from
        // this start.
        HistoryChannel h{p.key, p.caption, p.unit, p.scale, p.absentSince != 0 ? p.absentSince : now};
        // A file of the first version names neither: the twelve's own, or the
        // key and the unit its steps were kept in.
        if (const auto b = std::find_if(board.begin(), board.end(), same); b != board.end() && h.caption.empty()) {
            h.caption = b->caption;
            h.unit = b->unit;
        }
        if (h.caption.empty()) h.caption = h.key;
        if (h.unit.empty()) h.unit = p.scale == 1 ? "RPM" : p.scale == 10 ? "°C" : "V";
        // The scale follows the unit when the unit is one of the three known ones; any other unit
        // keeps the file's scale.
        h.scale = h.unit == "RPM" ? kFanScale : h.unit == "°C" ? kTempScale : h.unit == "V" ? kVoltScale : p.scale;
        // The file's minute plus its shift gives wall time: minute 1000 with a shift of -120 s
        // gives 998.
        const std::int64_t newest = std::int64_t{p.minute} + moved / 60;
        // An earlier record with the same key is dropped, so the last record for a key wins, as in
        // load.
        found.erase(std::remove_if(found.begin(), found.end(), [&](const Found& f) { return f.channel.key == p.key; }),
                    found.end());
        // Only a channel whose newest minute is after now/60 - kMinuteSlots is kept.
        if (newest > now / 60 - kMinuteSlots) found.push_back({std::move(h), newest});
    });
    if (result != Load::Loaded) return {};
    // Newest first, the file's order among equals. Not std::stable_sort: GCC 12's
    // temporary buffer trips AddressSanitizer's alloc-dealloc check.
    std::vector<std::size_t> order(found.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&found](std::size_t a, std::size_t b) {
        // Ties on newest fall back to the index, which keeps the file's order among equals as a
        // stable sort would.
        return found[a].newest != found[b].newest ? found[a].newest > found[b].newest : a < b;
    });
    std::vector<HistoryChannel> out;
    for (std::size_t i = 0; i < order.size() && i < kAbsentLimit; ++i) out.push_back(std::move(found[order[i]].channel));
    return out;
}

HistoryFile::HistoryFile(std::string folder, std::function<void(const std::string&)> report)
    : folder_(std::move(folder)), report_(std::move(report)) {
    // With no folder, path_ stays empty; read then finds nothing and save returns false.
    if (!folder_.empty()) path_ = folder_ + "/history.bin";
}

// Reads at most limit bytes. Callers ask for one byte more than they accept, so a larger file
// shows up as too big.
std::optional<std::vector<std::uint8_t>> HistoryFile::read(std::size_t limit) {
    if (path_.empty()) return std::nullopt;
    removeStaleTemporaries(path_, false);
    const platform::RegularFile file = platform::openRegularFile(path_, O_RDONLY, false);
    if (!file.ok()) {
        // No file yet is the normal first start and is not reported.
        if (file.refusal == platform::OpenRefusal::Error && file.error == ENOENT) return std::nullopt;  // none yet
        if (file.refusal == platform::OpenRefusal::Link) {
            // The link is left as it is until a save replaces it with a file.
            if (!linkSaid_ && report_)
                report_("velmon: the history file " + path_ + " is a symbolic link, which Velmon does not follow; "
                        "history starts afresh and is kept in a file of its own in its place");
            // The link is reported only once; later reads stay silent.
            linkSaid_ = true;
            return std::nullopt;
        }
        // "it is not a plain file (a FIFO)" as "is not a plain file (a FIFO)".
        putAside(file.refusal == platform::OpenRefusal::NotRegular ? platform::refusalText(path_, file).substr(3)
                                                                   : "cannot be read (" + platform::refusalText(path_, file) + ")");
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(limit);
    std::size_t got = 0;
    // Reads until limit, end of file or an error, retrying on EINTR. A read error just leaves
    // fewer bytes, which the size and hash checks then judge.
    while (got < limit) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(file.fd);
    bytes.resize(got);
    return bytes;
}

void HistoryFile::putAside(const std::string& what) {
    const std::string aside = setAsideNumbered(path_, {}, true);
    // errno is taken right away so the report shows setAsideNumbered's failure. An empty name
    // means nothing was set aside.
    const int error = errno;
    if (report_)
        report_("velmon: the history file " + path_ + " " + what +
                (aside.empty() ? "; it could not be put aside (" + std::string(std::strerror(error)) + ")"
                               : "; it is kept as " + aside) +
                " and history starts afresh");
}

namespace {
std::string whatIsWrong(History::Load result) {
    return result == History::Load::Foreign ? "is not a history file of this Velmon" : "is damaged";
}
// A sound file is about 58 KB a channel; one many times larger is not ours.
std::size_t sizeLimit(std::size_t channels) { return 32 + (channels + 64 + History::kAbsentLimit) * 60 * 1024; }
}  // namespace

void HistoryFile::load(History& history) {
    const std::size_t limit = sizeLimit(static_cast<std::size_t>(history.channelCount()));
    const auto bytes = read(limit + 1);
    if (!bytes) return;
    History::Load result = History::Load::Damaged;
    // A file over the limit is never parsed; it is treated as Damaged and set aside.
    if (bytes->size() <= limit) result = history.load(platform::ByteSpan(bytes->data(), bytes->size()));
    if (result != History::Load::Loaded) putAside(whatIsWrong(result));
}

// absentChannels runs before the History is built, so channels gone from this machine get slots
// and their rows load with the rest.
History HistoryFile::open(std::vector<HistoryChannel> channels, std::int64_t now) {
    const std::size_t limit = sizeLimit(channels.size());
    const auto bytes = read(limit + 1);
    if (!bytes) return History(std::move(channels));
    const platform::ByteSpan span(bytes->data(), bytes->size());
    if (bytes->size() <= limit)
        for (HistoryChannel& h : History::absentChannels(span, channels, now)) channels.push_back(std::move(h));
    History history(std::move(channels));
    const History::Load result = bytes->size() <= limit ? history.load(span) : History::Load::Damaged;
    if (result != History::Load::Loaded) {
        putAside(whatIsWrong(result));
        return history;
    }
    // A nonzero move is negative seconds, so it is negated to report a positive span.
    if (const std::int64_t moved = history.endBefore(now); moved != 0 && report_)
        report_("velmon: the clock is set before the history's newest reading; the history is moved back by " +
                spanText(std::chrono::seconds(-moved)) + " to keep it in time order");
    return history;
}

std::string HistoryFile::write(const std::string& folder, const std::string& path, const std::string& bytes) {
    if (path.empty()) return "neither XDG_STATE_HOME nor HOME is set";
    // Missing folders are made first; their error text is returned in place of writing.
    if (const int error = makeFolders(folder); error != 0) return std::strerror(error);
    // The file is Velmon's own: a link in its place is replaced, never followed.
    return replaceFileWhole(path, bytes, {.followLink = false});
}

// An empty reason means the save worked and re-arms the report; a run of failures is reported
// once, until a save succeeds.
bool HistoryFile::saved(const std::string& why) {
    if (why.empty()) {
        saveFailSaid_ = false;
        return true;
    }
    if (!saveFailSaid_ && report_) report_("velmon: the history cannot be kept in " + path_ + ": " + why);
    saveFailSaid_ = true;
    return false;
}

bool HistoryFile::save(const History& history) {
    if (path_.empty()) return false;
    return saved(write(folder_, path_, history.save()));
}

std::string exportHistoryCsv(const History& history, const std::string& path) {
    const platform::RegularFile file = platform::openRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC, true, 0666);
    if (!file.ok()) return "cannot write " + path + ": " + platform::refusalText(path, file);
    // fdopen takes over the descriptor, so only the error path closes it directly; otherwise
    // fclose does.
    std::FILE* out = ::fdopen(file.fd, "w");
    if (out == nullptr) {
        const int error = errno;
        ::close(file.fd);
        return "cannot write " + path + ": " + std::strerror(error);
    }
    int error = 0;
    writeHistoryCsv(history, [&](std::string_view text) {
        // Only the first write error is kept, and every later write is skipped.
        if (error == 0 && std::fwrite(text.data(), 1, text.size(), out) != text.size()) error = errno;
    });
    if (std::fflush(out) != 0 && error == 0) error = errno;
    // fclose runs even after an earlier error, so the stream is always released.
    if (std::fclose(out) != 0 && error == 0) error = errno;
    if (error != 0) return "cannot write " + path + ": " + std::strerror(error);
    return {};
}

}  // namespace velmon
