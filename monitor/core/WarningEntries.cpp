/*
 * Reads the warning log's lines, newest first, into entries for display. Each line is first made
 * showable. Then its ISO timestamp and its kind word are parsed, and the channel part is split
 * into name, ID, value, threshold, peak and lasted. A line that does not fit that shape keeps only
 * its shown text and, when readable, its time. warningEntries then gives each end's duration to
 * the start it closes.
 */
#include "WarningEntries.h"

#include <algorithm>
#include <map>

#include "ExtraSensors.h"

namespace velmon {
namespace {

// Digits at [at, at + count) of text as a number; nothing unless all are digits.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    // The check is written so that at + count cannot overflow; a range running past the end gives
    // nothing.
    if (at > text.size() || count > text.size() - at) return std::nullopt;
    int n = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// A whole line as it may be shown: valid UTF-8 ('?' for a stray byte), no
// control characters, and no longer than the log's lines ever are.
std::string shownLine(std::string_view line) {
    std::string out;
    const std::size_t n = std::min<std::size_t>(line.size(), 4096);
    for (std::size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(line[i]);
        // The length of the UTF-8 sequence this lead byte opens: 0xE2 opens 3 bytes, while a
        // continuation byte, 0xC0, 0xC1 or a lead above 0xF4 gives 0.
        const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 && b >= 0xC2 ? 2 : (b >> 4) == 0xE ? 3
                                : (b >> 3) == 0x1E && b <= 0xF4 ? 4 : 0;
        // A sequence cut off by the end, or one whose following bytes are not 10xxxxxx
        // continuations, gives one '?' and moves on by one byte only.
        bool ok = len != 0 && len <= n - i;
        for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(line[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            out += '?';
            ++i;
        } else if (len == 1 && (b < 0x20 || b == 0x7F)) {
            out += ' ';
            ++i;
        } else {
            out.append(line.substr(i, len));
            i += len;
        }
    }
    return out;
}

bool charAt(std::string_view text, std::size_t at, char c) { return at < text.size() && text[at] == c; }

bool startsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// Cuts head off text when it starts with it.
bool take(std::string_view& text, std::string_view head) {
    if (!startsWith(text, head)) return false;
    text.remove_prefix(head.size());
    return true;
}

std::vector<std::string_view> split(std::string_view text, std::string_view by) {
    std::vector<std::string_view> parts;
    // A separator at the very end gives a final empty part; text without any separator gives one
    // part.
    for (std::size_t at = text.find(by); at != std::string_view::npos; at = text.find(by)) {
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + by.size());
    }
    parts.push_back(text);
    return parts;
}

// "threshold 2800 RPM" -> "2800 RPM"; "thresholds 4.5 V and 5.5 V" -> "4.5 V – 5.5 V".
std::string thresholdOf(std::string_view text) {
    if (take(text, "thresholds ")) {
        const std::size_t and_ = text.find(" and ");
        if (and_ == std::string_view::npos) return safeText(text);
        // The two limits are joined by an en dash.
        return safeText(text.substr(0, and_)) + " \u2013 " + safeText(text.substr(and_ + 5));
    }
    if (take(text, "threshold ")) return safeText(text);
    return {};
}

// "CPU Fan" or "GPU edge (amdgpu-pci-0300/temp2)" into entry's name and ID.
void nameOf(std::string_view what, WarningEntry& entry) {
    // Only a parenthesis at the very end, after the last " (", counts as an ID, so brackets
    // earlier in a name stay in the name.
    const std::size_t open = what.rfind(" (");
    if (!what.empty() && what.back() == ')' && open != std::string_view::npos) {
        // The length drops the " (" and the closing ')': "GPU edge (amdgpu-pci-0300/temp2)" gives
        // the ID amdgpu-pci-0300/temp2 and the name GPU edge.
        entry.id = safeText(what.substr(open + 2, what.size() - open - 3));
        what = what.substr(0, open);
    }
    entry.channel = safeText(what);
}

// "<what>: <value>, <threshold>[, peak <p>, lasted <l>]" into entry.
bool readChannelPart(std::string_view rest, WarningEntry& entry) {
    // A reading or threshold never holds ": ", a sensor's name may.
    const std::size_t colon = rest.rfind(": ");
    // A colon at the very start leaves no name, so the line is not read.
    if (colon == std::string_view::npos || colon == 0) return false;
    nameOf(rest.substr(0, colon), entry);
    const std::vector<std::string_view> parts = split(rest.substr(colon + 2), ", ");
    // split always returns at least one part, so front() is the reading.
    entry.value = safeText(parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::string_view p = parts[i];
        // The prefix matches both "threshold" and "thresholds"; parts with any other head are
        // ignored.
        if (startsWith(p, "threshold")) entry.threshold = thresholdOf(p);
        else if (take(p, "peak ")) entry.peak = safeText(p);
        else if (take(p, "lasted ")) entry.lasted = safeText(p);
    }
    return true;
}

}  // namespace

std::optional<WallTime> parseIsoTime(std::string_view t) {
    const auto year = digits(t, 0, 4), month = digits(t, 5, 2), day = digits(t, 8, 2);
    const auto hour = digits(t, 11, 2), minute = digits(t, 14, 2), second = digits(t, 17, 2);
    // Fixed layout YYYY-MM-DDTHH:MM:SS: every digit field and every separator must be in its
    // place.
    if (!year || !month || !day || !hour || !minute || !second || !charAt(t, 4, '-') || !charAt(t, 7, '-') ||
        !charAt(t, 10, 'T') || !charAt(t, 13, ':') || !charAt(t, 16, ':'))
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    // date.ok() rejects a day such as the 30th of February; second 60 is let through for a leap
    // second.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    int offset = 0;  // minutes east of UTC
    // Only Z or a ±HH:MM offset may follow the seconds, with nothing after it.
    if (charAt(t, 19, 'Z') && t.size() == 20) {
        offset = 0;
    } else if (t.size() == 25 && (charAt(t, 19, '+') || charAt(t, 19, '-')) && charAt(t, 22, ':')) {
        const auto oh = digits(t, 20, 2), om = digits(t, 23, 2);
        if (!oh || !om || *oh > 23 || *om > 59) return std::nullopt;
        offset = (*oh * 60 + *om) * (t[19] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    // Subtracting the offset gives UTC: 12:00+02:00 becomes 10:00 UTC.
    const sys_seconds at = sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second) - minutes(offset);
    return time_point_cast<WallTime::duration>(at);
}

WarningEntry parseWarningLine(std::string_view line) {
    WarningEntry entry;
    entry.line = shownLine(line);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return entry;
    const std::optional<WallTime> when = parseIsoTime(line.substr(0, space));
    if (!when) return entry;
    std::string_view rest = line.substr(space + 1);
    // Parsed into a copy, so a line that fails partway returns the plain entry without half-filled
    // fields.
    WarningEntry read = entry;
    read.when = when;
    bool ok = false;
    if (take(rest, "warning ")) {
        read.event = EntryEvent::Began;
        ok = readChannelPart(rest, read);
    } else if (take(rest, "normal ")) {
        read.event = EntryEvent::Normal;
        ok = readChannelPart(rest, read);
    } else if (take(rest, "ended ")) {
        read.event = EntryEvent::Ended;
        ok = readChannelPart(rest, read);
    } else if (take(rest, "acknowledged ")) {
        read.event = EntryEvent::Acknowledged;
        ok = readChannelPart(rest, read);
    } else if (take(rest, "off for 1 hour, until ")) {
        read.event = EntryEvent::OffForHour;
        read.until = parseIsoTime(rest);
        ok = read.until.has_value();
    } else if (rest == "on again after 1 hour off") {
        read.event = EntryEvent::OnAgain;
        ok = true;
    } else if (take(rest, "action ") && !rest.empty()) {
        read.event = EntryEvent::Action;
        read.value = shownLine(rest);
        ok = true;
    }
    if (!ok) {
        // A line with a readable time but unknown content still keeps that time.
        entry.when = when;
        return entry;
    }
    return read;
}

std::vector<WarningEntry> warningEntries(const std::vector<std::string>& newestFirst) {
    std::vector<WarningEntry> entries;
    entries.reserve(newestFirst.size());
    for (const std::string& line : newestFirst) entries.push_back(parseWarningLine(line));
    // Walking back in time, the end seen last for a channel belongs to its
    // next start. A start with no end after it is going on, or Velmon stopped
    // during it: the log cannot tell which, so it says nothing.
    std::map<std::string, std::string> endLasted;  // by channel, while an end waits for its start
    // Because entries run newest first, an end is met before the start it closes. The key is the
    // ID when there is one, so two extra sensors with one name stay apart.
    for (WarningEntry& e : entries) {
        const std::string key = e.id.empty() ? e.channel : e.id;
        if (e.event == EntryEvent::Normal || e.event == EntryEvent::Ended) {
            // A later end met before any start replaces the earlier one, because the older end is
            // the one the next start met closes.
            endLasted[key] = e.lasted;
        } else if (e.event == EntryEvent::Began) {
            const auto it = endLasted.find(key);
            if (it != endLasted.end()) {
                // The start takes its end's duration; an end whose start is never met stays
                // unused.
                e.lasted = it->second;
                endLasted.erase(it);
            }
        }
    }
    return entries;
}

std::string entryEventText(const WarningEntry& entry) {
    switch (entry.event) {
    case EntryEvent::Began: return "Warning";
    case EntryEvent::Normal: return "Back to normal";
    case EntryEvent::Ended: return "Ended, no reading";
    case EntryEvent::Acknowledged: return "Acknowledged";
    case EntryEvent::OffForHour: return "Off for 1 hour";
    case EntryEvent::OnAgain: return "On again";
    case EntryEvent::Action: return "Action";
    case EntryEvent::Unread: break;
    }
    // An unread line shows as its own text.
    return entry.line;
}

}  // namespace velmon
