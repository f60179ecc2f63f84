// The C exports: one process-wide source and pass-through, made at first use.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Passthrough.h"
#include "SensorList.h"
#include "Source.h"
#ifndef _WIN32
#include "ConfigEdit.h"
#endif
#include "platform/Files.h"
#include "platform/ModulePath.h"
#include "zorv.h"

// The header's constants and these enums must agree, so any mismatch fails the build instead of
// shifting values.
static_assert(zorv::kNoReading == ZORV_NO_READING);
static_assert(static_cast<int>(zorv::DefaultOrigin::System) == ZORV_DEFAULT_SYSTEM &&
              static_cast<int>(zorv::DefaultOrigin::Chip) == ZORV_DEFAULT_CHIP &&
              static_cast<int>(zorv::DefaultOrigin::Today) == ZORV_DEFAULT_TODAY);
// GetWatchTrouble's mask holds the channels' bits beside the source's.
static_assert((zorv::kAllChannels & ZORV_TROUBLE_SOURCE) == 0, "a channel's bit is ZORV_TROUBLE_SOURCE");
// Sensor numbers for the twelve channels start at the same base on both sides of the interface.
static_assert(ZORV_CHANNEL_SENSOR(0) == zorv::kChannelSensorBase);

namespace {

// The reading exports, by their place in ZORV_READINGS: the channel each reads.
constexpr std::string_view kReadingNames[] = {
#define ZORV_READING_NAME(name) #name,
    ZORV_READINGS(ZORV_READING_NAME)
#undef ZORV_READING_NAME
};
static_assert(std::size(kReadingNames) == zorv::kChannelCount, "ZORV_READINGS has one export for each channel");

// Only evaluated at compile time. The position of a name in ZORV_READINGS is its channel's number,
// because the list follows the channel order. An unlisted name would index past the array, which a
// constant evaluation rejects.
constexpr zorv::Channel channelReadBy(std::string_view exportName) {
    std::size_t i = 0;
    while (kReadingNames[i] != exportName) ++i;
    return static_cast<zorv::Channel>(i);
}

// The library's folder is found from the address of one of its own exports and computed once. When
// the module path is unknown it is empty, and loadConfig then skips that candidate.
std::string libraryDir() {
    static const std::string dir = [] {
        const std::string self = platform::modulePathOf(reinterpret_cast<const void*>(&GetFanCPURPM));
        return self.empty() ? std::string() : platform::directoryOf(self);
    }();
    return dir;
}

// The source and, when it cannot read, the message saying why.
struct ChosenSource {
    std::unique_ptr<zorv::Source> source;
    std::string error;
    // 0 when the source reads. Otherwise ZORV_SOURCE_UNKNOWN, ZORV_SOURCE_NO_CHIP or
    // ZORV_SOURCE_BROKEN, set by choose.
    int32_t code = 0;  // GetSourceError's result
    std::string name;
    zorv::Config config;
    // Filled by defaults() on first use; it goes away with the rest of this record when
    // ReloadSensors replaces the record.
    std::optional<zorv::ChannelDefaults> defaults;
    // A zorv.conf edit whose source names nothing: this source stays, and why.
    std::string sourceTrouble;
};

// Why a source name read from zorv.conf names nothing it can read, in a few
// words; empty when it names one.
std::string namesNothing(const std::string& name) {
    if (!zorv::isKnownSourceName(name)) return "zorv.conf: source " + name + " names no source";
    // For a file: source it is enough that one byte of its file can be read.
    if (name.rfind("file:", 0) == 0 && !platform::readTextPrefix(name.substr(5), 1))
        return "zorv.conf: source " + name + " cannot be read";
    return {};
}

// Loads the config, picks the name and makes the source. error and code stay empty and 0 unless
// the name is unknown or the new source reports trouble.
ChosenSource choose() {
    ChosenSource out;
    out.config = zorv::loadConfig(libraryDir());
    out.name = zorv::chooseSourceName(out.config);
    out.source = zorv::makeSource(out.name, out.config);
    if (!zorv::isKnownSourceName(out.name)) {
        out.error = zorv::unknownSourceText(out.name, zorv::sourceOrigin(out.config));
        out.code = ZORV_SOURCE_UNKNOWN;
    } else if (const zorv::Source::Trouble t = out.source->trouble(); !t.text.empty()) {
        out.error = t.text;
        out.code = t.noChip ? ZORV_SOURCE_NO_CHIP : ZORV_SOURCE_BROKEN;
    }
    return out;
}

// What GetSensorCatalog lists: kept through ReloadSensors, like the caller that chose it.
int32_t catalogScope = ZORV_CATALOG_BEYOND;

// Made at the first call; made anew only by ReloadSensors.
std::optional<ChosenSource>& current() {
    // Lives for the whole process. Only ReloadSensors empties it.
    static std::optional<ChosenSource> c;
    return c;
}

ChosenSource& chosen() {
    auto& c = current();
    // The first export that needs the source builds it, whichever export that is.
    if (!c) c = choose();
    return *c;
}

zorv::Source& source() { return *chosen().source; }

// Where a choice is saved: the zorv.conf in force, else the user's.
std::string savePath() {
    const std::string& inForce = chosen().config.path;
    // Empty when no zorv.conf was found and no home is known; SetChannelSensors checks for that.
    return inForce.empty() ? zorv::userConfigPath() : inForce;
}

void writeText(const std::string& text, char* buffer, std::int32_t size) {
    if (!buffer || size <= 0) return;
    // Keeps at most size-1 bytes plus the NUL. For example, "abcdef" with size 4 writes "abc\0".
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

zorv::Passthrough& passthrough() {
    // Built on the first DMI or CPU query and kept across ReloadSensors.
    static zorv::Passthrough p(libraryDir());
    return p;
}

std::int16_t readChannel(zorv::Channel c) { return source().read(c); }

// Once per source, like the mask Velmon asks before its first reading.
const zorv::ChannelDefaults& defaults() {
    // Computed once per source. Channels outside the source's mask are reset to System with zero
    // thresholds, so GetChannelDefault never offers a default for a channel the source does not
    // read.
    auto& d = chosen().defaults;
    if (!d) {
        zorv::ChannelDefaults out = source().defaults();
        const std::uint32_t mask = source().channelMask();
        for (int i = 0; i < zorv::kChannelCount; ++i)
            if (!(mask & (1u << i))) out[static_cast<std::size_t>(i)] = {};
        d = out;
    }
    return *d;
}

}  // namespace

extern "C" {

// One function per ZORV_READINGS entry. Each finds its channel from its own name at compile time.
#define ZORV_DEFINE_READING(name)                                   \
    int16_t ZORV_CALL name(void) {                                  \
        constexpr zorv::Channel channel = channelReadBy(#name);     \
        return readChannel(channel);                                \
    }
ZORV_READINGS(ZORV_DEFINE_READING)
#undef ZORV_DEFINE_READING

int32_t ZORV_CALL GetChannelMask(void) { return static_cast<int32_t>(source().channelMask() & zorv::kAllChannels); }

int32_t ZORV_CALL GetReadFailures(void) {
    return static_cast<int32_t>(source().readFailures() & zorv::kAllChannels);
}

// Returns -1 for a channel number out of range, a channel that is not a fan, a fan outside the
// mask, or a fan with no drive. Otherwise the drive is clamped to 0..255.
int32_t ZORV_CALL GetFanDrive(int32_t channel) {
    if (channel < 0 || channel >= zorv::kChannelCount || !zorv::isFan(static_cast<zorv::Channel>(channel))) return -1;
    if (!(source().channelMask() & (1u << channel))) return -1;
    const auto drive = source().fanDrive(static_cast<zorv::Channel>(channel));
    return drive ? std::clamp(*drive, 0, 255) : -1;
}

int32_t ZORV_CALL GetMachineKind(void) {
    return source().todaysMachine() ? ZORV_MACHINE_TODAY : ZORV_MACHINE_BOARD;
}

int32_t ZORV_CALL GetSimulated(void) { return source().simulatedBoard() ? 1 : 0; }

int32_t ZORV_CALL GetChannelDefault(int32_t channel, int32_t* lower, int32_t* upper) {
    if (channel < 0 || channel >= zorv::kChannelCount || !lower || !upper) return -1;
    const zorv::ChannelDefault& d = defaults()[static_cast<std::size_t>(channel)];
    // Only a Chip or Today default hands out numbers. System gives 0 and 0, and the caller keeps
    // its own defaults.
    const bool own = d.origin != zorv::DefaultOrigin::System;
    *lower = own ? d.lower : 0;
    *upper = own ? d.upper : 0;
    // The returned origin matches the header's ZORV_DEFAULT_ values, as the asserts above require.
    return static_cast<int32_t>(d.origin);
}

char* ZORV_CALL DMI_GetMBProduct(char* buffer) {
    if (buffer) passthrough().mbProduct(buffer, ZORV_TEXT_BUFFER);
    return buffer;
}
char* ZORV_CALL DMI_GetMBManufacturer(char* buffer) {
    if (buffer) passthrough().mbManufacturer(buffer, ZORV_TEXT_BUFFER);
    return buffer;
}
int32_t ZORV_CALL DMI_GetBIOSVender(char* buffer) {
    if (buffer) passthrough().biosVendor(buffer, ZORV_TEXT_BUFFER);
    // Returns 1 whether or not a buffer was given.
    return 1;
}
char* ZORV_CALL DMI_GetBIOSVersion(char* buffer) {
    if (buffer) passthrough().biosVersion(buffer, ZORV_TEXT_BUFFER);
    return buffer;
}
int32_t ZORV_CALL GetCPUName(char* buffer) {
    if (!buffer) return 0;
    // Returns 0 for a null buffer, or when the CPU name could not be obtained.
    return passthrough().cpuName(buffer, ZORV_TEXT_BUFFER) ? 1 : 0;
}
int16_t ZORV_CALL DMI_GetMBClock(void) { return static_cast<int16_t>(passthrough().mbClock()); }

int32_t ZORV_CALL GetSourceError(char* buffer, int32_t size) {
    const std::string& error = chosen().error;
    writeText(error, buffer, size);
    // The code is returned even when size is 0, so a caller can test for an error without a
    // buffer.
    return chosen().code;
}

int32_t ZORV_CALL GetSensorList(char* buffer, int32_t size) {
    // A size of 0 with a null buffer is allowed: it asks only for the needed size.
    if (size < 0 || (size > 0 && !buffer)) return -1;
    ChosenSource& c = chosen();
    const std::string text = zorv::sensorListText(c.name, *c.source, c.config, savePath());
    if (size > 0) {
        // The copy stops at the cut that wholeLinesWithin chooses within size, so a short buffer
        // holds a prefix of the lines.
        const std::size_t n = zorv::wholeLinesWithin(text, static_cast<std::size_t>(size));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    // The return value is the full text length plus the NUL, capped at INT32_MAX, whatever was
    // copied. A caller can call with 0 first, then allocate that many bytes.
    return static_cast<int32_t>(std::min<std::size_t>(text.size() + 1, INT32_MAX));
}

int32_t ZORV_CALL GetSensorCatalog(char* buffer, int32_t size) {
    if (size < 0 || (size > 0 && !buffer)) return -1;
    zorv::Source& s = source();
    const auto& entries = s.catalog();
    std::vector<int> all(entries.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    // With ZORV_CATALOG_ALL the twelve channels are listed first. Every catalog entry is read in
    // one call after them.
    std::string text = catalogScope == ZORV_CATALOG_ALL ? zorv::channelCatalogText(s, defaults()) : std::string();
    text += zorv::catalogText(entries, s.readCatalog(all));
    if (size > 0) {
        const std::size_t n = zorv::wholeLinesWithin(text, static_cast<std::size_t>(size));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int32_t>(std::min<std::size_t>(text.size() + 1, INT32_MAX));
}

int32_t ZORV_CALL ReadSensors(const int32_t* sensors, int32_t count, int32_t* values) {
    if (count < 0 || (count > 0 && (!sensors || !values))) return -1;
    // A count of 0 returns before source(), so it builds no source.
    if (count == 0) return 0;
    return zorv::readSensorsInto(source(), sensors, count, values);
}

int32_t ZORV_CALL SetSensorCatalogScope(int32_t scope) {
    // An unknown scope returns -1 and leaves the scope as it was. Otherwise the previous scope is
    // returned.
    if (scope != ZORV_CATALOG_BEYOND && scope != ZORV_CATALOG_ALL) return -1;
    const int32_t before = catalogScope;
    catalogScope = scope;
    return before;
}

int32_t ZORV_CALL GetSensorDrive(int32_t sensor) {
    // Sensor numbers of the twelve channels go through GetFanDrive. Other numbers index the
    // catalog and must name a fan entry.
    if (const auto channel = zorv::channelOfSensor(sensor)) return GetFanDrive(static_cast<int32_t>(*channel));
    zorv::Source& s = source();
    const auto& entries = s.catalog();
    if (sensor < 0 || static_cast<std::size_t>(sensor) >= entries.size() ||
        entries[static_cast<std::size_t>(sensor)].kind != "fan")
        return -1;
    const auto drive = s.catalogDrive(sensor);
    return drive ? std::clamp(*drive, 0, 255) : -1;
}

int32_t ZORV_CALL ReloadSensors(void) {
    auto& c = current();
    zorv::ChannelNotes previous;
    // The new name is only checked when a working source exists. A source that failed, or was
    // never built, is simply rebuilt.
    if (c && c->code == 0) {
        // An edit that names nothing leaves the source that reads, and says so.
        const std::string name = zorv::chooseSourceName(zorv::loadConfig(libraryDir()));
        if (const std::string why = namesNothing(name); !why.empty()) {
            // The working source stays. GetWatchTrouble reports this line until the next
            // successful reload, which clears it along with the rest of the old record.
            c->sourceTrouble = why + "; still reading " + c->name;
            return GetChannelMask();
        }
        // The old source's targets are carried over into the new source through keepTargets.
        previous = c->source->targets();
    }
    // The old source goes first: libsensors holds one session at a time.
    c.reset();
    // previous is empty when there was no working source, so nothing is carried over.
    chosen().source->keepTargets(previous);
    return GetChannelMask();
}

int32_t ZORV_CALL GetWatchTrouble(char* buffer, int32_t size) {
    if (size < 0 || (size > 0 && !buffer)) return -1;
    ChosenSource& c = chosen();
    std::string text;
    int32_t mask = 0;
    // The source's own trouble comes first, as a line starting with "source".
    if (!c.sourceTrouble.empty()) {
        text += "source\t" + c.sourceTrouble + "\n";
        mask |= ZORV_TROUBLE_SOURCE;
        // Callers built before it moved test the old bit, which is no
        // channel's as long as there are twelve.
        if constexpr (zorv::kChannelCount <= 12) mask |= ZORV_TROUBLE_SOURCE_BEFORE;
    }
    // Each channel with a note gets a line "name\twhy" and sets bit 1<<i. For example, a note on
    // cpu_temp, channel 3, sets 8.
    const zorv::ChannelNotes notes = c.source->watchTrouble();
    for (int i = 0; i < zorv::kChannelCount; ++i) {
        std::string why = notes[static_cast<std::size_t>(i)];
        if (why.empty()) continue;
        // One line each: a TAB or a line end inside would break it.
        for (char& ch : why)
            if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
        text += std::string(zorv::channelName(static_cast<zorv::Channel>(i))) + "\t" + why + "\n";
        mask |= 1 << i;
    }
    // The mask is returned in full even when the buffer holds fewer lines, or none.
    if (size > 0) {
        const std::size_t n = zorv::wholeLinesWithin(text, static_cast<std::size_t>(size));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return mask;
}

int32_t ZORV_CALL SetChannelSensors(const char* choices, char* message, int32_t size) {
    // Returns -1 for bad arguments, 1 with a reason in message, or 0 with the saved path in
    // message.
    if (!choices || size < 0 || (size > 0 && !message)) return -1;
#ifdef _WIN32
    writeText("Sensors are chosen on systems with hwmon only.", message, size);
    return 1;
#else
    std::string error;
    // The choices are parsed and checked before any path is found or any file is touched.
    const auto parsed = zorv::parseChoices(choices, error);
    if (!parsed) {
        writeText(error, message, size);
        return 1;
    }
    const std::string path = savePath();
    if (path.empty()) {
        writeText("There is no zorv.conf to write: neither XDG_CONFIG_HOME nor HOME is set.", message, size);
        return 1;
    }
    // Only the file is written. The running source does not change here.
    error = zorv::saveChoices(path, *parsed);
    writeText(error.empty() ? path : error, message, size);
    return error.empty() ? 0 : 1;
#endif
}

}  // extern "C"
