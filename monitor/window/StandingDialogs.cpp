/*
 * Watches Show and Hide of every widget through an application-wide event filter and keeps the
 * dialogs and framed windows standing over the panel in standing_. The first arrival takes the
 * panel off the topmost layer, and the last departure puts it back. Destroying a window also
 * counts as its departure. Through setShowHeld, the panel learns whether a modal one stands. Each
 * departure that leaves none modal queues the panel's held window.
 */
#include "StandingDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "LazyMainWindow.h"

namespace velmon::window {

StandingDialogs::StandingDialogs(LazyMainWindow& panel) : panel_(panel) {
    panel_.setShowHeld([this] { return modalStanding(); });
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

StandingDialogs::~StandingDialogs() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    // The callback captures this, so it is removed before this object goes.
    panel_.setShowHeld(nullptr);
}

bool StandingDialogs::standsOverPanel(const QWidget& window) {
    if (!window.isWindow()) return false;
    if (qobject_cast<const QDialog*>(&window) != nullptr) return true;
    const Qt::WindowFlags flags = window.windowFlags();
    return window.windowType() == Qt::Window && !flags.testFlag(Qt::FramelessWindowHint) &&
           !flags.testFlag(Qt::BypassWindowManagerHint);
}

bool StandingDialogs::modalStanding() const {
    return std::any_of(standing_.begin(), standing_.end(), [](const QWidget* w) { return w->isModal(); });
}

bool StandingDialogs::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (standsOverPanel(*window)) {
            if (type == QEvent::Show) arrived(window);
            else gone(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

void StandingDialogs::arrived(QWidget* window) {
    // A repeated Show is ignored, so the destroyed connection is made only once per window.
    if (std::find(standing_.begin(), standing_.end(), window) != standing_.end()) return;
    standing_.push_back(window);
    // A window deleted without a Hide still leaves the list. gone takes a QObject because by then
    // only the QObject part remains.
    QObject::connect(window, &QObject::destroyed, this, [this](QObject* w) { gone(w); });
    // Sent before the window maps: the panel is down a layer by the time it shows.
    if (standing_.size() == 1) panel_.setTopmost(false);
}

void StandingDialogs::gone(QObject* window) {
    const auto at = std::find(standing_.begin(), standing_.end(), window);
    if (at == standing_.end()) return;
    standing_.erase(at);
    QObject::disconnect(window, &QObject::destroyed, this, nullptr);
    if (standing_.empty()) panel_.setTopmost(true);
    // After the dialog's own loop has returned: a window asked for meanwhile comes up now.
    if (!modalStanding()) {
        // A zero timer runs once control is back in the event loop. modalStanding is checked again
        // there, because another modal window may have shown in between.
        QTimer::singleShot(0, this, [this] {
            if (!modalStanding()) panel_.showHeldWindow();
        });
    }
}

}  // namespace velmon::window
