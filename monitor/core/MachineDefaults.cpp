/*
 * Turns the sensor library's answers for each channel into default thresholds and temperature
 * gauge bases. Each present channel's answer is range-checked for its kind and stored with its
 * origin. Any answer whose origin is not System switches on the machine's own scales. Gauge bases
 * are set only after every channel has been seen, because any channel can turn on ownScales.
 */
#include "MachineDefaults.h"

#include <cmath>

namespace velmon {
namespace {

constexpr int kFanMin = 1, kFanMax = 9999;  // the spin control's range
constexpr int kTempMin = 1, kTempMax = 150;
constexpr int kScaleSpan = 50;              // ten slots of 5 °C
constexpr int kRoomAbove = 2;

// Millivolts to the 0.1 V steps the bars and their markers move in.
float voltsDown(std::int32_t mv) { return static_cast<float>(std::floor(mv / 100.0)) / 10.0F; }
float voltsUp(std::int32_t mv) { return static_cast<float>(std::ceil(mv / 100.0)) / 10.0F; }

}  // namespace

int gaugeBaseFor(int gauge, int defaultThreshold) {
    if (gauge < 0 || gauge >= kTempCount) return 0;
    // Example: base 30 and default 85. Since 85 > 78, the base becomes 40; 85 > 88 fails, so it
    // stays at 40. The loop also stops once the base reaches kTempMax.
    int base = kGaugeBase[static_cast<std::size_t>(gauge)];
    while (defaultThreshold > base + kScaleSpan - kRoomAbove && base < kTempMax) base += 10;
    return base;
}

int machineGaugeBaseFor(int defaultThreshold) {
    int base = 0;
    while (defaultThreshold > base + 2 * kScaleSpan - kRoomAbove && base < kTempMax) base += 10;
    return base;
}

MachineDefaults machineDefaults(SensorPort& sensor, const ChannelPresence& presence) {
    MachineDefaults out;
    for (int c = 0; c < kChannelCount; ++c) {
        const auto channel = static_cast<SensorChannel>(c);
        if (!presence.present(channel)) continue;
        const auto answer = sensor.channelDefault(channel);
        if (!answer) continue;
        const auto i = static_cast<std::size_t>(c);
        if (kindOf(channel) == ChannelKind::Fan) {
            // A rejected answer skips the whole channel, so its threshold, origin and effect on
            // ownScales all stay at their defaults.
            if (answer->lower < kFanMin || answer->lower > kFanMax) continue;
            out.thresholds.fan[i] = static_cast<std::int16_t>(answer->lower);
        } else if (kindOf(channel) == ChannelKind::Temperature) {
            if (answer->upper < kTempMin || answer->upper > kTempMax) continue;
            out.thresholds.temp[indexOf(channel)] = static_cast<std::int16_t>(answer->upper);
        } else {
            // The band is widened outward to a tenth of a volt: 1234 mV gives 1.2 as the lower end
            // and 1.3 as the upper end.
            const float lower = voltsDown(answer->lower), upper = voltsUp(answer->upper);
            if (!(lower < upper) || std::fabs(lower) > 30.0F || std::fabs(upper) > 30.0F) continue;
            out.thresholds.volDn[indexOf(channel)] = lower;
            out.thresholds.volUp[indexOf(channel)] = upper;
        }
        out.origin[i] = answer->origin;
        if (answer->origin != DefaultOrigin::System) out.ownScales = true;
    }
    // With own scales every gauge gets step 2 and a base counted from 0 °C. Otherwise each gauge
    // keeps step 1 and its system base, raised as needed.
    for (int g = 0; g < kTempCount; ++g) {
        const auto k = static_cast<std::size_t>(g);
        if (out.ownScales) {
            out.gaugeStep[k] = 2;
            out.gaugeBase[k] = machineGaugeBaseFor(out.thresholds.temp[k]);
        } else {
            out.gaugeBase[k] = gaugeBaseFor(g, out.thresholds.temp[k]);
        }
    }
    return out;
}

}  // namespace velmon
