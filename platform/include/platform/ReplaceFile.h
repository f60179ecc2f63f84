// Replaces a file whole (POSIX): the new text goes to a fresh file beside
// it, made exclusively, and is renamed over the old one. A kill, a full disk
// or a read-only folder leaves the old file as it was, never a part of the
// new one, and no temporary behind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct ReplaceOptions {
    // The temporary's name up to its six random characters; empty: the
    // file's own name followed by ".saving-".
    std::string temporaryPrefix;
    // The new file's mode; negative keeps the old file's (0644 for a new one).
    int mode = -1;
    // Flushed to the disk, the rename with its folder, before it returns.
    bool sync = true;
    // A symbolic link is followed, so the file it names is replaced and the
    // link stays; otherwise the link itself is replaced.
    bool followLink = true;
};

enum class ReplaceStep { Create, Mode, Write, Rename };

struct ReplaceFailure {
    ReplaceStep step;
    int error;  // errno
};

// Nothing when the file now holds text, else the step that failed and why.
std::optional<ReplaceFailure> replaceFile(const std::string& path, std::string_view text,
                                          const ReplaceOptions& options = {});

// The temporary name prefix the default options use for path (beside the
// file a link names): what a killed run may have left starts with it.
std::string defaultTemporaryPrefix(const std::string& path);

}  // namespace platform
