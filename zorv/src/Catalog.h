// Sensors beyond the twelve channels, as GetSensorCatalog lists them and
// ReadSensors reads them (the fields are described in zorv.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Channels.h"

namespace zorv {

struct CatalogEntry {
    std::string id;      // CHIP/FEATURE, the chip by its full libsensors name
    std::string kind;    // fan | temp | in | other
    std::string device;  // cpu | gpu | drive | board | battery | other
    std::string name;    // as the user knows it
    std::string label;
    std::string limits;     // "crit=100,emergency=105"; empty for none
    std::string threshold;  // the default: "95", "300", "0.90..1.30"; empty for none
    std::string watch;      // watch | show | junk
    std::string why;
    bool operator==(const CatalogEntry&) const = default;
};

// ReadSensors' value for a failed read.
inline constexpr std::int32_t kNoReading = INT32_MIN;

// The catalogue's text: one line per entry, with values[i] (the value now in
// RPM, degrees C or volts; nothing when unreadable) for entry i.
std::string catalogText(const std::vector<CatalogEntry>& entries, const std::vector<std::optional<double>>& values);

// What ReadSensors answers for a value of a sensor of kind: thousandths of
// its unit, or kNoReading when there is none or it is one the sensor cannot
// have (the twelve's rules: -128, 127, 255 C, 65535 RPM, past what a part measures).
std::int32_t readingInThousandths(std::string_view kind, std::optional<double> value);

// The twelve channels' handles in ReadSensors and GetSensorDrive, apart from
// the 0, 1, 2 ... of the sensors beyond them: channel i is kChannelSensorBase + i.
inline constexpr std::int32_t kChannelSensorBase = 0x10000;
// The channel a handle stands for; nothing for a handle of the catalogue's own.
std::optional<Channel> channelOfSensor(std::int32_t sensor);

class Source;
// ReadSensors: values[i] for sensors[i] of source (a sensor of the catalogue,
// or one of the twelve by its handle), in thousandths or kNoReading; returns
// the failed reads.
int readSensorsInto(Source& source, const std::int32_t* sensors, std::int32_t count, std::int32_t* values);

// The twelve as the catalogue lists them, one "channel" line per channel the
// source can measure, in channel order, with its value now (read at the
// call) and its default threshold (defaults as GetChannelDefault has them;
// the system's own where the origin is System).
std::string channelCatalogText(Source& source, const ChannelDefaults& defaults);

// A number as the catalogue writes it: '.' whatever the locale, at most
// `decimals` places, no trailing zeros ("84.85", "100", "0.9").
std::string catalogNumber(double value, int decimals = 3);

// A field of a listing (GetSensorList, GetSensorCatalog): never holds the
// separators, since names and labels are the user's text; "-" when empty.
std::string listField(std::string_view text);

}  // namespace zorv
