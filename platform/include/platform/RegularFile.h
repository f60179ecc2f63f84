// Opens a file that must be a plain file (POSIX). A FIFO nobody reads, a
// device or a socket would make open or write wait without end, or do what
// no file does: they are refused before anything waits on them. A symbolic
// link may be refused as well, for files that are Velmon's own.
#pragma once

#include <string>

namespace platform {

enum class OpenRefusal {
    None,
    Link,        // a symbolic link, and links are not followed
    NotRegular,  // a FIFO, a device, a socket or a folder
    Error,       // the system said no: see error
};

struct RegularFile {
    int fd = -1;
    OpenRefusal refusal = OpenRefusal::None;
    int error = 0;  // errno, for Error
    [[nodiscard]] bool ok() const { return fd >= 0; }
};

// flags as for open(2) (O_RDONLY, O_WRONLY | O_CREAT | O_APPEND, …); O_TRUNC
// is applied only once the file is known to be a plain file. The descriptor
// is close-on-exec and blocking, as a plain file's always is.
RegularFile openRegularFile(const std::string& path, int flags, bool followLinks, int mode = 0600);

// Why it was refused, in words for a message: "it is a symbolic link, which
// Velmon does not follow", "it is not a plain file (a FIFO)", or the
// system's reason.
std::string refusalText(const std::string& path, const RegularFile& file);

}  // namespace platform
