/*
 * Maps each event kind to the word commands are given, builds the fixed test event and its log
 * line, and finds the machine's name with a fallback.
 */
#include "AlarmEvent.h"

#include <unistd.h>

#include <climits>

namespace velmon::actions {

std::string_view eventName(AlarmEventKind kind) {
    switch (kind) {
    case AlarmEventKind::Warning: return "warning";
    case AlarmEventKind::Normal: return "normal";
    case AlarmEventKind::Acknowledged: return "acknowledged";
    case AlarmEventKind::Shelved: return "shelved";
    case AlarmEventKind::Critical: return "critical";
    case AlarmEventKind::Test: return "test";
    }
    // Reached only for a value outside the six kinds; it falls back to the test word.
    return "test";
}

AlarmEvent testEvent(std::string host, std::string time) {
    AlarmEvent e;
    e.kind = AlarmEventKind::Test;
    e.channel = "Test";
    e.id = "test";
    e.host = std::move(host);
    e.time = std::move(time);
    e.line = "Velmon on " + e.host + ": a test of its actions at " + e.time + "; nothing is wrong";
    return e;
}

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The buffer starts zeroed and gethostname may fill all but its last byte, so the name stays
    // terminated even when cut; an error or an empty name gives localhost.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

}  // namespace velmon::actions
