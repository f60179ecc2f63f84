/*
 * Writes and reads the one-line requests of the remote control and the answers to them. A client
 * turns a RemoteRequest into a line with requestLine. The monitor side parses it back with
 * parseRequestLine, acts on a RemoteTarget in answerRequest and returns newline-ended lines closed
 * by kAnswerEnd, which parseAnswer splits into a RemoteAnswer. Status answers come from
 * statusFacts, which gathers warnings and unwatched channels from a Monitor; statusCode and
 * statusLines turn those facts into a code and text. parseDuration and durationText convert
 * between spans such as 1h30m and seconds.
 */
#include "RemoteControl.h"

#include "AlarmNotice.h"
#include "ExtraSensors.h"
#include "Monitor.h"
#include "TrayReadout.h"

#include <charconv>
#include <cstdint>

namespace velmon {
namespace {

constexpr std::string_view kStatus = "status";
constexpr std::string_view kAck = "ack";
// The trailing space is part of the verb, so a bare "off" matches no request.
constexpr std::string_view kOff = "off ";
constexpr std::string_view kOn = "on";

// A number of at most 9 digits at the front of text; nothing when none.
std::optional<std::int64_t> leadingNumber(std::string_view& text) {
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    // More than nine digits is refused rather than read, which keeps the value below a billion.
    // The text moves past the digits only on success.
    if (n == 0 || n > 9) return std::nullopt;
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + n, value);
    text.remove_prefix(n);
    return value;
}

void say(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

std::string plural(std::int64_t n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

}  // namespace

std::optional<std::chrono::seconds> parseDuration(std::string_view text, std::string* why) {
    // Messages quote at most the first 40 characters of the text.
    const std::string shown(text.substr(0, 40));
    if (text.empty()) {
        say(why, "a duration is needed, such as 30m, 1h or 90s");
        return std::nullopt;
    }
    std::int64_t total = 0;
    std::string_view rest = text;
    // Reads number-unit pairs until the text ends and adds them up: "1h30m" gives 3600 + 1800 =
    // 5400. A space or a sign fails as no number.
    while (!rest.empty()) {
        const auto number = leadingNumber(rest);
        if (!number) {
            say(why, "'" + shown + "' is no duration: write a whole number and its unit, such as 30m, 1h or 90s");
            return std::nullopt;
        }
        if (rest.empty()) {
            say(why, "'" + shown + "' lacks its unit: s, m, h or d (such as 30m)");
            return std::nullopt;
        }
        std::int64_t unit = 0;
        switch (rest.front()) {
        case 's': unit = 1; break;
        case 'm': unit = 60; break;
        case 'h': unit = 3600; break;
        case 'd': unit = 86400; break;
        default:
            say(why, "'" + shown + "' has a unit that is none of s, m, h and d");
            return std::nullopt;
        }
        rest.remove_prefix(1);
        total += *number * unit;
        // Bounded at every step: nine digits times a day still fits.
        if (total > kLongestOff.count()) {
            say(why, "'" + shown + "' is longer than 7 days");
            return std::nullopt;
        }
    }
    // The lower bound is checked once, on the sum of all parts.
    if (total < kShortestOff.count()) {
        say(why, "'" + shown + "' is no time at all");
        return std::nullopt;
    }
    return std::chrono::seconds(total);
}

std::string durationText(std::chrono::seconds span) {
    std::int64_t s = span.count();
    std::string out;
    // Each unit takes the whole units left and leaves the rest to the smaller ones. So 5400 gives
    // "1 hour 30 minutes" and 86401 gives "1 day 1 second"; units with nothing in them are left
    // out.
    const auto part = [&](std::int64_t size, const char* unit) {
        if (s < size) return;
        if (!out.empty()) out += ' ';
        out += plural(s / size, unit);
        s %= size;
    };
    part(86400, "day");
    part(3600, "hour");
    part(60, "minute");
    part(1, "second");
    // A span under one second, including zero or a negative span, prints as "0 seconds".
    return out.empty() ? "0 seconds" : out;
}

std::string requestLine(const RemoteRequest& request) {
    switch (request.verb) {
    case RemoteRequest::Verb::Status: return std::string(kStatus) + "\n";
    case RemoteRequest::Verb::Acknowledge: return std::string(kAck) + "\n";
    // The span is written in plain seconds, the only form parseRequestLine accepts back: 90
    // minutes becomes "off 5400".
    case RemoteRequest::Verb::Off: return std::string(kOff) + std::to_string(request.span.count()) + "\n";
    case RemoteRequest::Verb::On: return std::string(kOn) + "\n";
    }
    return {};
}

std::optional<RemoteRequest> parseRequestLine(std::string_view line) {
    using Verb = RemoteRequest::Verb;
    if (line == kStatus) return RemoteRequest{Verb::Status};
    if (line == kAck) return RemoteRequest{Verb::Acknowledge};
    if (line == kOn) return RemoteRequest{Verb::On};
    if (line.substr(0, kOff.size()) != kOff) return std::nullopt;
    std::string_view rest = line.substr(kOff.size());
    // Only the form requestLine() writes: "off 061" is no request of ours.
    if (!rest.empty() && rest.front() == '0') return std::nullopt;
    const auto seconds = leadingNumber(rest);
    // Text after the number, or a span outside the bounds, rejects the line.
    if (!seconds || !rest.empty() || *seconds < kShortestOff.count() || *seconds > kLongestOff.count())
        return std::nullopt;
    return RemoteRequest{Verb::Off, std::chrono::seconds(*seconds)};
}

bool isRemoteRequestLine(std::string_view line) {
    // Looser than parseRequestLine: any "off " prefix counts. So "off 0x" is a request line, and
    // answerRequest answers it as not understood.
    return line == kStatus || line == kAck || line == kOn || line.substr(0, kOff.size()) == kOff;
}

StatusFacts statusFacts(const Monitor& monitor, bool on, std::optional<WallTime> offUntil) {
    StatusFacts facts;
    facts.on = on;
    // An end of the off time is reported only while off.
    facts.offUntil = on ? std::nullopt : offUntil;
    const ExtraChannels& extras = monitor.extras();
    bool watched = false;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<SensorChannel>(c);
        if (monitor.watch().watched(channel)) watched = true;
        if (monitor.alarms().flags[slot(c)])
            facts.warnings.push_back(trayLine(channel, monitor.readings(), monitor.thresholds(),
                                              monitor.health().failed(channel), monitor.todaysMachine()));
        // A channel's recorded reason wins. A watched channel without one is listed only when its
        // sensor is lost.
        if (const std::string& why = monitor.unwatched().channel[slot(c)]; !why.empty())
            facts.unwatched.push_back(std::string(channelName(channel)) + ": " + why);
        else if (monitor.watch().watched(channel) && monitor.health().lost(channel))
            facts.unwatched.push_back(std::string(channelName(channel)) + ": sensor lost");
    }
    if (!monitor.unwatched().source.empty()) facts.unwatched.push_back(monitor.unwatched().source);
    for (int c = 0; c < extras.size(); ++c) {
        const ExtraChannel& e = extras.at(c);
        if (e.state.watched) watched = true;
        // Sensors beyond the twelve add to watched and to warnings, but never to unwatched.
        if (e.state.alarm) facts.warnings.push_back(e.name() + " " + extraValueText(e));
    }
    facts.anythingWatched = watched;
    // Off, nothing is judged: what stood before is no warning now.
    if (!on) facts.warnings.clear();
    return facts;
}

int statusCode(const StatusFacts& facts) {
    // Being off, or watching nothing, outranks warnings, so no warning code comes without a watch.
    if (!facts.on || !facts.anythingWatched) return kStatusNotWatching;
    return facts.warnings.empty() ? kStatusNormal : kStatusWarning;
}

std::vector<std::string> statusLines(const StatusFacts& facts) {
    std::vector<std::string> lines;
    if (!facts.on)
        lines.push_back(facts.offUntil ? "state: off until " + isoLocalTime(*facts.offUntil) : "state: off");
    else if (!facts.anythingWatched)
        lines.push_back("state: nothing to watch");
    else
        lines.push_back(facts.warnings.empty() ? "state: normal" : "state: warning");
    for (const std::string& w : facts.warnings) lines.push_back("warning: " + w);
    for (const std::string& u : facts.unwatched) lines.push_back("not watched: " + u);
    return lines;
}

std::string answerRequest(std::string_view line, RemoteTarget& target) {
    std::string out;
    const auto add = [&out](const std::string& text) {
        // One line each: a name holding a line break would end the answer early.
        for (char ch : text) out += (ch == '\n' || ch == '\r') ? ' ' : ch;
        out += '\n';
    };
    const auto request = parseRequestLine(line);
    if (!request) {
        add("error the request is not understood");
    } else if (request->verb == RemoteRequest::Verb::Status) {
        // A status answer is the code line followed by statusLines. Every other verb answers "ok"
        // and then the target's message, if it gave one.
        const StatusFacts facts = target.status();
        add("status " + std::to_string(statusCode(facts)));
        for (const std::string& l : statusLines(facts)) add(l);
    } else {
        std::string said;
        switch (request->verb) {
        case RemoteRequest::Verb::Acknowledge: said = target.acknowledge(); break;
        case RemoteRequest::Verb::Off: said = target.offFor(request->span); break;
        case RemoteRequest::Verb::On: said = target.on(); break;
        case RemoteRequest::Verb::Status: break;
        }
        add("ok");
        if (!said.empty()) add(said);
    }
    // Bounded like the asker: a machine with thousands of sensors in warning
    // is cut short, not sent past what is read.
    if (out.size() > kAnswerLimit - 64) {
        // Cuts back to the last whole line; the 64 bytes held back leave room for the lines
        // appended after.
        out.resize(kAnswerLimit - 64);
        out.erase(out.rfind('\n') + 1);
        out += "and more\n";
    }
    out += kAnswerEnd;
    out += '\n';
    return out;
}

std::optional<RemoteAnswer> parseAnswer(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Every line, the last one too, must end in a newline, so a partial answer is refused.
        if (end == std::string_view::npos) return std::nullopt;  // cut short
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || lines.back() != kAnswerEnd) return std::nullopt;
    RemoteAnswer answer;
    const std::string_view head = lines.front();
    if (head == "ok") {
        answer.ok = true;
    } else if (head.substr(0, 7) == "status ") {
        std::string_view code = head.substr(7);
        const auto n = leadingNumber(code);
        // The code must be digits alone and no greater than kStatusNotWatching.
        if (!n || !code.empty() || *n > kStatusNotWatching) return std::nullopt;
        answer.ok = true;
        answer.status = static_cast<int>(*n);
    } else if (head.substr(0, 6) == "error ") {
        // An error answer keeps the text after "error " and does not set ok.
        answer.error = std::string(head.substr(6));
    } else {
        return std::nullopt;
    }
    // Copies the lines between the head and the end marker, in order.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) answer.lines.emplace_back(lines[i]);
    return answer;
}

}  // namespace velmon
