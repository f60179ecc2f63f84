// The open-file limit of the process (POSIX). A watch of many sensors keeps
// one file open for each; the usual soft limit of 1024 would leave the sound
// and the sockets none, while the hard limit the system allows is far above.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct OpenFileLimit {
    std::uint64_t before = 0;  // the soft limit as found
    std::uint64_t now = 0;     // the soft limit after the call
    std::string why;           // empty, or why it could not be raised as far as allowed
};

// Raises the soft limit of open files to the hard limit; never lowers it.
OpenFileLimit raiseOpenFileLimit();

}  // namespace platform
