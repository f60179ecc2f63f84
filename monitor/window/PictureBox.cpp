#include "PictureBox.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

namespace velmon::window {

namespace {

// Boxes given the same picture (the four pages' texture) share one
// converted copy until one of them is drawn into.
struct SharedCopy {
    qint64 source = 0;
    QImage converted;
};
SharedCopy& sharedCopy() {
    static SharedCopy copy;
    return copy;
}

QImage converted(const QImage& background) {
    SharedCopy& shared = sharedCopy();
    if (background.isNull() || background.cacheKey() != shared.source || shared.converted.isNull()) {
        shared.source = background.cacheKey();
        shared.converted = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return shared.converted;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent, const QImage& background) : QWidget(parent) {
    setBackground(background);
}

PictureBox::PictureBox(QWidget* parent, Source source, QSize size) : QWidget(parent), source_(std::move(source)) {
    resize(size);
}

void PictureBox::setBackground(const QImage& background) {
    source_ = nullptr;
    whole_ = nullptr;
    sharp_ = nullptr;
    sharpLayer_.clear();
    take(background);
    if (!background_.isNull()) resize(background_.size());
    update();
}

void PictureBox::take(const QImage& background) {
    background_ = converted(background);
    image_ = background_;
}

void PictureBox::clear() {
    whole_ = nullptr;
    if (holdsPicture()) image_ = background_;
    update();
}

void PictureBox::draw(const Drawing& now, Drawing whole) {
    whole_ = std::move(whole);
    if (holdsPicture() || !source_) {
        if (now) now(image_);
        update();
    }
}

void PictureBox::release() {
    sharpLayer_.clear();
    if (!source_) return;
    background_ = QImage();
    image_ = QImage();
}

void PictureBox::releaseShared() { sharedCopy() = SharedCopy{}; }

void PictureBox::restore() const {
    if (holdsPicture() || !source_) return;
    background_ = converted(source_());
    image_ = background_;
    if (whole_) whole_(image_);
}

QImage& PictureBox::image() {
    restore();
    return image_;
}

const QImage& PictureBox::image() const {
    restore();
    return image_;
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRegion(event->region());
    const qreal ratio = devicePixelRatioF();
    if (ratio > 1 && sharp_) {
        const QImage& picture = image();
        sharpLayer_.paint(p, picture, background_, sharp_, ratio);
        return;
    }
    p.drawImage(0, 0, image());
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    // A box takes every press, handled or not: nothing falls through to the
    // window behind it, which would start a window move.
    if (onPress) onPress(event->button(), event->position());
    if (event->button() == Qt::LeftButton) click_.press(event->globalPosition().toPoint());
    event->accept();
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) click_.move(event->globalPosition().toPoint());
    if (onMove) onMove(event->buttons() ? Qt::LeftButton : Qt::NoButton, event->position());
    event->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    // The box that took the press holds the mouse, so the release is its own.
    if (onRelease) onRelease(event->button(), event->position());
    const bool click = event->button() == Qt::LeftButton && click_.release(event->globalPosition().toPoint());
    event->accept();
    if (click && onClick) onClick(event->button(), event->position());
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    if (onKey && onKey(event->key()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (onDoubleClick) {
        onDoubleClick(event->button(), event->position());
        event->accept();
    } else {
        mousePressEvent(event);
    }
}

QWidget* mouseTargetAt(QWidget* window, QPoint globalPos) {
    const QPoint local = window->mapFromGlobal(globalPos);
    if (!window->rect().contains(local)) return nullptr;
    QWidget* w = window->childAt(local);
    // Labels and disabled controls take no mouse input: what lies under them does.
    while (w && w != window && (!w->isEnabled() || !dynamic_cast<PictureBox*>(w))) w = w->parentWidget();
    return w ? w : window;
}

ChannelAccess& PictureBox::speakFor(SensorChannel channel) {
    if (access_) return *access_;
    access_ = std::make_unique<ChannelAccess>(this, channel);
    // An interface made for the box before it had a channel would say nothing of it.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
    if (made && !made->valueInterface()) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    return *access_;
}

}  // namespace velmon::window
