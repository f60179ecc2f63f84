#include "QtActionLoop.h"

#include <QSocketNotifier>

namespace velmon::window {

QtActionLoop::QtActionLoop() {
    timer_.setSingleShot(true);
    // A retry minutes away need not wake the machine to the millisecond.
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (calls_.due) calls_.due();
    });
}

QtActionLoop::~QtActionLoop() {
    for (auto& [fd, w] : watches_) {
        delete w.read;
        delete w.write;
    }
}

void QtActionLoop::retire(QSocketNotifier*& notifier) {
    if (notifier == nullptr) return;
    // It may be the one whose signal is being handled: gone once that returns.
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

void QtActionLoop::watch(int fd, bool read, bool write) {
    Watch& w = watches_[fd];
    const auto want = [this, fd](QSocketNotifier*& notifier, bool on, QSocketNotifier::Type type) {
        if (!on) {
            retire(notifier);
            return;
        }
        if (notifier != nullptr) return;
        notifier = new QSocketNotifier(static_cast<qintptr>(fd), type);
        const bool reading = type == QSocketNotifier::Read;
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, fd, reading] {
            if (calls_.ready) calls_.ready(fd, reading, !reading);
        });
    };
    want(w.read, read, QSocketNotifier::Read);
    want(w.write, write, QSocketNotifier::Write);
    if (w.read == nullptr && w.write == nullptr) watches_.erase(fd);
}

void QtActionLoop::startTimer(std::chrono::milliseconds delay) {
    const auto ms = delay.count() < 0 ? 0 : delay.count();
    // Short waits (curl's) keep their precision; long ones may be gathered.
    timer_.setTimerType(ms < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer_.start(static_cast<int>(std::min<long long>(ms, 24LL * 3600 * 1000)));
}

}  // namespace velmon::window
