// What the History plot and its readouts take from the history: one channel's
// readings (or minutes) in a range, and when a pause is a gap.
#pragma once

#include <cstdint>
#include <vector>

#include "History.h"
#include "HistoryPlot.h"

namespace velmon::window {

// A pause longer than this between two readings (or minutes) breaks the trace.
inline constexpr std::int64_t kReadingBreak = 15;
inline constexpr std::int64_t kMinuteBreak = 1;

struct Point {
    std::int64_t at;  // seconds
    float lo, hi, mean;
};

inline bool byMinute(HistoryRange range) { return range == HistoryRange::Day || range == HistoryRange::Week; }

// How long after a reading (a minute's start) the plot says there were none:
// past the trace's break, and past the minute still open.
inline std::int64_t gapAfter(HistoryRange range) { return byMinute(range) ? 2 * 60 : kReadingBreak; }

// Channel c's readings in the range ending at now, or its minutes for 24
// hours and 7 days, oldest first.
std::vector<Point> pointsOf(const History& history, int c, HistoryRange range, std::int64_t now);

}  // namespace velmon::window
