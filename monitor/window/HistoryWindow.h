// The History window: one channel's trace with its threshold lines over
// 10 minutes, 1 hour (every reading), 24 hours or 7 days (each minute's
// range and mean). It paints only while it is shown: its clock stops when
// it is hidden, so a closed window costs nothing.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "History.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QTimer;

namespace velmon::window {

enum class HistoryRange { TenMinutes, Hour, Day, Week };

// Seconds a range spans.
std::int64_t rangeSeconds(HistoryRange range);

inline constexpr QRgb kTraceColour = 0xff1f6fd0;
inline constexpr QRgb kBandColour = 0xffb8d0f0;
inline constexpr QRgb kThresholdColour = 0xffd02020;
inline constexpr QRgb kPlotBackground = 0xffffffff;

// Paints channel c of history into an image of the size given: the range
// ending at now (Unix seconds), its trace, and a line at each threshold.
// Values run from the lowest to the highest of the trace and thresholds.
QImage paintHistory(const History& history, int c, HistoryRange range, std::int64_t now,
                    const std::vector<float>& thresholds, QSize size);

// What the pointer reads at a place across the plot (0 the range's start, 1
// now): the time and value of the nearest reading or minute, empty when the
// range holds none.
QString historyPointText(const History& history, int c, HistoryRange range, std::int64_t now, double fraction);

class HistoryWindow final : public QWidget {
public:
    // thresholds answers a channel's threshold lines (a fan's one, a rail's two).
    HistoryWindow(const History& history, std::function<std::vector<float>(int)> thresholds,
                  QWidget* parent = nullptr);
    // Shows the window on channel c; closed, when given, runs once when the
    // window is closed next.
    void showChannel(int c, std::function<void()> closed = {});
    [[nodiscard]] int channel() const;
    [[nodiscard]] HistoryRange range() const { return range_; }
    void setRange(HistoryRange range);
    // Whether the window's clock runs (only while it is shown).
    [[nodiscard]] bool painting() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] QRect plotArea() const;
    void refresh();
    void saveAs();

    const History& history_;
    std::function<std::vector<float>(int)> thresholds_;
    QComboBox* channels_;
    QButtonGroup* ranges_;
    QLabel* summary_;
    QTimer* clock_;
    HistoryRange range_ = HistoryRange::TenMinutes;
    std::function<void()> closed_;
};

}  // namespace velmon::window
