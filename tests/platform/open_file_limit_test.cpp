// The open-file limit raised at start: each case runs in a child of its own,
// since a hard limit once lowered cannot be raised again.
#include "platform/OpenFileLimit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    rlim_t soft, hard;  // set before the call
    rlim_t expected;    // the soft limit after it
};

// In a child: the limits set, the call made, the soft limit checked and used:
// more files open at once than the old soft limit allowed. 0 when all holds.
int runCase(const Case& c) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        rlimit set{c.soft, c.hard};
        if (::setrlimit(RLIMIT_NOFILE, &set) != 0) ::_exit(10);
        const platform::OpenFileLimit got = platform::raiseOpenFileLimit();
        rlimit now{};
        ::getrlimit(RLIMIT_NOFILE, &now);
        if (got.before != c.soft) ::_exit(11);
        if (now.rlim_cur != c.expected || got.now != c.expected || !got.why.empty()) ::_exit(12);
        if (now.rlim_max != c.hard) ::_exit(13);
        // Where it was raised, it serves: past the old limit (and the files
        // the test runner holds) the opens go on.
        if (c.expected >= c.soft + 64) {
            for (rlim_t i = 0; i < c.soft + 16; ++i)
                if (::open("/dev/null", O_RDONLY) < 0) ::_exit(14);
        }
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

rlim_t hardNow() {
    rlimit l{};
    ::getrlimit(RLIMIT_NOFILE, &l);
    return l.rlim_max;
}

TEST(OpenFileLimit, TheSoftLimitIsRaisedToWhatTheSystemAllows) {
    const rlim_t hard = hardNow();
    ASSERT_GT(hard, 256U) << "the hard limit leaves no room to test in";
    const Case cases[] = {
        {"the usual soft limit below a high hard one", 64, hard, hard},
        {"a soft limit already at the hard one", hard, hard, hard},
        {"a hard limit lowered by the session", 64, 200, 200},
        {"both at the lowest the test can use", 32, 32, 32},
    };
    for (const Case& c : cases) EXPECT_EQ(runCase(c), 0) << c.what;
}

}  // namespace
