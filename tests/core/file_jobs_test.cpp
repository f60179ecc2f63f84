// Writes that may wait without end run beside the watch: the caller goes on
// at once, hears in time that a write has not ended, hears its end when it
// comes, and never gathers more threads than its limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "FileJobs.h"
#include "TempFolder.h"

namespace velmon::test {
namespace {

using namespace std::chrono_literals;

// As a write to a mount that does not answer: an open that waits until
// someone reads the FIFO.
FileJobs::Work writeInto(const std::string& fifo) {
    return [fifo] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return std::string(std::strerror(errno));
        const bool written = ::write(fd, "x", 1) == 1;
        ::close(fd);
        return written ? std::string() : std::string("short write");
    };
}

// Polls until heard() or a generous bound; the work itself never waits on the test.
template <typename Heard>
bool pollUntil(FileJobs& jobs, Heard heard) {
    for (int i = 0; i < 500 && !heard(); ++i) {
        std::this_thread::sleep_for(10ms);
        jobs.poll();
    }
    return heard();
}

struct Fifo {
    TempFolder tmp{"velmon-jobs"};
    std::string path = (tmp.root / "out.csv").string();
    int reader = -1;
    Fifo() { EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0); }
    ~Fifo() {
        if (reader >= 0) ::close(reader);
    }
    // A reader comes, and stays: the waiting writes go through.
    void open() { reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
    std::string read() const {
        char got[8] = {};
        const ssize_t n = ::read(reader, got, sizeof got);
        return n > 0 ? std::string(got, static_cast<std::size_t>(n)) : std::string();
    }
};

TEST(FileJobs, AWriteNobodyTakesHoldsNotTheCallerAndIsHeardLateThenDone) {
    Fifo fifo;
    FileJobs jobs;
    std::optional<std::string> done;
    bool late = false;
    // Were the write done here, nobody reading the FIFO, this would not return.
    ASSERT_TRUE(jobs.start(writeInto(fifo.path), [&](const std::string& why) { done = why; }, 50ms, [&] { late = true; }));
    jobs.poll();
    EXPECT_FALSE(done.has_value());
    EXPECT_EQ(jobs.atWork(), 1U);
    ASSERT_TRUE(pollUntil(jobs, [&] { return late; }));
    EXPECT_FALSE(done.has_value()) << "late is said while the write still waits";
    EXPECT_EQ(jobs.inTime(), 0U);
    fifo.open();
    ASSERT_TRUE(pollUntil(jobs, [&] { return done.has_value(); }));
    EXPECT_EQ(*done, "");
    EXPECT_EQ(fifo.read(), "x");
    EXPECT_EQ(jobs.atWork(), 0U);
}

TEST(FileJobs, NoMoreThanItsLimitAtWork) {
    Fifo fifo;
    FileJobs jobs(2);
    int done = 0;
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(jobs.start(writeInto(fifo.path), [&](const std::string&) { ++done; }, 1h));
    EXPECT_FALSE(jobs.start([] { return std::string(); }, [&](const std::string&) { ++done; }, 1h))
        << "a third thread for a mount that hangs";
    // At the end the wait is bounded: the jobs still at work are left to themselves.
    jobs.finish(20ms);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(jobs.atWork(), 2U);
    fifo.open();
    ASSERT_TRUE(pollUntil(jobs, [&] { return done == 2; }));
    EXPECT_EQ(fifo.read(), "xx");
    EXPECT_TRUE(jobs.start([] { return std::string("full"); }, [&](const std::string& why) { done = why == "full" ? 3 : -1; }, 1h));
    jobs.finish(5s);
    EXPECT_EQ(done, 3);
}

TEST(FileJobs, ADoneMayStartTheNextJob) {
    FileJobs jobs(1);
    std::vector<std::string> heard;
    ASSERT_TRUE(jobs.start([] { return std::string("first"); },
                           [&](const std::string& why) {
                               heard.push_back(why);
                               EXPECT_TRUE(jobs.start([] { return std::string("second"); },
                                                      [&](const std::string& w) { heard.push_back(w); }, 1h));
                           },
                           1h));
    ASSERT_TRUE(pollUntil(jobs, [&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace velmon::test
