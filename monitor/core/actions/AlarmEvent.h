// What the actions are told of an alarm: one value per event, made by the
// monitor (or by a test) and handed to ActionEngine::fire. It carries
// everything a command, a push message or a mail says, already as text, so
// the actions know nothing of channels, readings or thresholds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmon::actions {

enum class AlarmEventKind { Warning, Normal, Acknowledged, Shelved, Critical, Test };

// "warning", "normal", "acknowledged", "shelved", "critical", "test": the
// word VELMON_EVENT carries.
std::string_view eventName(AlarmEventKind kind);

struct AlarmEvent {
    AlarmEventKind kind = AlarmEventKind::Test;
    std::string channel;           // the name shown: "CPU Fan", "GPU edge"
    std::string id;                // stable: "CPUFan", "amdgpu-pci-0300/temp2"
    std::string valueText;         // the reading as shown, without its unit: "2600"
    std::optional<double> value;   // the same as a number; nothing without a reading
    std::string thresholdText;     // "2800", "4.5 and 5.5"
    std::string unit;              // "RPM", "°C", "V"
    std::string host;              // the machine's name
    std::string time;              // ISO 8601, local with offset: "2026-12-13T09:10:11+01:00"
    std::string line;              // what the warnings log says of it, the line the user sees
};

// The test event of --test-actions and the Actions dialog's Test button.
AlarmEvent testEvent(std::string host, std::string time);

// This machine's name as the actions give it (gethostname), "localhost"
// when it has none.
std::string hostName();

}  // namespace velmon::actions
