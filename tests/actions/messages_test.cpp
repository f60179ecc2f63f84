// What each action says of an event, and the waits between tries.
#include <gtest/gtest.h>

#include "ActionMessages.h"
#include "LoopHub.h"

namespace velmon::actions {
namespace {

AlarmEvent fanWarning() {
    AlarmEvent e;
    e.kind = AlarmEventKind::Warning;
    e.channel = "CPU Fan";
    e.id = "CPUFan";
    e.valueText = "2600";
    e.value = 2600;
    e.thresholdText = "2800";
    e.unit = "RPM";
    e.host = "box";
    e.time = "2026-12-13T09:10:11+01:00";
    e.line = "2026-12-13T09:10:11+01:00 CPU Fan in warning: 2600 RPM, threshold 2800 RPM";
    return e;
}

// The expected list shows the line break in the channel name turned into a space, so each entry
// stays one line. It also shows the kind in lower case and the value and threshold as their text
// forms. The vector comparison also fixes the order of the entries.
TEST(ActionMessagesTest, TheCommandIsToldTheEventInItsEnvironment) {
    AlarmEvent e = fanWarning();
    e.channel = "CPU\nFan";  // a name the user gave, with a line break in it
    EXPECT_EQ(commandEnvironment(e),
              (std::vector<std::string>{"VELMON_EVENT=warning", "VELMON_CHANNEL=CPU Fan", "VELMON_ID=CPUFan",
                                        "VELMON_VALUE=2600", "VELMON_THRESHOLD=2800", "VELMON_UNIT=RPM",
                                        "VELMON_HOST=box", "VELMON_TIME=2026-12-13T09:10:11+01:00"}));
}

// Each kind of event gets its own title wording, priority and tag list. Only warning and critical
// are sent at high priority, and every tag list ends in velmon.
TEST(ActionMessagesTest, PushMessagesFollowNtfysConvention) {
    const struct {
        AlarmEventKind kind;
        const char* title;
        const char* priority;
        const char* tags;
    } cases[] = {
        {AlarmEventKind::Warning, "box: CPU Fan in warning", "high", "warning,velmon"},
        {AlarmEventKind::Critical, "box: CPU Fan critical", "high", "rotating_light,velmon"},
        {AlarmEventKind::Normal, "box: CPU Fan back to normal", "default", "white_check_mark,velmon"},
        {AlarmEventKind::Acknowledged, "box: CPU Fan acknowledged", "default", "ok_hand,velmon"},
        {AlarmEventKind::Shelved, "box: CPU Fan shelved", "default", "zzz,velmon"},
    };
    for (const auto& c : cases) {
        AlarmEvent e = fanWarning();
        e.kind = c.kind;
        const PushMessage m = pushMessage(e);
        // The body is the event's prepared line unchanged, whatever the kind.
        EXPECT_EQ(m.body, e.line);
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.priority, c.priority);
        EXPECT_EQ(m.tags, c.tags);
    }
}

TEST(ActionMessagesTest, HeadersHoldOneLineAndNonAsciiIsEncoded) {
    // CR and LF each become a space, so the two-character break yields two spaces and the injected
    // text stays inside the one header value.
    EXPECT_EQ(headerText("a\r\nInjected: yes"), "a  Injected: yes");
    // A value with any non-ASCII byte is sent whole as one base64 UTF-8 encoded word instead of
    // raw bytes.
    EXPECT_EQ(headerText("CPU 85 °C"), "=?UTF-8?B?Q1BVIDg1IMKwQw==?=");
}

TEST(ActionMessagesTest, TheMailNamesHostChannelAndValue) {
    AlarmEvent e = fanWarning();
    // The subject joins host, channel, value text with unit, and the kind in parentheses.
    EXPECT_EQ(mailSubject(e), "Velmon on box: CPU Fan 2600 RPM (warning)");
    e.kind = AlarmEventKind::Acknowledged;
    e.valueText.clear();
    // With the value text empty, both value and unit drop out and no double space is left behind.
    EXPECT_EQ(mailSubject(e), "Velmon on box: CPU Fan (acknowledged)");

    const std::string m = mailMessage(fanWarning(), {"velmon@box", {"a@example.org", "b@example.org"},
                                                     "Sun, 13 Dec 2026 09:10:11 +0100", "<1@box>"});
    // Each piece is looked for anywhere in the message, not at a fixed place. Recipients are
    // joined by comma and space, and the body starts after the blank CR LF line.
    for (const char* line : {"Date: Sun, 13 Dec 2026 09:10:11 +0100\r\n", "From: velmon@box\r\n",
                             "To: a@example.org, b@example.org\r\n",
                             "Subject: Velmon on box: CPU Fan 2600 RPM (warning)\r\n", "Message-ID: <1@box>\r\n",
                             "Content-Type: text/plain; charset=utf-8\r\n",
                             "\r\n2026-12-13T09:10:11+01:00 CPU Fan in warning: 2600 RPM, threshold 2800 RPM\r\n",
                             "Reading: 2600 RPM\r\n", "Threshold: 2800 RPM\r\n", "Host: box\r\n"})
        EXPECT_NE(m.find(line), std::string::npos) << line;
    // A blank line made of bare LFs would show up as two adjacent LFs; a CR LF blank line never
    // does.
    EXPECT_EQ(m.find("\n\n"), std::string::npos) << "every line ends in CR LF";
}

TEST(ActionMessagesTest, RetriesWaitLongerEachTimeUpToTheLongest) {
    ActionTiming t;
    std::vector<long long> waits;
    // Tries zero to eight, with each duration's count divided by 1000 before comparing.
    for (int n = 0; n < 9; ++n) waits.push_back(retryDelay(n, t).count() / 1000);
    // Default timing starts at 5 and doubles: 5, 10, 20, 40, 80, 160. The next step, 320, is cut
    // to 300, and every later try stays at 300.
    EXPECT_EQ(waits, (std::vector<long long>{5, 10, 20, 40, 80, 160, 300, 300, 300}));
}

}  // namespace
}  // namespace velmon::actions
