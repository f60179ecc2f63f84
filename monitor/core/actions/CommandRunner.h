// Runs the user's command for an event: no shell, its own process group, the
// event in its environment, stdin and stdout on /dev/null and its error
// output read through a pipe that never blocks the loop. A command still
// running after its time limit gets SIGTERM, and SIGKILL after a grace.
//
// One channel, one run at a time: an event for a channel whose command still
// runs waits for it; a newer event for that channel takes the waiting one's
// place (the log says which gave way). So the command never runs twice at
// once for a channel and always ends up told the channel's latest state.
// Each run's end goes to the log: its exit status and the last line of its
// error output.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AlarmEvent.h"
#include "LoopHub.h"

namespace velmon::actions {

struct CommandResult {
    bool ok = false;    // started and ended with status 0
    std::string text;   // "exit status 0", "could not be started: …", "ran past 30 s and was ended"
};

class CommandRunner {
public:
    using Say = std::function<void(const std::string&)>;
    using Done = std::function<void(const CommandResult&)>;

    // what: "command" or "OnCritical command", as the log names it.
    CommandRunner(LoopHub& hub, std::string what, std::vector<std::string> argv, const ActionTiming& timing, Say say);
    // Stops watching; a command still running is left to end on its own.
    ~CommandRunner();
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    void run(const AlarmEvent& event, Done done = {});
    [[nodiscard]] bool busy() const { return !slots_.empty(); }

private:
    struct Run;
    struct Slot {
        std::unique_ptr<Run> running;
        std::optional<std::pair<AlarmEvent, Done>> waiting;
    };
    void start(const std::string& id, const AlarmEvent& event, Done done);
    void readErrors(Run& run, bool untilNow);
    void lookForEnd(const std::string& id);
    void reap(const std::string& id);
    void finish(const std::string& id, int status, bool statusKnown);
    void endRun(Run& run);

    LoopHub& hub_;
    std::string what_;
    std::vector<std::string> argv_;
    const ActionTiming& timing_;
    Say say_;
    std::map<std::string, Slot> slots_;  // by channel ID, only while one runs
    bool startFailureSaid_ = false;
};

}  // namespace velmon::actions
