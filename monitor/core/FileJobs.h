// Writing a file can wait without end: a FIFO nobody reads, a network mount
// that no longer answers, a disk that sleeps. Such work runs on a thread of
// its own, so the watch never waits for it: the watch's thread hears how it
// went when it asks (poll), and hears in time when it has not ended.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmon {

class FileJobs {
public:
    // The work: empty when done, else why not. It owns all it uses: it may
    // outlive whoever started it.
    using Work = std::function<std::string()>;
    using Done = std::function<void(const std::string& why)>;
    using Late = std::function<void()>;

    // At most `limit` jobs at work at once: a hung mount does not gather threads.
    explicit FileJobs(std::size_t limit = 3) : limit_(limit) {}
    // Waits for nothing: a job still at work ends on its own, unheard.
    ~FileJobs();
    FileJobs(const FileJobs&) = delete;
    FileJobs& operator=(const FileJobs&) = delete;

    // Starts work on a thread of its own; false, and nothing started, when
    // `limit` jobs are still at work (or no thread can be made). done hears
    // the work's answer; late, when given, hears first if `time` passes
    // before it (the work goes on, and done still hears it at its end).
    bool start(Work work, Done done, std::chrono::milliseconds time, Late late = {});
    // On the watch's thread: done and late for what came since the last poll.
    void poll();
    // Jobs not yet heard to end, and of those, not yet late.
    [[nodiscard]] std::size_t atWork() const;
    [[nodiscard]] std::size_t inTime() const;
    // At the end: waits at most `wait` for the jobs at work, then polls.
    void finish(std::chrono::milliseconds wait);

private:
    struct Job;
    struct Entry {
        std::shared_ptr<Job> job;
        Done done;
        Late late;
        std::chrono::steady_clock::time_point deadline;
    };
    std::size_t limit_;
    std::vector<Entry> entries_;
};

}  // namespace velmon
