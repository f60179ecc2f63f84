// Changes under /sys/class/hwmon and in the chips' folders told by inotify,
// asked with one read at a time. A fake tree on tmpfs tells every entry that
// comes or goes; sysfs tells little, but there a removed device's kept file
// fails its read, and the folder is compared in full once a minute anyway.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace zorv::hwmon {

class HwmonNotices {
public:
    enum : unsigned {
        kFolder = 1,  // the hwmon folder or the libsensors configuration changed
        kFiles = 2,   // files came or went in a chip's folder
    };
    // folders: the hwmon folder and the libsensors configuration's files.
    explicit HwmonNotices(std::vector<std::string> folders);
    ~HwmonNotices();
    HwmonNotices(const HwmonNotices&) = delete;
    HwmonNotices& operator=(const HwmonNotices&) = delete;

    // Watches the folders and these chips' folders from now on.
    void follow(const std::vector<std::string>& chipFolders);
    // What changed since the last call (one read); kFolder | kFiles when
    // inotify cannot say (none here, or its queue overflowed).
    unsigned changes();
    [[nodiscard]] bool working() const { return fd_ >= 0; }

private:
    std::vector<std::string> folders_;
    int fd_ = -1;
    std::unordered_map<int, unsigned> kinds_;  // watch → kFolder or kFiles
};

}  // namespace zorv::hwmon
