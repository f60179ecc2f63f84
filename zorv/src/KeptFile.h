// A small sysfs file kept open and read from its start with one pread: a
// poll costs one call per value instead of an open, a stat, a read and a
// close. A read that fails closes it, so the next read opens the path anew
// (a driver reloaded puts a new file at the same name).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv::hwmon {

// The number a sysfs file's text starts with, as libsensors reads it
// (fscanf's "%lf"): leading blanks skipped, the rest ignored.
std::optional<double> sysfsNumber(std::string_view text);

class KeptFile {
public:
    // With rememberAbsence, a path that does not open is not tried again
    // until forget(): for files a chip has or lacks for good (pwmN_enable).
    explicit KeptFile(std::string path = {}, bool rememberAbsence = false)
        : path_(std::move(path)), rememberAbsence_(rememberAbsence) {}
    ~KeptFile() { forget(); }
    KeptFile(KeptFile&& other) noexcept;
    KeptFile& operator=(KeptFile&& other) noexcept;
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    // The file's text (at most 127 bytes), or nothing when it cannot be read.
    std::optional<std::string> read();
    // The number the file starts with, read as strtod reads it.
    std::optional<double> number();
    // Closes the file: the next read opens the path again.
    void forget();
    [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
    bool rememberAbsence_ = false;
    bool absent_ = false;
    int fd_ = -1;
};

}  // namespace zorv::hwmon
