// The History window: one channel's trace with its threshold lines and its
// times in warning shaded, or the channels of one kind together, over 10
// minutes, 1 hour (every reading), 24 hours or 7 days (each minute's range
// and mean); below, the lowest and highest over the range and since start.
// It paints only while it is shown, and then only the newest column each
// second: its clock stops when it is hidden, so a closed window costs nothing.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "History.h"
#include "HistoryPlot.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPainter;
class QTimer;

namespace velmon::window {

class HistoryWindow final : public QWidget {
public:
    // thresholds answers a channel's threshold lines (a fan's one, a rail's two).
    HistoryWindow(const History& history, std::function<std::vector<float>(int)> thresholds,
                  QWidget* parent = nullptr);
    // Shows the window on channel c; closed, when given, runs once when the
    // window is closed next.
    void showChannel(int c, std::function<void()> closed = {});
    // The choice shown: a channel's number, or past the channels, a kind's.
    [[nodiscard]] int channel() const;
    // The channels the choice shows.
    [[nodiscard]] std::vector<int> shown() const;
    // What says whether a value of channel c is in warning, for the shading.
    void setWarningRule(std::function<bool(int c, float value)> warns) { warns_ = std::move(warns); }
    // The history was emptied: the plot is painted whole.
    void historyCleared();
    // The plot as last painted, and how many columns that took.
    [[nodiscard]] const HistoryPlotCache& plot() const { return plot_; }
    // When this Velmon started (Unix seconds), for the lowest and highest since.
    void setStartedAt(std::int64_t second) { startedAt_ = second; }
    // Writes the CSV "Save as CSV…" names, off the watch's thread; done hears
    // how it went (empty: written). Without one the window writes it itself.
    using Exporter = std::function<void(const std::string& path, std::function<void(const std::string&)> done)>;
    void setExporter(Exporter exporter) { exporter_ = std::move(exporter); }
    [[nodiscard]] HistoryRange range() const { return range_; }
    void setRange(HistoryRange range);
    // The plot with its axes and legend as a PNG, at the screen's density.
    bool savePicture(const QString& file);
    // Whether the window's clock runs (only while it is shown).
    [[nodiscard]] bool painting() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] QRect plotArea() const;
    // The plot with its axes, as "Save as PNG…" writes it.
    [[nodiscard]] QRect pictureArea() const;
    [[nodiscard]] int valueAxisWidth() const;
    void paintAxes(QPainter& p, QRect area) const;
    void askPicture();
    void refresh();
    void updatePlot();
    void saveAs();

    const History& history_;
    std::function<std::vector<float>(int)> thresholds_;
    QComboBox* channels_;
    QButtonGroup* ranges_;
    QLabel* summary_;
    QTimer* clock_;
    HistoryRange range_ = HistoryRange::TenMinutes;
    std::function<void()> closed_;
    std::function<bool(int, float)> warns_;
    std::vector<std::vector<int>> groups_;  // the choices past the channels
    std::int64_t startedAt_ = 0;
    HistoryPlotCache plot_;
    QRect paintedArea_;  // where the plot was painted last
    Exporter exporter_;
};

}  // namespace velmon::window
