#include "Secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmon::actions {
namespace {

constexpr std::size_t kMaxPasswordFile = 4096;

std::string modeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

PasswordRead readPasswordFile(const std::string& path) {
    PasswordRead r;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        r.refusal = "cannot be read: " + std::string(std::strerror(errno));
        return r;
    }
    struct stat st {};
    std::string bytes;
    if (::fstat(fd, &st) != 0) {
        r.refusal = "cannot be read: " + std::string(std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        r.refusal = "is not a plain file";
    } else if (st.st_uid != ::geteuid()) {
        r.refusal = "belongs to another user";
    } else if ((st.st_mode & 077) != 0) {
        r.refusal = "can be read by others (mode " + modeText(st.st_mode) + "); make it yours alone: chmod 600 " + path;
    } else if (static_cast<std::size_t>(st.st_size) > kMaxPasswordFile) {
        r.refusal = "is larger than a password file can be";
    } else {
        char buffer[kMaxPasswordFile + 1];
        ssize_t got = 0;
        while (bytes.size() <= kMaxPasswordFile &&
               (got = ::read(fd, buffer, sizeof buffer - bytes.size())) > 0)
            bytes.append(buffer, static_cast<std::size_t>(got));
        if (got < 0) r.refusal = "cannot be read: " + std::string(std::strerror(errno));
    }
    ::close(fd);
    if (!r.refusal.empty()) return r;
    const std::size_t end = bytes.find_first_of("\r\n");
    r.password = bytes.substr(0, end);
    if (r.password.empty()) r.refusal = "holds no password on its first line";
    return r;
}

std::string withoutSecrets(std::string text, const std::vector<std::string>& secrets) {
    for (const std::string& s : secrets) {
        if (s.size() < 3) continue;
        for (std::size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 3))
            text.replace(at, s.size(), "***");
    }
    return text;
}

}  // namespace velmon::actions
