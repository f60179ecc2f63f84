#include "AtomicFile.h"

#include "platform/ReplaceFile.h"

#include <dirent.h>
#include <unistd.h>

#include <cstring>

namespace velmon {

void removeStaleTemporaries(const std::string& path) {
    const std::string prefix = platform::defaultTemporaryPrefix(path);
    const std::size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : prefix.substr(0, slash));
    const std::string name = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return;
    while (const dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, name.c_str(), name.size()) == 0 && std::strlen(e->d_name) == name.size() + 6) {
            ::unlink((folder + "/" + e->d_name).c_str());
        }
    }
    ::closedir(d);
}

std::string replaceFileWhole(const std::string& path, std::string_view text, bool privateFile) {
    platform::ReplaceOptions options;
    if (privateFile) options.mode = 0600;
    if (const auto failed = platform::replaceFile(path, text, options)) return std::strerror(failed->error);
    return {};
}

}  // namespace velmon
