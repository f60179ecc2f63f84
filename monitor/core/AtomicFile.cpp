/*
 * Helpers for saving a file whole and for setting a bad one aside. replaceFileWhole passes the
 * write to platform::replaceFile and turns a failure into strerror text. removeStaleTemporaries
 * deletes leftover temporaries named by the prefix plus six characters. setAsideNumbered walks the
 * names .bad, .bad.2 and onward and moves or copies the file to the first free one, through calls
 * that refuse an existing name. The read and write loops retry on EINTR and carry on after short
 * transfers.
 */
#include "AtomicFile.h"

#include "platform/RegularFile.h"
#include "platform/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmon {
namespace {

// Reads up to size bytes; fewer only at the end of the file.
std::string readSome(int fd, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size - got);
        // EINTR retries; end of file (0) or another error stops the loop and keeps what was read.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure so the loop cannot spin forever.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Moves from to to unless to exists; false with errno set otherwise.
bool moveNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only EINVAL and ENOSYS, a file system without this flag, fall through; EEXIST and other
    // errors return with errno intact.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot rename so: a link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// Copies from into a new file to; false, and nothing left at to, when it cannot.
bool copyNoReplace(const std::string& from, const std::string& to) {
    const platform::RegularFile in = platform::openRegularFile(from, O_RDONLY, true);
    if (!in.ok()) {
        // errno carries the open's error, or EINVAL when none was recorded.
        errno = in.error != 0 ? in.error : EINVAL;
        return false;
    }
    struct stat st {};
    // The copy keeps the original's permission bits, or 0600 when fstat fails.
    const mode_t mode = ::fstat(in.fd, &st) == 0 ? (st.st_mode & 0777) : 0600;
    // O_EXCL refuses an existing name with EEXIST, which sends setAsideNumbered on to the next
    // number; O_NOFOLLOW refuses a symlink there.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0) {
        // Saved because the close below may overwrite errno.
        const int error = errno;
        ::close(in.fd);
        errno = error;
        return false;
    }
    bool ok = true;
    for (;;) {
        const std::string chunk = readSome(in.fd, 64 * 1024);
        if (chunk.empty()) break;
        if (!writeAll(out, chunk)) {
            ok = false;
            break;
        }
    }
    ::close(in.fd);
    if (::close(out) != 0) ok = false;
    // A partial copy is removed. EIO is not EEXIST, so setAsideNumbered stops instead of trying
    // the next name.
    if (!ok) {
        ::unlink(to.c_str());
        errno = EIO;
    }
    return ok;
}

// Whether name holds what a copy of path as found would hold.
bool holdsFound(const std::string& name, const std::string& path, std::string_view found) {
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0) return false;
    const platform::RegularFile old = platform::openRegularFile(name, O_RDONLY, false);
    if (!old.ok()) return false;
    struct stat st {};
    // Matches only when the candidate's size equals that of the file at path now and its first
    // found.size() bytes equal found.
    const bool same = ::fstat(old.fd, &st) == 0 && st.st_size == now.st_size && readSome(old.fd, found.size()) == found;
    ::close(old.fd);
    return same;
}

}  // namespace

void removeStaleTemporaries(const std::string& path, bool followLink) {
    const std::string prefix = followLink ? platform::defaultTemporaryPrefix(path) : path + ".saving-";
    const std::size_t slash = prefix.rfind('/');
    // The prefix "conf/app.saving-" gives folder "conf" and name "app.saving-"; with no slash the
    // folder is ".", and a prefix under the root gives "/".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : prefix.substr(0, slash));
    const std::string name = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return;
    while (const dirent* e = ::readdir(d)) {
        // Only names exactly six characters longer than the prefix are removed; other files
        // sharing the prefix stay.
        if (std::strncmp(e->d_name, name.c_str(), name.size()) == 0 && std::strlen(e->d_name) == name.size() + 6) {
            ::unlink((folder + "/" + e->d_name).c_str());
        }
    }
    ::closedir(d);
}

std::string replaceFileWhole(const std::string& path, std::string_view text, const ReplaceWhole& how) {
    platform::ReplaceOptions options;
    options.followLink = how.followLink;
    if (how.privateFile) options.mode = 0600;
    // An empty string means success.
    if (const auto failed = platform::replaceFile(path, text, options)) return std::strerror(failed->error);
    return {};
}

std::string setAsideName(const std::string& path, int n) {
    // n 1 gives "x.bad", n 3 gives "x.bad.3".
    return n == 1 ? path + ".bad" : path + ".bad." + std::to_string(n);
}

std::string setAsideNumbered(const std::string& path, std::string_view found, bool move) {
    // Up to 999 names are tried; if all are taken the result is empty.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = setAsideName(path, n);
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0) {
            // When copying, an existing regular file already holding the same content is returned
            // instead of making another copy; a move skips every taken name.
            if (!move && S_ISREG(st.st_mode) && holdsFound(name, path, found)) return name;
            continue;
        }
        if (move ? moveNoReplace(path, name) : copyNoReplace(path, name)) return name;
        // Taken meanwhile by another: the next number.
        if (errno == EEXIST) continue;
        return {};
    }
    return {};
}

}  // namespace velmon
