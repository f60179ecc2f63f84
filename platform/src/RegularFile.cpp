#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISDIR(mode)) return "a folder";
    return "not a file";
}

}  // namespace

RegularFile openRegularFile(const std::string& path, int flags, bool followLinks, int mode) {
    RegularFile out;
    // Non-blocking for the open only: a FIFO without a reader answers at once
    // (ENXIO) instead of holding the caller until someone reads it.
    const int openFlags = (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    int fd = -1;
    do {
        fd = ::open(path.c_str(), openFlags, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        out.error = errno;
        struct stat st {};
        if (out.error == ELOOP && !followLinks && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            out.refusal = OpenRefusal::Link;
        } else if ((out.error == ENXIO || out.error == EISDIR) && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            out.refusal = OpenRefusal::NotRegular;
        } else {
            out.refusal = OpenRefusal::Error;
        }
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out.error = errno;
        out.refusal = OpenRefusal::Error;
        ::close(fd);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.refusal = OpenRefusal::NotRegular;
        out.error = 0;
        ::close(fd);
        return out;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 ||
        ((flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0)) {
        out.error = errno;
        out.refusal = OpenRefusal::Error;
        ::close(fd);
        return out;
    }
    out.fd = fd;
    return out;
}

std::string refusalText(const std::string& path, const RegularFile& file) {
    switch (file.refusal) {
    case OpenRefusal::None: return {};
    case OpenRefusal::Link: return "it is a symbolic link, which Velmon does not follow";
    case OpenRefusal::NotRegular: {
        struct stat st {};
        const std::string kind = ::stat(path.c_str(), &st) == 0 ? kindOf(st.st_mode) : "not a file";
        return "it is not a plain file (" + kind + ")";
    }
    case OpenRefusal::Error: break;
    }
    return std::strerror(file.error);
}

}  // namespace platform
