// A running Velmon asked from a terminal: `velmon --status`, `--ack`,
// `--off DURATION` and `--on` send one request line over the instance's
// socket; the answer is a head line, the lines to print and an end line.
// Both sides live here, without Qt: the launcher asks, the tray program and
// the headless watch answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LocalTime.h"

namespace velmon {

class Monitor;

// "90s", "30m", "1h", "1h30m", "2d": whole numbers each with its unit.
// A plain number has no unit and is refused, as is anything outside
// kShortestOff .. kLongestOff; why says what was wrong.
inline constexpr std::chrono::seconds kShortestOff{1};
inline constexpr std::chrono::seconds kLongestOff = std::chrono::hours(24 * 7);
std::optional<std::chrono::seconds> parseDuration(std::string_view text, std::string* why = nullptr);
// "1 hour", "30 minutes", "1 hour 30 minutes", "90 seconds": as the log says it.
std::string durationText(std::chrono::seconds span);

struct RemoteRequest {
    enum class Verb { Status, Acknowledge, Off, On };
    Verb verb = Verb::Status;
    std::chrono::seconds span{0};  // Off's
    bool operator==(const RemoteRequest&) const = default;
};
// The line sent, with its '\n': "status", "ack", "off SECONDS", "on".
std::string requestLine(const RemoteRequest& request);
// A received line without its '\n'; nothing for a line that is no request
// (or an Off whose span is out of bounds).
std::optional<RemoteRequest> parseRequestLine(std::string_view line);
// Whether the line begins as one of these requests do: the listener then
// answers it here rather than as a hand-over.
bool isRemoteRequestLine(std::string_view line);

// The answer's last line, and the most an asker reads.
inline constexpr char kAnswerEnd[] = "end";
inline constexpr std::size_t kAnswerLimit = 64 * 1024;
// The exit statuses of --status.
inline constexpr int kStatusNormal = 0;
inline constexpr int kStatusWarning = 1;
inline constexpr int kStatusNotWatching = 2;
inline constexpr int kStatusNoVelmon = 3;

// What --status says: nothing of the settings but the channels' names and
// readings, so no secret can be in it.
struct StatusFacts {
    bool on = true;
    std::optional<WallTime> offUntil;
    bool anythingWatched = true;
    std::vector<std::string> warnings;   // "CPU Fan 0 RPM"
    std::vector<std::string> unwatched;  // why each channel is not watched
};
StatusFacts statusFacts(const Monitor& monitor, bool on, std::optional<WallTime> offUntil);
int statusCode(const StatusFacts& facts);
std::vector<std::string> statusLines(const StatusFacts& facts);

// What the answering side does with a request.
class RemoteTarget {
public:
    virtual ~RemoteTarget() = default;
    [[nodiscard]] virtual StatusFacts status() = 0;
    // Returns the line said to the asker.
    virtual std::string acknowledge() = 0;
    virtual std::string offFor(std::chrono::seconds span) = 0;
    virtual std::string on() = 0;
};
// The whole answer to one line (without its '\n'), each line ending in '\n',
// the last kAnswerEnd: "status N" or "ok" or "error WHY", then the text.
std::string answerRequest(std::string_view line, RemoteTarget& target);

// The asker's reading of an answer's lines (without the end line).
struct RemoteAnswer {
    bool ok = false;
    int status = 0;  // --status's code; 0 for the others
    std::vector<std::string> lines;
    std::string error;
};
// Nothing when the lines are no answer (no head, no end, a status out of range).
std::optional<RemoteAnswer> parseAnswer(std::string_view text);

}  // namespace velmon
