#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {
namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string linkTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    return path;  // a dangling link is replaced by the file
}

}  // namespace

std::string defaultTemporaryPrefix(const std::string& path) { return linkTarget(path) + ".saving-"; }

std::optional<ReplaceFailure> replaceFile(const std::string& path, std::string_view text,
                                          const ReplaceOptions& options) {
    const std::string real = options.followLink ? linkTarget(path) : path;
    std::string name =
        (options.temporaryPrefix.empty() ? real + ".saving-" : options.temporaryPrefix) + "XXXXXX";
    // A fresh name, opened exclusively: nothing planted in a shared folder is written through.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return ReplaceFailure{ReplaceStep::Create, errno};
    const auto abandon = [&](ReplaceStep step, int error, bool open) {
        if (open) ::close(fd);
        ::unlink(name.c_str());
        return ReplaceFailure{step, error};
    };
    struct stat old {};
    mode_t mode = 0644;
    if (options.mode >= 0) mode = static_cast<mode_t>(options.mode);
    else if (::stat(real.c_str(), &old) == 0) mode = old.st_mode & 07777;
    if (::fchmod(fd, mode) != 0) return abandon(ReplaceStep::Mode, errno, true);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A short write is followed by another, which says why it stops.
        if (n <= 0) return abandon(ReplaceStep::Write, n < 0 ? errno : EIO, true);
        done += static_cast<std::size_t>(n);
    }
    if (options.sync && ::fsync(fd) != 0) return abandon(ReplaceStep::Write, errno, true);
    if (::close(fd) != 0) return abandon(ReplaceStep::Write, errno, false);
    if (::rename(name.c_str(), real.c_str()) != 0) return abandon(ReplaceStep::Rename, errno, false);
    if (options.sync) {
        // The rename itself reaches the disk with the folder.
        const int dir = ::open(folderOf(real).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return std::nullopt;
}

}  // namespace platform
