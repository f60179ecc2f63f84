/*
 * Keeps deadlines in two maps: byTime_ orders time and id for runDue and next, while byId_ holds
 * each deadline's time and callback for cancel.
 */
#include "Deadlines.h"

namespace velmon::actions {

Deadlines::Id Deadlines::at(Steady::time_point when, std::function<void()> what) {
    // Pre-increment makes the first id 1, so 0 stays free to mean no deadline.
    const Id id = ++last_;
    byTime_.emplace(when, id);
    byId_.emplace(id, std::make_pair(when, std::move(what)));
    return id;
}

void Deadlines::cancel(Id& id) {
    const auto found = byId_.find(id);
    id = 0;
    if (found == byId_.end()) return;
    // Several deadlines may share a time, so the one with this id is looked for among them.
    const auto [first, last] = byTime_.equal_range(found->second.first);
    for (auto it = first; it != last; ++it) {
        if (it->second == found->first) {
            byTime_.erase(it);
            break;
        }
    }
    byId_.erase(found);
}

void Deadlines::runDue(Steady::time_point now) {
    while (!byTime_.empty() && byTime_.begin()->first <= now) {
        const Id id = byTime_.begin()->second;
        byTime_.erase(byTime_.begin());
        const auto found = byId_.find(id);
        // The entry is removed before the call, so the callback may set or cancel deadlines
        // freely.
        std::function<void()> what = std::move(found->second.second);
        byId_.erase(found);
        what();
    }
}

std::optional<Steady::time_point> Deadlines::next() const {
    if (byTime_.empty()) return std::nullopt;
    return byTime_.begin()->first;
}

}  // namespace velmon::actions
