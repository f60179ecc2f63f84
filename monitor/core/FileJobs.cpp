/*
 * Runs blocking work on detached threads and reports back on the thread that polls. start()
 * launches one thread per job, which stores the work's result string in a shared Job under its
 * mutex. poll() hands finished jobs' results to their done callbacks and calls a job's late
 * callback once when its deadline passes first. The Job is held by both the thread and the entry,
 * so it outlives whichever lets go first. finish() waits for running jobs up to one overall
 * deadline and then polls.
 */
#include "FileJobs.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace velmon {

// Shared by the worker thread and poll(); m guards done and why.
struct FileJobs::Job {
    std::mutex m;
    std::condition_variable ended;
    bool done = false;
    std::string why;
};

FileJobs::~FileJobs() = default;

// Refuses when limit_ jobs are listed (finished ones count until poll() removes them) or the
// thread cannot be started; the deadline is time from now on the steady clock.
bool FileJobs::start(Work work, Done done, std::chrono::milliseconds time, Late late) {
    if (atWork() >= limit_) return false;
    auto job = std::make_shared<Job>();
    try {
        std::thread([job, work = std::move(work)] {
            std::string why = work();
            const std::lock_guard<std::mutex> lock(job->m);
            job->why = std::move(why);
            job->done = true;
            job->ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    entries_.push_back({std::move(job), std::move(done), std::move(late), std::chrono::steady_clock::now() + time});
    return true;
}

void FileJobs::poll() {
    // Heard after the walk: a done may start the next job.
    std::vector<std::function<void()>> heard;
    const auto now = std::chrono::steady_clock::now();
    for (auto it = entries_.begin(); it != entries_.end();) {
        std::unique_lock<std::mutex> lock(it->job->m);
        if (it->job->done) {
            if (it->done) heard.push_back([done = std::move(it->done), why = it->job->why] { done(why); });
            lock.unlock();
            it = entries_.erase(it);
            continue;
        }
        // std::exchange empties late so it fires only once; the entry stays until the work ends.
        if (it->late && now >= it->deadline) heard.push_back(std::exchange(it->late, nullptr));
        ++it;
    }
    for (const auto& tell : heard) tell();
}

std::size_t FileJobs::atWork() const { return entries_.size(); }

// Counts the jobs whose deadline has not passed, finished or not.
std::size_t FileJobs::inTime() const {
    const auto now = std::chrono::steady_clock::now();
    std::size_t n = 0;
    for (const Entry& e : entries_) n += now < e.deadline ? 1 : 0;
    return n;
}

// Every job shares one deadline, so the whole wait is bounded by wait, not wait per job; jobs
// still running stay listed.
void FileJobs::finish(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (const Entry& e : entries_) {
        std::unique_lock<std::mutex> lock(e.job->m);
        e.job->ended.wait_until(lock, until, [&e] { return e.job->done; });
    }
    poll();
}

}  // namespace velmon
