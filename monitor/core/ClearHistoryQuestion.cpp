/*
 * Measures how much the history covers and asks, through the Prompter, before it is cleared.
 * historySpan compares the first minute and the first reading each channel gives and measures from
 * the oldest of them up to lastSecond. spanText rounds that span to minutes, hours or days.
 * clearHistoryConfirmed skips the question when the span is 0.
 */
#include "ClearHistoryQuestion.h"

#include <algorithm>
#include <optional>

#include "MonitorState.h"

namespace velmon {

std::int64_t historySpan(const History& history) {
    std::optional<std::int64_t> oldest;
    const auto older = [&oldest](std::int64_t second) { oldest = oldest ? std::min(*oldest, second) : second; };
    for (int c = 0; c < history.channelCount(); ++c) {
        bool first = true;
        // Only the first minute visited per channel is compared; a minute is a count of minutes,
        // so times 60 gives seconds.
        history.forEachMinute(c, [&](const History::Minute& m) {
            if (first) older(m.minute * 60);
            first = false;
        });
        first = true;
        history.forEachReading(c, [&](const History::Reading& r) {
            if (first) older(r.second);
            first = false;
        });
    }
    const std::int64_t newest = history.lastSecond();
    // Nothing held, or no last second, gives 0, which lets the history go without a question.
    if (!oldest || newest <= 0) return 0;
    // One reading still holds a reading's worth: say at least a minute.
    return std::max<std::int64_t>(newest - *oldest, 60);
}

std::string spanText(std::int64_t seconds) {
    const auto counted = [](std::int64_t n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    // Rounded to the nearest: a week less the last few minutes is still 7 days.
    const std::int64_t minutes = std::max<std::int64_t>((seconds + 30) / 60, 1);
    if (minutes < 120) return counted(minutes, "minute");
    const std::int64_t hours = (minutes + 30) / 60;
    if (hours < 48) return counted(hours, "hour");
    return counted((hours + 12) / 24, "day");
}

std::string clearHistoryQuestion(std::int64_t spanSeconds) {
    return "Do you want to clear the history ?\n\n" + spanText(spanSeconds) + " of readings will be lost.";
}

bool clearHistoryConfirmed(Prompter& prompter, const History& history) {
    const std::int64_t span = historySpan(history);
    // An empty history is cleared without asking.
    if (span == 0) return true;
    return prompter.question(kTitle, clearHistoryQuestion(span));
}

}  // namespace velmon
