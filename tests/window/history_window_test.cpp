// The History window: the CPU's step from 45 to 61 C and back is drawn as a
// step, above the lower readings and below the threshold line; the minute
// ranges show each minute's band; the window paints only while shown.
#include "HistoryWindow.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>

#include <gtest/gtest.h>

namespace velmon {
namespace {

using window::HistoryRange;
using window::paintHistory;

constexpr int kCpuTemp = 3;
constexpr std::int64_t kT0 = 1797149400;

// The topmost row of column x that holds colour, or -1.
int rowOf(const QImage& image, int x, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) return y;
    return -1;
}

History stepped() {
    History h(boardHistoryChannels());
    for (int s = 0; s < 15; ++s) h.add(kCpuTemp, kT0 + s, s >= 5 && s < 10 ? 61.0F : 45.0F);
    return h;
}

TEST(HistoryPlot, TheStepBelowTheThresholdLine) {
    const History h = stepped();
    const QImage image = paintHistory(h, kCpuTemp, HistoryRange::TenMinutes, kT0 + 14, {80}, QSize(601, 200));
    // One second is one column: the readings are the last 15 columns.
    const int before = 600 - 12, during = 600 - 7, after = 600 - 1;
    const int threshold = rowOf(image, 300, window::kThresholdColour);
    ASSERT_GE(threshold, 0) << "no threshold line";
    const int low = rowOf(image, before, window::kTraceColour), high = rowOf(image, during, window::kTraceColour);
    ASSERT_GE(low, 0);
    ASSERT_GE(high, 0);
    EXPECT_LT(threshold, high) << "80 C is drawn below 61 C";
    EXPECT_LT(high + 30, low) << "61 C is not drawn well above 45 C";
    EXPECT_EQ(rowOf(image, after, window::kTraceColour), low) << "back to 45 C";
    EXPECT_EQ(rowOf(image, 300, window::kTraceColour), -1) << "a trace where there were no readings";
}

TEST(HistoryPlot, VoltageBandAndMinutes) {
    History h(boardHistoryChannels());
    for (int s = 0; s < 3600; s += 5) h.add(8, kT0 + s, s % 60 < 30 ? 5.0F : 5.2F);
    const QImage image = paintHistory(h, 8, HistoryRange::Day, kT0 + 3600, {4.5F, 5.5F}, QSize(1441, 200));
    // Two dashed threshold lines, one each side of the readings.
    int lines = 0;
    for (int y = 0; y < image.height(); ++y)
        if ((image.pixel(2, y) & 0xffffff) == (window::kThresholdColour & 0xffffff)) ++lines;
    EXPECT_EQ(lines, 2);
    // A minute's band reaches from 5.0 to 5.2 V around its mean.
    const int x = 1440 - 30;
    const int band = rowOf(image, x, window::kBandColour), mean = rowOf(image, x, window::kTraceColour);
    ASSERT_GE(band, 0);
    ASSERT_GE(mean, 0);
    EXPECT_LT(band, mean);
}

TEST(HistoryPlot, ThePointerReadsTimeAndValue) {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    const History h = stepped();
    struct Case {
        HistoryRange range;
        double fraction;
        const char* text;
    };
    // The 10 minutes end at kT0 + 14 (08:10:14); their readings fill the last 15 s.
    for (const Case& c : {Case{HistoryRange::TenMinutes, 1.0, "08:10:14  45 °C; its minute 45 to 61 °C"},
                          Case{HistoryRange::TenMinutes, 1.0 - 7.0 / 600, "08:10:07  61 °C; its minute 45 to 61 °C"},
                          Case{HistoryRange::TenMinutes, 1.0 - 14.0 / 600, "08:10:00  45 °C; its minute 45 to 61 °C"},
                          // Before the first reading: a gap, not the reading nearest to it.
                          Case{HistoryRange::TenMinutes, 0.0, "08:00:14  no readings"},
                          Case{HistoryRange::TenMinutes, 1.0 - 40.0 / 600, "08:09:34  no readings"},
                          Case{HistoryRange::Day, 1.0, "2026-12-13 08:10  45 to 61 °C, mean 50.333"}}) {
        EXPECT_EQ(window::historyPointText(h, kCpuTemp, c.range, kT0 + 14, c.fraction).toStdString(), c.text);
    }
    EXPECT_TRUE(window::historyPointText(h, 0, HistoryRange::Hour, kT0 + 14, 0.5).isEmpty());
    ::unsetenv("TZ");
    ::tzset();
}

// The times a reading was in warning are shaded across the plot's height;
// the times it was not, and a plot without a rule, are not.
TEST(HistoryPlot, WarningTimesShaded) {
    const History h = stepped();
    const auto hot = [](float v) { return v >= 60; };
    const auto shaded = [](const QImage& image, int x) {
        return (image.pixel(x, image.height() - 3) & 0xffffff) == (window::kWarningShade & 0xffffff);
    };
    const QImage image = paintHistory(h, kCpuTemp, HistoryRange::TenMinutes, kT0 + 14, {60}, QSize(601, 200), hot);
    // 61 C from kT0 + 5 until the reading at kT0 + 10 brought 45 C.
    for (const int s : {5, 7, 9}) EXPECT_TRUE(shaded(image, 600 - 14 + s)) << "second " << s;
    for (const int s : {0, 4, 10, 14}) EXPECT_FALSE(shaded(image, 600 - 14 + s)) << "second " << s;
    EXPECT_FALSE(shaded(image, 300)) << "shaded without readings";
    const QImage plain = paintHistory(h, kCpuTemp, HistoryRange::TenMinutes, kT0 + 14, {60}, QSize(601, 200));
    EXPECT_FALSE(shaded(plain, 600 - 7)) << "shaded without a rule";
    // By the minute: the minute whose highest warned is shaded.
    const QImage day = paintHistory(h, kCpuTemp, HistoryRange::Day, kT0 + 60, {60}, QSize(1441, 200), hot);
    EXPECT_TRUE(shaded(day, 1440 - 1));
    EXPECT_FALSE(shaded(day, 720));
    const QImage cool = paintHistory(h, kCpuTemp, HistoryRange::Day, kT0 + 60, {80}, QSize(1441, 200),
                                     [](float v) { return v >= 80; });
    EXPECT_FALSE(shaded(cool, 1440 - 1)) << "a minute below the threshold shaded";
}

// The channels of one kind on one plot, each in its colour, named in a
// legend that leaves out a channel without readings.
TEST(HistoryPlot, ChannelsOfOneKindInTheirColours) {
    History h(boardHistoryChannels());
    for (int s = 0; s < 15; ++s) {
        h.add(kCpuTemp, kT0 + s, 50);
        h.add(kCpuTemp + 1, kT0 + s, 30);
    }
    // The CPU fan (0) stands in for a channel of the kind with no readings.
    const QImage image = window::paintHistories(h, {kCpuTemp, kCpuTemp + 1, 0}, HistoryRange::TenMinutes, kT0 + 14,
                                                QSize(601, 200));
    const int cpu = rowOf(image, 600 - 3, window::kSeriesColours[0]);
    const int board = rowOf(image, 600 - 3, window::kSeriesColours[1]);
    ASSERT_GE(cpu, 0) << "no CPU trace in the first colour";
    ASSERT_GE(board, 0) << "no mainboard trace in the second colour";
    EXPECT_LT(cpu + 50, board) << "50 C is not drawn well above 30 C";
    // The legend, top left: a swatch of each colour with readings, none of the third.
    const QImage legend = image.copy(0, 0, 200, 60);
    const auto holds = [](const QImage& im, QRgb colour) {
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if ((im.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) return true;
        return false;
    };
    EXPECT_TRUE(holds(legend, window::kSeriesColours[0]));
    EXPECT_TRUE(holds(legend, window::kSeriesColours[1]));
    EXPECT_FALSE(holds(image, window::kSeriesColours[2])) << "a channel without readings drawn or named";
}

// Lowest and highest over the range shown and since start, with whose.
TEST(HistoryPlot, ExtremesOverTheRangeAndSinceStart) {
    History h(boardHistoryChannels());
    h.add(kCpuTemp, kT0 - 7200, 90);  // before this start, outside the hour
    for (int s = 0; s < 15; ++s) {
        h.add(kCpuTemp, kT0 + s, s >= 5 && s < 10 ? 61.0F : 45.0F);
        h.add(kCpuTemp + 1, kT0 + s, 30);
    }
    const auto range = window::extremesInRange(h, {kCpuTemp}, HistoryRange::TenMinutes, kT0 + 14);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->lo, 45);
    EXPECT_EQ(range->hi, 61);
    const auto since = window::extremesSince(h, {kCpuTemp, kCpuTemp + 1}, kT0);
    ASSERT_TRUE(since);
    EXPECT_EQ(since->lo, 30);
    EXPECT_EQ(since->loChannel, kCpuTemp + 1);
    EXPECT_EQ(since->hi, 61);
    EXPECT_EQ(since->hiChannel, kCpuTemp);
    const auto always = window::extremesSince(h, {kCpuTemp}, kT0 - 7200);
    ASSERT_TRUE(always);
    EXPECT_EQ(always->hi, 90);
    EXPECT_FALSE(window::extremesInRange(h, {0}, HistoryRange::Week, kT0 + 14)) << "extremes of no readings";
}

// An open window's plot scrolls by the columns its time moved and paints only
// the newest, and the picture is the one painted whole, pixel for pixel;
// a scale that must change, another height or a cleared history paint whole.
TEST(HistoryPlotCache, PaintsOnlyTheNewestColumns) {
    struct Case {
        HistoryRange range;
        std::vector<int> channels;
    };
    for (const Case& c : {Case{HistoryRange::TenMinutes, {kCpuTemp}}, Case{HistoryRange::Hour, {kCpuTemp}},
                          Case{HistoryRange::TenMinutes, {kCpuTemp, kCpuTemp + 1}}}) {
        History h(boardHistoryChannels());
        const auto feed = [&h](std::int64_t s) {
            h.add(kCpuTemp, kT0 + s, (s / 20) % 2 ? 61.0F : 45.0F);
            h.add(kCpuTemp + 1, kT0 + s, 30.0F + static_cast<float>(s % 3));
        };
        for (int s = 0; s < 60; ++s) feed(s);
        window::HistoryPlotCache::View view;
        view.channels = c.channels;
        view.range = c.range;
        view.height = 150;
        if (c.channels.size() == 1) {
            view.thresholds = {80};
            view.warns = [](float v) { return v >= 60; };
        }
        window::HistoryPlotCache open;
        open.update(h, view, kT0 + 59);
        EXPECT_EQ(open.painted(), window::HistoryPlotCache::kColumns + 1) << "the first plot is painted whole";
        for (int s = 60; s < 100; ++s) {
            feed(s);
            const QImage& scrolled = open.update(h, view, kT0 + s);
            EXPECT_LE(open.painted(), 5) << "second " << s;  // with the left border
            window::HistoryPlotCache fresh;
            const QImage& whole = fresh.update(h, view, kT0 + s);
            int differ = 0, first = -1;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    if (scrolled.pixel(x, y) != whole.pixel(x, y)) {
                        if (first < 0) first = x * 1000 + y;
                        ++differ;
                    }
            ASSERT_EQ(differ, 0) << "range " << static_cast<int>(c.range) << ", second " << s << ", first at x "
                                 << first / 1000 << " y " << first % 1000;
        }
        if (c.channels.size() == 1) {
            view.warns = [](float) { return false; };  // as a fan declared not installed
            open.update(h, view, kT0 + 99);
            EXPECT_EQ(open.painted(), window::HistoryPlotCache::kColumns + 1) << "another rule, painted in part";
        }
        h.add(kCpuTemp, kT0 + 100, 95);  // past the scale
        open.update(h, view, kT0 + 100);
        EXPECT_EQ(open.painted(), window::HistoryPlotCache::kColumns + 1) << "a new scale, painted in part";
        view.height = 160;
        open.update(h, view, kT0 + 100);
        EXPECT_EQ(open.painted(), window::HistoryPlotCache::kColumns + 1) << "another height, painted in part";
        h.clear();
        open.invalidate();
        open.update(h, view, kT0 + 101);
        EXPECT_EQ(open.painted(), window::HistoryPlotCache::kColumns + 1) << "cleared, painted in part";
    }
}

TEST(HistoryWindowTest, KindsFollowTheChannels) {
    const History h = stepped();
    window::HistoryWindow w(h, [](int) { return std::vector<float>{80}; });
    const int n = h.channelCount();
    w.showChannel(kCpuTemp);
    EXPECT_EQ(w.shown(), std::vector<int>{kCpuTemp});
    w.showChannel(n);  // all fans
    EXPECT_EQ(w.shown(), (std::vector<int>{0, 1, 2}));
    w.showChannel(n + 1);
    EXPECT_EQ(w.shown(), (std::vector<int>{kCpuTemp, kCpuTemp + 1}));
    w.showChannel(n + 2);
    EXPECT_EQ(w.shown().size(), 7U) << "the seven voltage inputs";
    w.hide();
}

TEST(HistoryWindowTest, PaintsOnlyWhileShown) {
    const History h = stepped();
    window::HistoryWindow w(h, [](int) { return std::vector<float>{80}; });
    EXPECT_FALSE(w.painting());
    w.showChannel(kCpuTemp);
    EXPECT_TRUE(w.painting());
    EXPECT_EQ(w.channel(), kCpuTemp);
    w.setRange(HistoryRange::Week);
    EXPECT_EQ(w.range(), HistoryRange::Week);
    w.hide();
    EXPECT_FALSE(w.painting());
}

// What opened the window from the main window hears once that it closed,
// however often it was shown on a channel in between.
TEST(HistoryWindowTest, ClosedIsSaidOnce) {
    const History h = stepped();
    window::HistoryWindow w(h, [](int) { return std::vector<float>{80}; });
    int closed = 0;
    w.showChannel(kCpuTemp, [&closed] { ++closed; });
    w.showChannel(0);  // from the tray, while open
    EXPECT_EQ(closed, 0);
    w.close();
    EXPECT_EQ(closed, 1);
    w.showChannel(kCpuTemp);
    w.close();
    EXPECT_EQ(closed, 1);
}

// A pause in the readings is hatched as a gap; the times with readings are not.
TEST(HistoryPlot, GapsAreHatched) {
    History h(boardHistoryChannels());
    for (int s = 0; s < 300; s += 2)
        if (s < 100 || s >= 220) h.add(kCpuTemp, kT0 + s, 50);
    const QImage image = paintHistory(h, kCpuTemp, HistoryRange::TenMinutes, kT0 + 298, {80}, QSize(601, 200));
    const auto hatched = [&image](int x) {
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xffffff) == (window::kGapShade & 0xffffff)) return true;
        return false;
    };
    const auto column = [](int second) { return 600 - 298 + second; };
    for (const int s : {130, 160, 210}) EXPECT_TRUE(hatched(column(s))) << "second " << s << " is no gap";
    for (const int s : {10, 50, 90, 230, 290}) EXPECT_FALSE(hatched(column(s))) << "second " << s << " is a gap";
    EXPECT_TRUE(hatched(100)) << "before the first reading";
}

// Each channel of a group has its threshold lines, in its own colour.
TEST(HistoryPlot, GroupsDrawEachChannelsThresholds) {
    History h(boardHistoryChannels());
    for (int s = 0; s < 15; ++s) {
        h.add(kCpuTemp, kT0 + s, 50);
        h.add(kCpuTemp + 1, kT0 + s, 30);
    }
    const QImage image = window::paintHistories(h, {kCpuTemp, kCpuTemp + 1}, HistoryRange::TenMinutes, kT0 + 14,
                                                QSize(601, 200), {{80}, {45}});
    // Left of the readings only the lines are drawn; the legend is top left.
    const int x = 300;
    const int cpuLine = rowOf(image, x, window::kSeriesColours[0]);
    const int boardLine = rowOf(image, x, window::kSeriesColours[1]);
    ASSERT_GE(cpuLine, 0) << "no line of the CPU's 80 C";
    ASSERT_GE(boardLine, 0) << "no line of the board's 45 C";
    EXPECT_LT(cpuLine + 20, boardLine) << "80 C is not drawn above 45 C";
    const int cpuTrace = rowOf(image, 600 - 3, window::kSeriesColours[0]);
    EXPECT_LT(cpuLine, cpuTrace) << "the CPU's line is not above its 50 C";
}

// The window's picture holds its axes: the times under the plot and the
// values left of it, at the screen's density; with VELMON_SHOTS each range,
// a group and a gap are kept for a look.
TEST(HistoryWindowTest, APictureWithItsAxes) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
    History h(boardHistoryChannels());
    // A week of minutes, a day missing in the middle (not running), then
    // an hour of readings every 5 s, with two minutes paused by a dialog.
    for (std::int64_t t = now - 7 * 86400 + 600; t <= now; t += t > now - 3600 ? 5 : 60) {
        if (t > now - 4 * 86400 && t < now - 3 * 86400) continue;
        if (t > now - 400 && t < now - 280) continue;
        const double phase = static_cast<double>(t % 86400) / 86400 * 6.283;
        h.add(kCpuTemp, t, static_cast<float>(52 + 9 * std::sin(phase) + (t / 5 % 7)));
        h.add(kCpuTemp + 1, t, static_cast<float>(34 + 3 * std::cos(phase)));
        h.add(0, t, static_cast<float>(1200 + 200 * std::sin(phase * 3)));
    }
    window::HistoryWindow w(h, [](int c) {
        return c == 0 ? std::vector<float>{600} : c == kCpuTemp + 1 ? std::vector<float>{45} : std::vector<float>{80};
    });
    w.showChannel(kCpuTemp);
    const QString dir = QString::fromLocal8Bit(qgetenv("VELMON_SHOTS"));
    QTemporaryDir scratch;
    const QString file = (dir.isEmpty() ? scratch.path() : dir) + QStringLiteral("/history-%1.png");
    struct Shot {
        const char* name;
        int choice;
        HistoryRange range;
    };
    const int groups = h.channelCount();
    for (const Shot& s : {Shot{"10min", kCpuTemp, HistoryRange::TenMinutes}, Shot{"1h", kCpuTemp, HistoryRange::Hour},
                          Shot{"24h", kCpuTemp, HistoryRange::Day}, Shot{"7days", kCpuTemp, HistoryRange::Week},
                          Shot{"temperatures", groups + 1, HistoryRange::Hour}, Shot{"fan", 0, HistoryRange::Day}}) {
        w.showChannel(s.choice);
        w.setRange(s.range);
        QCoreApplication::processEvents();
        const QString path = file.arg(QString::fromLatin1(s.name));
        ASSERT_TRUE(w.savePicture(path)) << s.name;
        const QImage picture(path);
        const double dpr = w.devicePixelRatioF();
        // Wider and taller than the plot by its axes, in the screen's pixels.
        EXPECT_GT(picture.width(), static_cast<int>((window::HistoryPlotCache::kColumns + 40) * dpr)) << s.name;
        bool threshold = false, trace = false;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y) & 0xffffff;
                threshold = threshold || p == (window::kThresholdColour & 0xffffff) ||
                            (s.choice == groups + 1 && p == (window::kSeriesColours[1] & 0xffffff));
                trace = trace || p == (window::kTraceColour & 0xffffff);
            }
        EXPECT_TRUE(threshold) << s.name << ": no threshold line";
        EXPECT_TRUE(trace) << s.name << ": no trace";
    }
    w.hide();
}

}  // namespace
}  // namespace velmon
