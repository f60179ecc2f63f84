// A running Velmon asked from a terminal: the durations --off takes, the
// request lines, the answers, and what the watch does with each request.
#include <gtest/gtest.h>

#include <algorithm>

#include "Fakes.h"
#include "RemoteControl.h"
#include "TaskbarRemote.h"
#include "WarningLog.h"

namespace velmon {
namespace {

using namespace std::chrono_literals;
using SC = SensorChannel;

// Refused forms include a bare number, a unit without a number, a trailing number, zero spans,
// signs, fractions, blanks, upper case, unknown units and stray newlines. Spans past seven days
// are refused too: "7d" is 604800 s, but "7d1s" and "8d" are not taken.
TEST(RemoteControl, Durations) {
    struct Row {
        const char* text;
        // A seconds value of -1 marks a row that must be refused.
        long long seconds;  // -1: refused
    };
    const Row rows[] = {
        {"90s", 90},       {"30m", 1800},    {"1h", 3600},       {"1h30m", 5400},  {"2d", 172800},
        {"1d12h", 129600}, {"7d", 604800},   {"1s", 1},          {"0030m", 1800},  {"", -1},
        {"30", -1},        {"m", -1},        {"1h30", -1},       {"0s", -1},       {"0h0m", -1},
        {"-5m", -1},       {"1.5h", -1},     {"30 m", -1},       {" 30m", -1},     {"30M", -1},
        {"1w", -1},        {"7d1s", -1},     {"8d", -1},         {"1000000000s", -1},
        {"999999999d", -1}, {"99999999999999999999s", -1},      {"1h\n", -1},
    };
    for (const Row& row : rows) {
        std::string why;
        const auto span = parseDuration(row.text, &why);
        if (row.seconds < 0) {
            // gtest evaluates the streamed message only on failure, so span->count() runs only
            // when a refused row still produced a value.
            EXPECT_FALSE(span) << "'" << row.text << "' taken as " << span->count() << " s";
            // Every refusal must explain itself through why.
            EXPECT_FALSE(why.empty()) << row.text;
        } else {
            ASSERT_TRUE(span) << "'" << row.text << "' refused: " << why;
            EXPECT_EQ(span->count(), row.seconds) << row.text;
        }
    }
}

// Zero parts are left out and each unit is made singular or plural by its count: 2*86400+3600+1
// gives "2 days 1 hour 1 second".
TEST(RemoteControl, DurationsAsTheLogSaysThem) {
    EXPECT_EQ(durationText(1h), "1 hour");
    EXPECT_EQ(durationText(10min), "10 minutes");
    EXPECT_EQ(durationText(90s), "1 minute 30 seconds");
    EXPECT_EQ(durationText(std::chrono::seconds(2 * 86400 + 3600 + 1)), "2 days 1 hour 1 second");
}

// requestLine ends in a newline. Once that is stripped, the line must be recognised as a request
// and parse back to an equal request.
TEST(RemoteControl, RequestLinesGoAndComeBackAlike) {
    using Verb = RemoteRequest::Verb;
    for (const RemoteRequest& r : {RemoteRequest{Verb::Status}, RemoteRequest{Verb::Acknowledge},
                                   RemoteRequest{Verb::On}, RemoteRequest{Verb::Off, 600s},
                                   RemoteRequest{Verb::Off, kLongestOff}}) {
        std::string line = requestLine(r);
        ASSERT_EQ(line.back(), '\n');
        line.pop_back();
        EXPECT_TRUE(isRemoteRequestLine(line)) << line;
        EXPECT_EQ(parseRequestLine(line), r) << line;
    }
    // A span nobody may ask for, and lines that only look like requests.
    for (const char* line : {"off 0", "off 604801", "off ", "off 10m", "off -5", "off 10 ", "off 061", "off 00",
                             "status ", "STATUS", "ack now", "show", ""}) {
        EXPECT_FALSE(parseRequestLine(line)) << line;
    }
    // "show" is not even taken for a request line, let alone parsed.
    EXPECT_FALSE(isRemoteRequestLine("show"));
}

// Records each action in done, so tests can check what a request reached and in what order.
struct FakeTarget final : RemoteTarget {
    StatusFacts facts;
    std::vector<std::string> done;
    StatusFacts status() override { return facts; }
    std::string acknowledge() override {
        done.emplace_back("ack");
        return "acknowledged";
    }
    std::string offFor(std::chrono::seconds span) override {
        done.push_back("off " + std::to_string(span.count()));
        // offFor returns an empty text, unlike the other actions.
        return {};
    }
    std::string on() override {
        done.emplace_back("on");
        return "on";
    }
};

// The answer lines are the state head, one "warning: " line per warning, and then the "not
// watched: " lines. So their count is 2 plus the number of warnings.
TEST(RemoteControl, StatusCodes) {
    struct Row {
        bool on, watched;
        int warnings;
        int code;
        const char* head;
    };
    const Row rows[] = {
        {true, true, 0, kStatusNormal, "state: normal"},
        {true, true, 2, kStatusWarning, "state: warning"},
        {false, true, 0, kStatusNotWatching, "state: off"},
        {true, false, 0, kStatusNotWatching, "state: nothing to watch"},
    };
    for (const Row& row : rows) {
        FakeTarget target;
        target.facts.on = row.on;
        target.facts.anythingWatched = row.watched;
        for (int i = 0; i < row.warnings; ++i) target.facts.warnings.push_back("Fan " + std::to_string(i) + " 0 RPM");
        target.facts.unwatched.push_back("Chassis Fan: sensor lost");
        const auto answer = parseAnswer(answerRequest("status", target));
        ASSERT_TRUE(answer) << row.head;
        EXPECT_TRUE(answer->ok);
        EXPECT_EQ(answer->status, row.code) << row.head;
        ASSERT_EQ(answer->lines.size(), 2U + static_cast<std::size_t>(row.warnings)) << row.head;
        EXPECT_EQ(answer->lines.front(), row.head);
        EXPECT_EQ(answer->lines.back(), "not watched: Chassis Fan: sensor lost");
        if (row.warnings > 0) EXPECT_EQ(answer->lines[1], "warning: Fan 0 0 RPM");
    }
}

TEST(RemoteControl, RequestsReachTheTargetAndAWrongLineIsRefused) {
    FakeTarget target;
    const auto ack = parseAnswer(answerRequest("ack", target));
    ASSERT_TRUE(ack);
    EXPECT_TRUE(ack->ok);
    EXPECT_EQ(ack->lines, std::vector<std::string>{"acknowledged"});
    ASSERT_TRUE(parseAnswer(answerRequest("off 1800", target)));
    ASSERT_TRUE(parseAnswer(answerRequest("on", target)));
    EXPECT_EQ(target.done, (std::vector<std::string>{"ack", "off 1800", "on"}));

    // "off 0" is refused before it reaches the target. The answer is not ok and carries an error
    // text.
    const auto wrong = parseAnswer(answerRequest("off 0", target));
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(wrong->ok);
    EXPECT_FALSE(wrong->error.empty());
    EXPECT_EQ(target.done.size(), 3U) << "a refused span switched something";
}

// A sensor named with a line break, or thousands in warning, still make one
// whole answer within what the asker reads.
TEST(RemoteControl, AnswersStayWholeAndBounded) {
    // The line breaks in this name must come out as spaces, so the warning stays on one answer
    // line.
    FakeTarget target;
    target.facts.warnings.push_back("Odd\nend\nname 5 V");
    // Five thousand warnings cannot fit in kAnswerLimit. The answer is cut short and ends with
    // "and more".
    for (int i = 0; i < 5000; ++i) target.facts.warnings.push_back("GPU sensor number " + std::to_string(i) + " 104 °C");
    const std::string text = answerRequest("status", target);
    EXPECT_LE(text.size(), kAnswerLimit);
    const auto answer = parseAnswer(text);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, kStatusWarning);
    EXPECT_EQ(answer->lines[1], "warning: Odd end name 5 V");
    EXPECT_EQ(answer->lines.back(), "and more");
}

TEST(RemoteControl, WhatIsNoAnswer) {
    // Not answers: text without a closing "end", a status code that is unknown or not a number, an
    // unknown head, and a body with no end line.
    for (const char* text : {"", "end\n", "ok\n", "ok\nend", "status 7\nend\n", "status x\nend\n", "hello\nend\n",
                             "status 1\nstate: warning\n"}) {
        EXPECT_FALSE(parseAnswer(text)) << text;
    }
}

// A clock that stands still at 20000 days past its epoch until a test moves at by hand.
struct WallClock : Clock {
    WallTime at = WallTime(std::chrono::hours(24 * 20000));
    [[nodiscard]] WallTime now() const override { return at; }
};

// The running watch: a stopped fan is named with its reading, acknowledged
// as the tray's Acknowledge does, Off for the span asked and logged, On again.
TEST(RemoteControl, TheWatchAnswersAsItsTrayWould) {
    // ShowLogo=0 is set before startup.
    test::Rig r;
    r.settings.values["ShowLogo"] = "0";
    ASSERT_TRUE(r.taskbar.startup());
    r.monitor.intervals() = {1, 1, 1};
    WallClock clock;
    test::FakeTimer shelf;
    // The off span is measured on this clock, and shelfTick checks whether it is over.
    r.taskbar.setShelfClock(&clock, &shelf);
    std::vector<std::string> log;
    // The lines without their time.
    WarningRecorder recorder(clock, [&log](const std::string& line) { log.push_back(line.substr(line.find(' ') + 1)); });
    r.taskbar.setOnShelf([&](std::optional<WallTime> until) { recorder.offUntil(until, r.taskbar.shelfSpan()); });
    r.monitor.setOnAcknowledged([&](SC c) { recorder.acknowledged(c, r.monitor.readings(), r.monitor.thresholds()); });
    TaskbarRemote remote(r.taskbar, r.monitor);

    // Answers that fail parsing give an empty RemoteAnswer, so the checks after it can still read
    // it without dereferencing nothing.
    const auto ask = [&remote](const char* line) {
        auto answer = parseAnswer(answerRequest(line, remote));
        EXPECT_TRUE(answer && answer->ok) << line;
        return answer.value_or(RemoteAnswer{});
    };
    // Before any warning, status is normal and an acknowledgement has nothing to act on.
    EXPECT_EQ(ask("status").status, kStatusNormal);
    EXPECT_EQ(ask("ack").lines.front(), "no warning stands: nothing to acknowledge");

    r.sensor[SC::CpuFan] = 0;
    r.tick();
    // The status answer names the warning only after this warning tick.
    r.monitor.tmrWarnTick();
    const RemoteAnswer warning = ask("status");
    EXPECT_EQ(warning.status, kStatusWarning);
    EXPECT_NE(std::find(warning.lines.begin(), warning.lines.end(), "warning: CPU Fan 0 RPM"), warning.lines.end())
        << warning.lines.front();

    // A remote acknowledgement marks the channel and logs its reading through the same hook as the
    // tray.
    ask("ack");
    EXPECT_TRUE(r.monitor.acknowledgements().acknowledged(SC::CpuFan));
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0].find("acknowledged CPU Fan: 0 RPM"), 0U) << log[0];

    // "off 600" switches the watch off and stops the monitor timer. Status then names the end
    // time, the clock plus 600 s.
    ask("off 600");
    EXPECT_FALSE(r.taskbar.isOn());
    EXPECT_FALSE(r.tmrMonitor.isEnabled());
    const RemoteAnswer off = ask("status");
    EXPECT_EQ(off.status, kStatusNotWatching);
    EXPECT_EQ(off.lines.front(), "state: off until " + isoLocalTime(clock.at + 600s));
    ASSERT_EQ(log.size(), 2U);
    EXPECT_EQ(log[1], "off for 10 minutes, until " + isoLocalTime(clock.at + 600s));

    // On again by itself when the span is over, and said with its span.
    clock.at += 601s;
    // One second past the end, shelfTick turns the watch on by itself and logs the span it was
    // off.
    r.taskbar.shelfTick();
    EXPECT_TRUE(r.taskbar.isOn());
    ASSERT_EQ(log.size(), 3U);
    EXPECT_EQ(log[2], "on again after 10 minutes off");

    // An explicit "on" ends a running off span. A second "on" answers "already on".
    ask("off 3600");
    EXPECT_EQ(ask("on").lines.front(), "on");
    EXPECT_TRUE(r.taskbar.isOn());
    EXPECT_TRUE(r.tmrMonitor.isEnabled());
    EXPECT_EQ(ask("on").lines.front(), "already on");

    // A sensor that stops answering is said as not watched.
    r.sensor.failures = 1 << static_cast<int>(SC::ChassisFan);
    // One tick more than kLostAfterFailures is enough for the channel to be taken as lost.
    for (int i = 0; i < kLostAfterFailures + 1; ++i) r.tick();
    const RemoteAnswer lost = ask("status");
    EXPECT_NE(std::find(lost.lines.begin(), lost.lines.end(), "not watched: Chassis Fan: sensor lost"), lost.lines.end())
        << lost.lines.back();
}

}  // namespace
}  // namespace velmon
