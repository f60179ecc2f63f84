/*
 * Runs the command for each event with posix_spawnp and follows it through the loop hub, keyed by
 * channel in slots_. run keeps at most one running and one waiting event per key. start makes the
 * error pipe, the child's descriptors, signals and environment, then sets the watches and the
 * time-limit deadline. The end is seen through a pidfd, or by polling waitpid every 100 ms through
 * lookForEnd when pidfd_open fails. finish drains the pipe, releases everything through endRun,
 * logs the result, removes the slot, starts any waiting event and only then calls done.
 */
#include "CommandRunner.h"

#include "ActionMessages.h"
#include "ExecLine.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace velmon::actions {
namespace {

// errors may grow to twice this before its front is dropped, so between 8192 and 16384 bytes of
// the latest error output are kept.
constexpr std::size_t kKeptErrorBytes = 8192;
constexpr std::size_t kShownLine = 300;
constexpr std::chrono::milliseconds kExitPoll{100};  // without a process descriptor

// The process's environment without VELMON_* (a Velmon started from a
// command keeps none of its parent's), then the event's.
std::vector<std::string> environmentFor(const AlarmEvent& event) {
    std::vector<std::string> env;
    // Every inherited variable starting with VELMON_ is dropped before commandEnvironment's
    // entries are appended.
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        if (std::strncmp(*e, "VELMON_", 7) != 0) env.emplace_back(*e);
    for (std::string& v : commandEnvironment(event)) env.push_back(std::move(v));
    return env;
}

// The pointers point into texts, which must outlive the result and not be resized; the trailing
// null ends the array as exec expects.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Trailing newlines, carriage returns and spaces go first, so "a\nerr: x\n\n" gives "err: x";
// control bytes become spaces, and text past 300 bytes is cut and marked with an ellipsis.
std::string lastLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    const std::size_t nl = text.find_last_of('\n');
    if (nl != std::string::npos) text.erase(0, nl + 1);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    if (text.size() > kShownLine) text = text.substr(0, kShownLine) + "…";
    return text;
}

// Whole seconds, truncated: 1500 ms gives "1 s", and 800 ms gives "800 ms".
std::string seconds(std::chrono::milliseconds ms) {
    const auto s = ms.count() / 1000;
    return s > 0 ? std::to_string(s) + " s" : std::to_string(ms.count()) + " ms";
}

}  // namespace

struct CommandRunner::Run {
    AlarmEvent event;
    Done done;
    pid_t pid = -1;
    int exitFd = -1;   // the process descriptor, readable once it ends
    int errorFd = -1;  // the pipe of its error output
    std::string errors;
    // Deadline ids of the time limit, the SIGKILL grace and the exit poll; each is 0 when not set,
    // so endRun can cancel all three.
    Deadlines::Id limit = 0, kill = 0, poll = 0;
    // 0, or the last signal sent to the group; finish uses it to count the run as failed and to
    // say why.
    int signalSent = 0;
};

CommandRunner::CommandRunner(LoopHub& hub, std::string what, std::vector<std::string> argv,
                             const ActionTiming& timing, Say say)
    : hub_(hub), what_(std::move(what)), argv_(std::move(argv)), timing_(timing), say_(std::move(say)) {}

CommandRunner::~CommandRunner() {
    // Only the deadlines and descriptors are released; done is not called, and waiting events are
    // dropped with the slots.
    for (auto& [id, slot] : slots_)
        if (slot.running) endRun(*slot.running);
}

void CommandRunner::endRun(Run& run) {
    hub_.cancel(run.limit);
    hub_.cancel(run.kill);
    hub_.cancel(run.poll);
    for (int* fd : {&run.exitFd, &run.errorFd}) {
        if (*fd < 0) continue;
        hub_.unwatch(*fd);
        ::close(*fd);
        *fd = -1;
    }
}

void CommandRunner::run(const AlarmEvent& event, Done done) {
    // An event without an id is keyed by its channel name; events with the same key share one
    // slot.
    const std::string id = event.id.empty() ? event.channel : event.id;
    const auto found = slots_.find(id);
    // No slot means nothing runs for this key, so the command starts at once.
    if (found == slots_.end()) {
        start(id, event, std::move(done));
        return;
    }
    Slot& slot = found->second;
    // The waiting event was never started; its done is told it failed, so its caller still hears
    // an outcome.
    if (slot.waiting) {
        say_("velmon: " + what_ + " \"" + programName(argv_) + "\" still runs for " + event.channel + "; its waiting " +
             std::string(eventName(slot.waiting->first.kind)) + " event gives way to the newer " +
             std::string(eventName(event.kind)) + " event");
        if (slot.waiting->second) slot.waiting->second({false, "gave way to a newer event of the channel"});
    }
    // The newer event waits here until finish of the running command starts it.
    slot.waiting.emplace(event, std::move(done));
}

void CommandRunner::start(const std::string& id, const AlarmEvent& event, Done done) {
    const std::string name = programName(argv_);
    const std::string about = "velmon: " + what_ + " \"" + name + "\" for " + event.channel + " (" +
                              std::string(eventName(event.kind)) + ")";
    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of other children; the write end reaches the command only as
    // its stderr through dup2. The read end is made non-blocking so readErrors can drain it from
    // the loop.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        const std::string why = std::strerror(errno);
        say_(about + " could not be started: " + why);
        if (done) done({false, "could not be started: " + why});
        return;
    }
    ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, pipeFds[1], 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Where glibc provides it, every inherited descriptor from 3 up is closed in the child.
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own group, so the time limit ends what it started too; signals as a
    // fresh program has them, whatever the monitor blocks or catches.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 makes the child's pid its group id, which the kill of the negative pid below relies
    // on.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // SIGKILL and SIGSTOP can't be set to their default, so they are left out of the set.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);

    // argv_ is copied because pointers needs writable strings; args and env must live until
    // posix_spawnp returns.
    std::vector<std::string> args = argv_;
    std::vector<std::string> env = environmentFor(event);
    const std::vector<char*> argp = pointers(args);
    const std::vector<char*> envp = pointers(env);
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argp[0], &files, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        // A command that is not there fails at every event: said once, until one starts.
        if (!startFailureSaid_) say_(about + " could not be started: " + std::strerror(error));
        startFailureSaid_ = true;
        if (done) done({false, "could not be started: " + std::string(std::strerror(error))});
        return;
    }
    // A successful start clears the flag, so the next failure is said again.
    startFailureSaid_ = false;

    Slot& slot = slots_[id];
    slot.running = std::make_unique<Run>();
    Run& run = *slot.running;
    run.event = event;
    run.done = std::move(done);
    run.pid = pid;
    run.errorFd = pipeFds[0];
    // The callbacks look the run up by id rather than holding it, since the slot may be gone by
    // the time the loop calls them.
    hub_.watch(run.errorFd, true, false, [this, id](bool, bool) {
        if (const auto s = slots_.find(id); s != slots_.end() && s->second.running) readErrors(*s->second.running, false);
    });
    // pidfd_open gives a descriptor that turns readable when the child ends; a negative return
    // sends the run to polling instead.
    run.exitFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (run.exitFd >= 0) {
        ::fcntl(run.exitFd, F_SETFD, FD_CLOEXEC);
        hub_.watch(run.exitFd, true, false, [this, id](bool, bool) { reap(id); });
    } else {
        // An older kernel: its end is looked for a few times a second.
        lookForEnd(id);
    }
    // The lambdas hold run by reference; endRun cancels both deadlines before the Run is freed.
    // For example, with a 30 s limit and a 5 s grace, the group gets SIGTERM at 30 s and SIGKILL
    // at 35 s if it has not been reaped by then.
    run.limit = hub_.after(timing_.commandLimit, [this, &run] {
        run.limit = 0;
        run.signalSent = SIGTERM;
        ::kill(-run.pid, SIGTERM);
        run.kill = hub_.after(timing_.killGrace, [&run] {
            run.kill = 0;
            run.signalSent = SIGKILL;
            ::kill(-run.pid, SIGKILL);
        });
    });
}

void CommandRunner::lookForEnd(const std::string& id) {
    const auto s = slots_.find(id);
    if (s == slots_.end() || !s->second.running) return;
    // Re-arms every 100 ms; once the slot is gone, the call returns without setting a deadline.
    s->second.running->poll = hub_.after(kExitPoll, [this, id] {
        // The deadline has already fired, so its id is cleared and endRun won't cancel a spent id.
        if (const auto now = slots_.find(id); now != slots_.end() && now->second.running) now->second.running->poll = 0;
        reap(id);
        lookForEnd(id);
    });
}

void CommandRunner::readErrors(Run& run, bool untilNow) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(run.errorFd, buffer, sizeof buffer);
        if (got > 0) {
            run.errors.append(buffer, static_cast<std::size_t>(got));
            // Example: once errors passes 16384 bytes, it is cut to its last 8192, so the copying
            // stays rare and the tail is kept.
            if (run.errors.size() > 2 * kKeptErrorBytes) run.errors.erase(0, run.errors.size() - kKeptErrorBytes);
            if (!untilNow) return;  // the loop comes back while more waits
            continue;
        }
        // EINTR retries; EAGAIN and other errors return with the pipe left open for a later turn.
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) {  // everyone holding it closed it
            hub_.unwatch(run.errorFd);
            ::close(run.errorFd);
            run.errorFd = -1;
        }
        return;
    }
}

void CommandRunner::reap(const std::string& id) {
    const auto s = slots_.find(id);
    if (s == slots_.end() || !s->second.running) return;
    int status = 0;
    // 0 means it still runs; -1 means the status can't be had, and the run ends with its status
    // unknown.
    const pid_t got = ::waitpid(s->second.running->pid, &status, WNOHANG);
    if (got == 0) return;
    finish(id, status, got > 0);
}

void CommandRunner::finish(const std::string& id, int status, bool statusKnown) {
    Slot& slot = slots_.at(id);
    std::unique_ptr<Run> run = std::move(slot.running);
    // Whatever the pipe still holds is read before it is closed, so the last error line is not
    // lost.
    if (run->errorFd >= 0) readErrors(*run, true);
    endRun(*run);

    CommandResult result;
    if (!statusKnown) {
        result.text = "ended; its exit status was taken by another part of the program";
    } else if (WIFEXITED(status)) {
        // A zero exit after a signal was sent still counts as failed.
        result.ok = WEXITSTATUS(status) == 0 && run->signalSent == 0;
        result.text = "exit status " + std::to_string(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        result.text = "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    }
    // Example: "ran past 30 s and was ended with SIGTERM; exit status 0".
    if (run->signalSent != 0)
        result.text = "ran past " + seconds(timing_.commandLimit) + " and was ended with " +
                      (run->signalSent == SIGKILL ? "SIGKILL" : "SIGTERM") + "; " + result.text;
    if (const std::string line = lastLine(run->errors); !line.empty()) result.text += "; it said: " + line;
    say_("velmon: " + what_ + " \"" + programName(argv_) + "\" for " + run->event.channel + " (" +
         std::string(eventName(run->event.kind)) + "): " + result.text);
    Done done = std::move(run->done);

    // The waiting event is taken and the slot erased before start makes a fresh slot; done runs
    // last, so it may call run again and find the new state.
    std::optional<std::pair<AlarmEvent, Done>> next = std::move(slot.waiting);
    slots_.erase(id);
    if (next) start(id, next->first, std::move(next->second));
    if (done) done(result);
}

}  // namespace velmon::actions
