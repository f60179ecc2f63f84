// What the tray program watches besides its sensors, without waking an idle
// desktop every second: a file it follows by the kernel's notices, and a
// clock that runs only while the user can change something.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

namespace velmon::app {

// Calls changed() after the file was edited, replaced by rename, made or
// removed. The file and its folder are followed by inotify; while the folder
// does not exist, the nearest folder above it that does is followed until
// it is made. Only where the kernel follows nothing (its watches used up) is
// the file looked at once a second. changed() may come for a change of
// another file in a folder followed: the caller compares what it knows of
// the file.
class FileChangeWatch final : public QObject {
public:
    FileChangeWatch(const std::string& path, std::function<void()> changed, int fallbackMs = 1000);
    // The kernel follows the file (false: the fallback look runs).
    [[nodiscard]] bool followed() const { return !fallback_.isActive(); }

private:
    void follow();
    void noticed();

    QString path_, folder_, above_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer fallback_;
};

// Ticks every intervalMs from the moment a widget shows until keepGoing()
// says there is nothing left to do; then it sleeps until the next showing.
class ShownTicker final : public QObject {
public:
    ShownTicker(int intervalMs, std::function<void()> tick, std::function<bool()> keepGoing);
    void wake();
    [[nodiscard]] bool running() const { return timer_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> tick_;
    std::function<bool()> keepGoing_;
    QTimer timer_;
};

}  // namespace velmon::app
