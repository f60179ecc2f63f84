/*
 * WheelArea and ScrollArrows each turn input into a signed pixel count, down positive, and hand it
 * to their callback. Neither moves anything itself: the owner scrolls, then reports the new
 * position back through setRange. setRange also shows or hides the strip. A held arrow drives a
 * single-shot timer that is restarted on each timeout with a delay chosen by the repeat count,
 * until release or hiding stops it.
 */
#include "ScrollParts.h"

#include "Controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace velmon::window {
namespace {

// A notch is 120 in angleDelta and scrolls two rows. One notch away from the user (y = +120) with
// 18-pixel rows gives -(1) * 2 * 18 = -36, so up. Integer division drops partial deltas below 120,
// so those give 0.
int wheelPixels(const QWheelEvent* event, int rowHeight) { return -(event->angleDelta().y() / 120) * 2 * rowHeight; }

}  // namespace

void WheelArea::wheelEvent(QWheelEvent* event) {
    // A zero count is not sent. The event is accepted either way, so the wheel does not reach the
    // parent.
    if (const int pixels = wheelPixels(event, rowHeight); pixels != 0 && onWheel) onWheel(pixels);
    event->accept();
}

ScrollArrows::ScrollArrows(QWidget* parent, QRect geometry, int rowHeight)
    : QWidget(parent), repeat_(new QTimer(this)), rowHeight_(rowHeight) {
    setGeometry(geometry);
    // Single-shot, so each timeout can pick its own next delay from spinRepeatDelay with the count
    // so far.
    repeat_->setSingleShot(true);
    QObject::connect(repeat_, &QTimer::timeout, this, [this] {
        // A timeout that comes after release finds pressed_ at 0 and does nothing.
        if (pressed_ == 0) return;
        repeat_->start(spinRepeatDelay(++repeats_));
        if (onScroll) onScroll(pressed_ * rowHeight_);
    });
    hide();
}

// offset and range are in pixels and page is the visible height. A range of 0 means everything
// fits, and the strip hides.
void ScrollArrows::setRange(int offset, int range, int page) {
    offset_ = offset;
    range_ = range;
    page_ = page;
    setVisible(range > 0);
    update();
}

// The track is the height less the two square arrow keys. The thumb's share of the track is page /
// (page + range), at least 12 px. Example: height 237 and width 12 give a 213 track. With page 237
// and range 237 the thumb is 106 long. Its top runs from 12 at offset 0 to 12 + 107 = 119 at
// offset 237, so it ends at 225, where the lower arrow starts.
QRect ScrollArrows::thumb() const {
    const int track = height() - 2 * width(), total = page_ + range_;
    if (total <= 0) return {};
    const int length = std::max(12, track * page_ / total);
    const int top = width() + (range_ > 0 ? (track - length) * offset_ / range_ : 0);
    return {1, top, width() - 2, length};
}

void ScrollArrows::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    p.fillRect(QRect(0, w, w, height() - 2 * w), QColor(0x20, 0x20, 0x20));
    p.setPen(QColor(0x5c, 0x5c, 0x5c));
    p.drawRect(QRect(0, w, w - 1, height() - 2 * w - 1));
    drawKeyBevel(p, thumb(), false);
    for (int end = 0; end < 2; ++end) {
        const QRect r(0, end == 0 ? 0 : height() - w, w, w);
        drawKeyBevel(p, r, pressed_ == (end == 0 ? -1 : 1));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const int cx = w / 2, top = r.top() + 4, bottom = r.top() + 7;
        const QPoint up[3] = {{cx, top}, {cx - 3, bottom}, {cx + 3, bottom}};
        const QPoint dn[3] = {{cx, bottom}, {cx - 3, top}, {cx + 3, top}};
        p.drawPolygon(end == 0 ? up : dn, 3);
    }
}

// The arrows are the top and bottom width-by-width squares. A click on the track above or below
// the thumb scrolls a page. A click on the thumb itself does nothing.
void ScrollArrows::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !onScroll) return;
    const int y = event->position().toPoint().y();
    if (y < width() || y >= height() - width()) {
        pressed_ = y < width() ? -1 : 1;
        repeats_ = 0;
        repeat_->start(spinRepeatDelay(0));
        update();
        // The first step goes out at once; the timer only brings the repeats.
        onScroll(pressed_ * rowHeight_);
    } else if (y < thumb().top()) {
        onScroll(-page_);
    } else if (y > thumb().bottom()) {
        onScroll(page_);
    }
}

void ScrollArrows::mouseReleaseEvent(QMouseEvent*) { stop(); }

// Hiding while an arrow is held stops the repeat, so a strip hidden by setRange does not keep
// scrolling.
void ScrollArrows::hideEvent(QHideEvent*) { stop(); }

void ScrollArrows::stop() {
    repeat_->stop();
    pressed_ = 0;
    update();
}

void ScrollArrows::wheelEvent(QWheelEvent* event) {
    if (const int pixels = wheelPixels(event, rowHeight_); pixels != 0 && onScroll) onScroll(pixels);
    event->accept();
}

}  // namespace velmon::window
