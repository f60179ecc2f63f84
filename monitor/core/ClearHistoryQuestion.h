// "Clear history" asks first: a week of readings is not thrown away by one
// click. The question names how much would go.
#pragma once

#include <cstdint>
#include <string>

#include "History.h"
#include "Ports.h"

namespace velmon {

// From the oldest reading or minute the history holds to its newest, in
// seconds; 0 when it holds nothing.
std::int64_t historySpan(const History& history);

// A span as the question says it, rounded to the nearest: "1 minute",
// "45 minutes", "5 hours", "7 days".
std::string spanText(std::int64_t seconds);

// "Do you want to clear the history ?" with what goes; nothing to ask when
// the history is empty.
std::string clearHistoryQuestion(std::int64_t spanSeconds);

// Asks before the history is cleared; true when it may go (Yes, or nothing
// held that could be lost).
bool clearHistoryConfirmed(Prompter& prompter, const History& history);

}  // namespace velmon
