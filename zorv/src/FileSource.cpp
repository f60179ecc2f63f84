#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <ctime>

#include "platform/Files.h"
#include "Source.h"

namespace zorv {

std::optional<double> numberFromText(std::string_view text, Channel channel) {
    std::optional<std::string> value;
    for (const auto& [k, v] : parseKeyValues(text))
        if (k == channelName(channel)) value = v;  // the last line wins
    if (!value || value->empty()) return std::nullopt;
    const char* begin = value->c_str();
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(begin, &end);
    // The whole value must be a number; "12abc" or "fast" read 0. strtod's
    // ERANGE on huge numbers still gives ±HUGE_VAL, which clamps.
    if (end == begin || *end != '\0' || std::isnan(number)) return 0.0;
    return number;
}

std::optional<std::int16_t> valueFromText(std::string_view text, Channel channel) {
    const auto number = numberFromText(text, channel);
    if (!number) return std::nullopt;
    return clamp16(*number);
}

std::int16_t readingFromText(std::string_view text, Channel channel) { return valueFromText(text, channel).value_or(0); }

std::uint32_t channelsSetInText(std::string_view text) {
    std::uint32_t mask = 0;
    for (const auto& [k, v] : parseKeyValues(text)) {
        const auto channel = channelFromName(k);
        if (!channel) continue;
        const std::uint32_t bit = 1u << static_cast<int>(*channel);
        if (v.empty())
            mask &= ~bit;  // the last line wins, as for the reading
        else
            mask |= bit;
    }
    return mask;
}

std::string readSmallFile(const std::string& path) {
    // A readings or scenario file is a few dozen lines; past 64 KiB it is not one.
    return platform::readTextPrefix(path, 64 * 1024).value_or(std::string());
}

const std::string& FileSource::text() {
#ifdef _WIN32
    // No inode or nanosecond times to go by: read at every look, as always.
    text_ = readSmallFile(path_);
    loaded_ = platform::readTextPrefix(path_, 1).has_value();
    return text_;
#else
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        text_.clear();
        loaded_ = false;
        return text_;
    }
    const std::array<long long, 7> stamp{static_cast<long long>(st.st_dev), static_cast<long long>(st.st_ino),
                                         static_cast<long long>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                                         st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    if (loaded_ && !racy_ && stamp == stamp_) return text_;
    text_ = readSmallFile(path_);
    stamp_ = stamp;
    loaded_ = true;
    // A write within the file system's clock tick after this read would leave
    // the stamp as it is: until the stamp is older than any tick, read anyway.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    auto ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; };
    racy_ = ns(now) - std::max(ns(st.st_mtim), ns(st.st_ctim)) < 1000000000LL;
    return text_;
#endif
}

const std::string& FileSource::textForPass(Channel channel) {
    readSinceMask_ = true;
    const std::uint32_t bit = 1u << static_cast<int>(channel);
    if (pass_ != 0 && !(pass_ & bit)) {
        pass_ |= bit;
        return text_;
    }
    pass_ = bit;
    return text();
}

std::int16_t FileSource::read(Channel channel) {
    const auto number = numberFromText(textForPass(channel), channel);
    const std::uint32_t bit = 1u << static_cast<int>(channel);
    if (number) seen_ |= bit;
    // A name the file never set is an absent channel, not a failure.
    if (!number && !(seen_ & bit)) {
        noteRead(channel, true);
        return 0;
    }
    // The file holds millivolts; what a sensor can have is judged in volts.
    const double scale = kindOf(channel) == ChannelKind::Volt ? 1000.0 : 1.0;
    const auto value = judged(channel, number ? std::optional<double>(*number / scale) : std::nullopt);
    return value ? clamp16(*value * scale) : 0;
}

Source::Trouble FileSource::trouble() {
    if (platform::readTextPrefix(path_, 1)) return {};
    return {"The readings file " + path_ + " (source file:" + path_ + ") cannot be read. Create it, or choose "
            "another source in zorv.conf or ZORV_SOURCE.",
            false};
}

std::uint32_t FileSource::channelMask() {
    // Asked beside each fan's read, it looks at the file only outside a poll.
    const std::uint32_t mask = channelsSetInText(readSinceMask_ ? text_ : text());
    readSinceMask_ = false;
    seen_ |= mask;
    return mask;
}

std::optional<int> FileSource::fanDrive(Channel channel) {
    if (kindOf(channel) != ChannelKind::Fan) return std::nullopt;
    const std::string key = std::string(channelName(channel)) + "_drive";
    std::optional<std::string> value;
    // The fan's read has just looked at the file.
    for (const auto& [k, v] : parseKeyValues(loaded_ ? text_ : text()))
        if (k == key) value = v;
    if (!value || value->empty()) return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(value->c_str(), &end);
    if (end == value->c_str() || *end != '\0' || std::isnan(number)) return std::nullopt;
    return static_cast<int>(std::clamp(std::nearbyint(number), 0.0, 255.0));
}

bool FileSource::todaysMachine() {
    bool today = false;
    for (const auto& [k, v] : parseKeyValues(text()))
        if (k == "machine") today = v == "today";
    return today;
}

}  // namespace zorv
