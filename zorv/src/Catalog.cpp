/*
 * Turns a Source's sensors into the tab-separated catalogue lines and into ReadSensors' integer
 * thousandths. Catalogue entries are read together through readCatalog. The twelve channels,
 * addressed by handles from kChannelSensorBase up, are read one at a time through channelMask,
 * read and readFailures. Fan, temperature and voltage values the channels' plausibility rules
 * reject become kNoReading, as do values past the 32-bit range. Every number is formatted with
 * std::to_chars.
 */
#include "Catalog.h"

#include <charconv>
#include <cmath>

#include "Channels.h"
#include "Source.h"

namespace zorv {
namespace {

// std::to_chars: the caller's locale (a Qt program sets the user's) must not
// turn the point into a comma.
std::string fixed(double value, int decimals) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // A value whose fixed form exceeds 64 characters, such as 1e70, comes back as "-" rather than
    // truncated.
    return r.ec == std::errc() ? std::string(text, r.ptr) : std::string("-");
}

}  // namespace

std::string listField(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    // An empty field still fills its column, keeping every line's column count the same.
    return out.empty() ? std::string("-") : out;
}

std::string catalogNumber(double value, int decimals) {
    if (!std::isfinite(value)) return "-";
    std::string s = fixed(value, decimals);
    // Trimming only after a point keeps "100" whole; "0.900" becomes "0.9" and "2.000" becomes
    // "2." and then "2". The "-" from a failed format has no point and passes through.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A small negative such as -0.0004 formats as "-0.000" and trims to "-0", which is written as
    // "0".
    return s == "-0" ? std::string("0") : s;
}

std::string catalogText(const std::vector<CatalogEntry>& entries, const std::vector<std::optional<double>>& values) {
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CatalogEntry& e = entries[i];
        // When values is shorter than entries, the remaining entries show "-".
        const std::optional<double> v = i < values.size() ? values[i] : std::nullopt;
        std::string value = "-";
        // Fans get whole RPM; every other kind gets three places.
        if (v && std::isfinite(*v)) value = fixed(*v, e.kind == "fan" ? 0 : 3);
        out += "sensor\t" + std::to_string(i) + "\t" + listField(e.id) + "\t" + listField(e.kind) + "\t" + listField(e.device) +
               "\t" + listField(e.name) + "\t" + listField(e.label) + "\t" + value + "\t" + listField(e.limits) + "\t" +
               listField(e.threshold) + "\t" + listField(e.watch) + "\t" + listField(e.why) + "\n";
    }
    return out;
}

std::int32_t readingInThousandths(std::string_view kind, std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return kNoReading;
    // The twelve's rules for the three kinds they share, by a channel of each.
    if (kind == "fan" && !implausibleWhy(Channel::CpuFan, *value).empty()) return kNoReading;
    if (kind == "temp" && !implausibleWhy(Channel::CpuTemp, *value).empty()) return kNoReading;
    if (kind == "in" && !implausibleWhy(Channel::In0, *value).empty()) return kNoReading;
    // For example, 45.5 C becomes 45500.
    const double t = std::nearbyint(*value * 1000.0);
    // Past the 32-bit range is no reading, never a wrapped one.
    if (t <= static_cast<double>(kNoReading) || t > 2147483647.0) return kNoReading;
    return static_cast<std::int32_t>(t);
}

std::optional<Channel> channelOfSensor(std::int32_t sensor) {
    // 0x10003 maps to channel 3; anything below the base or past the last channel is a catalogue
    // handle.
    if (sensor < kChannelSensorBase || sensor - kChannelSensorBase >= kChannelCount) return std::nullopt;
    return static_cast<Channel>(sensor - kChannelSensorBase);
}

namespace {

// A channel read as its export reads it: RPM, whole degrees Celsius, mV.
// Thousandths of the unit: a voltage's millivolts are that already.
std::int32_t channelInThousandths(Source& source, Channel channel) {
    // A channel the source cannot measure is never read.
    if (!(source.channelMask() & (1u << static_cast<int>(channel)))) return kNoReading;
    const std::int16_t raw = source.read(channel);
    // Failures are read after read(), which sets them.
    if (source.readFailures() & (1u << static_cast<int>(channel))) return kNoReading;
    // An int16 times 1000 is at most 32767000, so this cannot overflow; 45 C becomes 45000.
    return isVoltage(channel) ? raw : static_cast<std::int32_t>(raw) * 1000;
}

}  // namespace

int readSensorsInto(Source& source, const std::int32_t* sensors, std::int32_t count, std::int32_t* values) {
    const auto& entries = source.catalog();
    // The catalogue's sensors in one read, as the source reads them; the
    // twelve each by itself, as their exports do.
    std::vector<int> wanted;
    for (std::int32_t i = 0; i < count; ++i)
        if (!channelOfSensor(sensors[i])) wanted.push_back(sensors[i]);
    // When every handle is a channel, readCatalog is not called.
    const auto read = wanted.empty() ? std::vector<std::optional<double>>() : source.readCatalog(wanted);
    int failed = 0;
    std::size_t next = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        if (const auto channel = channelOfSensor(sensors[i])) {
            values[i] = channelInThousandths(source, *channel);
        } else {
            const int index = sensors[i];
            // Negative or out-of-range indices still had a slot in wanted, so next advances for
            // them too, keeping read[next] aligned with the request order.
            const bool known = index >= 0 && static_cast<std::size_t>(index) < entries.size() && next < read.size();
            values[i] = known ? readingInThousandths(entries[static_cast<std::size_t>(index)].kind, read[next]) : kNoReading;
            ++next;
        }
        // Channel and catalogue failures are counted alike.
        if (values[i] == kNoReading) ++failed;
    }
    return failed;
}

namespace {

// What the channel measures, in the catalogue's words: the processor's own
// fan, temperature and core inputs, the board's the rest.
const char* deviceOf(Channel channel) {
    switch (channel) {
    case Channel::CpuFan:
    case Channel::CpuTemp:
    case Channel::In0:
    case Channel::In1: return "cpu";
    default: return "board";
    }
}

std::string twoPlaces(double v) { return fixed(v, 2); }

// The default threshold in the catalogue's form, and where it comes from.
std::pair<std::string, std::string> defaultOf(Channel channel, const ChannelDefault& d) {
    const ChannelRow& row = channelRow(channel);
    const bool system = d.origin == DefaultOrigin::System;
    // A System origin takes the row's system limits; any other origin takes the ones stored in d.
    const std::int32_t lower = system ? row.systemLower : d.lower, upper = system ? row.systemUpper : d.upper;
    std::string threshold;
    switch (kindOf(channel)) {
    // Fans check a minimum RPM, temperatures a maximum, and voltages a range in volts: 900 and
    // 1300 mV become "0.90..1.30".
    case ChannelKind::Fan: threshold = std::to_string(lower); break;
    case ChannelKind::Temp: threshold = std::to_string(upper); break;
    case ChannelKind::Volt: threshold = twoPlaces(lower / 1000.0) + ".." + twoPlaces(upper / 1000.0); break;
    }
    std::string why;
    switch (d.origin) {
    case DefaultOrigin::System: why = "system default"; break;
    case DefaultOrigin::Chip: why = "chip limit"; break;
    case DefaultOrigin::Today: why = "today's default"; break;
    }
    // Any detail in d.why follows its origin's words.
    if (!d.why.empty()) why += ": " + d.why;
    return {threshold, why};
}

}  // namespace

std::string channelCatalogText(Source& source, const ChannelDefaults& defaults) {
    const std::uint32_t mask = source.channelMask();
    const ChannelNotes targets = source.targets();
    std::string out;
    for (const ChannelRow& row : kChannels) {
        const auto i = static_cast<std::size_t>(row.channel);
        // Channels outside the mask get no line, so the line count varies by source.
        if (!(mask & (1u << i))) continue;
        const std::int32_t v = channelInThousandths(source, row.channel);
        const std::string value = v == kNoReading ? std::string("-") : fixed(v / 1000.0, row.kind == ChannelKind::Fan ? 0 : 3);
        const auto [threshold, why] = defaultOf(row.channel, defaults[i]);
        // Columns follow catalogText's order; there are no limits ("-") and watch is always
        // "watch".
        out += "channel\t" + std::to_string(kChannelSensorBase + static_cast<std::int32_t>(i)) + "\t" +
               std::string(row.name) + "\t" + kindWord(row.channel) + "\t" + deviceOf(row.channel) + "\t" +
               listField(row.description) + "\t" + listField(targets[i]) + "\t" + value + "\t-\t" + threshold +
               "\twatch\t" + listField(why) + "\n";
    }
    return out;
}

const std::vector<CatalogEntry>& Source::catalog() {
    // The base Source lists no entries, so every catalogue handle gives kNoReading.
    static const std::vector<CatalogEntry> none;
    return none;
}

std::vector<std::optional<double>> Source::readCatalog(const std::vector<int>& sensors) {
    // Returns one empty value per requested sensor, so the result stays index-aligned with the
    // request.
    return std::vector<std::optional<double>>(sensors.size());
}

}  // namespace zorv
