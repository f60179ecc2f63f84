#include "HistoryFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "AtomicFile.h"
#include "ChannelCatalog.h"
#include "platform/Files.h"

namespace velmon {
namespace {

constexpr std::string_view kMagic = "VELMONHI";
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kKeyLimit = 64;
// More channels than any machine has: a count beyond it is no history of ours.
constexpr std::uint32_t kChannelLimit = 1024;

void put8(std::string& out, std::uint8_t v) { out.push_back(static_cast<char>(v)); }
void put16(std::string& out, std::uint16_t v) {
    put8(out, static_cast<std::uint8_t>(v));
    put8(out, static_cast<std::uint8_t>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

int makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) return 0;
    }
}

}  // namespace

std::uint32_t historyHash(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h = 2166136261U;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 16777619U;
    }
    return h;
}

std::string History::save() const {
    std::string out;
    out.reserve(24 + tiers_.size() * (bytesPerChannel() + 96));
    out.append(kMagic);
    put32(out, kVersion);
    put32(out, static_cast<std::uint32_t>(channels_.size()));
    put32(out, kHourSlots);
    put32(out, kMinuteSlots);
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const Tier& s = tiers_[c];
        const Rings r = rings(c);
        const std::string key = channels_[c].key.substr(0, kKeyLimit);
        put8(out, static_cast<std::uint8_t>(key.size()));
        out.append(key);
        put16(out, channels_[c].scale);
        put32(out, s.second);
        put32(out, s.minute);
        const auto sum = static_cast<std::uint64_t>(s.sum);
        put32(out, static_cast<std::uint32_t>(sum));
        put32(out, static_cast<std::uint32_t>(sum >> 32));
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
    put32(out, historyHash(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
    return out;
}

History::Load History::load(platform::ByteSpan bytes) {
    // The first pass only looks; the history changes only for a sound file.
    const Load looked = parse(bytes, false);
    if (looked != Load::Loaded) return looked;
    clear();
    return parse(bytes, true);
}

History::Load History::parse(platform::ByteSpan bytes, bool apply) {
    if (!bytes.matches(0, kMagic)) return Load::Foreign;
    platform::ByteCursor in(bytes, kMagic.size());
    const auto version = in.u32le();
    if (!version) return Load::Damaged;
    if (*version != kVersion) return Load::Foreign;
    const auto count = in.u32le();
    const auto hourSlots = in.u32le();
    const auto minuteSlots = in.u32le();
    if (!count || !hourSlots || !minuteSlots) return Load::Damaged;
    if (*hourSlots != kHourSlots || *minuteSlots != kMinuteSlots || *count > kChannelLimit) return Load::Foreign;
    if (bytes.size() < 4) return Load::Damaged;
    const std::size_t body = bytes.size() - 4;
    if (historyHash(bytes.data(), body) != bytes.u32le(body)) return Load::Damaged;
    platform::ByteCursor cur(*bytes.sub(0, body), in.pos());

    for (std::uint32_t n = 0; n < *count; ++n) {
        const auto keyLength = cur.u8();
        if (!keyLength || *keyLength > kKeyLimit || !cur.span().contains(cur.pos(), *keyLength)) return Load::Damaged;
        const std::string key(reinterpret_cast<const char*>(cur.span().data() + cur.pos()), *keyLength);
        cur.skip(*keyLength);
        const auto scale = cur.u16le();
        const auto second = cur.u32le();
        const auto minute = cur.u32le();
        const auto sumLow = cur.u32le();
        const auto sumHigh = cur.u32le();
        const auto sumCount = cur.u16le();
        const auto lo = cur.u16le();
        const auto hi = cur.u16le();
        if (!scale || !second || !minute || !sumLow || !sumHigh || !sumCount || !lo || !hi) return Load::Damaged;
        // Times that do not belong together are no history Velmon wrote.
        if (*minute != *second / 60) return Load::Damaged;
        const std::size_t dataStart = cur.pos();
        if (!cur.skip(kHourSlots * 2 + kMinuteSlots * 5)) return Load::Damaged;
        if (!apply) continue;

        int c = 0;
        while (c < channelCount() && channels_[slot(c)].key != key) ++c;
        // A channel this machine no longer has, or one kept in other steps, is left out.
        if (c == channelCount() || channels_[slot(c)].scale != *scale) continue;
        // A key the file holds twice ends as its last entry, as if written over.
        reset(slot(c));
        Tier& s = tiers_[slot(c)];
        const Rings r = rings(slot(c));
        s.second = *second;
        s.minute = *minute;
        s.sum = static_cast<std::int64_t>(static_cast<std::uint64_t>(*sumLow) |
                                          (static_cast<std::uint64_t>(*sumHigh) << 32));
        s.count = *sumCount;
        s.min = static_cast<std::int16_t>(*lo);
        s.max = static_cast<std::int16_t>(*hi);
        platform::ByteCursor data(cur.span(), dataStart);
        // Only what holds a value is written: the pages of empty slots stay untouched.
        for (int i = 0; i < kHourSlots; ++i)
            if (const std::uint16_t v = code(static_cast<std::int16_t>(*data.u16le())); v != 0) r.hour[i] = v;
        for (const std::size_t field : {std::size_t{0}, std::size_t{2}})
            for (std::size_t i = 0; i < std::size_t{kMinuteSlots}; ++i)
                store16(r.minute(i).at + field, code(static_cast<std::int16_t>(*data.u16le())));
        for (std::size_t i = 0; i < std::size_t{kMinuteSlots}; ++i)
            if (const std::uint8_t v = *data.u8(); v != 0) r.minute(i).at[4] = v;
    }
    if (cur.remaining() != 0) return Load::Damaged;
    return Load::Loaded;
}

HistoryFile::HistoryFile(std::string folder, std::function<void(const std::string&)> report)
    : folder_(std::move(folder)), report_(std::move(report)) {
    if (!folder_.empty()) path_ = folder_ + "/history.bin";
}

void HistoryFile::load(History& history) {
    if (path_.empty()) return;
    removeStaleTemporaries(path_);
    // A sound file is about 57 KB a channel; one many times larger is not ours.
    const std::size_t limit = 24 + static_cast<std::size_t>(history.channelCount() + 64) * 60 * 1024;
    const auto bytes = platform::readFilePrefix(path_, limit + 1);
    if (!bytes) return;  // none yet
    History::Load result = History::Load::Damaged;
    if (bytes->size() <= limit) result = history.load(platform::ByteSpan(bytes->data(), bytes->size()));
    if (result == History::Load::Loaded) return;
    const std::string aside = path_ + ".bad";
    const bool moved = std::rename(path_.c_str(), aside.c_str()) == 0;
    const char* what = result == History::Load::Foreign ? "is not a history file of this Velmon" : "is damaged";
    if (report_)
        report_("velmon: the history file " + path_ + " " + what +
                (moved ? "; it is kept as " + aside : "; it could not be put aside (" + std::string(std::strerror(errno)) + ")") +
                " and history starts afresh");
}

bool HistoryFile::save(const History& history) {
    if (path_.empty()) return false;
    std::string why;
    if (const int error = makeFolders(folder_); error != 0) why = std::strerror(error);
    else why = replaceFileWhole(path_, history.save());
    if (why.empty()) {
        saveFailSaid_ = false;
        return true;
    }
    if (!saveFailSaid_ && report_) report_("velmon: the history cannot be kept in " + path_ + ": " + why);
    saveFailSaid_ = true;
    return false;
}

std::string exportHistoryCsv(const History& history, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "we");
    if (out == nullptr) return "cannot write " + path + ": " + std::strerror(errno);
    int error = 0;
    writeHistoryCsv(history, [&](std::string_view text) {
        if (error == 0 && std::fwrite(text.data(), 1, text.size(), out) != text.size()) error = errno;
    });
    if (std::fflush(out) != 0 && error == 0) error = errno;
    if (std::fclose(out) != 0 && error == 0) error = errno;
    if (error != 0) return "cannot write " + path + ": " + std::strerror(error);
    return {};
}

}  // namespace velmon
