#include "DeliveryQueue.h"

namespace velmon::actions {
namespace {

std::string span(std::chrono::milliseconds ms) {
    const auto s = ms.count() / 1000;
    if (s >= 60 && s % 60 == 0) return std::to_string(s / 60) + " minutes";
    if (s >= 1) return std::to_string(s) + " s";
    return std::to_string(ms.count()) + " ms";
}

std::string messages(std::size_t n) { return n == 1 ? "1 message" : std::to_string(n) + " messages"; }

}  // namespace

DeliveryQueue::DeliveryQueue(LoopHub& hub, std::string what, Send send, const ActionTiming& timing, Say say)
    : hub_(hub), what_(std::move(what)), send_(std::move(send)), timing_(timing), say_(std::move(say)) {}

DeliveryQueue::~DeliveryQueue() { hub_.cancel(retry_); }

void DeliveryQueue::add(const AlarmEvent& event) {
    if (queue_.size() >= kMaxWaiting) {
        // The one being tried stays; the oldest behind it gives way.
        queue_.erase(queue_.begin() + (inFlight_ ? 1 : 0));
        ++dropped_;
    }
    queue_.push_back({event, LoopHub::now(), 0});
    if (!inFlight_ && retry_ == 0) sendHead();
}

void DeliveryQueue::dropExpired() {
    const Steady::time_point now = LoopHub::now();
    while (!queue_.empty() && now - queue_.front().queued >= timing_.retryWindow) {
        queue_.pop_front();
        ++dropped_;
    }
}

void DeliveryQueue::sendHead() {
    dropExpired();
    if (queue_.empty()) {
        if (failing_) endFailure("still fails");
        return;
    }
    inFlight_ = true;
    ++queue_.front().tries;
    send_(queue_.front().event, [this](const Verdict& v) { answered(v); });
}

void DeliveryQueue::endFailure(const std::string& how) {
    std::string line = "velmon: " + what_ + " " + how;
    if (dropped_ > 0)
        line += "; " + messages(dropped_) + (dropped_ == 1 ? " was" : " were") + " not delivered";
    say_(line);
    failing_ = false;
    dropped_ = 0;
}

void DeliveryQueue::answered(const Verdict& v) {
    inFlight_ = false;
    if (queue_.empty()) return;
    if (v.outcome == Outcome::Delivered) {
        queue_.pop_front();
        if (failing_) endFailure("works again (" + v.text + ")");
        sendHead();
        return;
    }
    if (v.outcome == Outcome::Refused) {
        queue_.pop_front();
        if (!failing_) say_("velmon: " + what_ + " failed: " + v.text + "; the message is not sent again");
        failing_ = true;
        ++dropped_;
        sendHead();
        return;
    }
    Item& head = queue_.front();
    if (!failing_) say_("velmon: " + what_ + " failed: " + v.text + "; Velmon tries again for up to " +
                        span(timing_.retryWindow));
    failing_ = true;
    const std::chrono::milliseconds wait = retryDelay(head.tries - 1, timing_);
    // A wait that ends past the window ends when the window does.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(head.queued + timing_.retryWindow - LoopHub::now());
    retry_ = hub_.after(std::max(std::chrono::milliseconds(0), std::min(wait, left)), [this] {
        retry_ = 0;
        sendHead();
    });
}

}  // namespace velmon::actions
