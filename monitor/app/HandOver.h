// A second start's whole work: ask the running Velmon to show its window and
// end. Plain POSIX, no Qt, so that a second start runs before (and instead
// of) QApplication with its platform plugin and fonts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmon::app {

// The one line a second start sends, and the running instance's answer.
inline constexpr char kShowRequest[] = "show\n";
inline constexpr char kShowAnswer[] = "ok\n";
// A watch without a display answers a second start's show so: that start
// goes on, asks it to yield with kTakeOverRequest, and watches from then on.
inline constexpr char kYieldAnswer[] = "yield\n";
inline constexpr char kTakeOverRequest[] = "takeover\n";

// What `velmon --show WHAT` opens in the running Velmon.
enum class ShowTarget { Monitor, History, Warnings, Settings };
// "history" and the others as the option names them; nothing for another word.
std::optional<ShowTarget> showTargetNamed(std::string_view name);
// The line that asks for it: the main window's is the plain request an
// older Velmon knows, the others "show history\n" and so on.
std::string showRequest(ShowTarget target);
// The target a request line (without its '\n') asks for; nothing when it
// asks for none.
std::optional<ShowTarget> showRequested(std::string_view line);
// WHAT of "--show WHAT" or "--show=WHAT" when those are the whole command
// line: the hand-over a start without a window of its own can make.
std::optional<ShowTarget> showOnlyArguments(int argc, const char* const* argv);

// How long a second start waits for the running instance; it answers in
// well under a millisecond unless the machine is buried in work.
inline constexpr int kHandOverTimeoutMs = 2000;

// One request line to the running Velmon's socket and its one answer line
// back, each within its time: what every client of the socket (a second
// start, velmon --export-history) does.
struct LineExchange {
    enum class Status {
        NoListener,  // no socket at the path, or it took no request
        NoSocket,    // no socket could be made: line says why
        NoAnswer,    // nothing within the time
        HungUp,      // the listener closed without a line
        Answered,    // line holds the answer, without its '\n'
    };
    Status status = Status::NoListener;
    std::string line;
};
LineExchange exchangeLine(const std::string& socketPath, const std::string& request, int sendTimeoutMs,
                          int answerTimeoutMs, std::size_t answerLimit);
// The same for an answer of several lines, read up to a line that is
// kAnswerEnd alone (RemoteControl.h): line holds the lines before it, each
// with its '\n'. An answer that reaches answerLimit without it is HungUp.
LineExchange exchangeLines(const std::string& socketPath, const std::string& request, int sendTimeoutMs,
                           int answerTimeoutMs, std::size_t answerLimit);

// Sends the request to the socket at path; true when the listener answered
// within timeoutMs. No listener, a stale socket file, a path too long for
// a socket address, a wrong or missing answer: false.
bool handOver(const std::string& socketPath, int timeoutMs = kHandOverTimeoutMs,
              ShowTarget target = ShowTarget::Monitor);

// Asks the running watch without a display to save and end: true when it
// said it will; the lock it holds is free once it has ended.
bool askToYield(const std::string& socketPath, int timeoutMs = kHandOverTimeoutMs);

// Where a running Velmon listens: "Velmon.socket" in the folder of the
// instance lock. Empty when no folder that a second start could see
// qualifies; note tells why a folder further down was taken, as the lock's
// own lookup tells it.
struct InstanceSocket {
    std::string path;
    std::string note;
};
InstanceSocket runningInstanceSocket();

// Hands over to the running Velmon if one answers: true when this start is
// done and ends with status 0.
bool handOverToRunningInstance(ShowTarget target = ShowTarget::Monitor);

}  // namespace velmon::app
