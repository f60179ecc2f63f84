// velmon --status, --ack, --off and --on: the command line read, and the
// exchange with a running instance's socket, its answers and its failures.
#include "HandOver.h"
#include "InstanceBeacon.h"
#include "RemoteCommand.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace velmon::app {
namespace {

using Verb = RemoteRequest::Verb;

// Puts the program name first. The argv pointers point into args, which outlives the parse call.
RemoteOptions parse(std::vector<std::string> args) {
    args.insert(args.begin(), "velmon");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return parseRemoteOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(RemoteOptions, CommandLines) {
    struct Row {
        std::vector<std::string> args;
        std::optional<RemoteRequest> request;
        bool wrong;
    };
    // Durations such as 30m and 1h30m are read. A bare number, 8d, a missing value, a second verb,
    // the same verb twice, another option or an extra word is an error. A line with no remote
    // option gives no request and no error.
    const Row rows[] = {
        {{}, std::nullopt, false},
        {{"--metrics-dir", "/tmp"}, std::nullopt, false},
        {{"--status"}, RemoteRequest{Verb::Status}, false},
        {{"--ack"}, RemoteRequest{Verb::Acknowledge}, false},
        {{"--on"}, RemoteRequest{Verb::On}, false},
        {{"--off", "30m"}, RemoteRequest{Verb::Off, std::chrono::minutes(30)}, false},
        {{"--off=1h30m"}, RemoteRequest{Verb::Off, std::chrono::minutes(90)}, false},
        {{"--off"}, std::nullopt, true},
        {{"--off="}, std::nullopt, true},
        {{"--off", "30"}, std::nullopt, true},
        {{"--off", "8d"}, std::nullopt, true},
        {{"--off", "--status"}, std::nullopt, true},
        {{"--status", "--ack"}, std::nullopt, true},
        {{"--status", "--status"}, std::nullopt, true},
        {{"--status", "--metrics-dir", "/tmp"}, std::nullopt, true},
        {{"--help", "--on"}, std::nullopt, true},
        {{"--off", "10m", "extra"}, std::nullopt, true},
    };
    for (const Row& row : rows) {
        std::string shown;
        for (const auto& a : row.args) shown += a + " ";
        const RemoteOptions o = parse(row.args);
        EXPECT_EQ(o.request, row.request) << shown;
        // A row is wrong exactly when an error text is set.
        EXPECT_EQ(!o.error.empty(), row.wrong) << shown << ": " << o.error;
    }
}

// Runs the event loop until the client, in its own thread, is done.
template <typename T>
T answerWhileServing(std::future<T>& future) {
    QElapsedTimer waited;
    waited.start();
    // Fifteen seconds, more than the longest hold a listener below keeps.
    while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && waited.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.get();
}

struct Asked {
    int status;
    std::string out, err;
};

// What velmon prints and ends with, against the socket at path.
Asked ask(const std::string& path, const RemoteRequest& request) {
    // open_memstream gathers what runRemoteRequest prints. fclose fixes each buffer and size
    // before the text is copied into the result, and only then are the buffers freed.
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0, errSize = 0;
    std::FILE* out = ::open_memstream(&outText, &outSize);
    std::FILE* err = ::open_memstream(&errText, &errSize);
    const int status = runRemoteRequest(request, path, out, err);
    std::fclose(out);
    std::fclose(err);
    Asked a{status, outText, errText};
    std::free(outText);
    std::free(errText);
    return a;
}

TEST(RemoteRequest, TheRunningInstanceAnswers) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmon.socket"));
    const std::string socket = path.toStdString();
    int shown = 0;
    InstanceBeacon beacon(path, [&shown] { ++shown; });
    ASSERT_TRUE(beacon.listening());

    // A running Velmon that takes no such request says so; it is running.
    auto old = std::async(std::launch::async, [&socket] { return ask(socket, {Verb::Status}); });
    const Asked refused = answerWhileServing(old);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("refused"), std::string::npos) << refused.err;

    std::vector<std::string> heard;
    // An answer has a head line with a status number, then the lines to print, then an end line;
    // the head is not printed.
    std::string state = "status 1\nstate: warning\nwarning: CPU Fan 0 RPM\n";
    beacon.setOnRemote([&](const std::string& line) {
        heard.push_back(line);
        return (line == "status" ? state : std::string("ok\ndone\n")) + "end\n";
    });
    auto status = std::async(std::launch::async, [&socket] { return ask(socket, {Verb::Status}); });
    const Asked warned = answerWhileServing(status);
    // A head of status 1 ends the client with kStatusWarning.
    EXPECT_EQ(warned.status, kStatusWarning);
    EXPECT_EQ(warned.out, "state: warning\nwarning: CPU Fan 0 RPM\n");

    state = "status 2\nstate: off\n";
    // Ten minutes reaches the running side as off 600, a count of seconds.
    auto off = std::async(std::launch::async, [&socket] { return ask(socket, {Verb::Off, std::chrono::minutes(10)}); });
    EXPECT_EQ(answerWhileServing(off).status, 0);
    auto offStatus = std::async(std::launch::async, [&socket] { return ask(socket, {Verb::Status}); });
    // A head of status 2 ends as kStatusNotWatching.
    EXPECT_EQ(answerWhileServing(offStatus).status, kStatusNotWatching);
    EXPECT_EQ(heard, (std::vector<std::string>{"status", "off 600", "status"}));
    EXPECT_EQ(shown, 0) << "a request from a terminal showed the window";
}

// The watch without a display yields to a desktop start: that start's show
// is not taken (so it goes on), and its request to yield is answered first
// and then ends the watch. A desktop Velmon yields to nobody.
TEST(InstanceBeacon, TheWatchWithoutADisplayYieldsToTheDesktop) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmon.socket"));
    const std::string socket = path.toStdString();
    int shown = 0, yielded = 0;
    {
        // A beacon without setOnTakeOver refuses to yield, so askToYield gets false.
        InstanceBeacon desktop(path, [&shown] { ++shown; });
        auto ask = std::async(std::launch::async, [&socket] { return askToYield(socket, 2000); });
        EXPECT_FALSE(answerWhileServing(ask)) << "a desktop Velmon yielded";
        EXPECT_EQ(yielded, 0);
    }
    InstanceBeacon headless(path, [&shown] { ++shown; });
    headless.setOnTakeOver([&yielded] { ++yielded; });
    // A beacon with setOnTakeOver does not take a plain show, so handOver returns false and the
    // second start goes on.
    auto show = std::async(std::launch::async, [&socket] { return handOver(socket, 2000); });
    EXPECT_FALSE(answerWhileServing(show)) << "the second start was taken as handed over";
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(yielded, 0) << "a show alone ended the watch";
    auto ask = std::async(std::launch::async, [&socket] { return askToYield(socket, 2000); });
    // The yield request is answered before the take-over callback runs, so the loop below pumps
    // events until it does.
    EXPECT_TRUE(answerWhileServing(ask));
    QElapsedTimer waited;
    waited.start();
    while (yielded == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(yielded, 1);
    EXPECT_EQ(shown, 0);
}

// A listener of our own making: accepts one client, reads its line, sends
// the bytes given and closes (or holds the line open).
struct Listener {
    std::string path;
    int fd = -1;
    std::thread thread;
    // Bind and listen results are not checked; a failure shows up as the client finding nobody.
    Listener(const std::string& socketPath, std::string reply, bool hold) : path(socketPath) {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 1);
        // The thread captures this, so the Listener must stay where it was built until it is
        // destroyed.
        thread = std::thread([this, reply = std::move(reply), hold] {
            const int client = ::accept(fd, nullptr, nullptr);
            char buffer[64];
            static_cast<void>(::recv(client, buffer, sizeof buffer, 0));
            // Sends the whole reply across partial writes, stopping at the first failure.
            for (std::size_t at = 0; at < reply.size();) {
                const ssize_t n = ::send(client, reply.data() + at, reply.size() - at, MSG_NOSIGNAL);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
            if (hold) std::this_thread::sleep_for(std::chrono::milliseconds(6000));
            ::close(client);
        });
    }
    // The thread is joined before the listening socket is closed.
    ~Listener() {
        thread.join();
        ::close(fd);
    }
};

TEST(RemoteRequest, WhatIsNoAnswerEndsWithNoVelmon) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("Velmon.socket")).toStdString();
    // Both a path nobody listens on and an empty path end with kStatusNoVelmon.
    EXPECT_EQ(ask(path, {Verb::Status}).status, kStatusNoVelmon) << "nobody listening";
    EXPECT_EQ(ask("", {Verb::Status}).status, kStatusNoVelmon) << "no folder";
    struct Row {
        const char* what;
        std::string reply;
        bool hold;
    };
    // Each reply is a broken answer: no bytes, a cut-off head, no end line, 200 KiB with no line
    // end, a head without a number, or a status number out of range.
    const Row rows[] = {
        {"hangs up without a word", "", false},
        {"hangs up halfway", "status 1\nstate: warn", false},
        {"an answer with no end", "status 0\nstate: normal\n", false},
        {"an answer that never ends", std::string(200 * 1024, 'x'), false},
        {"a head that is none", "maybe\nend\n", false},
        {"a status out of range", "status 9\nend\n", false},
    };
    for (const Row& row : rows) {
        Listener listener(path, row.reply, row.hold);
        const Asked a = ask(path, {Verb::Status});
        // Every broken answer ends as kStatusNoVelmon with nothing printed on the output stream
        // and a message on the error stream.
        EXPECT_EQ(a.status, kStatusNoVelmon) << row.what;
        EXPECT_EQ(a.out, "") << row.what;
        EXPECT_FALSE(a.err.empty()) << row.what;
        ::unlink(path.c_str());
    }
}

}  // namespace
}  // namespace velmon::app
