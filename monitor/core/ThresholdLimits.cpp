/*
 * Turns threshold text from the settings into numbers that lie within what each page's dial, gauge
 * or bar shows. Every path parses with parseDecimal and clamps to the range. storedNumber also
 * reports how the text was taken, while the typed helpers return only the value or the fallback.
 */
#include "ThresholdLimits.h"

#include <algorithm>
#include <cmath>

#include "SettingsStore.h"

namespace velmon {
namespace {

std::optional<double> clamped(const std::optional<std::string>& text, ThresholdRange range) {
    if (!text) return std::nullopt;
    const auto v = parseDecimal(*text);
    if (!v) return std::nullopt;
    return std::clamp(*v, range.low, range.high);
}

// The second clamp keeps a rounded value inside a range whose ends are not whole numbers.
std::int16_t wholeIn(const std::optional<std::string>& text, ThresholdRange range, std::int16_t fallback) {
    const auto v = clamped(text, range);
    // Halves to even, as the integer conversion of the settings does.
    return v ? static_cast<std::int16_t>(std::clamp(std::nearbyint(*v), range.low, range.high)) : fallback;
}

}  // namespace

StoredNumber storedNumber(const std::optional<std::string>& text, ThresholdRange range, double fallback, bool whole) {
    if (!text) return {fallback, fallback, StoredAs::Missing};
    const auto v = parseDecimal(*text);
    if (!v) return {fallback, fallback, StoredAs::Unreadable};
    double taken = std::clamp(*v, range.low, range.high);
    if (whole) taken = std::clamp(std::nearbyint(taken), range.low, range.high);
    // written keeps the number before clamping, so a caller can show what the file said: 12000 in
    // the fan range gives value 10000, written 12000, Clamped.
    return {taken, *v, (*v < range.low || *v > range.high) ? StoredAs::Clamped : StoredAs::Taken};
}

ThresholdRange fanThresholdRange() { return {0, 10000}; }
// With the default span of 50 and a base of 20, a temperature threshold runs from 21 to 70.
ThresholdRange temperatureThresholdRange(int gaugeBase, int span) { return {gaugeBase + 1.0, gaugeBase + double(span)}; }
ThresholdRange voltageThresholdRange(int scaleBase) { return {scaleBase + 0.1, scaleBase + 4.0}; }

std::int16_t fanThresholdFrom(const std::optional<std::string>& text, std::int16_t fallback) {
    return wholeIn(text, fanThresholdRange(), fallback);
}

std::int16_t temperatureThresholdFrom(const std::optional<std::string>& text, int gaugeBase, std::int16_t fallback,
                                      int span) {
    return wholeIn(text, temperatureThresholdRange(gaugeBase, span), fallback);
}

float voltageThresholdFrom(const std::optional<std::string>& text, int scaleBase, float fallback) {
    const auto v = clamped(text, voltageThresholdRange(scaleBase));
    return v ? static_cast<float>(*v) : fallback;
}

}  // namespace velmon
