// The actions beyond the desktop (a command, a push message, a mail, a
// heartbeat), fed by the warning log's events. Nothing is built or loaded
// while [Actions] sets none: a Velmon without actions wakes for nothing more
// and maps no libcurl.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ActionsBackend.h"
#include "WarningLog.h"

namespace velmon {
class SettingsText;
namespace actions {
struct AlarmEvent;
}  // namespace actions
}  // namespace velmon

namespace velmon::app {

// An event of the log as the actions are given it, timed and placed.
actions::AlarmEvent alarmEventOf(const WarningEvent& event, std::string host, std::string time);

class AlarmActions {
public:
    using Say = std::function<void(const std::string&)>;
    // log hears what the actions have to say (a command's end, a failure),
    // for the warnings log; notes hears what is wrong with the settings.
    // builtIn: the engine's entry where the program links it; without one
    // the engine's library is loaded once an action is set.
    AlarmActions(const Clock& clock, Say log, Say notes, ActionsBackendEntry builtIn = nullptr);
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
    // The engine's library, next to the program unless a test says otherwise.
    void setLibraryFolder(std::string folder) { folder_ = std::move(folder); }

private:
    const Clock& clock_;
    Say log_, notes_;
    std::string host_;
    std::string folder_;
    ActionsBackendEntry entry_ = nullptr;
    bool watching_ = false;
    void* library_ = nullptr;  // loaded once, kept for the run
    bool loadSaid_ = false;
    std::unique_ptr<ActionsBackend> engine_;
};

}  // namespace velmon::app
