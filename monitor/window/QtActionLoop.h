// The actions' loop on Qt's event loop: a QSocketNotifier for each watched
// descriptor and direction, one single-shot QTimer. QtCore only, so the tray
// program, a program without a display and --test-actions share it.
#pragma once

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

#include "ActionLoop.h"

class QSocketNotifier;

namespace velmon::window {

class QtActionLoop final : public actions::ActionLoop {
public:
    QtActionLoop();
    ~QtActionLoop() override;
    QtActionLoop(const QtActionLoop&) = delete;
    QtActionLoop& operator=(const QtActionLoop&) = delete;

    void setCalls(Calls calls) override { calls_ = std::move(calls); }
    void watch(int fd, bool read, bool write) override;
    void startTimer(std::chrono::milliseconds delay) override;
    void stopTimer() override { timer_.stop(); }

private:
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };
    void retire(QSocketNotifier*& notifier);

    Calls calls_;
    std::map<int, Watch> watches_;
    QTimer timer_;
};

}  // namespace velmon::window
