// The single-instance socket: a second start's request shows the running
// instance's window; anything else is dropped, and only the user may connect.
#include "HistoryRequest.h"
#include "InstanceBeacon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <optional>
#include <future>
#include <string>
#include <vector>

namespace velmon::app {
namespace {

// Runs the event loop until the future is ready (the client blocks in its own thread).
template <typename T>
T answerWhileServing(std::future<T>& future) {
    // Polls the future each millisecond and pumps this thread's Qt events in between, since the
    // beacon under test answers from this event loop while the client blocks elsewhere; the
    // pumping stops after ten seconds.
    QElapsedTimer waited;
    waited.start();
    while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.get();
}

// Keeps the event loop turning for ms milliseconds, so callbacks that run after the client already
// has its reply are done before counts are checked.
void serveFor(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// A raw client: sends the bytes, returns what it reads until the server closes.
std::string exchange(const QString& path, const std::string& bytes) {
    // On a failed connect nothing is sent and the answer stays empty.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most one byte less than sun_path leaves the zero from the value-initialized
    // address as terminator, so a long path is cut rather than overrun.
    std::strncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof address.sun_path - 1);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // MSG_NOSIGNAL turns a write to a peer that already closed into an error instead of
        // SIGPIPE.
        static_cast<void>(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL));
        // The five-second receive limit bounds the read loop when the server neither answers nor
        // closes.
        const timeval limit{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char buffer[64];
        ssize_t n = 0;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // All bytes up to close, error or timeout; empty when the server drops the client silently.
    return answer;
}

TEST(InstanceBeacon, ASecondStartsRequestShowsTheWindow) {
    QTemporaryDir dir;
    // The socket is placed beside the lock file, in the same folder, named Velmon.socket.
    const QString path = beaconPathFor(dir.filePath(QStringLiteral("Velmon.lock")));
    EXPECT_EQ(path, dir.path() + QStringLiteral("/Velmon.socket"));
    int shown = 0;
    InstanceBeacon beacon(path, [&shown] { ++shown; });
    ASSERT_TRUE(beacon.listening());

    struct stat info{};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Only the owner's read and write bits may be set on the socket file.
    EXPECT_EQ(info.st_mode & 0777, 0600U) << "others may connect";

    // Two rounds prove the beacon keeps listening after serving a request, with the count rising
    // once per round.
    for (int round = 1; round <= 2; ++round) {
        auto asked = std::async(std::launch::async, [&path] { return askRunningInstanceToShow(path); });
        EXPECT_TRUE(answerWhileServing(asked));
        serveFor(20);
        EXPECT_EQ(shown, round);
    }
}

TEST(InstanceBeacon, AStaleSocketIsReplacedAndTheNameGoesWithTheBeacon) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmon.socket"));
    {
        // What a crashed run leaves: a socket file no one listens on.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof address.sun_path - 1);
        // Binding and closing without unlinking leaves a socket file that nobody accepts on.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    // The 500 argument bounds the attempt, so a stale socket fails quickly instead of waiting.
    EXPECT_FALSE(askRunningInstanceToShow(path, 500)) << "no one listens on a stale socket";
    int shown = 0;
    {
        // The beacon must take the path even though the stale file is still there.
        InstanceBeacon beacon(path, [&shown] { ++shown; });
        ASSERT_TRUE(beacon.listening());
        auto asked = std::async(std::launch::async, [&path] { return askRunningInstanceToShow(path); });
        EXPECT_TRUE(answerWhileServing(asked));
        serveFor(20);
        EXPECT_EQ(shown, 1);
    }
    // Destroying the beacon removes its socket file, so a later request finds nothing to connect
    // to.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(askRunningInstanceToShow(path, 500));
}

TEST(InstanceBeacon, OnlyTheRequestLineShows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmon.socket"));
    int shown = 0;
    InstanceBeacon beacon(path, [&shown] { ++shown; });
    ASSERT_TRUE(beacon.listening());
    struct Case {
        std::string sent;
        std::string answer;
        int shows;
    };
    // Only the exact line show followed by LF gets the ok reply and a show; every other input is
    // closed with no reply at all.
    const Case cases[] = {
        {"show\n", "ok\n", 1},
        {"hide\n", "", 0},
        {"show", "", 0},                 // no line: dropped after the 3 s a client is given
        {std::string(200, 'x'), "", 0},  // more than a line's worth without one
        {"show\nshow\n", "ok\n", 1},     // one request per connection
        {"SHOW\n", "", 0},
    };
    for (const Case& c : cases) {
        // The count before each case lets every row be checked by its own difference.
        const int before = shown;
        auto reply = std::async(std::launch::async, [&path, &c] { return exchange(path, c.sent); });
        // Only the first 12 bytes of what was sent are printed, which keeps the 200-byte case
        // readable.
        EXPECT_EQ(answerWhileServing(reply), c.answer) << "sent '" << c.sent.substr(0, 12) << "'";
        serveFor(10);
        EXPECT_EQ(shown - before, c.shows) << "sent '" << c.sent.substr(0, 12) << "'";
    }
}

// velmon --show WHAT: each window by its word; a plain request and an
// unknown word are as before.
TEST(InstanceBeacon, ShowRequestsNameTheirWindow) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmon.socket"));
    int shown = 0;
    std::vector<ShowTarget> targets;
    InstanceBeacon beacon(path, [&shown] { ++shown; });
    // Named targets go to this callback instead of the plain show callback; monitor and a bare
    // show still go to the plain one.
    beacon.setOnShowTarget([&targets](ShowTarget t) { targets.push_back(t); });
    ASSERT_TRUE(beacon.listening());
    struct Case {
        std::string sent;
        std::string answer;
        std::vector<ShowTarget> targets;
        int shows;
    };
    // Matching is exact: lower case, one space, one known word and nothing after it, or the
    // connection is dropped unanswered.
    const Case cases[] = {
        {"show history\n", "ok\n", {ShowTarget::History}, 0},
        {"show warnings\n", "ok\n", {ShowTarget::Warnings}, 0},
        {"show settings\n", "ok\n", {ShowTarget::Settings}, 0},
        {"show monitor\n", "ok\n", {}, 1},
        {"show\n", "ok\n", {}, 1},
        {"show History\n", "", {}, 0},
        {"show history now\n", "", {}, 0},
        {"show \n", "", {}, 0},
        {"showhistory\n", "", {}, 0},
    };
    for (const Case& c : cases) {
        targets.clear();
        const int before = shown;
        auto reply = std::async(std::launch::async, [&path, &c] { return exchange(path, c.sent); });
        EXPECT_EQ(answerWhileServing(reply), c.answer) << c.sent;
        serveFor(10);
        EXPECT_EQ(targets, c.targets) << c.sent;
        EXPECT_EQ(shown - before, c.shows) << c.sent;
    }
    // What the launcher sends.
    targets.clear();
    // handOver with a target must send a request the beacon takes as show warnings.
    auto asked = std::async(std::launch::async,
                            [&path] { return handOver(path.toStdString(), 2000, ShowTarget::Warnings); });
    EXPECT_TRUE(answerWhileServing(asked));
    serveFor(10);
    EXPECT_EQ(targets, std::vector<ShowTarget>{ShowTarget::Warnings});
}

// A target comes back only when the command line is the show option and its word and nothing else;
// any other argument, an unknown word or a missing word gives none.
TEST(ShowOption, TheWholeCommandLineOrNothing) {
    struct Case {
        std::vector<const char*> args;
        std::optional<ShowTarget> target;
    };
    const Case cases[] = {
        {{"velmon", "--show", "history"}, ShowTarget::History},
        {{"velmon", "--show=warnings"}, ShowTarget::Warnings},
        {{"velmon", "--show", "settings"}, ShowTarget::Settings},
        {{"velmon", "--show", "monitor"}, ShowTarget::Monitor},
        {{"velmon", "--show", "graphs"}, std::nullopt},
        {{"velmon", "--show"}, std::nullopt},
        {{"velmon", "--show="}, std::nullopt},
        {{"velmon", "--show", "history", "--metrics-dir", "/tmp"}, std::nullopt},  // this start has work of its own
        {{"velmon", "--help", "history"}, std::nullopt},
        {{"velmon"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(showOnlyArguments(static_cast<int>(c.args.size()), c.args.data()), c.target) << c.args.size();
}

// Until setOnExportHistory is called, the request is answered with a fixed text rather than
// dropped.
TEST(InstanceBeacon, HistoryExportIsAskedAndAnswered) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velmon.socket"));
    const std::string socket = path.toStdString();
    int shown = 0;
    std::vector<std::string> asked;
    InstanceBeacon beacon(path, [&shown] { ++shown; });
    ASSERT_TRUE(beacon.listening());
    // Without a history the request is answered, not dropped.
    auto none = std::async(std::launch::async, [&socket] { return requestHistoryExport(socket, "/tmp/a.csv"); });
    EXPECT_EQ(answerWhileServing(none), "this Velmon keeps no history");
    beacon.setOnExportHistory([&asked](const std::string& file) {
        asked.push_back(file);
        // The callback's reply contains a line break, while the expected reason below has a space
        // there, so the answer stays on one line.
        return file.find("/ro/") != std::string::npos ? std::string("cannot write " + file + ": Permission\ndenied")
                                                       : std::string();
    });
    struct Case {
        std::string file;
        std::string why;
    };
    // A file name far longer than the 200 bytes that are dropped as a show request, to show an
    // export line is carried whole.
    const std::string longName = "/" + std::string(3000, 'h') + ".csv";
    // An empty reason means the export was done; the last two names are refused by the client and
    // never reach the callback.
    const Case cases[] = {
        {"/home/u/out.csv", ""},
        {"/home/u/with space, and comma.csv", ""},
        {longName, ""},
        {"/ro/out.csv", "cannot write /ro/out.csv: Permission denied"},
        {"relative.csv", "the file must be named by its whole path"},
        {"/a\nshow", "a file name with a line break cannot be asked for"},
    };
    for (const Case& c : cases) {
        auto reply = std::async(std::launch::async, [&socket, &c] { return requestHistoryExport(socket, c.file); });
        EXPECT_EQ(answerWhileServing(reply), c.why) << c.file.substr(0, 40);
    }
    // Only the four names that passed the client's checks were heard, in order.
    EXPECT_EQ(asked, (std::vector<std::string>{"/home/u/out.csv", "/home/u/with space, and comma.csv", longName,
                                               "/ro/out.csv"}));
    // No export request may show the window.
    EXPECT_EQ(shown, 0);
    // The show request is as before.
    auto show = std::async(std::launch::async, [&path] { return exchange(path, "show\n"); });
    EXPECT_EQ(answerWhileServing(show), "ok\n");
}

TEST(HistoryRequest, NoVelmonRunning) {
    QTemporaryDir dir;
    EXPECT_EQ(requestHistoryExport(dir.filePath(QStringLiteral("Velmon.socket")).toStdString(), "/tmp/x.csv", 500),
              "no Velmon is running");
    // An empty socket path gets the same answer as a path nobody listens on.
    EXPECT_EQ(requestHistoryExport("", "/tmp/x.csv", 500), "no Velmon is running");
    EXPECT_EQ(absoluteFile("/abs.csv"), "/abs.csv");
    // A relative name is made absolute; only its leading slash is checked.
    EXPECT_EQ(absoluteFile("rel.csv").front(), '/');
}

TEST(InstanceBeacon, NoOneListeningAnswersFalse) {
    QTemporaryDir dir;
    EXPECT_FALSE(askRunningInstanceToShow(dir.filePath(QStringLiteral("Velmon.socket")), 500));
    // A path too long for a socket address is refused, not cut short.
    const QString longPath = dir.filePath(QString(200, QLatin1Char('v')));
    InstanceBeacon beacon(longPath, [] {});
    EXPECT_FALSE(beacon.listening());
    EXPECT_FALSE(askRunningInstanceToShow(longPath, 500));
}

}  // namespace
}  // namespace velmon::app
