// The read system calls of this process, from the kernel's own count.
#pragma once

#include <fstream>
#include <string>

namespace hwmon_test {

// The read system calls this process has made so far.
inline long readCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscr:") return value;
    return -1;
}

// Read calls made by fn, less what looking at /proc/self/io costs.
template <typename F>
long readCallsOf(F&& fn) {
    const long a = readCalls(), b = readCalls();
    fn();
    const long c = readCalls();
    return (c - b) - (b - a);
}

}  // namespace hwmon_test
