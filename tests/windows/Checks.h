// The checks of a Windows test program: each failed one is printed, and the
// program ends with their count.
#pragma once

#include <cstdio>
#include <string>

namespace wincheck {

inline int failures = 0;

inline void check(bool ok, const std::string& what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what.c_str());
        ++failures;
    }
}

// The last line and the exit status: 1 on any failed check.
inline int verdict() {
    std::printf("%s: %d failed checks\n", failures ? "FAILED" : "ok", failures);
    return failures ? 1 : 0;
}

}  // namespace wincheck
