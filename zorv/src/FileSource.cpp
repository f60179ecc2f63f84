#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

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

std::int16_t FileSource::read(Channel channel) {
    const auto number = numberFromText(readSmallFile(path_), channel);
    const std::uint32_t bit = 1u << static_cast<int>(channel);
    if (number) seen_ |= bit;
    // A name the file never set is an absent channel, not a failure.
    if (!number && !(seen_ & bit)) {
        noteRead(channel, true);
        return 0;
    }
    // The file holds millivolts; what a sensor can have is judged in volts.
    const double scale = static_cast<int>(channel) >= static_cast<int>(Channel::In0) ? 1000.0 : 1.0;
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
    const std::uint32_t mask = channelsSetInText(readSmallFile(path_));
    seen_ |= mask;
    return mask;
}

std::optional<int> FileSource::fanDrive(Channel channel) {
    if (static_cast<int>(channel) > static_cast<int>(Channel::ChassisFan)) return std::nullopt;
    const std::string key = std::string(channelName(channel)) + "_drive";
    std::optional<std::string> value;
    for (const auto& [k, v] : parseKeyValues(readSmallFile(path_)))
        if (k == key) value = v;
    if (!value || value->empty()) return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(value->c_str(), &end);
    if (end == value->c_str() || *end != '\0' || std::isnan(number)) return std::nullopt;
    return static_cast<int>(std::clamp(std::nearbyint(number), 0.0, 255.0));
}

bool FileSource::todaysMachine() {
    bool today = false;
    for (const auto& [k, v] : parseKeyValues(readSmallFile(path_)))
        if (k == "machine") today = v == "today";
    return today;
}

}  // namespace zorv
