// What Velmon does beyond the desktop when it warns: runs the user's command,
// posts a push message, sends a mail, and fetches a heartbeat URL while it
// watches. It is driven by AlarmEvents and runs on the program's event loop
// through an ActionLoop; nothing in it blocks or waits.
//
//   ActionEngine engine(loop, readActionSettings(...).settings, say);
//   engine.fire(event);          // warning, normal, acknowledged, shelved, critical
//   engine.setWatching(true);    // the heartbeat runs while Velmon watches
//
// say hears each line for the warnings log: a command's end, a failure
// (once) and its end. No line holds a secret of the settings.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActionLoop.h"
#include "ActionSettings.h"
#include "AlarmEvent.h"
#include "LoopHub.h"

namespace velmon::actions {

class CommandRunner;
class CurlMulti;
class DeliveryQueue;

struct ActionAnswer {
    std::string action;  // "Command", "OnCritical", "Push", "Mail", "Heartbeat"
    bool ok = false;
    std::string text;    // "HTTP 200 OK", "250 2.0.0 Ok", "exit status 0", or what went wrong
};

class ActionEngine {
public:
    using Say = std::function<void(const std::string&)>;
    using Answers = std::function<void(const std::vector<ActionAnswer>&)>;

    ActionEngine(ActionLoop& loop, ActionSettings settings, Say say, ActionTiming timing = {});
    // Transfers still running end unfinished; a command still running goes
    // on by itself.
    ~ActionEngine();
    ActionEngine(const ActionEngine&) = delete;
    ActionEngine& operator=(const ActionEngine&) = delete;

    // One event to every action configured for it: the command, the push and
    // the mail for each event, OnCritical for a critical one too.
    void fire(const AlarmEvent& event);
    // The heartbeat is fetched while watching (at once, then every interval),
    // never while Off or not watching. Not watching at first.
    void setWatching(bool watching);
    [[nodiscard]] bool watching() const { return watching_; }

    // Sends event once through every configured action (no retries) and
    // calls answered with one answer each when all have answered. OnCritical
    // is not run by a test: only whether its program is there is said.
    // answered may not destroy the engine.
    void test(const AlarmEvent& event, Answers answered);

    // Anything running or waiting to be sent.
    [[nodiscard]] bool busy() const;
    [[nodiscard]] const ActionSettings& settings() const { return settings_; }
    // The heartbeat's interval in use (the settings' within the floor).
    [[nodiscard]] std::chrono::milliseconds heartbeatInterval() const;

private:
    void say(const std::string& line) const;
    void beat();
    void scheduleBeat(std::chrono::milliseconds wait);

    ActionSettings settings_;
    std::vector<std::string> secrets_;
    Say say_;
    ActionTiming timing_;
    LoopHub hub_;
    std::unique_ptr<CurlMulti> curl_;
    std::unique_ptr<CommandRunner> command_, onCritical_;
    std::unique_ptr<DeliveryQueue> push_, mail_;
    bool watching_ = false;
    Deadlines::Id beat_ = 0;
    bool beating_ = false;       // a heartbeat request on its way
    bool beatFailing_ = false;   // said; said again when it works
};

}  // namespace velmon::actions
