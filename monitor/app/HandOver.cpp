/*
 * Client side of the running instance's Unix socket. exchange connects, sends one request and
 * reads until an end test finds the answer complete, within a send timeout, one answer deadline
 * and a size limit. firstLineEnd serves one-line answers and endLineEnd serves answers closed by a
 * kAnswerEnd line. The show-target table maps option words to request lines both ways. handOver
 * and askToYield count as success only on the answer line "ok".
 */
#include "HandOver.h"

#include "RemoteControl.h"
#include "RuntimeFolder.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace velmon::app {

namespace {

// Where the answer ends in what has come so far: npos while it goes on.
using AnswerEnd = std::size_t (*)(const std::string& answer);

// The '\n' position is returned, so substr(0, end) keeps the line without it.
std::size_t firstLineEnd(const std::string& answer) { return answer.find('\n'); }

// The answer ends at a line holding kAnswerEnd alone, and the returned length keeps every earlier
// line with its '\n'. For example, with "a\nb\n" before the end line, the marker's '\n' sits at 3,
// so 4 is returned and substr gives "a\nb\n".
std::size_t endLineEnd(const std::string& answer) {
    const std::string marker = std::string("\n") + kAnswerEnd + "\n";
    // A starts-with test: an answer opening with the end line has no lines before it, so its
    // length is 0.
    if (answer.rfind(marker.substr(1), 0) == 0) return 0;
    const std::size_t at = answer.find(marker);
    return at == std::string::npos ? at : at + 1;
}

LineExchange exchange(const std::string& socketPath, const std::string& request, int sendTimeoutMs,
                      int answerTimeoutMs, std::size_t answerLimit, AnswerEnd ends) {
    using Status = LineExchange::Status;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that does not fit is refused, not cut short to another name.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {Status::NoSocket, std::strerror(errno)};
    // Closer closes the socket on every return path below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // A full backlog blocks connect and send; the send timeout bounds both.
    const timeval limit{sendTimeoutMs / 1000, (sendTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // A missing file, a stale socket or a refused connection all come back as NoListener.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. A short send also
    // counts as no listener.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return {};

    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole answer; each poll waits only for the time still left.
    const auto deadline = Clock::now() + std::chrono::milliseconds(answerTimeoutMs);
    std::string answer;
    while (ends(answer) == std::string::npos && answer.size() < answerLimit) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return {Status::NoAnswer, {}};
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return {Status::NoAnswer, {}};
        char buffer[512];
        // room is min(answerLimit - size, 512), so the answer never grows past answerLimit: with a
        // limit of 16, at most 16 bytes are read in all.
        const std::size_t room = answerLimit - answer.size() < sizeof buffer ? answerLimit - answer.size() : sizeof buffer;
        const ssize_t n = ::recv(fd, buffer, room, 0);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 means the peer closed before the answer was complete.
        if (n <= 0) return {Status::HungUp, {}};
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t end = ends(answer);
    // Cut short at the limit: no answer can be made of part of one.
    if (end == std::string::npos && ends != firstLineEnd) return {Status::HungUp, {}};
    return {Status::Answered, answer.substr(0, end)};
}

}  // namespace

LineExchange exchangeLine(const std::string& socketPath, const std::string& request, int sendTimeoutMs,
                          int answerTimeoutMs, std::size_t answerLimit) {
    return exchange(socketPath, request, sendTimeoutMs, answerTimeoutMs, answerLimit, firstLineEnd);
}

LineExchange exchangeLines(const std::string& socketPath, const std::string& request, int sendTimeoutMs,
                           int answerTimeoutMs, std::size_t answerLimit) {
    return exchange(socketPath, request, sendTimeoutMs, answerTimeoutMs, answerLimit, endLineEnd);
}

namespace {

struct TargetName {
    ShowTarget target;
    const char* name;
};
// One table serves both ways: parsing an option word and building a request line.
constexpr TargetName kTargets[] = {{ShowTarget::Monitor, "monitor"},
                                   {ShowTarget::History, "history"},
                                   {ShowTarget::Warnings, "warnings"},
                                   {ShowTarget::Settings, "settings"}};

}  // namespace

std::optional<ShowTarget> showTargetNamed(std::string_view name) {
    for (const TargetName& t : kTargets)
        if (name == t.name) return t.target;
    return std::nullopt;
}

std::string showRequest(ShowTarget target) {
    // Monitor keeps the plain request; a target missing from the table would also fall back to it.
    if (target == ShowTarget::Monitor) return kShowRequest;
    for (const TargetName& t : kTargets)
        if (t.target == target) return std::string("show ") + t.name + "\n";
    return kShowRequest;
}

std::optional<ShowTarget> showRequested(std::string_view line) {
    // The bare "show" means Monitor; "show monitor" also reaches Monitor through the table.
    if (line == "show") return ShowTarget::Monitor;
    constexpr std::string_view head = "show ";
    if (line.substr(0, head.size()) != head) return std::nullopt;
    return showTargetNamed(line.substr(head.size()));
}

std::optional<ShowTarget> showOnlyArguments(int argc, const char* const* argv) {
    constexpr std::string_view option = "--show", withValue = "--show=";
    // Only these two whole command lines qualify: "velmon --show history" gives History and
    // "velmon --show=warnings" gives Warnings. Anything else gives nothing.
    if (argc == 3 && argv[1] == option) return showTargetNamed(argv[2]);
    if (argc == 2 && std::string_view(argv[1]).substr(0, withValue.size()) == withValue)
        return showTargetNamed(std::string_view(argv[1]).substr(withValue.size()));
    return std::nullopt;
}

bool handOver(const std::string& socketPath, int timeoutMs, ShowTarget target) {
    // The 16-byte limit holds the short answers. The '\n' is added back before comparing, so
    // "yield" or any other line gives false.
    const LineExchange e = exchangeLine(socketPath, showRequest(target), timeoutMs, timeoutMs, 16);
    return e.status == LineExchange::Status::Answered && e.line + "\n" == kShowAnswer;
}

bool askToYield(const std::string& socketPath, int timeoutMs) {
    const LineExchange e = exchangeLine(socketPath, kTakeOverRequest, timeoutMs, timeoutMs, 16);
    return e.status == LineExchange::Status::Answered && e.line + "\n" == kShowAnswer;
}

InstanceSocket runningInstanceSocket() {
    const RuntimeFolder folder = sharedRuntimeFolder();
    if (folder.path.empty()) return {};
    // The folder's note travels with the path so that only a successful hand-over prints it.
    return {folder.path + "/Velmon.socket", folder.note};
}

bool handOverToRunningInstance(ShowTarget target) {
    const InstanceSocket socket = runningInstanceSocket();
    // On failure the note is not printed; the caller goes on to start normally.
    if (socket.path.empty() || !handOver(socket.path, kHandOverTimeoutMs, target)) return false;
    // Said as a start that finds the lock taken says it.
    if (!socket.note.empty()) std::fprintf(stderr, "velmon: %s\n", socket.note.c_str());
    return true;
}

}  // namespace velmon::app
