#include "HwmonNotices.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zorv::hwmon {
namespace {

constexpr std::uint32_t kEntries = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// A configuration file edited in place tells by its writes.
constexpr std::uint32_t kConfig = kEntries | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB;

}  // namespace

HwmonNotices::HwmonNotices(std::vector<std::string> folders)
    : folders_(std::move(folders)), fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

HwmonNotices::~HwmonNotices() {
    if (fd_ >= 0) ::close(fd_);
}

void HwmonNotices::follow(const std::vector<std::string>& chipFolders) {
    if (fd_ < 0) return;
    // A new instance drops the old watches and whatever they had queued: the
    // caller has just looked at everything.
    ::close(fd_);
    kinds_.clear();
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    for (const auto& f : folders_) {
        const int wd = inotify_add_watch(fd_, f.c_str(), kConfig);
        if (wd >= 0) kinds_[wd] |= kFolder;
    }
    for (const auto& f : chipFolders) {
        const int wd = inotify_add_watch(fd_, f.c_str(), kEntries);
        if (wd >= 0) kinds_[wd] |= kFiles;
    }
}

unsigned HwmonNotices::changes() {
    if (fd_ < 0) return kFolder | kFiles;
    unsigned out = 0;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event e;
            std::memcpy(&e, buf + at, sizeof e);
            if (e.mask & IN_Q_OVERFLOW) {
                out |= kFolder | kFiles;
            } else if (auto it = kinds_.find(e.wd); it != kinds_.end()) {
                out |= it->second;
                // A chip's folder itself gone: the hwmon folder is looked at.
                if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) out |= kFolder;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + e.len);
        }
        if (static_cast<std::size_t>(n) < sizeof buf / 2) break;
    }
    return out;
}

}  // namespace zorv::hwmon
