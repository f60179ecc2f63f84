/*
 * Follows one file through inotify notices, and runs a clock only while some widget may let the
 * user change something. FileChangeWatch sets its watches in follow(): the file, its folder, or
 * while the folder is missing the nearest folder above it. Every notice and every fallback tick
 * calls follow() and then changed(). The fallback timer runs only while neither the folder nor a
 * folder above it is watched. ShownTicker starts its timer on any widget's Show event, and after
 * each tick keepGoing() decides whether it stops.
 */
#include "QuietWatches.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>

#include <utility>

namespace velmon::app {

FileChangeWatch::FileChangeWatch(const std::string& path, std::function<void()> changed, int fallbackMs)
    : path_(QString::fromStdString(path)), folder_(QFileInfo(path_).absolutePath()), changed_(std::move(changed)) {
    fallback_.setInterval(fallbackMs);
    // No notice comes while the fallback runs, so each tick reports a change; follow() first, so a
    // watch the kernel grants now stops the timer.
    QObject::connect(&fallback_, &QTimer::timeout, this, [this] {
        follow();
        if (changed_) changed_();
    });
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString&) { noticed(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString&) { noticed(); });
    follow();
}

void FileChangeWatch::follow() {
    if (path_.isEmpty()) return;
    // A file replaced by rename is a new file: it is followed anew.
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) watcher_.addPath(path_);
    if (!watcher_.directories().contains(folder_) && QFileInfo(folder_).isDir()) watcher_.addPath(folder_);
    if (watcher_.directories().contains(folder_)) {
        if (!above_.isEmpty()) watcher_.removePath(above_);
        above_.clear();
    } else {
        // The folder is not there yet (~/.config/zorv before the first
        // choice): the nearest one above it tells when it is made.
        QString above = QFileInfo(folder_).absolutePath();
        while (!QFileInfo(above).isDir() && above != QFileInfo(above).absolutePath()) above = QFileInfo(above).absolutePath();
        // The climb stops at a folder that exists or at the root, whose absolutePath is itself:
        // with ~/.config/zorv missing and ~/.config present, above is ~/.config.
        if (above != above_) {
            if (!above_.isEmpty()) watcher_.removePath(above_);
            // A watch the kernel refuses leaves above_ empty, which starts the fallback below.
            above_ = watcher_.addPath(above) ? above : QString();
        }
    }
    // A watch on the file alone does not count: a removal or a rename is seen through the folder.
    const bool followed = watcher_.directories().contains(folder_) || !above_.isEmpty();
    if (followed) fallback_.stop();
    else if (!fallback_.isActive()) fallback_.start();
}

void FileChangeWatch::noticed() {
    follow();
    if (changed_) changed_();
}

ShownTicker::ShownTicker(int intervalMs, std::function<void()> tick, std::function<bool()> keepGoing)
    : tick_(std::move(tick)), keepGoing_(std::move(keepGoing)) {
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        if (tick_) tick_();
        // A missing keepGoing stops the timer after one tick; only wake() starts it again.
        if (!keepGoing_ || !keepGoing_()) timer_.stop();
    });
    // The filter on the application sees the events of every object, so any widget shown wakes the
    // clock.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void ShownTicker::wake() {
    if (!timer_.isActive()) timer_.start();
}

bool ShownTicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) wake();
    return false;
}

}  // namespace velmon::app
