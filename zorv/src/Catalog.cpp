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
    return r.ec == std::errc() ? std::string(text, r.ptr) : std::string("-");
}

}  // namespace

std::string listField(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return out.empty() ? std::string("-") : out;
}

std::string catalogNumber(double value, int decimals) {
    if (!std::isfinite(value)) return "-";
    std::string s = fixed(value, decimals);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? std::string("0") : s;
}

std::string catalogText(const std::vector<CatalogEntry>& entries, const std::vector<std::optional<double>>& values) {
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CatalogEntry& e = entries[i];
        const std::optional<double> v = i < values.size() ? values[i] : std::nullopt;
        std::string value = "-";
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
    const double t = std::nearbyint(*value * 1000.0);
    // Past the 32-bit range is no reading, never a wrapped one.
    if (t <= static_cast<double>(kNoReading) || t > 2147483647.0) return kNoReading;
    return static_cast<std::int32_t>(t);
}

int readSensorsInto(Source& source, const std::int32_t* sensors, std::int32_t count, std::int32_t* values) {
    const auto& entries = source.catalog();
    const std::vector<int> wanted(sensors, sensors + count);
    const auto read = source.readCatalog(wanted);
    int failed = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const int index = wanted[i];
        const bool known = index >= 0 && static_cast<std::size_t>(index) < entries.size() && i < read.size();
        values[i] = known ? readingInThousandths(entries[static_cast<std::size_t>(index)].kind, read[i]) : kNoReading;
        if (values[i] == kNoReading) ++failed;
    }
    return failed;
}

const std::vector<CatalogEntry>& Source::catalog() {
    static const std::vector<CatalogEntry> none;
    return none;
}

std::vector<std::optional<double>> Source::readCatalog(const std::vector<int>& sensors) {
    return std::vector<std::optional<double>>(sensors.size());
}

}  // namespace zorv
