#include "platform/HomeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

// One '/' where a path has several, none at its end: "//home//u/" is "/home/u".
std::string withoutTrailingSlashes(const std::string& path) {
    std::string out;
    for (const char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

// Absolute as the platform writes it: "/…" here, "C:\…", "C:/…" or a rooted
// "\…" on Windows, where the library's DLLs and their tests run too.
bool absolute(const char* v) {
#ifdef _WIN32
    const bool drive = ((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z')) && v[1] == ':' &&
                       (v[2] == '\\' || v[2] == '/');
    return drive || v[0] == '\\' || v[0] == '/';
#else
    return v[0] == '/';
#endif
}

std::string absoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v != nullptr && absolute(v)) ? std::string(v) : std::string();
}

std::string passwordDatabaseHome() {
#ifndef _WIN32
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1U << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') return found->pw_dir;
#endif
    return {};
}

std::string knownHome() {
    std::string home = absoluteEnv("HOME");
    return home.empty() ? passwordDatabaseHome() : home;
}

}  // namespace

std::string homeFolder() { return withoutTrailingSlashes(knownHome()); }

std::string configFolder() {
    if (std::string config = absoluteEnv("XDG_CONFIG_HOME"); !config.empty()) return withoutTrailingSlashes(config);
    // A home of "/" gives /.config.
    const std::string home = knownHome();
    return home.empty() ? std::string() : withoutTrailingSlashes(home) + "/.config";
}

}  // namespace platform
