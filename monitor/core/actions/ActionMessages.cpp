/*
 * Turns an AlarmEvent into the texts each action sends: environment entries for a command, an
 * ntfy-style push message, a whole mail with its headers, and the mail's Date. Free text from the
 * event goes through oneLine, which blanks control characters and cuts at a limit without
 * splitting a UTF-8 sequence. Header text that is not ASCII is then wrapped in base64 as an
 * encoded word.
 */
#include "ActionMessages.h"

#include <ctime>

namespace velmon::actions {
namespace {

// Each byte below 0x20 and DEL becomes a blank, so a value cannot add lines to an environment
// entry or a mail header, while bytes of 0x80 and above are kept.
std::string oneLine(const std::string& text, std::size_t limit = 900) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        out.push_back(u < 0x20 || u == 0x7f ? ' ' : c);
    }
    if (out.size() > limit) {
        out.resize(limit);
        // Not in the middle of a character.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        // With the continuation bytes gone, a lead byte of 0xC0 or more is dropped too, so the
        // text ends before the character the limit reached. A cut that lands after ASCII drops
        // nothing.
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
    }
    return out;
}

std::string base64(const std::string& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes make four digits, and a short last group pads with zeros and ends in '=': "Ma"
    // (n = 2) gives "TWE=".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0U);
        // k <= n keeps n + 1 digits, so one byte needs two digits and two bytes need three.
        for (std::size_t k = 0; k < 4; ++k) out.push_back(k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=');
    }
    return out;
}

std::string phrase(const AlarmEvent& e) {
    const std::string who = e.channel.empty() ? "Velmon" : e.channel;
    switch (e.kind) {
    case AlarmEventKind::Warning: return who + " in warning";
    case AlarmEventKind::Normal: return who + " back to normal";
    case AlarmEventKind::Acknowledged: return who + " acknowledged";
    case AlarmEventKind::Shelved: return who + " shelved";
    case AlarmEventKind::Critical: return who + " critical";
    // A test names no channel, whatever the event holds.
    case AlarmEventKind::Test: return "a test of Velmon's actions";
    }
    // Reached only for a kind value outside the enumerators.
    return who;
}

std::string reading(const AlarmEvent& e) {
    if (e.valueText.empty()) return {};
    return e.valueText + (e.unit.empty() ? "" : " " + e.unit);
}

}  // namespace

std::vector<std::string> commandEnvironment(const AlarmEvent& e) {
    return {"VELMON_EVENT=" + std::string(eventName(e.kind)),
            "VELMON_CHANNEL=" + oneLine(e.channel),
            "VELMON_ID=" + oneLine(e.id),
            "VELMON_VALUE=" + oneLine(e.valueText),
            "VELMON_THRESHOLD=" + oneLine(e.thresholdText),
            "VELMON_UNIT=" + oneLine(e.unit),
            "VELMON_HOST=" + oneLine(e.host),
            "VELMON_TIME=" + oneLine(e.time)};
}

std::string headerText(const std::string& text) {
    const std::string line = oneLine(text, 400);
    bool ascii = true;
    // Pure ASCII is sent as it is, and one byte of 0x80 or more makes the whole line an encoded
    // word.
    for (const char c : line) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return line;
    return "=?UTF-8?B?" + base64(line) + "?=";
}

PushMessage pushMessage(const AlarmEvent& e) {
    PushMessage m;
    // The body keeps the event's line as it is, while the title, sent as a header, goes through
    // headerText.
    m.body = e.line.empty() ? phrase(e) : e.line;
    m.title = headerText((e.host.empty() ? "" : e.host + ": ") + phrase(e));
    const bool urgent = e.kind == AlarmEventKind::Warning || e.kind == AlarmEventKind::Critical;
    m.priority = urgent ? "high" : "default";
    const char* tag = "bell";
    switch (e.kind) {
    case AlarmEventKind::Warning: tag = "warning"; break;
    case AlarmEventKind::Critical: tag = "rotating_light"; break;
    case AlarmEventKind::Normal: tag = "white_check_mark"; break;
    case AlarmEventKind::Acknowledged: tag = "ok_hand"; break;
    case AlarmEventKind::Shelved: tag = "zzz"; break;
    case AlarmEventKind::Test: tag = "test_tube"; break;
    }
    m.tags = std::string(tag) + ",velmon";
    return m;
}

std::string mailSubject(const AlarmEvent& e) {
    if (e.kind == AlarmEventKind::Test) return "Velmon on " + e.host + ": a test of its actions";
    const std::string value = reading(e);
    return "Velmon on " + e.host + ": " + (e.channel.empty() ? std::string("Velmon") : e.channel) +
           (value.empty() ? "" : " " + value) + " (" + std::string(eventName(e.kind)) + ")";
}

std::string mailMessage(const AlarmEvent& e, const MailHeaders& h) {
    std::string to;
    // Several recipients are joined as "a@x, b@y" on one To line.
    for (const std::string& a : h.to) to += (to.empty() ? "" : ", ") + oneLine(a);
    std::string m;
    const auto add = [&m](const std::string& line) { m += line + "\r\n"; };
    add("Date: " + h.date);
    add("From: " + oneLine(h.from));
    add("To: " + to);
    add("Subject: " + headerText(mailSubject(e)));
    add("Message-ID: " + oneLine(h.messageId));
    add("MIME-Version: 1.0");
    add("Content-Type: text/plain; charset=utf-8");
    add("Content-Transfer-Encoding: 8bit");
    add("Auto-Submitted: auto-generated");
    // The empty line ends the headers, and what follows is the body.
    add("");
    add(oneLine(e.line.empty() ? phrase(e) : e.line));
    add("");
    add("Event: " + std::string(eventName(e.kind)));
    if (!e.channel.empty()) add("Channel: " + oneLine(e.channel) + (e.id.empty() ? "" : " (" + oneLine(e.id) + ")"));
    if (const std::string value = reading(e); !value.empty()) add("Reading: " + oneLine(value));
    if (!e.thresholdText.empty())
        add("Threshold: " + oneLine(e.thresholdText) + (e.unit.empty() ? "" : " " + oneLine(e.unit)));
    add("Host: " + oneLine(e.host));
    add("Time: " + oneLine(e.time));
    return m;
}

std::string mailDateNow() {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = std::time(nullptr);
    std::tm p{};
    ::localtime_r(&t, &p);
    // tm_gmtoff is in seconds east of UTC. For +05:30 it is 19800, so offset is 330 minutes and
    // prints as "+0530".
    const long offset = p.tm_gmtoff / 60;
    const long magnitude = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[p.tm_wday % 7], p.tm_mday,
                  kMonths[p.tm_mon % 12], p.tm_year + 1900, p.tm_hour, p.tm_min, p.tm_sec, offset < 0 ? '-' : '+',
                  magnitude / 60, magnitude % 60);
    return text;
}

}  // namespace velmon::actions
