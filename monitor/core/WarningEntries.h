// The warning log's lines read back as entries a person can scan: when, which
// channel by the name it is shown under, what happened, the reading, the
// threshold and how long the warning lasted. The log's text is outside bytes
// (any program can write the file): a line that does not read is kept whole
// as an entry of its own, never dropped and never a crash.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LocalTime.h"

namespace velmon {

// Action: what an action beyond the desktop said (a command's end, a failed
// push), its words in value.
enum class EntryEvent { Began, Normal, Ended, Acknowledged, OffForHour, OnAgain, Action, Unread };

struct WarningEntry {
    std::optional<WallTime> when;  // nothing when the stamp does not read
    EntryEvent event = EntryEvent::Unread;
    std::string channel;    // "CPU Fan", "GPU edge"
    std::string id;         // an extra sensor's ID; empty for the board's channels
    std::string value;      // "900 RPM"; at an end, the reading then
    std::string peak;       // at an end, the worst reading of the warning
    std::string threshold;  // "2800 RPM", "4.5 V – 5.5 V"; empty when none
    std::string lasted;     // at an end, and at its start once it ended
    std::optional<WallTime> until;  // Off for 1 hour: when it comes On again
    std::string line;       // the log's line as it is
};

// "2026-12-13T09:10:11+01:00" as an instant; nothing when it is not one.
std::optional<WallTime> parseIsoTime(std::string_view text);

// One line of the log.
WarningEntry parseWarningLine(std::string_view line);

// The log's lines, newest first, as entries in the same order; each
// warning's start learns how long it lasted from its end.
std::vector<WarningEntry> warningEntries(const std::vector<std::string>& newestFirst);

// "Warning", "Back to normal", ...: the event as the table says it.
std::string entryEventText(const WarningEntry& entry);

}  // namespace velmon
