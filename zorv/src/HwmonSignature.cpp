// What tells the hwmon source that its chips must be found again.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "HwmonSource.h"

namespace zorv::hwmon {

// Builds one line per entry: its name, the link target when readlink succeeds and the inode stat
// follows it to. The lines are sorted so readdir's order does not matter and are joined by
// newlines; an entry added, removed, relinked or recreated changes the string.
std::string hwmonSignature(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    std::vector<std::string> entries;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string path = folder + "/" + e->d_name;
        std::string entry = e->d_name;
        char target[512];
        // readlink writes no terminator, so one byte is kept spare and the length n builds the
        // string. A target over 511 bytes is cut.
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n > 0) entry += " -> " + std::string(target, static_cast<std::size_t>(n));
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) entry += " #" + std::to_string(st.st_ino);
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const auto& e : entries) out += e + "\n";
    return out;
}

// Stamps each file with its path, inode, size and modification time to the nanosecond. A file that
// does not exist adds nothing, and a named configuration counts alone.
std::string sensorsConfigSignature(const std::string& configPath) {
    auto one = [](const std::string& path) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) return std::string();
        return path + " #" + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
               std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "\n";
    };
    if (!configPath.empty()) return one(configPath);
    // The folder is stamped as well, since an entry added or removed changes its mtime. Its sorted
    // entries then add their own stamps.
    std::string out = one("/etc/sensors3.conf") + one("/etc/sensors.d");
    if (DIR* dir = opendir("/etc/sensors.d")) {
        std::vector<std::string> names;
        while (const dirent* e = readdir(dir))
            if (e->d_name[0] != '.') names.emplace_back(e->d_name);
        closedir(dir);
        std::sort(names.begin(), names.end());
        for (const auto& n : names) out += one("/etc/sensors.d/" + n);
    }
    return out;
}

}  // namespace zorv::hwmon
