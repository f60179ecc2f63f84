/*
 * Paints a rounded groove and a pressable oval key labelled Sensors, as a child widget of the
 * window that starts hidden. Its mask leaves out the System oval's ellipse, so that oval stays the
 * window's own. A press inside the oval's ellipse marks the key pressed and calls onPress, and the
 * release after it calls onRelease. Presses beside the oval are passed on to the parent. The key
 * is drawn down while it is held from outside or pressed.
 */
#include "SensorsOval.h"

#include "Controls.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmon::window {
namespace {

// The groove of the three ovals runs from x 364; this one starts 74 pixels
// further left, the ovals' own spacing, and runs on under the System oval.
constexpr QRect kArea(286, 309, 116, 56);
constexpr double kGrooveLeft = 290, kGrooveTop = 310, kGrooveHeight = 53, kRadius = 26;

QRegion outsideSystemOval() {
    QRegion area(QRect(QPoint(0, 0), kArea.size()));
    // The System oval and its outline stay the artwork's, and its clicks its own.
    const QRect system = SensorsOval::kSystemOval.translated(-kArea.topLeft()).adjusted(-1, -1, 1, 1);
    // In the widget's own coordinates the System oval is (86, 8, 58, 39), grown by a pixel to (85,
    // 7, 60, 41). The widget is only 116 pixels wide, so only the oval's left part, from x 85, is
    // cut from the mask.
    return area - QRegion(system, QRegion::Ellipse);
}

}  // namespace

SensorsOval::SensorsOval(QWidget* window) : QWidget(window) {
    setGeometry(kArea);
    setMask(outsideSystemOval());
    hide();
}

void SensorsOval::setHeld(bool held) {
    if (held_ == held) return;
    held_ = held;
    update();
}

bool SensorsOval::insideOval(QPointF pos) const {
    // The centre is the painted ellipse's centre moved into widget coordinates: (12, 8) + (29,
    // 19.5) = (41, 27.5). The radii 28.6 and 19.1 reach slightly past the painted 28 and 18.5, so
    // a press on the outline still counts.
    const QPointF c = QPointF(kOval.topLeft() - kArea.topLeft()) + QPointF(29, 19.5);
    const double dx = (pos.x() - c.x()) / 28.6, dy = (pos.y() - c.y()) / 19.1;
    return dx * dx + dy * dy <= 1.0;
}

void SensorsOval::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-kArea.topLeft());

    // The groove, its right end hidden under the artwork's.
    const double right = kArea.right() + 40.0, bottom = kGrooveTop + kGrooveHeight;
    QPainterPath groove;
    groove.addRoundedRect(QRectF(kGrooveLeft, kGrooveTop, right - kGrooveLeft, kGrooveHeight), kRadius, kRadius);
    p.fillPath(groove, QColor(0xb8, 0xb8, 0xb8));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x8a, 0x8a, 0x8a), 1.2));
    p.drawLine(QPointF(kGrooveLeft + kRadius, kGrooveTop), QPointF(right, kGrooveTop));
    QPainterPath lower;
    lower.moveTo(right, bottom);
    lower.lineTo(kGrooveLeft + kRadius, bottom);
    // A quarter arc from the bottom (270°), turning clockwise to the left end (180°). The light
    // line runs along the bottom and up the lower left curve, while the dark line above covers
    // only the straight top.
    lower.arcTo(QRectF(kGrooveLeft, bottom - 2 * kRadius, 2 * kRadius, 2 * kRadius), 270, -90);
    p.setPen(QPen(QColor(0xee, 0xee, 0xee), 1.2));
    p.drawPath(lower);

    // The oval, as the artwork draws its keys up and down.
    p.translate(kOval.topLeft());
    const bool down = isDrawnDown();
    QLinearGradient body(0, 1, 0, 38);
    if (down) {
        body.setColorAt(0, QColor(0x7a, 0x7a, 0x7a));
        body.setColorAt(1, QColor(0xa0, 0xa0, 0xa0));
    } else {
        body.setColorAt(0, QColor(0xd2, 0xd2, 0xd2));
        body.setColorAt(0.5, QColor(0xa8, 0xa8, 0xa8));
        body.setColorAt(1, QColor(0x8a, 0x8a, 0x8a));
    }
    p.setBrush(body);
    p.setPen(QPen(down ? QColor(0x2c, 0x2c, 0x2c) : QColor(0x3c, 0x3c, 0x3c), 1.2));
    p.drawEllipse(QPointF(29, 19.5), 28, 18.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, down ? 31 : 71));
    p.drawEllipse(QPointF(29, down ? 24 : 14), 22, 9);

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    const QString text = QStringLiteral("Sensors");
    // Half the label's width, so the label centres near x 29. Pressed, it sits a pixel right and a
    // pixel down. Raised, a light copy lies half a pixel below and to the right of the dark text.
    const double half = QFontMetricsF(font).horizontalAdvance(text) / 2;
    if (down) {
        p.setPen(Qt::white);
        p.drawText(QPointF(30 - half, 25), text);
    } else {
        p.setPen(QColor(0xee, 0xee, 0xee));
        p.drawText(QPointF(29.5 - half, 24.5), text);
        p.setPen(QColor(0x26, 0x26, 0x26));
        p.drawText(QPointF(29 - half, 24), text);
    }
}

void SensorsOval::mousePressEvent(QMouseEvent* event) {
    // Beside the oval the panel is the window's: a press there moves it.
    if (!insideOval(event->position())) return event->ignore();
    setPressed(true);
    if (onPress) onPress();
}

void SensorsOval::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a press inside the oval. After a press beside it the release is
    // ignored like the press, so onRelease runs only after such a press.
    if (!pressed_) return event->ignore();
    setPressed(false);
    if (onRelease) onRelease();
}

void SensorsOval::setPressed(bool pressed) {
    pressed_ = pressed;
    update();
}

bool SensorsOval::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const bool inside = insideOval(static_cast<QHelpEvent*>(event)->pos());
        return showToolTip(this, event, inside ? QStringLiteral("Show Other Sensors") : QString());
    }
    return QWidget::event(event);
}

}  // namespace velmon::window
