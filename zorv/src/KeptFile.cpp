/*
 * KeptFile opens its path lazily at the first read and rereads it with pread from offset 0. It
 * closes on a failed read, so the next read opens the path again. A path that does not open is
 * remembered only when asked. A move hands the descriptor over and leaves -1 behind, so only one
 * object closes it.
 */
#include "KeptFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace zorv::hwmon {

KeptFile::KeptFile(KeptFile&& other) noexcept
    : path_(std::move(other.path_)),
      rememberAbsence_(other.rememberAbsence_),
      absent_(other.absent_),
      fd_(std::exchange(other.fd_, -1)) {}

// The target's own descriptor is closed first so it does not leak. Moving an object onto itself
// does nothing.
KeptFile& KeptFile::operator=(KeptFile&& other) noexcept {
    if (this != &other) {
        forget();
        path_ = std::move(other.path_);
        rememberAbsence_ = other.rememberAbsence_;
        absent_ = other.absent_;
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void KeptFile::forget() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Clearing absent_ lets a remembered absence be tried again.
    absent_ = false;
}

std::optional<std::string> KeptFile::read() {
    if (fd_ < 0) {
        if (absent_ || path_.empty()) return std::nullopt;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            // A failed open is remembered only when rememberAbsence was given.
            absent_ = rememberAbsence_;
            return std::nullopt;
        }
    }
    char buf[128];
    ssize_t n;
    do {
        // pread at offset 0 gets a fresh sysfs value without an lseek. EINTR is retried, and at
        // most 127 bytes are read.
        n = ::pread(fd_, buf, sizeof buf - 1, 0);
    } while (n < 0 && errno == EINTR);
    // absent_ is left alone here: the path is opened again at the next read.
    if (n < 0) {
        // ENODEV, ENOENT, EIO: the device went, or its file is not the one
        // opened any more. Opened anew next time.
        ::close(fd_);
        fd_ = -1;
        return std::nullopt;
    }
    // A read of zero bytes gives an empty string, not nothing.
    return std::string(buf, static_cast<std::size_t>(n));
}

std::optional<double> KeptFile::number() {
    const auto text = read();
    return text ? sysfsNumber(*text) : std::nullopt;
}

std::optional<double> sysfsNumber(std::string_view text) {
    // strtod needs a terminated string; a sysfs value is a few bytes.
    const std::string copy(text.substr(0, 127));
    const char* begin = copy.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin) return std::nullopt;
    return v;
}

}  // namespace zorv::hwmon
