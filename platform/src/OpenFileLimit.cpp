#include "platform/OpenFileLimit.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace platform {

OpenFileLimit raiseOpenFileLimit() {
    OpenFileLimit out;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        out.why = std::strerror(errno);
        return out;
    }
    out.before = out.now = limit.rlim_cur;
    const rlim_t want = limit.rlim_max;
    if (limit.rlim_cur >= want) return out;
    limit.rlim_cur = want;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        out.why = std::strerror(errno);
        return out;
    }
    out.now = want;
    return out;
}

}  // namespace platform
