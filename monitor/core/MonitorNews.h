// Who hears that the monitor ticked or changed: the metrics export today,
// anything that follows the monitor tomorrow. The monitor says when a polling
// tick is done; the program's event loop says when it has handled an event of
// the window, the tray or the desktop and is about to wait for the next one,
// which is when any change that event made is complete. Observers read the
// monitor then; none of them changes it.
#pragma once

#include <algorithm>
#include <vector>

namespace velmon {

class MonitorObserver {
public:
    virtual ~MonitorObserver() = default;
    virtual void ticked() {}   // after each tmrMonitor tick
    virtual void changed() {}  // after any other event was handled
};

class MonitorNews {
public:
    void subscribe(MonitorObserver& observer) {
        if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end())
            observers_.push_back(&observer);
    }
    void unsubscribe(MonitorObserver& observer) {
        observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer), observers_.end());
    }
    void ticked() {
        for (MonitorObserver* o : observers_) o->ticked();
    }
    void changed() {
        for (MonitorObserver* o : observers_) o->changed();
    }

private:
    std::vector<MonitorObserver*> observers_;
};

}  // namespace velmon
