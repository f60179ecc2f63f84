#include "HistoryRequest.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <climits>
#include <cstring>

#include "RuntimeFolder.h"

namespace velmon::app {

std::string historySocketPath() {
    const std::string folder = runtimeFolder().path;
    return folder.empty() ? std::string() : folder + "/Velmon.socket";
}

std::string absoluteFile(const std::string& file) {
    if (file.empty() || file.front() == '/') return file;
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) == nullptr) return file;
    return std::string(here) + "/" + file;
}

std::string requestHistoryExport(const std::string& socketPath, const std::string& file, int timeoutMs) {
    constexpr const char* kNoVelmon = "no Velmon is running";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return kNoVelmon;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    if (file.find('\n') != std::string::npos) return "a file name with a line break cannot be asked for";

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::strerror(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return kNoVelmon;
    const std::string request = "export-history " + file + "\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return kNoVelmon;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string answer;
    while (answer.find('\n') == std::string::npos && answer.size() < 4096) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return "the running Velmon did not answer";
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return "the running Velmon did not answer";
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // An older Velmon drops a request it does not know.
        if (n <= 0) return "the running Velmon cannot export its history";
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string line = answer.substr(0, answer.find('\n'));
    if (line == "ok") return {};
    if (line.rfind("error ", 0) == 0) return line.substr(6);
    return "the running Velmon gave an answer that is not understood";
}

int exportHistoryCommand(const std::string& file) {
    const std::string why = requestHistoryExport(historySocketPath(), absoluteFile(file));
    if (why.empty()) return 0;
    std::fprintf(stderr, "velmon: the history was not exported: %s\n", why.c_str());
    return 1;
}

}  // namespace velmon::app
