// The History window's plot, painted into an image: one channel's trace with
// its threshold lines and the times it was in warning shaded, or the channels
// of one kind together, each in its own colour and named in a legend.
#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

#include "History.h"
#include "PlotAxes.h"

namespace velmon::window {

enum class HistoryRange { TenMinutes, Hour, Day, Week };

// Seconds a range spans.
std::int64_t rangeSeconds(HistoryRange range);

inline constexpr QRgb kTraceColour = 0xff1f6fd0;
inline constexpr QRgb kBandColour = 0xffb8d0f0;
inline constexpr QRgb kThresholdColour = 0xffd02020;
inline constexpr QRgb kPlotBackground = 0xffffffff;
inline constexpr QRgb kWarningShade = 0xfff8d0d0;
// Where no readings were (Velmon not running, not watching, asleep).
inline constexpr QRgb kGapShade = 0xffd4d4d4;
inline constexpr QRgb kGridColour = 0xffe4e8ee;
// The channels of a plot of one kind, in turn; none is the threshold's red.
inline constexpr std::array<QRgb, 8> kSeriesColours{0xff1f6fd0, 0xffe07b00, 0xff2a9d3a, 0xff8e44ad,
                                                    0xff00a0a0, 0xffb0306a, 0xff7a7a00, 0xff505050};

// Whether a value of the channel drawn is in warning.
using WarningRule = std::function<bool(float value)>;

// Paints channel c of history into an image of the size given: the range
// ending at now (Unix seconds), its trace, a line at each threshold and,
// where warns says a reading (or a minute's lowest or highest) was in
// warning, that time shaded. Values run from the lowest to the highest of
// the trace and thresholds.
QImage paintHistory(const History& history, int c, HistoryRange range, std::int64_t now,
                    const std::vector<float>& thresholds, QSize size, const WarningRule& warns = {});

// The channels given on one plot, the k-th in kSeriesColours[k] (in turn),
// with a legend naming those that have readings in the range.
// thresholds, when given, holds each channel's lines, drawn in its colour.
QImage paintHistories(const History& history, const std::vector<int>& channels, HistoryRange range,
                      std::int64_t now, QSize size, const std::vector<std::vector<float>>& thresholds = {});

// The labelled times of a plot ending at end, and the round values of a
// scale from lo to hi on a plot that many pixels high.
std::vector<TimeTick> plotTimeTicks(HistoryRange range, std::int64_t end);
ValueTicks plotValueTicks(float lo, float hi, int height);

// A legend at a place: a swatch of each colour and its name.
void drawLegend(QPainter& p, QPoint at, const std::vector<std::pair<QString, QRgb>>& entries);

// The plot of an open window, kept from one reading to the next in fixed
// coordinates: kColumns columns of one span each (a second over 10 minutes,
// 6 s over the hour, 144 s over 24 hours, 1008 s over 7 days). A new reading
// scrolls it by the columns its time moved and paints only the newest;
// anything else that changes the picture (another choice, range, height or
// threshold, a scale that had to grow or shrink) paints it whole.
class HistoryPlotCache {
public:
    static constexpr int kColumns = 600;
    static std::int64_t columnSeconds(HistoryRange range);

    struct View {
        std::vector<int> channels;
        HistoryRange range = HistoryRange::TenMinutes;
        std::vector<float> thresholds;  // one channel only
        WarningRule warns;              // one channel only
        std::vector<std::vector<float>> groupThresholds;  // several: each one's lines
        int height = 2;
    };
    // The plot at now, kColumns + 1 pixels wide.
    const QImage& update(const History& history, const View& view, std::int64_t now);
    // The next update paints whole (the history was cleared).
    void invalidate() { whole_ = true; }
    [[nodiscard]] const QImage& image() const { return image_; }
    // Columns the last update painted.
    [[nodiscard]] int painted() const { return painted_; }
    // Several channels: each one drawn with its colour, for the legend.
    [[nodiscard]] const std::vector<std::pair<QString, QRgb>>& legend() const { return legend_; }
    // The scale and the end of the plot last painted, for its axes.
    [[nodiscard]] float lo() const { return key_.lo; }
    [[nodiscard]] float hi() const { return key_.hi; }
    [[nodiscard]] std::int64_t end() const { return end_; }

private:
    struct Key {
        std::vector<int> channels;
        HistoryRange range = HistoryRange::TenMinutes;
        std::vector<float> thresholds;
        std::vector<std::vector<float>> groupThresholds;
        int height = 0;
        float lo = 0, hi = 0;  // the scale
        std::vector<bool> warnsAtLines;
        bool operator==(const Key&) const = default;
    };
    QImage image_;
    Key key_;
    std::int64_t end_ = 0;
    bool whole_ = true;
    int painted_ = 0;
    std::vector<std::pair<QString, QRgb>> legend_;
};

// What the pointer reads at a place across the plot (0 the range's start, 1
// now): the time and value of the nearest reading with its minute's lowest
// and highest, or the nearest minute's; "no readings" in a gap; empty when
// the range holds none.
QString historyPointText(const History& history, int c, HistoryRange range, std::int64_t now, double fraction);

// The lowest and highest value of some channels, and whose they were.
struct HistoryExtremes {
    float lo = 0, hi = 0;
    int loChannel = -1, hiChannel = -1;
};
// Over the range shown.
std::optional<HistoryExtremes> extremesInRange(const History& history, const std::vector<int>& channels,
                                               HistoryRange range, std::int64_t now);
// Over every minute from the one holding since (Unix seconds) on.
std::optional<HistoryExtremes> extremesSince(const History& history, const std::vector<int>& channels,
                                             std::int64_t since);

}  // namespace velmon::window
