/*
 * Moves a top-level window while a mouse button is held, ending the move once the button is let
 * go. beginMove first asks the window manager for a system move; while that runs, a 100 ms timer
 * feeds MoveWatch with the cursor and button state (from the X server when pointerButtonHeld can
 * read it), and an application-wide filter catches any release. If the system move is refused, the
 * window grabs the mouse and follows each move itself. Both paths end in finish, which undoes the
 * watching and calls the caller's ended callback once.
 */
#include "WindowMover.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <cstdlib>
#include <utility>

#if QT_CONFIG(xcb) && defined(VELMON_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace velmon::window {

void MoveWatch::reset(QPoint cursor) {
    last_ = cursor;
    idle_ = 0;
}

bool MoveWatch::tick(QPoint cursor, Qt::MouseButtons reported, std::optional<bool> held) {
    // idle_ counts the ticks in a row in which the cursor stayed put.
    idle_ = cursor == last_ ? idle_ + 1 : 0;
    last_ = cursor;
    // A button state read from the window system outranks Qt's, which may not see a release during
    // a system move.
    if (held) return !*held;
    // Without that state, a still cursor held for kIdleTicks ticks is taken as a move that ended.
    return reported == Qt::NoButton || idle_ >= kIdleTicks;
}

std::optional<bool> pointerButtonHeld(const QWidget& window) {
#if QT_CONFIG(xcb) && defined(VELMON_HAVE_XCB)
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const auto cookie = xcb_query_pointer(c, static_cast<xcb_window_t>(window.winId()));
    // No reply (for example, a failed query) means the state is unknown, not "released".
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, cookie, nullptr);
    if (!reply) return std::nullopt;
    constexpr unsigned kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
    const bool held = (reply->mask & kButtons) != 0;
    // xcb allocates replies with malloc, so they are released with free.
    std::free(reply);
    return held;
#else
    (void)window;
    return std::nullopt;
#endif
}

void SystemWindowMover::beginMove(QWidget& window, QPoint globalPress, std::function<void()> ended) {
    // A move still open is ended first, which also runs its ended callback.
    if (window_) finish();
    window_ = &window;
    ended_ = std::move(ended);
    QWindow* handle = window.windowHandle();
    if (handle && handle->startSystemMove()) {
        // The window manager owns the pointer now and the release may never
        // reach us: watch the buttons, so the move is never left open.
        following_ = false;
        moveWatch_.reset(QCursor::pos());
        watch_.setInterval(100);
        // Dropping the earlier connection keeps repeated moves from stacking timeout handlers on
        // the same timer.
        QObject::disconnect(&watch_, nullptr, this, nullptr);
        QObject::connect(&watch_, &QTimer::timeout, this, [this] {
            if (!window_) return finish();
            const std::optional<bool> held = held_ ? held_(*window_) : std::nullopt;
            if (moveWatch_.tick(QCursor::pos(), QGuiApplication::mouseButtons(), held)) finish();
        });
        watch_.start();
        qApp->installEventFilter(this);
        return;
    }
    following_ = true;
    // Keeps the pressed point under the pointer: a press at (500,300) on a frame at (450,280)
    // gives (50,20), so a move to (600,400) puts the window at (550,380).
    offset_ = globalPress - window.frameGeometry().topLeft();
    // The grab keeps move events coming when the pointer leaves the window.
    window.grabMouse();
    window.installEventFilter(this);
}

bool SystemWindowMover::eventFilter(QObject* watched, QEvent* event) {
    if (!window_) return false;
    if (following_ && watched == window_) {
        if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            window_->move(me->globalPosition().toPoint() - offset_);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            finish();
            return true;
        }
    } else if (!following_ && event->type() == QEvent::MouseButtonRelease) {
        finish();
    }
    return false;
}

void SystemWindowMover::finish() {
    watch_.stop();
    qApp->removeEventFilter(this);
    if (window_) {
        window_->removeEventFilter(this);
        if (following_) window_->releaseMouse();
    }
    window_ = nullptr;
    following_ = false;
    // ended_ is cleared before the call, so a finish or beginMove made from inside the callback
    // cannot run it twice.
    if (auto ended = std::exchange(ended_, nullptr)) ended();
}

}  // namespace velmon::window
