// The scrolling of a page longer than the panel, in the skin's look: an area
// that the wheel scrolls and a strip of two small arrows (as the spin
// arrows) at the ends of a track with a thumb.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

namespace velmon::window {

// The visible part of a list: the wheel (there or over anything in it) scrolls it.
class WheelArea : public QWidget {
public:
    using QWidget::QWidget;
    // Pixels to scroll, down positive: two rows a notch.
    std::function<void(int pixels)> onWheel;
    int rowHeight = 18;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// A click on an arrow steps a row (held, it repeats and speeds up), a click
// on the track a page; the wheel scrolls too. Hidden while all fits.
class ScrollArrows : public QWidget {
public:
    ScrollArrows(QWidget* parent, QRect geometry, int rowHeight);
    void setRange(int offset, int range, int page);
    std::function<void(int pixels)> onScroll;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    [[nodiscard]] QRect thumb() const;
    void stop();
    QTimer* repeat_;
    int rowHeight_;
    int pressed_ = 0;  // -1 up, 1 down
    int repeats_ = 0;
    int offset_ = 0, range_ = 0, page_ = 0;
};

}  // namespace velmon::window
