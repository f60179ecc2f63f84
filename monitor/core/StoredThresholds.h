// The twelve's thresholds and the fans' installed flags in the settings.
// The board keeps the system's rule: its unload stores every one. Anywhere
// else a value is stored only when it is the user's own: read from the
// file, changed by the user's hand, or set by a dialog. A default is no
// choice, and stored as one it would hold the next machine to this one's
// defaults (the simulated board's 2800 RPM against today's fans at 1000).
//
// Earlier versions stored every default at every exit, on the boards too. On
// a machine of today a file of theirs (every voltage key and both
// temperatures there) is read so: a value equal to the board's default is
// taken for the default it was written as, not for a choice. This machine's
// own default holds, it is said, and the line goes at the next save.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Ports.h"
#include "SettingsStore.h"
#include "ThresholdLimits.h"

namespace velmon {

class StoredThresholds {
public:
    explicit StoredThresholds(SettingsBackend& settings) : settings_(settings), store_(settings) {}

    // The board stores every value; anything else only the user's own.
    void storeEverything(bool all) { all_ = all; }
    [[nodiscard]] bool storesEverything() const { return all_; }

    // Before the first reads: on a machine of today, an earlier version's
    // file has its board defaults set aside.
    void beginLoad(bool machineOfToday);
    // After them: says which of the board's defaults gave way to this machine's.
    void endLoad();

    // A stored threshold in its range (said when it is not a number, or
    // beyond the range), else the fallback, this machine's default.
    std::int16_t whole(const char* key, ThresholdRange range, std::int16_t fallback, const char* unit);
    float volts(const char* key, ThresholdRange range, float fallback);
    bool installed(const char* key);

    // The user set the key's value (a dialog's reset): it is stored from now on.
    void chosen(const char* key);
    // Stores the value's text when it is to be stored: always on the board,
    // else when it differs from what the load took or a dialog set it.
    void put(const char* key, const std::string& text);
    // Takes the set-aside board defaults out of the file (not one the user
    // changed since: that one is stored).
    void dropBoardDefaults();

    // Whether the key's value is the user's own; false for one never read.
    [[nodiscard]] bool owned(const std::string& key) const;
    // The keys set aside as an earlier version's board defaults, until dropped.
    [[nodiscard]] const std::set<std::string>& boardDefaults() const { return boardDefaults_; }

private:
    struct Key {
        bool owned = false;
        bool chosen = false;  // to be stored at the next put, changed or not
        std::string taken;    // the file's text of the user's own; else the default's
    };
    // Remembers how the load took the key's text.
    void took(const std::string& key, StoredAs how, const std::optional<std::string>& text,
              const std::string& defaultText);

    SettingsBackend& settings_;
    SettingsStore store_;
    bool all_ = true;
    std::map<std::string, Key> keys_;
    std::set<std::string> boardDefaults_;
    std::vector<std::string> gaveWay_;  // "CPUFan=2800", said by endLoad()
};

}  // namespace velmon
