#include "TrayIcon.h"

#include "Art.h"
#include "TrayDigits.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QPixmap>

#include <cstring>

namespace velmon::window {

QString trayTip(const TrayIconRecord& record) {
    const auto* begin = record.szTip.data();
    const auto* nul = static_cast<const char*>(std::memchr(begin, '\0', record.szTip.size()));
    const auto length = nul ? nul - begin : static_cast<std::ptrdiff_t>(record.szTip.size());
    return QString::fromLatin1(begin, length);
}

QString trayToolTip(const TrayIconRecord& record) {
    QString tip = trayTip(record);
    if (!record.readout.detail.empty()) tip += QLatin1Char('\n') + QString::fromStdString(record.readout.detail);
    return tip;
}

std::uint32_t trayMessageFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger: return 513;      // left button down
    case QSystemTrayIcon::Context: return 516;      // right button down
    case QSystemTrayIcon::DoubleClick: return 515;  // left double click
    case QSystemTrayIcon::MiddleClick: return 519;  // middle button down
    default: return 0;
    }
}

TrayIcon::TrayIcon() {
    images_[0] = QIcon(QPixmap::fromImage(art::image(art::Art::TrayNormal)));
    images_[1] = QIcon(QPixmap::fromImage(art::image(art::Art::TrayAlert)));
    images_[2] = QIcon(QPixmap::fromImage(art::image(art::Art::TrayOff)));
    images_[3] = QIcon(QPixmap::fromImage(art::image(art::Art::TrayUnwatched)));
    // What the left click does, in bold, for trays that take every click as the menu's.
    show_ = menu_.addAction(QStringLiteral("Show Monitor"));
    menu_.setDefaultAction(show_);
    menu_.addSeparator();
    on_ = menu_.addAction(QStringLiteral("On"));
    on_->setCheckable(true);
    on_->setChecked(true);
    off_ = menu_.addAction(QStringLiteral("Off"));
    off_->setCheckable(true);
    offForHour_ = menu_.addAction(QStringLiteral("Off for 1 hour"));
    menu_.addSeparator();
    acknowledge_ = menu_.addAction(QStringLiteral("Acknowledge"));
    warnings_ = menu_.addAction(QStringLiteral("Warnings"));
    history_ = menu_.addAction(QStringLiteral("History"));
    clearHistory_ = menu_.addAction(QStringLiteral("Clear history"));
    digits_ = menu_.addAction(QStringLiteral("Temperature in Icon"));
    digits_->setCheckable(true);
    menu_.addSeparator();
    exit_ = menu_.addAction(QStringLiteral("Exit"));
    // Queued: the handler may run the menu and Exit, which removes the icon,
    // and the icon's widget must not be deleted inside its own mouse event.
    QObject::connect(
        &icon_, &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) {
            if (const std::uint32_t message = trayMessageFor(reason); message && events_)
                events_->trayMessage(message);
        },
        Qt::QueuedConnection);
}

TrayIcon::~TrayIcon() { icon_.hide(); }

void TrayIcon::apply(const TrayIconRecord& record) {
    const auto index = static_cast<std::size_t>(record.hIcon);
    image_ = index < images_.size() ? record.hIcon : TrayImage::Normal;
    icon_.setIcon(iconFor(record));
    icon_.setToolTip(trayToolTip(record));
}

QIcon TrayIcon::iconFor(const TrayIconRecord& record) {
    const std::string& digits = record.readout.digits;
    // Off shows the off image, digits or not.
    if (digits.empty() || image_ == TrayImage::Off) return images_[static_cast<std::size_t>(image_)];
    DigitsLook look = DigitsLook::Normal;
    // The alert image's turn of the flip is the red plate; the normal
    // image's, red digits: in warning the icon flips and stays red.
    if (image_ == TrayImage::Alert) look = DigitsLook::WarningFlash;
    else if (record.readout.warning) look = DigitsLook::Warning;
    else if (image_ == TrayImage::Unwatched) look = DigitsLook::Unwatched;
    for (const MadeIcon& m : made_)
        if (m.look == static_cast<int>(look) && m.digits == digits) return m.icon;
    MadeIcon& m = made_[nextMade_];
    nextMade_ = (nextMade_ + 1) % made_.size();
    m = {digits, static_cast<int>(look), trayDigitsIcon(QString::fromStdString(digits), look)};
    return m.icon;
}

// Qt shows the icon as a StatusNotifierItem exactly when a watcher with a
// host runs on the session bus; there the host draws the menu itself.
bool statusNotifierHostPresent() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.kde.StatusNotifierWatcher"), bus);
    watcher.setTimeout(2000);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

void TrayIcon::exportMenu() {
    exported_ = true;
    icon_.setContextMenu(&menu_);
    // The host opens the menu whatever is shown; its commands obey the
    // right click's rule, so they are greyed and ignored meanwhile.
    QObject::connect(&menu_, &QMenu::aboutToShow, this, [this] {
        const bool allowed = inPopup_ || !menuAllowed_ || menuAllowed_();
        for (QAction* a : {on_, off_, offForHour_, acknowledge_, warnings_, history_, clearHistory_, digits_, exit_})
            a->setEnabled(allowed);
        show_->setEnabled(allowed && checkedOn_);
    });
    QObject::connect(&menu_, &QMenu::triggered, this, [this](QAction* action) {
        if (inPopup_) return;  // popupMenu() runs the command itself
        setMenuChecks(checkedOn_, checkedOff_);
        setDigitsChecked(digitsChecked_);
        if (menuAllowed_ && !menuAllowed_()) return;
        // Queued, as a click: Exit may remove the icon the host is talking to.
        QMetaObject::invokeMethod(this, [this, action] { chosen(action); }, Qt::QueuedConnection);
    });
}

void TrayIcon::chosen(QAction* action) {
    if (!events_) return;
    if (action == show_) events_->menuShowMonitor();
    else if (action == on_) events_->menuOn();
    else if (action == off_) events_->menuOff();
    else if (action == offForHour_) events_->menuOffForHour();
    else if (action == acknowledge_) events_->menuAcknowledge();
    else if (action == warnings_ && onWarnings_) onWarnings_();
    else if (action == history_ && onHistory_) onHistory_();
    else if (action == clearHistory_ && onClearHistory_) onClearHistory_();
    else if (action == digits_ && onDigits_) onDigits_(!digitsChecked_);
    else if (action == exit_) events_->menuExit();
}

void TrayIcon::add(const TrayIconRecord& record) {
    apply(record);
    if (!exported_ && statusNotifierHostPresent()) exportMenu();
    // Shown even while no tray is running: the icon appears when one starts.
    icon_.show();
    shown_ = true;
}

void TrayIcon::modify(const TrayIconRecord& record) {
    if (shown_) apply(record);
}

void TrayIcon::remove(const TrayIconRecord&) {
    icon_.hide();
    shown_ = false;
}

QString TrayIcon::toolTip() const { return icon_.toolTip(); }

void TrayIcon::popupMenu() {
    // A modal dialog or question waits for its answer first: a command under
    // it (Exit, Off) would act beneath the question the user has before him.
    if (QApplication::activeModalWidget() != nullptr) return;
    // The command runs after the menu has closed, before this returns.
    const bool wasOn = on_->isChecked(), wasOff = off_->isChecked();
    inPopup_ = true;
    QAction* action = menu_.exec(QCursor::pos());
    inPopup_ = false;
    // The check marks are the core's to set, not the menu's own toggling.
    setMenuChecks(wasOn, wasOff);
    setDigitsChecked(digitsChecked_);
    if (action) chosen(action);
}

void TrayIcon::setDigitsChecked(bool on) {
    digitsChecked_ = on;
    digits_->setChecked(on);
}

void TrayIcon::setMenuChecks(bool on, bool off) {
    checkedOn_ = on;
    checkedOff_ = off;
    on_->setChecked(on);
    off_->setChecked(off);
    // While Off a click opens nothing, and neither does this.
    show_->setEnabled(on);
}

}  // namespace velmon::window
