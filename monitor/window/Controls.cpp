/*
 * Provides small widgets for the main window that is drawn over an artwork. HotArea paints nothing
 * and routes mouse presses, releases, double clicks and tooltips to std::function handlers;
 * click() replays a press and release so the keyboard and accessibility can trigger it. SpinArrows
 * steps once per press and then repeats on a single-shot timer whose delay shrinks. CaptionFrame
 * and PlateCover only paint. TextLabel shrinks its font to fit a field width and centres itself on
 * a box. labelFont is the base font they share.
 */
#include "Controls.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace velmon::window {

HotArea::HotArea(QWidget* parent, QRect geometry) : QWidget(parent) {
    // WA_NoSystemBackground leaves the artwork beneath visible. Tab focus is what lets
    // keyPressEvent reach the area.
    setGeometry(geometry);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::TabFocus);
}

void HotArea::click() {
    if (!isEnabled()) return;
    // The centre of the local rect. For a 40 x 20 area that is (19, 9), since QRect's right and
    // bottom are 39 and 19.
    const QPoint middle = rect().center();
    if (onPress) onPress(Qt::LeftButton, middle);
    if (onRelease) onRelease(Qt::LeftButton, middle);
}

void HotArea::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: click(); break;
    // Other keys go to QWidget and return early, so they are not accepted here.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

bool HotArea::event(QEvent* event) {
    const Handler* handler = nullptr;
    switch (event->type()) {
    case QEvent::MouseButtonPress: handler = &onPress; break;
    case QEvent::MouseButtonRelease: handler = &onRelease; break;
    case QEvent::MouseButtonDblClick: handler = &onDoubleClick; break;
    case QEvent::ToolTip:
        // Without toolTipAt the handler stays null, and the event falls through to QWidget.
        if (!toolTipAt) break;
        return showToolTip(this, event, toolTipAt(static_cast<QHelpEvent*>(event)->pos()));
    default: break;
    }
    // A disabled area takes nothing, as QWidget would have it.
    if (!handler || !isEnabled()) return QWidget::event(event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The handler gets the button and the position in the area's own coordinates. It is skipped
    // when empty, but the event is still taken.
    if (*handler) (*handler)(mouse->button(), mouse->position().toPoint());
    mouse->accept();
    return true;
}

bool showToolTip(QWidget* w, QEvent* help, const QString& text) {
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(help)->globalPos(), text, w);
    return true;
}

int spinRepeatDelay(int repeat) {
    // Delays: 400 ms before the first repeat, 120 for repeats 1 to 4, 60 for 5 to 14, then 30.
    if (repeat <= 0) return 400;
    if (repeat < 5) return 120;
    if (repeat < 15) return 60;
    return 30;
}

SpinArrows::SpinArrows(QWidget* parent) : QWidget(parent), repeat_(new QTimer(this)) {
    resize(18, 16);
    repeat_->setSingleShot(true);
    QObject::connect(repeat_, &QTimer::timeout, this, [this] {
        // Does nothing once no arrow is held.
        if (pressed_ < 0) return;
        ++repeats_;
        repeat_->start(spinRepeatDelay(repeats_));
        // The counter rises before the restart. A held arrow therefore steps at 0, 400, 520, 640,
        // 760 and 880 ms, and then every 60 ms.
        if (onStep) onStep(pressed_ == 0);
    });
}

void drawKeyBevel(QPainter& p, QRect r, bool down) {
    p.fillRect(r, QColor(192, 192, 192));
    // Down swaps the light and dark edges, so the key looks sunk.
    p.setPen(down ? QColor(64, 64, 64) : Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? Qt::white : QColor(64, 64, 64));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void SpinArrows::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int half = 0; half < 2; ++half) {
        // Two 8-pixel halves: rows 0 to 7 hold the up arrow and rows 8 to 15 the down arrow.
        const QRect r(0, half * 8, 18, 8);
        const bool down = pressed_ == half;
        drawKeyBevel(p, r, down);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // Each triangle is 7 pixels wide and spans rows 2 to 5 of its half, with its apex at the
        // top for up and at the bottom for down.
        const int cx = 9, top = r.top() + 2, bottom = r.top() + 5;
        const QPoint up[3] = {{cx, top}, {cx - 3, bottom}, {cx + 3, bottom}};
        const QPoint dn[3] = {{cx, bottom}, {cx - 3, top}, {cx + 3, top}};
        p.drawPolygon(half == 0 ? up : dn, 3);
    }
}

void SpinArrows::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = event->position().y() < 8 ? 0 : 1;
    repeats_ = 0;
    update();
    // A release within 400 ms stops the timer first, so a plain click steps exactly once.
    repeat_->start(spinRepeatDelay(0));
    if (onStep) onStep(pressed_ == 0);
}

void SpinArrows::mouseReleaseEvent(QMouseEvent*) { stop(); }

// A hidden control may never see the release, so hiding stops the repeat too.
void SpinArrows::hideEvent(QHideEvent*) { stop(); }

void SpinArrows::stop() {
    repeat_->stop();
    pressed_ = -1;
    update();
}

CaptionFrame::CaptionFrame(QWidget* parent, const QString& caption, QRect geometry)
    : QWidget(parent), caption_(caption) {
    setGeometry(geometry);
}

void CaptionFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont font = labelFont(true);
    p.setFont(font);
    // Half the font height puts the border line through the middle of the caption.
    const int line = QFontMetrics(font).height() / 2;
    p.fillRect(rect(), Qt::black);
    p.setPen(Qt::white);
    p.drawRect(QRect(0, line, width() - 1, height() - line - 1));
    const int textWidth = QFontMetrics(font).horizontalAdvance(caption_);
    const QRect captionRect(8, 0, textWidth + 4, QFontMetrics(font).height());
    // The black fill, 2 pixels wider than the text on each side, cuts the border behind the
    // caption at x = 8.
    p.fillRect(captionRect, Qt::black);
    p.drawText(captionRect, Qt::AlignCenter, caption_);
}

PlateCover::PlateCover(QWidget* parent, QRect geometry, int plateTop, int plateBottom, const QString& note)
    : QWidget(parent), plateTop_(plateTop), plateBottom_(plateBottom), note_(note) {
    setGeometry(geometry);
    // Clicks pass through to the widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PlateCover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The artwork's plate: #5e5e5e at its top to #3c3c3c at its foot.
    QLinearGradient plate(0, plateTop_ - y(), 0, plateBottom_ - y());
    plate.setColorAt(0, QColor(0x5e, 0x5e, 0x5e));
    plate.setColorAt(1, QColor(0x3c, 0x3c, 0x3c));
    p.fillRect(rect(), plate);
    if (note_.isEmpty()) return;
    p.setFont(labelFont(false));
    p.setPen(QColor(0xc8, 0xc8, 0xc8));
    p.drawText(rect(), Qt::AlignCenter, note_);
}

QFont labelFont(bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    // Pixel size rather than points keeps it at 11 pixels whatever the screen's resolution.
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

TextLabel::TextLabel(QWidget* parent, QRgb colour, bool bold, const QString& text) : QLabel(parent), bold_(bold) {
    setFont(labelFont(bold));
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgb(colour));
    setPalette(pal);
    setMargin(0);
    setIndent(0);
    setText(text);
    fit();
}

void TextLabel::setBox(QRect box) {
    box_ = box;
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fit();
}

void TextLabel::setFieldWidth(int width, int minPixels) {
    fieldWidth_ = width;
    minPixels_ = minPixels;
    fit();
}

void TextLabel::setLabelText(const QString& text) {
    // The swap happens only when a long form is set and the text equals it exactly.
    setText(!longForm_.isEmpty() && text == longForm_ ? shortForm_ : text);
    fit();
    if (onTextChanged) onTextChanged();
}

void TextLabel::fit() {
    int field = fieldWidth_;
    if (fineField_ > 0) {
        // Fine texts have two or more digits after the point. "2.88" has 4 - 1 - 1 = 2 and uses
        // the fine field; "12.0" has 1 and does not.
        const qsizetype point = text().indexOf(QLatin1Char('.'));
        if (point >= 0 && text().size() - point - 1 >= 2) field = field > 0 ? std::min(field, fineField_) : fineField_;
        else if (field == 0 && font() != labelFont(bold_)) setFont(labelFont(bold_));
    }
    if (field > 0) {
        QFont f = labelFont(bold_);
        // Shrinks one pixel at a time from 11 and stops at minPixels_. With the default of 8, at
        // most three steps are taken, so a text may still overflow.
        for (int px = f.pixelSize(); px > minPixels_ && QFontMetrics(f).horizontalAdvance(text()) > field;)
            f.setPixelSize(--px);
        if (f != font()) setFont(f);
    }
    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(text());
    if (box_.isNull()) {
        // Sized to the text, at least 1 pixel wide and 13 high.
        resize(std::max(textWidth, 1), 13);
        return;
    }
    const int w = std::max(box_.width(), textWidth);
    // Example: a box at x = 100 and 40 wide has centre 119. A 50-pixel text gets x = 120 - 25 = 95
    // and spans 95 to 144, 5 pixels past each side.
    setGeometry(box_.center().x() + 1 - (w + 1) / 2, box_.top(), w, box_.height());
}

}  // namespace velmon::window
