/*
 * Shows and closes one desktop notification through the freedesktop Notifications service over
 * D-Bus. At most one Notify call is in flight. While one is pending, a newer text waits in next_
 * or a close waits in closeNext_, and replied sends whichever remains. The id returned by the
 * server is reused to replace or close the notification and to filter the server's signals. The
 * connection is obtained and the signals subscribed on first use.
 */
#include "DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace velmon::window {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

DesktopNotifications::DesktopNotifications() = default;

DesktopNotifications::DesktopNotifications(QDBusConnection bus) : bus_(std::move(bus)) {}

QDBusConnection& DesktopNotifications::bus() {
    // Fetched lazily unless one was passed to the constructor.
    if (!bus_) bus_ = QDBusConnection::sessionBus();
    // listening_ stays false while the bus is disconnected, so the subscription is tried again on
    // later calls.
    if (listening_ || !bus_->isConnected()) return *bus_;
    listening_ = true;
    // The signals come for every notification the server shows; the slots keep only those matching
    // id_.
    bus_->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    bus_->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(uint, uint)));
    return *bus_;
}

void DesktopNotifications::show(const std::string& summary, const std::string& body) {
    const Text text{QString::fromStdString(summary), QString::fromStdString(body)};
    // A new show cancels a queued close, and only the newest waiting text is kept.
    closeNext_ = false;
    if (pending_) {
        next_ = text;
        return;
    }
    send(text);
}

void DesktopNotifications::close() {
    // Closing drops any text still waiting.
    next_.reset();
    if (pending_) {
        closeNext_ = true;
        return;
    }
    sendClose();
}

void DesktopNotifications::send(const Text& text) {
    // Without a bus nothing is sent and pending_ stays false, so later calls are not queued.
    if (!bus().isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    // The specification types urgency as a byte, hence uchar.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(urgency_));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("velmon"));
    // Actions are pairs of key and label; "default" is what activating the notification invokes.
    QStringList actions{QStringLiteral("default"), QStringLiteral("Open Velmon")};
    if (onAcknowledge_) actions << QStringLiteral("acknowledge") << QStringLiteral("Acknowledge");
    // id_ as replaces_id updates the notification shown, or opens a new one when 0. An expiry of
    // -1 leaves the timeout to the server.
    call << QStringLiteral("Velmon") << static_cast<uint>(id_)
         << (urgency_ >= 2 ? QStringLiteral("dialog-warning") : QStringLiteral("dialog-information")) << text.summary << text.body
         << actions << hints << static_cast<int>(-1);
    pending_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifications::replied);
}

std::optional<QDBusMessage> DesktopNotifications::takeCloseCall() {
    if (id_ == 0 || !bus().isConnected()) return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << static_cast<uint>(id_);
    // Forgotten before the call goes out, so later signals for the old id are ignored.
    id_ = 0;
    return call;
}

void DesktopNotifications::sendClose() {
    if (const auto call = takeCloseCall()) bus().asyncCall(*call);  // the reply carries nothing
}

void DesktopNotifications::closeAtExit() {
    next_.reset();
    closeNext_ = false;
    // Blocks for up to 1000 ms, since no event loop will deliver a reply at exit.
    if (const auto call = takeCloseCall()) bus().call(*call, QDBus::Block, 1000);
}

void DesktopNotifications::replied(QDBusPendingCallWatcher* watcher) {
    // Deleted later because this runs inside the watcher's own signal.
    watcher->deleteLater();
    pending_ = false;
    const QDBusPendingReply<uint> reply = *watcher;
    // An error (no service, a refusal) leaves no notification behind.
    id_ = reply.isError() ? 0 : reply.value();
    // show clears closeNext_ and close clears next_, so at most one of them is set here.
    if (closeNext_) {
        closeNext_ = false;
        sendClose();
    } else if (next_) {
        const Text text = *next_;
        next_.reset();
        send(text);
    }
}

void DesktopNotifications::onActionInvoked(uint id, const QString& action) {
    // A zero id never matches, even when nothing is shown.
    if (id == 0 || id != id_) return;
    if (action == QStringLiteral("default") && onActivated_) onActivated_();
    else if (action == QStringLiteral("acknowledge") && onAcknowledge_) onAcknowledge_();
}

void DesktopNotifications::onClosed(uint id, uint) {
    // Dismissed by the user or expired: a later change opens a new one.
    if (id != 0 && id == id_) id_ = 0;
}

}  // namespace velmon::window
