// The history kept across restarts: $XDG_STATE_HOME/Velmon/history.bin
// (the warning log's folder). Written whole through a fresh file renamed over
// the old one, so a crash leaves the last good file; a symbolic link in its
// place is never followed (the rename replaces the link itself). A damaged or
// foreign file is kept aside as history.bin.bad (then .bad.2, .bad.3, …;
// none is ever replaced), said once, and history starts afresh.
//
// The file, little-endian: "VELMONHI", version (u32, 2), channel count (u32),
// hour and minute slot counts (u32 each), the seconds history was moved by
// clock steps (i64); per channel its key, caption and unit (each u8 length and
// bytes), steps per unit (u16), the Unix second since which it is absent (u32,
// 0: present), newest second and open minute (u32 each, history's own: the
// wall clock's less the seconds moved), the open minute's sum (u64, two's
// complement), count (u16), min and max (i16), then the hour ring (i16 each),
// the minutes' min, max (i16 each) and mean's place (u8 each); last an FNV-1a
// hash (u32) of all bytes before it.
// Version 1 files (no move, caption, unit or absence; volts in 0.01 V,
// degrees in 0.1) are read as they are and written as version 2.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "History.h"

namespace velmon {

class HistoryFile {
public:
    // report hears each message about the file (put aside, cannot be written),
    // each kind of trouble once.
    HistoryFile(std::string folder, std::function<void(const std::string&)> report);

    // Takes the file into history, if there is one and it is sound.
    void load(History& history);
    // The history of channels, as the file left it: the channels it holds
    // that this start lacks are kept as absent ones (bounded), and a newest
    // reading after `now` (a clock set back while Velmon was not running)
    // moves the history back before it, said once.
    History open(std::vector<HistoryChannel> channels, std::int64_t now);
    // Writes history whole; false when it could not.
    bool save(const History& history);
    // The same in two halves, for a writer on another thread: write() may
    // run anywhere and returns why not (empty: written); saved() hears it
    // back and says a failure once.
    [[nodiscard]] static std::string write(const std::string& folder, const std::string& path, const std::string& bytes);
    bool saved(const std::string& why);
    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] const std::string& folder() const { return folder_; }

private:
    // The file's bytes; nothing when there is none, or it is refused (said).
    std::optional<std::vector<std::uint8_t>> read(std::size_t limit);
    void putAside(const std::string& what);

    std::string folder_;
    std::string path_;
    std::function<void(const std::string&)> report_;
    bool saveFailSaid_ = false;
    bool linkSaid_ = false;
};

// Writes the history as CSV into path (made or overwritten); empty when
// written, else why not. Only a plain file is written: a FIFO, a device or a
// socket is refused before anything waits on it.
std::string exportHistoryCsv(const History& history, const std::string& path);

// The FNV-1a hash the file ends with.
std::uint32_t historyHash(const std::uint8_t* data, std::size_t size);

}  // namespace velmon
