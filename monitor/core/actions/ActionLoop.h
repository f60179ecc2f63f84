// The event loop as the actions reach it: descriptors to watch (curl's
// sockets, a command's error pipe, a process descriptor that becomes
// readable when the command ends) and one timer. Nothing here blocks; the
// loop calls back when a descriptor is ready or the timer is due. The Qt
// program realises it with QSocketNotifier and QTimer (QtActionLoop),
// --test-actions' and the tests' minimal loop with poll(2) (PollLoop).
#pragma once

#include <chrono>
#include <functional>

namespace velmon::actions {

class ActionLoop {
public:
    // The loop's calls into its one user: a descriptor ready (for reading,
    // for writing, or failed, which counts as both), the timer due.
    struct Calls {
        std::function<void(int fd, bool readable, bool writable)> ready;
        std::function<void()> due;
    };

    virtual ~ActionLoop() = default;
    virtual void setCalls(Calls calls) = 0;
    // Watches fd for reading and/or writing; both false ends the watch. A
    // watch may be changed or ended from inside a call.
    virtual void watch(int fd, bool read, bool write) = 0;
    // The one timer, once after delay (0: at the next turn of the loop),
    // replacing any earlier start.
    virtual void startTimer(std::chrono::milliseconds delay) = 0;
    virtual void stopTimer() = 0;
};

}  // namespace velmon::actions
