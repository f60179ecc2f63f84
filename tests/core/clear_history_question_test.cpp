/*
 * Checks the question asked before the history is cleared. spanText renders a number of seconds in
 * minutes, hours or days. historySpan measures how much time the history covers across all its
 * channels, and clearHistoryConfirmed asks only when something would be lost. The fake prompter
 * records each question so its title and text can be checked.
 */
#include <gtest/gtest.h>

#include "ClearHistoryQuestion.h"
#include "Fakes.h"

namespace velmon {
namespace {

constexpr std::int64_t kT0 = 1'800'000'000;  // a Unix second
constexpr int kCpuTemp = 3;

// The span is rounded to whole minutes with at least one: 30 and 89 s give 1, and 90 gives 2. It
// is shown in minutes up to 119, in hours from 2 to 47, and in days beyond that, so 47 h 59 min
// gives 2 days.
TEST(ClearHistoryQuestion, SaysTheSpanInTheUnitThatFitsIt) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    for (const Case c : {Case{30, "1 minute"}, Case{60, "1 minute"}, Case{89, "1 minute"}, Case{90, "2 minutes"},
                         Case{45 * 60, "45 minutes"}, Case{119 * 60, "119 minutes"}, Case{2 * 3600, "2 hours"},
                         Case{47 * 3600, "47 hours"}, Case{47 * 3600 + 59 * 60, "2 days"},
                         Case{7 * 86400 - 600, "7 days"}, Case{7 * 86400, "7 days"}}) {
        EXPECT_EQ(spanText(c.seconds), c.text) << c.seconds;
    }
}

// The span runs from the oldest reading or minute any channel holds to the
// newest, so a week of minutes on one channel and a fresh reading on another
// is a week.
TEST(ClearHistoryQuestion, TheSpanIsWhatTheHistoryHolds) {
    History h(boardHistoryChannels());
    EXPECT_EQ(historySpan(h), 0);
    h.add(kCpuTemp, kT0, 45);
    EXPECT_EQ(historySpan(h), 60) << "a lone reading still counts as a minute";
    for (std::int64_t t = 60; t <= 3 * 3600; t += 60) h.add(kCpuTemp, kT0 + t, 46);
    // Readings each minute for three hours after the first make the span exactly 3 hours; the
    // one-minute minimum no longer adds anything.
    EXPECT_EQ(historySpan(h), 3 * 3600);
    // One reading on channel 0 a week later stretches the span to 7 days, though CPU temperature
    // minutes fill only the first three hours.
    h.add(0, kT0 + 7 * 86400, 3000);
    EXPECT_EQ(spanText(historySpan(h)), "7 days");
}

TEST(ClearHistoryQuestion, AsksBeforeAnythingIsLostAndNoKeepsIt) {
    History h(boardHistoryChannels());
    test::FakePrompter prompter;
    // An empty history returns true without asking.
    EXPECT_TRUE(clearHistoryConfirmed(prompter, h)) << "nothing held: nothing to ask";
    EXPECT_TRUE(prompter.questions.empty());

    for (std::int64_t t = 0; t <= 7 * 86400; t += 600) h.add(kCpuTemp, kT0 + t, 45);
    // Each answer, No and then Yes, is returned as given, and both calls ask.
    for (const bool yes : {false, true}) {
        prompter.answer = yes;
        EXPECT_EQ(clearHistoryConfirmed(prompter, h), yes);
    }
    ASSERT_EQ(prompter.questions.size(), 2U);
    EXPECT_EQ(prompter.questions[0].first, "Velmora");
    EXPECT_EQ(prompter.questions[0].second,
              "Do you want to clear the history ?\n\n7 days of readings will be lost.");
}

}  // namespace
}  // namespace velmon
