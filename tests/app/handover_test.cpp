// A second start's hand-over in plain POSIX: true only when a listener on the
// instance socket answers the request in time; everything else lets the start
// go on, and nothing hangs.
#include "HandOver.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace velmon::app {
namespace {

// Returns the listening descriptor, or -1 after closing it when bind or listen fails.
int listenAt(const std::string& path, int backlog = 8) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectTo(const std::string& path) {
    // Non-blocking, so a connect against a full queue returns at once instead of blocking the
    // test. The result is ignored and the descriptor is returned open so the pending connection
    // stays in the queue.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    static_cast<void>(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
    return fd;
}

// What the running side does with one connection.
enum class Listener { Answers, AnswersOtherwise, ClosesSilently, ReadsAndWaits, NeverAccepts, Stale, Absent, FullBacklog };

// received holds what the listener read from the client, and ms is how long handOver took.
struct Outcome {
    bool handedOver;
    std::string received;
    long long ms;
};

// Sets up the running side for the given kind, then calls handOver on this thread while a second
// thread serves at most one connection.
Outcome runAgainst(Listener kind, int timeoutMs) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/Velmon.socket";
    std::vector<int> open;
    int server = -1;
    if (kind == Listener::Stale) {
        // What a crashed run leaves: the name, no one behind it.
        ::close(listenAt(path));
    } else if (kind != Listener::Absent) {
        // A backlog of zero plus four pending clients fills the queue before handOver tries.
        server = listenAt(path, kind == Listener::FullBacklog ? 0 : 8);
        EXPECT_GE(server, 0);
        // Clients nobody accepts fill the queue, and connect would block.
        if (kind == Listener::FullBacklog)
            for (int i = 0; i < 4; ++i) open.push_back(connectTo(path));
    }
    std::string received;
    std::thread running;
    // NeverAccepts and FullBacklog have a bound listener but no thread that accepts, so the client
    // gets no answer.
    const bool serves = kind == Listener::Answers || kind == Listener::AnswersOtherwise ||
                        kind == Listener::ClosesSilently || kind == Listener::ReadsAndWaits;
    if (serves) {
        running = std::thread([server, kind, timeoutMs, &received] {
            // For the serving kinds, one connection is accepted; a failed accept ends the thread.
            const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            char buffer[64];
            pollfd p{fd, POLLIN, 0};
            // Waits up to five seconds for the request and keeps at most one read of 64 bytes.
            if (::poll(&p, 1, 5000) == 1) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n > 0) received.assign(buffer, static_cast<std::size_t>(n));
            }
            if (kind == Listener::Answers) static_cast<void>(::send(fd, "ok\n", 3, MSG_NOSIGNAL));
            if (kind == Listener::AnswersOtherwise) static_cast<void>(::send(fd, "no\n", 3, MSG_NOSIGNAL));
            // Holds the line past the client's patience.
            if (kind == Listener::ReadsAndWaits) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs + 300));
            ::close(fd);
        });
    }
    const auto start = std::chrono::steady_clock::now();
    const bool handed = handOver(path, timeoutMs);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The listener thread is joined before the descriptors it uses are closed.
    if (running.joinable()) running.join();
    for (const int fd : open) ::close(fd);
    if (server >= 0) ::close(server);
    return {handed, received, ms};
}

TEST(HandOver, OnlyAnAnswerInTimeHandsOver) {
    // With a 300 ms timeout, every case must finish within 3300 ms.
    constexpr int timeoutMs = 300;
    const struct {
        Listener kind;
        const char* what;
        bool handedOver;
        const char* received;
    } cases[] = {
        {Listener::Answers, "a running Velmon", true, "show\n"},
        {Listener::AnswersOtherwise, "a listener with another answer", false, "show\n"},
        {Listener::ClosesSilently, "a listener that hangs up", false, "show\n"},
        {Listener::ReadsAndWaits, "a listener that does not answer in time", false, "show\n"},
        {Listener::NeverAccepts, "a listener that never accepts", false, ""},
        {Listener::FullBacklog, "a listener whose queue is full", false, ""},
        {Listener::Stale, "a socket file left by a crashed run", false, ""},
        {Listener::Absent, "no socket at all", false, ""},
    };
    for (const auto& c : cases) {
        const Outcome run = runAgainst(c.kind, timeoutMs);
        EXPECT_EQ(run.handedOver, c.handedOver) << c.what;
        EXPECT_EQ(run.received, c.received) << c.what;
        // Bounded by the timeout (with room for a loaded machine), never a hang.
        EXPECT_LT(run.ms, timeoutMs + 3000) << c.what;
    }
}

TEST(HandOver, APathTooLongForASocketIsRefusedNotCut) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    // The temporary folder's path plus as many characters as sun_path holds can never fit in a
    // socket address.
    const std::string longPath = base + std::string(sizeof(sockaddr_un{}.sun_path), 'v');
    // A listener at the name the long path would be cut to must not be reached.
    const std::string cut = longPath.substr(0, sizeof(sockaddr_un{}.sun_path) - 1);
    const int server = listenAt(cut);
    ASSERT_GE(server, 0);
    std::thread running([server] {
        pollfd p{server, POLLIN, 0};
        // If no client arrives within a second, the thread ends without accepting.
        if (::poll(&p, 1, 1000) != 1) return;
        const int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        static_cast<void>(::send(fd, "ok\n", 3, MSG_NOSIGNAL));
        ::close(fd);
    });
    // handOver must refuse the long path rather than reach the listener at the cut name.
    EXPECT_FALSE(handOver(longPath, 300));
    EXPECT_FALSE(handOver("", 300));
    running.join();
    ::close(server);
}

// Saves the three environment variables the socket lookup reads, and puts them back after each
// test.
class InstanceSocketTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string saved[3];
    static constexpr const char* kNames[3] = {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME"};
    void SetUp() override {
        for (int i = 0; i < 3; ++i)
            if (const char* v = std::getenv(kNames[i])) saved[i] = v;
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) {
            // A variable saved as empty is restored as unset.
            if (saved[i].empty()) ::unsetenv(kNames[i]);
            else ::setenv(kNames[i], saved[i].c_str(), 1);
        }
    }
    std::string at(const char* name) const { return dir.path().toStdString() + "/" + name; }
    int entries() const {
        int n = 0;
        // Counts the folder's entries, to show that a lookup created nothing.
        for (const auto& e : std::filesystem::directory_iterator(dir.path().toStdString())) n += e.exists() ? 1 : 0;
        return n;
    }
};

TEST_F(InstanceSocketTest, FoundWhereTheLockOfAnotherStartIs) {
    ::setenv("XDG_RUNTIME_DIR", at("run").c_str(), 1);
    // With XDG_RUNTIME_DIR set, the socket sits directly in that folder.
    EXPECT_EQ(runningInstanceSocket().path, at("run") + "/Velmon.socket");

    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", dir.path().toStdString().c_str(), 1);
    ::setenv("XDG_CACHE_HOME", at("cache").c_str(), 1);
    const InstanceSocket own = runningInstanceSocket();
    // Without it, the socket is under TMPDIR in a folder named velmon- followed by the user id,
    // and no note is given.
    EXPECT_EQ(own.path, at("velmon-") + std::to_string(::getuid()) + "/Velmon.socket");
    EXPECT_EQ(own.note, "");
}

TEST_F(InstanceSocketTest, NoFolderAnotherStartSeesMeansNoHandOverAndNothingMade) {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", dir.path().toStdString().c_str(), 1);
    // Neither the own folder nor the cache can be taken.
    std::ofstream(at("velmon-") + std::to_string(::getuid())) << "x";
    std::ofstream(at("cache")) << "x";
    ::setenv("XDG_CACHE_HOME", at("cache").c_str(), 1);
    const int before = entries();
    const InstanceSocket none = runningInstanceSocket();
    EXPECT_EQ(none.path, "");
    EXPECT_EQ(entries(), before) << "a second start makes no fresh folder of its own";
    // With no path found, the hand-over reports false so the start goes on.
    EXPECT_FALSE(handOverToRunningInstance());
}

}  // namespace
}  // namespace velmon::app
