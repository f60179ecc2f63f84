/*
 * Rewrites the channel lines of zorv.conf and keeps the rest of the file. parseChoices turns a
 * caller's "channel = CHIP/FEATURE" lines into choices. editConfigText checks the existing text
 * and the choices, replaces each chosen channel's first line in place and appends channels that
 * had no line. writeFileAtomically makes any missing folders and replaces the file. saveChoices
 * runs read, edit and write in that order and leaves the file untouched if any check fails.
 */
#include "ConfigEdit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "HwmonMap.h"
#include "platform/ByteCursor.h"
#include "platform/Files.h"
#include "platform/ReplaceFile.h"

namespace zorv {
namespace {

// Kept equal to Config.cpp's limit, so a file written here stays within what the reader accepts.
constexpr std::size_t kConfigLimit = 1024 * 1024;  // as the reader's

// The line-end flags let untouched lines be written back byte for byte, CRLF included.
struct Line {
    std::string_view text;  // without its end
    bool carriageReturn = false;
    bool newline = false;
};

// The lines of text through a bounded cursor; nothing when a byte is one a
// configuration never holds.
std::optional<std::vector<Line>> splitLines(std::string_view text, std::string& error) {
    const platform::ByteSpan span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    platform::ByteCursor cur(span);
    std::vector<Line> lines;
    std::size_t start = 0;
    // The cursor yields each byte until the end. The error reports a 1-based line number: the
    // count of lines finished so far, plus one.
    while (auto b = cur.u8()) {
        if (*b == 0) {
            error = "it holds a NUL byte (line " + std::to_string(lines.size() + 1) + ")";
            return std::nullopt;
        }
        if (*b != '\n') continue;
        // After reading '\n', pos() is one past it, so pos()-1 is the newline's index. For
        // "a=1\r\nb" this gives "a=1" with both flags set, then "b" with neither.
        Line line{text.substr(start, cur.pos() - 1 - start), false, true};
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.remove_suffix(1);
            line.carriageReturn = true;
        }
        lines.push_back(line);
        start = cur.pos();
    }
    // Trailing text without a newline still becomes a line. Empty text gives no lines.
    if (start < text.size()) lines.push_back({text.substr(start), false, false});
    return lines;
}

std::string_view keyOf(std::string_view line) {
    const std::string_view t = platform::trimBlanks(line);
    if (t.empty() || t.front() == '#' || t.front() == ';') return {};
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return {};
    return platform::trimBlanks(t.substr(0, eq));
}

// A line is structural when it is blank, a comment, or has a non-empty key before '='. Anything
// else makes editConfigText refuse, instead of rewriting a file it cannot parse.
bool isStructural(std::string_view line) {
    const std::string_view t = platform::trimBlanks(line);
    return t.empty() || t.front() == '#' || t.front() == ';' || !keyOf(line).empty();
}

std::string checkValue(Channel channel, const std::string& value) {
    // An empty value removes the channel's mapping. "none" is accepted without being parsed as a
    // target.
    if (value.empty() || value == "none") return {};
    const auto target = hwmon::parseFeatureTarget(value);
    if (!target) return std::string(channelName(channel)) + " = " + value + ": not CHIP/FEATURE";
    // A scaling factor other than 1 is only allowed on voltage channels, e.g. "cpu_fan =
    // chip/fan1*2" is refused.
    if (target->factor != 1.0 && !isVoltage(channel))
        return std::string(channelName(channel)) + " = " + value + ": a factor is for voltages only";
    return {};
}

std::string errnoText(const std::string& what, const std::string& path) {
    // Must be called straight after the failing call, before anything else can change errno.
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::optional<std::vector<ChannelChoice>> parseChoices(std::string_view text, std::string& error) {
    // Input past kConfigLimit is ignored, not refused.
    auto lines = splitLines(text.substr(0, std::min(text.size(), kConfigLimit)), error);
    if (!lines) return std::nullopt;
    std::vector<ChannelChoice> out;
    for (const Line& line : *lines) {
        const std::string_view t = platform::trimBlanks(line.text);
        if (t.empty()) continue;
        const std::string_view key = keyOf(line.text);
        // Comments are refused too: they have no key, so channelFromName finds no channel.
        const auto channel = channelFromName(key);
        if (!channel) {
            error = "not a channel line: " + std::string(t);
            return std::nullopt;
        }
        // keyOf found a key, so t contains '=' here.
        std::string value(platform::trimBlanks(t.substr(t.find('=') + 1)));
        // "auto" and an empty value both mean: remove the channel's line. For example, "cpu_fan =
        // auto" becomes {CpuFan, ""}.
        if (value == "auto") value.clear();
        if (std::string why = checkValue(*channel, value); !why.empty()) {
            error = why;
            return std::nullopt;
        }
        out.push_back({*channel, std::move(value)});
    }
    return out;
}

ConfigEdit editConfigText(std::string_view text, const std::vector<ChannelChoice>& choices) {
    ConfigEdit out;
    // Checked before splitting, so an oversized file is never partly rewritten.
    if (text.size() > kConfigLimit) {
        out.error = "it is larger than a configuration (" + std::to_string(text.size()) + " bytes)";
        return out;
    }
    auto lines = splitLines(text, out.error);
    if (!lines) return out;
    for (std::size_t i = 0; i < lines->size(); ++i) {
        if (!isStructural((*lines)[i].text)) {
            out.error = "line " + std::to_string(i + 1) + " is not \"key = value\"";
            return out;
        }
    }
    // Every choice is checked before any text is built, so a failure returns no partial text.
    for (const auto& c : choices) {
        if (std::string why = checkValue(c.channel, c.value); !why.empty()) {
            out.error = why;
            return out;
        }
    }

    // The last choice of a channel wins, as the last line does when reading.
    std::array<std::optional<std::string>, kChannelCount> wanted;
    for (const auto& c : choices) wanted[static_cast<std::size_t>(c.channel)] = c.value;
    std::array<bool, kChannelCount> written{};

    for (const Line& line : *lines) {
        const auto channel = channelFromName(keyOf(line.text));
        const auto at = channel ? static_cast<std::size_t>(*channel) : 0;
        // Lines that are not channel lines, and channels with no choice, are copied unchanged with
        // their original endings.
        if (!channel || !wanted[at]) {
            out.text.append(line.text);
            if (line.carriageReturn) out.text.push_back('\r');
            if (line.newline) out.text.push_back('\n');
            continue;
        }
        // Only a channel's first line is replaced; its later duplicates are dropped. With an empty
        // value, all of its lines go. For example, "cpu_fan = a\ncpu_fan = b\n" with the choice
        // cpu_fan = x becomes "cpu_fan = x\n".
        if (written[at] || wanted[at]->empty()) continue;
        out.text += std::string(channelName(*channel)) + " = " + *wanted[at];
        if (line.carriageReturn) out.text.push_back('\r');
        // A replaced line always ends in '\n', even when it was the file's unterminated last line.
        out.text.push_back('\n');
        written[at] = true;
    }
    // Channels that had no line are appended in channel order, after the previous text is closed
    // with a newline.
    for (int i = 0; i < kChannelCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (!wanted[at] || wanted[at]->empty() || written[at]) continue;
        if (!out.text.empty() && out.text.back() != '\n') out.text.push_back('\n');
        out.text += std::string(channelName(static_cast<Channel>(i))) + " = " + *wanted[at] + "\n";
    }
    out.ok = true;
    return out;
}

std::string writeFileAtomically(const std::string& path, std::string_view text) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    // The folder and its parents, as ~/.config/zorv may not exist yet.
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return errnoText("make the folder", part);
    }

    const auto failed = platform::replaceFile(path, text);
    if (!failed) return {};
    // Indexed by the failing step that replaceFile reports, so the order of these words must
    // follow its steps.
    static constexpr std::array<const char*, 4> kSteps{"create a file beside", "set the mode of", "write", "replace"};
    // errno is set from the reported error so that errnoText describes that failure.
    errno = failed->error;
    return errnoText(kSteps[static_cast<std::size_t>(failed->step)], path);
}

std::string saveChoices(const std::string& path, const std::vector<ChannelChoice>& choices) {
    std::string text;
    // A missing file is edited as empty text, so the result holds only the chosen lines.
    if (::access(path.c_str(), F_OK) == 0) {
        // One byte past the limit, so an oversized file is refused rather than cut.
        auto read = platform::readTextPrefix(path, kConfigLimit + 1);
        if (!read) return errnoText("read", path);
        text = std::move(*read);
    }
    const ConfigEdit edit = editConfigText(text, choices);
    // The message names the path, so the caller knows which file was kept.
    if (!edit.ok) return path + " was left as it is: " + edit.error;
    return writeFileAtomically(path, edit.text);
}

}  // namespace zorv
