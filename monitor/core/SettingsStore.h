// The text conversions of the "ZORVMonitor" settings over a backend. Text
// that a conversion cannot read gives the key's default, and is said.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Ports.h"

namespace velmon {

// The polling intervals the Settings dialog takes, in seconds.
inline constexpr std::int16_t kMinInterval = 1;
inline constexpr std::int16_t kMaxInterval = 60;

class SettingsStore {
public:
    explicit SettingsStore(SettingsBackend& backend) : backend_(backend) {}

    std::int16_t readInt(const std::string& key, std::int16_t defaultValue);
    float readSingle(const std::string& key, float defaultValue);
    // Text that is no boolean is said.
    bool readBool(const std::string& key, bool defaultValue = true);
    // A polling interval in seconds, held to what the Settings dialog takes:
    // a stored value outside it (or no number) gives defaultValue and is said.
    std::int16_t readInterval(const std::string& key, std::int16_t defaultValue);

    void writeInt(const std::string& key, int value);
    void writeSingle(const std::string& key, float value);
    void writeBool(const std::string& key, bool value);
    void writeText(const std::string& key, const std::string& value);

    // Says that the stored text of key is not taken: what it should be and
    // what Velmon does instead, with the line of the file it stands on.
    void sayNotTaken(const std::string& key, const std::string& text, const std::string& what,
                     const std::string& instead);
    [[nodiscard]] SettingsBackend& backend() { return backend_; }

private:
    SettingsBackend& backend_;
};

// "velmon: CPUTemp=90C in Velmon.ini is not a number (line 4); Velmon takes
// 80 °C instead.": a stored value that is not taken, as the user is told.
// The text is cut where it is long.
std::string notTakenText(SettingsBackend& backend, const std::string& key, const std::string& text,
                         const std::string& what, const std::string& instead);

// The conversions on their own; nothing when the text cannot be read.
// A whole decimal number (sign, digits, fraction, exponent, nothing after
// it) in double precision; never infinite or NaN.
std::optional<double> parseDecimal(std::string_view text);
std::optional<std::int16_t> parseInt16(std::string_view text);
std::optional<float> parseSingle(std::string_view text);
std::optional<bool> parseBool(std::string_view text);
// Shortest text that reads back as the same single: 3.7, -10.3, 13.
std::string singleText(float value);
std::string boolText(bool value);  // "True" / "False"

}  // namespace velmon
