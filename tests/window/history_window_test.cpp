// The History window: the CPU's step from 45 to 61 C and back is drawn as a
// step, above the lower readings and below the threshold line; the minute
// ranges show each minute's band; the window paints only while shown.
#include "HistoryWindow.h"

#include <QApplication>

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
    for (const Case& c : {Case{HistoryRange::TenMinutes, 1.0, "08:10:14  45 °C"},
                          Case{HistoryRange::TenMinutes, 1.0 - 7.0 / 600, "08:10:07  61 °C"},
                          Case{HistoryRange::TenMinutes, 0.0, "08:10:00  45 °C"},
                          Case{HistoryRange::Day, 1.0, "2026-12-13 08:10  45 to 61 °C, mean 50.33"}}) {
        EXPECT_EQ(window::historyPointText(h, kCpuTemp, c.range, kT0 + 14, c.fraction).toStdString(), c.text);
    }
    EXPECT_TRUE(window::historyPointText(h, 0, HistoryRange::Hour, kT0 + 14, 0.5).isEmpty());
    ::unsetenv("TZ");
    ::tzset();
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

}  // namespace
}  // namespace velmon
