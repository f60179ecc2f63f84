#include "HandOver.h"

#include "RuntimeFolder.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace velmon::app {

bool handOver(const std::string& socketPath, int timeoutMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that does not fit is refused, not cut short to another name.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // A full backlog blocks connect and send; the send timeout bounds both.
    const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
    constexpr std::size_t requestSize = sizeof kShowRequest - 1;
    if (::send(fd, kShowRequest, requestSize, MSG_NOSIGNAL) != static_cast<ssize_t>(requestSize)) return false;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char answer[16];
    std::size_t got = 0;
    while (got < sizeof answer && std::memchr(answer, '\n', got) == nullptr) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::recv(fd, answer + got, sizeof answer - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    constexpr std::size_t answerSize = sizeof kShowAnswer - 1;
    return got >= answerSize && std::memcmp(answer, kShowAnswer, answerSize) == 0;
}

InstanceSocket runningInstanceSocket() {
    const RuntimeFolder folder = sharedRuntimeFolder();
    if (folder.path.empty()) return {};
    return {folder.path + "/Velmon.socket", folder.note};
}

bool handOverToRunningInstance() {
    const InstanceSocket socket = runningInstanceSocket();
    if (socket.path.empty() || !handOver(socket.path)) return false;
    // Said as a start that finds the lock taken says it.
    if (!socket.note.empty()) std::fprintf(stderr, "velmon: %s\n", socket.note.c_str());
    return true;
}

}  // namespace velmon::app
