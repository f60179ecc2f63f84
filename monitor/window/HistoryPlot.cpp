#include "HistoryPlot.h"
#include "HistoryPoints.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace velmon::window {
namespace {

struct Series {
    std::vector<Point> points;
    QRgb colour;
};

// The plot's frame of values and times, shared by everything drawn on it.
class Frame {
public:
    Frame(const std::vector<Series>& series, const std::vector<float>& thresholds, HistoryRange range,
          std::int64_t now, QSize size)
        : span_(rangeSeconds(range)), start_(now - span_), w_(size.width() - 1), h_(size.height() - 1) {
        for (const Series& s : series)
            for (const Point& p : s.points) {
                lo_ = std::min(lo_, p.lo);
                hi_ = std::max(hi_, p.hi);
            }
        for (const float t : thresholds) {
            lo_ = std::min(lo_, t);
            hi_ = std::max(hi_, t);
        }
        if (!(lo_ <= hi_)) lo_ = 0, hi_ = 1;
        if (hi_ - lo_ < 1e-3F) lo_ -= 1, hi_ += 1;
        const float pad = (hi_ - lo_) * 0.08F;
        lo_ -= pad;
        hi_ += pad;
    }
    [[nodiscard]] int x(std::int64_t at) const {
        return static_cast<int>(std::lround(static_cast<double>(at - start_) * w_ / static_cast<double>(span_)));
    }
    [[nodiscard]] int y(float v) const { return static_cast<int>(std::lround((hi_ - v) * h_ / (hi_ - lo_))); }
    [[nodiscard]] int width() const { return w_; }
    [[nodiscard]] float lo() const { return lo_; }
    [[nodiscard]] float hi() const { return hi_; }
    [[nodiscard]] int height() const { return h_; }

private:
    std::int64_t span_, start_;
    int w_, h_;
    float lo_ = INFINITY, hi_ = -INFINITY;
};

// Where a point's time ends on the plot: at the next point, as the reading
// held until then, or after its own second (minute) before a break.
std::int64_t heldUntil(const std::vector<Point>& points, std::size_t i, HistoryRange range) {
    const std::int64_t gap = byMinute(range) ? kMinuteBreak * 60 : kReadingBreak;
    if (i + 1 < points.size() && points[i + 1].at - points[i].at <= gap) return points[i + 1].at;
    return points[i].at + (byMinute(range) ? 60 : 1);
}

// Whether the columns left to right (and the pen's width) touch clip.
bool touches(QRect clip, int left, int right) { return right >= clip.left() - 2 && left <= clip.right() + 2; }

void shadeWarnings(QPainter& p, const Frame& f, const std::vector<Point>& points, HistoryRange range,
                   const WarningRule& warns, QRect clip) {
    // A minute warned when its lowest or highest did: each rule is a bound
    // or a band, so no reading between them warns unless one of them does.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& pt = points[i];
        const int left = f.x(pt.at), right = f.x(heldUntil(points, i, range));
        if (!touches(clip, left, right)) continue;
        if (!warns(pt.lo) && !warns(pt.hi) && !warns(pt.mean)) continue;
        p.fillRect(left, 0, std::max(1, right - left), f.height() + 1, QColor::fromRgb(kWarningShade));
    }
}

void drawTrace(QPainter& p, const Frame& f, const Series& s, HistoryRange range, QRect clip) {
    const std::int64_t gap = byMinute(range) ? kMinuteBreak * 60 : kReadingBreak;
    p.setPen(QPen(QColor::fromRgb(s.colour), 2));
    const std::vector<Point>& points = s.points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& pt = points[i];
        if (i > 0 && pt.at - points[i - 1].at <= gap) {
            const Point& before = points[i - 1];
            if (!touches(clip, f.x(before.at), f.x(pt.at))) continue;
            // A step, as the reading held until the next one came.
            p.drawLine(f.x(before.at), f.y(before.mean), f.x(pt.at), f.y(before.mean));
            p.drawLine(f.x(pt.at), f.y(before.mean), f.x(pt.at), f.y(pt.mean));
        } else if (touches(clip, f.x(pt.at), f.x(pt.at))) {
            p.drawPoint(f.x(pt.at), f.y(pt.mean));
        }
    }
}

void drawBorder(QPainter& p, const Frame& f) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0xc0, 0xc0, 0xc0));
    p.drawRect(0, 0, f.width(), f.height());
}

// A dashed line whose dashes keep their place in time (phase: the column
// index of the plot's end), so a plot scrolled by a column matches one
// painted whole.
void drawThreshold(QPainter& p, const Frame& f, float t, QRgb colour, std::int64_t phase, QRect clip) {
    p.setPen(QPen(QColor::fromRgb(colour), 1));
    const int y = f.y(t);
    for (int x = clip.left(); x <= std::min(clip.right(), f.width()); ++x)
        if ((x + phase) % 6 < 4) p.drawPoint(x, y);
}

// What a plot shows, as the painter needs it.
struct Plot {
    std::vector<Series> series;
    std::vector<int> named;  // the channel of each series
    std::vector<float> thresholds;
    std::vector<QRgb> thresholdColours;  // of each line
    WarningRule warns;  // one channel only
};

Plot plotOf(const History& history, const std::vector<int>& channels, HistoryRange range, std::int64_t end,
            const std::vector<float>& thresholds, const WarningRule& warns,
            const std::vector<std::vector<float>>& groupThresholds = {}) {
    Plot plot;
    if (channels.size() == 1) {
        plot.series.push_back({pointsOf(history, channels.front(), range, end), kTraceColour});
        plot.named.push_back(channels.front());
        plot.thresholds = thresholds;
        plot.thresholdColours.assign(thresholds.size(), kThresholdColour);
        plot.warns = warns;
        return plot;
    }
    for (std::size_t k = 0; k < channels.size(); ++k) {
        // A channel keeps its colour whichever of the others have readings.
        Series s{pointsOf(history, channels[k], range, end), kSeriesColours[k % kSeriesColours.size()]};
        if (s.points.empty()) continue;
        // Its lines in its colour: which channel a line belongs to shows.
        if (k < groupThresholds.size())
            for (const float t : groupThresholds[k]) {
                plot.thresholds.push_back(t);
                plot.thresholdColours.push_back(s.colour);
            }
        plot.named.push_back(channels[k]);
        plot.series.push_back(std::move(s));
    }
    return plot;
}

// The times without readings: from a reading's time and the break on until
// the next, before the first and after the last. Each column's shade
// depends on the readings up to its own time only, so a scrolled plot
// matches one painted whole.
void shadeGaps(QPainter& p, const Frame& f, const Plot& plot, HistoryRange range, std::int64_t end,
               std::int64_t phase, QRect clip) {
    std::vector<std::int64_t> times;
    for (const Series& s : plot.series)
        for (const Point& pt : s.points) times.push_back(pt.at);
    std::sort(times.begin(), times.end());
    // Hatched, the hatch keeping its place in time as the dashes do.
    const QBrush hatch(QColor::fromRgb(kGapShade), Qt::BDiagPattern);
    p.setBrushOrigin(static_cast<int>(-(phase % 8)), 0);
    const auto fill = [&](std::int64_t from, std::int64_t to) {
        if (to <= from) return;
        const int left = f.x(from), right = f.x(to);
        if (touches(clip, left, right)) p.fillRect(left, 0, std::max(1, right - left), f.height() + 1, hatch);
    };
    std::int64_t from = end - rangeSeconds(range);
    for (const std::int64_t t : times) {
        fill(from, t);
        from = std::max(from, t + gapAfter(range));
    }
    fill(from, end);
}

void drawGrid(QPainter& p, const Frame& f, HistoryRange range, std::int64_t end, QRect clip) {
    p.setPen(QColor::fromRgb(kGridColour));
    for (const TimeTick& t : plotTimeTicks(range, end)) {
        const int x = f.x(t.at);
        if (touches(clip, x, x)) p.drawLine(x, 0, x, f.height());
    }
    for (const double v : plotValueTicks(f.lo(), f.hi(), f.height() + 1).values) {
        const int y = f.y(static_cast<float>(v));
        p.drawLine(std::max(0, clip.left()), y, std::min(f.width(), clip.right()), y);
    }
}

// Paints the columns of clip of a plot ending at end.
void paintPlot(QImage& image, const Frame& f, const Plot& plot, HistoryRange range, std::int64_t end, QRect clip) {
    QPainter p(&image);
    p.setClipRect(clip);
    p.fillRect(clip, QColor::fromRgb(kPlotBackground));
    const std::int64_t phase = end * f.width() / rangeSeconds(range);
    shadeGaps(p, f, plot, range, end, phase, clip);
    drawGrid(p, f, range, end, clip);
    if (plot.warns && plot.series.size() == 1) shadeWarnings(p, f, plot.series.front().points, range, plot.warns, clip);
    drawBorder(p, f);
    if (byMinute(range) && plot.series.size() == 1) {
        p.setPen(QColor::fromRgb(kBandColour));
        for (const Point& pt : plot.series.front().points)
            if (touches(clip, f.x(pt.at), f.x(pt.at))) p.drawLine(f.x(pt.at), f.y(pt.hi), f.x(pt.at), f.y(pt.lo));
    }
    for (const Series& s : plot.series) drawTrace(p, f, s, range, clip);
    for (std::size_t i = 0; i < plot.thresholds.size(); ++i)
        drawThreshold(p, f, plot.thresholds[i], plot.thresholdColours[i], phase, clip);
}

QImage paintWhole(const Plot& plot, HistoryRange range, std::int64_t end, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kPlotBackground);
    if (size.width() < 2 || size.height() < 2) return image;
    const Frame f(plot.series, plot.thresholds, range, end, size);
    paintPlot(image, f, plot, range, end, image.rect());
    return image;
}

}  // namespace

std::vector<Point> pointsOf(const History& history, int c, HistoryRange range, std::int64_t now) {
    std::vector<Point> points;
    const std::int64_t start = now - rangeSeconds(range);
    if (c < 0 || c >= history.channelCount()) return points;
    if (byMinute(range)) {
        history.forEachMinute(c, [&](const History::Minute& m) {
            if (m.minute * 60 > start && m.minute * 60 <= now) points.push_back({m.minute * 60, m.min, m.max, m.mean});
        });
    } else {
        history.forEachReading(c, [&](const History::Reading& r) {
            if (r.second > start && r.second <= now) points.push_back({r.second, r.value, r.value, r.value});
        });
    }
    return points;
}

std::int64_t rangeSeconds(HistoryRange range) {
    switch (range) {
    case HistoryRange::TenMinutes: return 600;
    case HistoryRange::Hour: return 3600;
    case HistoryRange::Day: return 86400;
    case HistoryRange::Week: return 7 * 86400;
    }
    return 600;
}

QImage paintHistory(const History& history, int c, HistoryRange range, std::int64_t now,
                    const std::vector<float>& thresholds, QSize size, const WarningRule& warns) {
    return paintWhole(plotOf(history, {c}, range, now, thresholds, warns), range, now, size);
}

void drawLegend(QPainter& p, QPoint at, const std::vector<std::pair<QString, QRgb>>& entries) {
    if (entries.empty()) return;
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int line = metrics.height() + 2, swatch = 10;
    int wide = 0;
    for (const auto& e : entries) wide = std::max(wide, metrics.horizontalAdvance(e.first));
    // Over a white field, so traces under it do not blur the names.
    const QRect field(at, QSize(swatch + 12 + wide, line * static_cast<int>(entries.size()) + 4));
    p.fillRect(field, QColor::fromRgb(kPlotBackground));
    p.setPen(QColor(0xc0, 0xc0, 0xc0));
    p.drawRect(field);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int top = field.top() + 2 + line * static_cast<int>(i);
        p.fillRect(field.left() + 4, top + (line - swatch) / 2, swatch, swatch, QColor::fromRgb(entries[i].second));
        p.setPen(Qt::black);
        p.drawText(QRect(field.left() + swatch + 8, top, wide + 2, line), Qt::AlignVCenter | Qt::AlignLeft,
                   entries[i].first);
    }
}

namespace {

std::vector<std::pair<QString, QRgb>> legendOf(const History& history, const Plot& plot) {
    std::vector<std::pair<QString, QRgb>> entries;
    for (std::size_t i = 0; i < plot.series.size(); ++i)
        entries.emplace_back(QString::fromStdString(history.channel(plot.named[i]).caption), plot.series[i].colour);
    return entries;
}

}  // namespace

QImage paintHistories(const History& history, const std::vector<int>& channels, HistoryRange range,
                      std::int64_t now, QSize size, const std::vector<std::vector<float>>& thresholds) {
    const Plot plot = plotOf(history, channels, range, now, {}, {}, thresholds);
    QImage image = paintWhole(plot, range, now, size);
    QPainter p(&image);
    drawLegend(p, {4, 4}, legendOf(history, plot));
    return image;
}

std::vector<TimeTick> plotTimeTicks(HistoryRange range, std::int64_t end) {
    return timeTicks(end - rangeSeconds(range), end, 8);
}

ValueTicks plotValueTicks(float lo, float hi, int height) { return valueTicks(lo, hi, std::max(2, height / 36)); }

std::int64_t HistoryPlotCache::columnSeconds(HistoryRange range) { return rangeSeconds(range) / kColumns; }

const QImage& HistoryPlotCache::update(const History& history, const View& view, std::int64_t now) {
    const std::int64_t step = columnSeconds(view.range);
    // The plot ends at the end of the column that holds now: the newest
    // reading stands in the last column, and a column's time never moves.
    const std::int64_t end = (now + step - 1) / step * step;
    const Plot plot = plotOf(history, view.channels, view.range, end, view.thresholds, view.warns, view.groupThresholds);
    const QSize size(kColumns + 1, std::max(2, view.height));
    const Frame f(plot.series, plot.thresholds, view.range, end, size);
    legend_ = view.channels.size() > 1 ? legendOf(history, plot) : std::vector<std::pair<QString, QRgb>>{};
    Key key{view.channels, view.range, view.thresholds, view.groupThresholds, size.height(), f.lo(), f.hi(), {}};
    // A rule that changed without its lines (a fan declared not installed)
    // shows in what it says at them.
    if (view.warns)
        for (const float t : view.thresholds) key.warnsAtLines.push_back(view.warns(t));
    const std::int64_t moved = whole_ || !(key == key_) ? -1 : (end - end_) / step;
    if (moved < 0 || moved >= kColumns - 2) {
        image_ = QImage(size, QImage::Format_RGB32);
        paintPlot(image_, f, plot, view.range, end, image_.rect());
        painted_ = kColumns + 1;
    } else {
        // Scrolled by the columns the time moved; the last two painted, as the
        // reading before the newest draws its step into the column after it.
        const auto bytes = static_cast<std::size_t>(moved) * sizeof(QRgb);
        for (int y = 0; moved > 0 && y < image_.height(); ++y) {
            uchar* line = image_.scanLine(y);
            std::memmove(line, line + bytes, static_cast<std::size_t>(image_.bytesPerLine()) - bytes);
        }
        const int newest = static_cast<int>(moved) + 3;
        paintPlot(image_, f, plot, view.range, end, QRect(kColumns + 1 - newest, 0, newest, size.height()));
        // The left border scrolled away with the oldest column.
        if (moved > 0) paintPlot(image_, f, plot, view.range, end, QRect(0, 0, 1, size.height()));
        painted_ = newest + (moved > 0 ? 1 : 0);
    }
    key_ = key;
    end_ = end;
    whole_ = false;
    return image_;
}

}  // namespace velmon::window
