/*
 * Finds the folder for the instance lock and socket, trying in turn the session runtime folder, a
 * per-user folder in the temporary folder, then one in the user's cache, and, in runtimeFolder
 * only, a fresh private folder. Each candidate after the runtime folder must pass
 * claimPrivateFolder, and the note gathers why an earlier one was passed over.
 */
#include "RuntimeFolder.h"

#include <platform/HomeFolder.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace velmon {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return (v != nullptr && *v != '\0') ? std::string(v) : std::string();
}

}  // namespace

std::string claimPrivateFolder(const std::string& path, unsigned uid) {
    // An existing path is no error: it faces the same checks below as a newly made one.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return path + ": " + std::strerror(errno);
    struct stat st {};
    // lstat reports a symbolic link as itself, so a link to a folder fails the folder test instead
    // of being followed.
    if (::lstat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return path + " is not a folder";
    if (st.st_uid != uid) return path + " belongs to another user";
    // Our own folder, left open by someone's umask or chmod: closed again.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        return path + " is open to other users and cannot be closed: " + std::strerror(errno);
    }
    return {};
}

RuntimeFolder sharedRuntimeFolder() {
    if (std::string runtime = env("XDG_RUNTIME_DIR"); !runtime.empty()) return {runtime, {}};
    const unsigned uid = ::getuid();
    std::string tmp = env("TMPDIR");
    if (tmp.empty()) tmp = "/tmp";
    const std::string own = tmp + "/velmon-" + std::to_string(uid);
    const std::string why = claimPrivateFolder(own, uid);
    if (why.empty()) return {own, {}};

    std::string cache = env("XDG_CACHE_HOME");
    if (cache.empty() && !platform::homeFolder().empty()) cache = platform::homeFolder() + "/.cache";
    if (!cache.empty()) {
        ::mkdir(cache.c_str(), 0700);
        const std::string inCache = cache + "/Velmon";
        // The note keeps why the temporary folder was refused and adds where the lock went
        // instead.
        if (claimPrivateFolder(inCache, uid).empty()) return {inCache, why + "; the instance lock is in " + inCache};
    }
    return {{}, why};
}

RuntimeFolder runtimeFolder() {
    RuntimeFolder shared = sharedRuntimeFolder();
    if (!shared.path.empty()) return shared;
    const std::string& why = shared.note;
    std::string tmp = env("TMPDIR");
    if (tmp.empty()) tmp = "/tmp";
    const unsigned uid = ::getuid();
    std::string fresh = tmp + "/velmon-" + std::to_string(uid) + "-XXXXXX";
    // mkdtemp fills in the X's in place and makes the folder with mode 0700; the name differs each
    // run, so no other start finds it.
    if (::mkdtemp(fresh.data()) != nullptr) {
        return {fresh, why + "; the instance lock is in " + fresh + ", where a second start does not see it"};
    }
    return {{}, why + "; there is no folder for the instance lock"};
}

}  // namespace velmon
