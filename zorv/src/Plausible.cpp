// Values a sensor cannot have. Chips answer an error code where they have no
// reading (a dead diode, an open input), and a monitor that took it for a
// temperature would either warn for ever or never: it is no reading.
#include <cmath>
#include <cstdio>

#include "Source.h"

namespace zorv {
namespace {

// Temperature codes of the common chips: -128 and 127 (8-bit registers at
// their ends) and 255 (an all-ones register read as unsigned).
constexpr double kTempCodes[] = {-128.0, 127.0, 255.0};
// No sensor on a PC board reads below -55 C, and no part works above 150 C.
constexpr double kTempLowest = -55.0, kTempHighest = 150.0;
// 0xFFFF: a fan counter that overflowed, the driver's "no fan" code.
constexpr double kFanCode = 65535.0;
constexpr double kFanFastest = 30000.0;
constexpr double kVoltsLargest = 100.0;

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

std::string implausibleWhy(Channel channel, double value) {
    if (std::isnan(value) || std::isinf(value)) return "reads no number";
    if (kindOf(channel) == ChannelKind::Fan) {
        if (value == kFanCode) return "stuck at 65535 RPM";
        if (value < 0 || value > kFanFastest) return "reads " + number(value) + " RPM, no fan turns so";
        return {};
    }
    if (kindOf(channel) == ChannelKind::Temp) {
        for (double code : kTempCodes)
            if (std::fabs(value - code) < 0.001) return "stuck at " + number(code) + " C";
        if (value < kTempLowest || value > kTempHighest) return "reads " + number(value) + " C, no sensor measures so";
        return {};
    }
    if (std::fabs(value) > kVoltsLargest) return "reads " + number(value) + " V, no input measures so";
    return {};
}

std::optional<double> Source::judged(Channel channel, std::optional<double> value) {
    auto& why = stuck_[static_cast<std::size_t>(channel)];
    why.clear();
    if (value) why = implausibleWhy(channel, *value);
    const bool ok = value.has_value() && why.empty();
    noteRead(channel, ok);
    return ok ? value : std::nullopt;
}

}  // namespace zorv
