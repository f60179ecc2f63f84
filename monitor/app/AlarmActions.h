// The actions beyond the desktop (a command, a push message, a mail, a
// heartbeat), fed by the warning log's events. Nothing is built while
// [Actions] sets none: a Velmon without actions wakes for nothing more.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "WarningLog.h"

namespace velmon {
class SettingsText;
namespace actions {
class ActionEngine;
struct AlarmEvent;
}  // namespace actions
namespace window {
class QtActionLoop;
}
}  // namespace velmon

namespace velmon::app {

// An event of the log as the actions are given it, timed and placed.
actions::AlarmEvent alarmEventOf(const WarningEvent& event, std::string host, std::string time);

class AlarmActions {
public:
    using Say = std::function<void(const std::string&)>;
    // log hears what the actions have to say (a command's end, a failure),
    // for the warnings log; notes hears what is wrong with the settings.
    AlarmActions(const Clock& clock, Say log, Say notes);
    ~AlarmActions();
    AlarmActions(const AlarmActions&) = delete;
    AlarmActions& operator=(const AlarmActions&) = delete;

    // [Actions] of the settings file, at start and after each change: what
    // is still being sent on the old settings ends unfinished.
    void configure(const SettingsText& text, const std::string& file);
    void fire(const WarningEvent& event);
    // The heartbeat runs while Velmon watches.
    void setWatching(bool watching);
    [[nodiscard]] bool on() const { return engine_ != nullptr; }

private:
    const Clock& clock_;
    Say log_, notes_;
    std::string host_;
    bool watching_ = false;
    std::unique_ptr<window::QtActionLoop> loop_;
    std::unique_ptr<actions::ActionEngine> engine_;
};

}  // namespace velmon::app
