// What each action says of an event: the command's environment, the push
// message in ntfy's convention and the mail. Plain text in, text out.
#pragma once

#include <string>
#include <vector>

#include "AlarmEvent.h"

namespace velmon::actions {

// VELMON_EVENT, VELMON_CHANNEL, VELMON_ID, VELMON_VALUE, VELMON_THRESHOLD,
// VELMON_UNIT, VELMON_HOST, VELMON_TIME as NAME=value.
std::vector<std::string> commandEnvironment(const AlarmEvent& event);

struct PushMessage {
    std::string body;      // the line the user sees
    std::string title;     // "host: CPU Fan in warning"
    std::string priority;  // "high" for a warning or a critical level, else "default"
    std::string tags;      // an emoji's short code and "velmon"
};
PushMessage pushMessage(const AlarmEvent& event);

// "Velmon on host: CPU Fan 2600 RPM (warning)": the host, the channel and the value.
std::string mailSubject(const AlarmEvent& event);

struct MailHeaders {
    std::string from;
    std::vector<std::string> to;
    std::string date;       // RFC 5322, e.g. "Sun, 13 Dec 2026 09:10:11 +0100"
    std::string messageId;  // "<…@host>"
};
// The whole message as sent, lines ended by CR LF.
std::string mailMessage(const AlarmEvent& event, const MailHeaders& headers);
// The date of now as a mail's Date header says it.
std::string mailDateNow();

// A text fit for one header line: line breaks and other control characters
// become blanks; non-ASCII text is sent as an RFC 2047 encoded word.
std::string headerText(const std::string& text);

}  // namespace velmon::actions
