// Files of Velmon's own, kept safe: replaced whole (the new text goes to a
// fresh file beside the old one, is flushed to the disk and renamed over it,
// so a kill, a full disk or a read-only folder leaves the old file as it was),
// and a damaged one kept aside under a number of its own, never over another.
#pragma once

#include <string>
#include <string_view>

namespace velmon {

// How replaceFileWhole treats what it finds. With followLink a symbolic link
// is followed, so the file it names is replaced and the link stays; without,
// the link itself is replaced and what it named is left alone. The mode of
// the old file is kept; a new one gets 0644 (what the umask leaves of it);
// privateFile: 0600 whatever the old file had (it holds a secret).
struct ReplaceWhole {
    bool followLink = true;
    bool privateFile = false;
};
// Empty when the file now holds text, else why not.
std::string replaceFileWhole(const std::string& path, std::string_view text, const ReplaceWhole& how = {});

// The temporary files of replaceFileWhole beside path that a killed run left.
void removeStaleTemporaries(const std::string& path, bool followLink = true);

// The n-th place a damaged file is kept: path.bad, then path.bad.2, .bad.3, …
std::string setAsideName(const std::string& path, int n);

// Keeps path aside at the first of its numbered places that is free: moved
// there (move), or copied, when found holds the file as it was read (the
// start of it, for a file too large to read whole) and a copy that an earlier
// start made of the same bytes is taken again rather than made twice. No place
// ever taken is replaced, even by a race. The place, or empty when none could be had.
std::string setAsideNumbered(const std::string& path, std::string_view found, bool move);

}  // namespace velmon
