#include "QuietWatches.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>

#include <utility>

namespace velmon::app {

FileChangeWatch::FileChangeWatch(const std::string& path, std::function<void()> changed, int fallbackMs)
    : path_(QString::fromStdString(path)), folder_(QFileInfo(path_).absolutePath()), changed_(std::move(changed)) {
    fallback_.setInterval(fallbackMs);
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
    if (!watcher_.directories().contains(folder_)) watcher_.addPath(folder_);
    if (watcher_.directories().contains(folder_)) fallback_.stop();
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
        if (!keepGoing_ || !keepGoing_()) timer_.stop();
    });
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
