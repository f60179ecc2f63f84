// The history kept across restarts: $XDG_STATE_HOME/Velmon/history.bin
// (the warning log's folder). Written whole through a fresh file renamed over
// the old one, so a crash leaves the last good file. A damaged or foreign file
// is put aside as history.bin.bad, said once, and history starts afresh.
//
// The file, little-endian: "VELMONHI", version (u32), channel count (u32),
// hour and minute slot counts (u32 each); per channel its key (u8 length and
// bytes), scale (u16), newest second and open minute (u32 each), the open
// minute's sum (u64, two's complement), count (u16), min and max (i16), then
// the hour ring (i16 each), the minutes' min, max (i16 each) and mean's place
// (u8 each); last an FNV-1a hash (u32) of all bytes before it.
#pragma once

#include <functional>
#include <string>

#include "History.h"

namespace velmon {

class HistoryFile {
public:
    // report hears each message about the file (put aside, cannot be written),
    // each kind of trouble once.
    HistoryFile(std::string folder, std::function<void(const std::string&)> report);

    // Takes the file into history, if there is one and it is sound.
    void load(History& history);
    // Writes history whole; false when it could not.
    bool save(const History& history);
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
    std::function<void(const std::string&)> report_;
    bool saveFailSaid_ = false;
};

// Writes the history as CSV into path (made or overwritten); empty when
// written, else why not.
std::string exportHistoryCsv(const History& history, const std::string& path);

// The FNV-1a hash the file ends with.
std::uint32_t historyHash(const std::uint8_t* data, std::size_t size);

}  // namespace velmon
