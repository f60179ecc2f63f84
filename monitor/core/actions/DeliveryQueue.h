// Messages to one place (the push URL, the mail server), sent one at a time
// in the order of their events. A try that finds no answer or a busy server
// is made again after a wait that doubles; a message still not delivered
// after the retry window is dropped. A failure is said once when it starts
// and once when it ends (delivered again, or messages dropped), never per
// try, so an hour without a network costs the log two lines.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "AlarmEvent.h"
#include "LoopHub.h"
#include "Requests.h"

namespace velmon::actions {

class DeliveryQueue {
public:
    using Say = std::function<void(const std::string&)>;
    using Answered = std::function<void(const Verdict&)>;
    // Sends one message once and calls back with what came of it.
    using Send = std::function<void(const AlarmEvent&, Answered)>;

    // what: "the push to https://host/…", "mail through smtp://host".
    DeliveryQueue(LoopHub& hub, std::string what, Send send, const ActionTiming& timing, Say say);
    ~DeliveryQueue();
    DeliveryQueue(const DeliveryQueue&) = delete;
    DeliveryQueue& operator=(const DeliveryQueue&) = delete;

    void add(const AlarmEvent& event);
    [[nodiscard]] std::size_t waiting() const { return queue_.size(); }
    [[nodiscard]] bool busy() const { return !queue_.empty(); }

    // More are not kept: the oldest waiting one gives way.
    static constexpr std::size_t kMaxWaiting = 100;

private:
    struct Item {
        AlarmEvent event;
        Steady::time_point queued;
        int tries = 0;
    };
    void sendHead();
    void answered(const Verdict& v);
    void dropExpired();
    void endFailure(const std::string& how);

    LoopHub& hub_;
    std::string what_;
    Send send_;
    const ActionTiming& timing_;
    Say say_;
    std::deque<Item> queue_;
    bool inFlight_ = false;
    Deadlines::Id retry_ = 0;
    bool failing_ = false;
    std::size_t dropped_ = 0;  // in the failure now said
};

}  // namespace velmon::actions
