// History as CSV, and a value as it writes it.
#include "History.h"

#include <algorithm>
#include <cstdio>

#include "LocalTime.h"

namespace velmon {

std::string historyValueText(float value, std::uint16_t scale) {
    const int decimals = scale >= 1000 ? 3 : scale >= 100 ? 2 : scale >= 10 ? 1 : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

namespace {

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char ch : text) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + '"';
}

}  // namespace

void writeHistoryCsv(const History& history, const std::function<void(std::string_view)>& out) {
    out("time,channel,value,unit\n");
    const int n = history.channelCount();
    std::string row;
    // All channels share the clock: walking the seconds walks every ring in
    // time order at once.
    if (const std::int64_t last = history.lastSecond(); last > 0) {
        for (std::int64_t t = std::max<std::int64_t>(1, last - History::kHourSlots + 1); t <= last; ++t) {
            std::string time;
            for (int c = 0; c < n; ++c) {
                const auto v = history.readingAt(c, t);
                if (!v) continue;
                if (time.empty()) time = isoLocalTime(std::chrono::system_clock::time_point(std::chrono::seconds(t)));
                const HistoryChannel& ch = history.channel(c);
                row = time + ',' + csvField(ch.caption) + ',' + historyValueText(*v, ch.scale) + ',' + ch.unit + '\n';
                out(row);
            }
        }
    }
    out("minute,channel,min,max,mean,unit\n");
    if (const std::int64_t last = history.lastMinute(); last > 0) {
        for (std::int64_t m = std::max<std::int64_t>(1, last - History::kMinuteSlots + 1); m <= last; ++m) {
            std::string time;
            for (int c = 0; c < n; ++c) {
                const auto v = history.minuteAt(c, m);
                if (!v) continue;
                if (time.empty())
                    time = isoLocalTime(std::chrono::system_clock::time_point(std::chrono::minutes(m)));
                const HistoryChannel& ch = history.channel(c);
                // The mean gets one more decimal than a reading (it lies
                // between them), up to a reading's finest.
                const auto meanScale = static_cast<std::uint16_t>(std::min(ch.scale * 10, 1000));
                row = time + ',' + csvField(ch.caption) + ',' + historyValueText(v->min, ch.scale) + ',' +
                      historyValueText(v->max, ch.scale) + ',' + historyValueText(v->mean, meanScale) + ',' +
                      ch.unit + '\n';
                out(row);
            }
        }
    }
    // Channels of the file that this start does not read: their rows above
    // are what they did before, kept for their return until the 7 days end.
    bool headed = false;
    for (int c = 0; c < n; ++c) {
        const HistoryChannel& ch = history.channel(c);
        if (ch.absentSince == 0) continue;
        std::int64_t newest = 0;
        history.forEachMinute(c, [&](const History::Minute& m) { newest = m.minute; });
        if (newest == 0) continue;
        if (!headed) out("absent since,channel,kept until\n");
        headed = true;
        const auto at = [](std::int64_t second) {
            return isoLocalTime(std::chrono::system_clock::time_point(std::chrono::seconds(second)));
        };
        out(at(ch.absentSince) + ',' + csvField(ch.caption) + ',' + at((newest + History::kMinuteSlots) * 60) + '\n');
    }
}

}  // namespace velmon
