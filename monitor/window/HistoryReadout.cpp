// What the History window says beside its plot: the reading under the
// pointer, and the lowest and highest over the range and since start.
#include "HistoryPlot.h"
#include "HistoryPoints.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace velmon::window {

// Maps the pointer's fraction to a time in the range, with the fraction clamped to 0..1, then
// finds the reading nearest it by a scan over every point. For example, over 10 minutes (600 s)
// with now 1000 and fraction 0.5, at is 1000 - 600 + 300 = 700.
QString historyPointText(const History& history, int c, HistoryRange range, std::int64_t now, double fraction) {
    const std::vector<Point> points = pointsOf(history, c, range, now);
    if (points.empty()) return {};
    const std::int64_t span = rangeSeconds(range);
    const auto at = now - span + static_cast<std::int64_t>(std::llround(std::clamp(fraction, 0.0, 1.0) * span));
    const Point* nearest = &points.front();
    // The comparison is strict, so of two points equally far away the earlier one is kept.
    for (const Point& p : points)
        if (std::llabs(p.at - at) < std::llabs(nearest->at - at)) nearest = &p;
    const auto clock = [&](std::int64_t when) {
        const std::time_t t = when;
        std::tm parts{};
        ::localtime_r(&t, &parts);
        char text[32];
        std::strftime(text, sizeof text, byMinute(range) ? "%Y-%m-%d %H:%M" : "%H:%M:%S", &parts);
        return QString::fromLatin1(text);
    };
    // Over a gap the pointer says so, rather than name a reading far off.
    if (std::llabs(nearest->at - at) > gapAfter(range) + HistoryPlotCache::columnSeconds(range))
        return QStringLiteral("%1  no readings").arg(clock(at));
    const HistoryChannel& ch = history.channel(c);
    const auto text = [&](float v, std::uint16_t scale) { return QString::fromStdString(historyValueText(v, scale)); };
    const QString unit = QString::fromStdString(ch.unit);
    // Over minutes, the lowest, highest and mean are given, with the mean's scale ten times the
    // channel's but no more than 1000.
    if (byMinute(range))
        return QStringLiteral("%1  %2 to %3 %4, mean %5")
            .arg(clock(nearest->at), text(nearest->lo, ch.scale), text(nearest->hi, ch.scale), unit,
                 text(nearest->mean, static_cast<std::uint16_t>(std::min(ch.scale * 10, 1000))));
    QString said = QStringLiteral("%1  %2 %3").arg(clock(nearest->at), text(nearest->mean, ch.scale), unit);
    // The reading's minute, lowest and highest, once it holds more than one value.
    history.forEachMinute(c, [&](const History::Minute& m) {
        // The minute number is the reading's time divided by 60, so a reading at 125 s matches
        // minute 2.
        if (m.minute == nearest->at / 60 && m.min < m.max)
            said += QStringLiteral("; its minute %1 to %2 %3").arg(text(m.min, ch.scale), text(m.max, ch.scale), unit);
    });
    return said;
}

namespace {

// The first value seeds both ends with channel c. Later values replace an end only when strictly
// beyond it, so on a tie the channel seen first keeps it.
void widen(std::optional<HistoryExtremes>& e, int c, float lo, float hi) {
    if (!e) e = HistoryExtremes{lo, hi, c, c};
    if (lo < e->lo) e->lo = lo, e->loChannel = c;
    if (hi > e->hi) e->hi = hi, e->hiChannel = c;
}

}  // namespace

// Takes each point's lo and hi, so over 24 hours and 7 days the minutes' own extremes count. The
// result is empty when no channel given has a point in the range.
std::optional<HistoryExtremes> extremesInRange(const History& history, const std::vector<int>& channels,
                                               HistoryRange range, std::int64_t now) {
    std::optional<HistoryExtremes> e;
    for (const int c : channels)
        for (const Point& p : pointsOf(history, c, range, now)) widen(e, c, p.lo, p.hi);
    return e;
}

std::optional<HistoryExtremes> extremesSince(const History& history, const std::vector<int>& channels,
                                             std::int64_t since) {
    std::optional<HistoryExtremes> e;
    // This is the minute holding since: 125 s gives minute 2, which spans 120 to 179 s, and that
    // whole minute counts.
    const std::int64_t first = since / 60;
    for (const int c : channels) {
        // Channel numbers outside the history are passed over.
        if (c < 0 || c >= history.channelCount()) continue;
        history.forEachMinute(c, [&](const History::Minute& m) {
            if (m.minute >= first) widen(e, c, m.min, m.max);
        });
    }
    return e;
}

}  // namespace velmon::window
