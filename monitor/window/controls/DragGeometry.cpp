#include "DragGeometry.h"

#include "Geometry.h"

namespace velmon::geometry {
namespace {

// Integer division and remainder that truncate toward zero, as the page
// arithmetic was written.
constexpr int quot(int a, int b) { return a / b; }
constexpr int rem(int a, int b) { return a % b; }

// Snaps a marker move as both voltage drags do, then picks the row that
// lies on a step (Top congruent to 1 modulo 3) and converts it to volts.
VoltageDrag voltageFromDelta(int delta, int base) {
    const int m = rem(delta, 18);
    if (m >= 0 && m <= 3) delta = 18 * quot(delta, 18) + 4;
    else if (m == 17) delta = 18 * (quot(delta, 18) + 1) + 4;
    int top = delta;
    for (int candidate : {delta, delta - 1, delta - 2}) {
        if (((candidate % 3) + 3) % 3 == 1) {
            top = candidate;
            break;
        }
    }
    const int k = quot(top - 4, 3);
    const int g = k < 5 ? 0 : quot(k - 5, 6) + 1;
    const double volts = (base + 4) - 0.1 * k + 0.1 * g;
    return {top, static_cast<float>(volts)};
}

}  // namespace

std::optional<TemperatureDrag> temperatureDrag(int delta, int base) {
    if (delta < -2 || delta > 115) return std::nullopt;
    const int m = rem(delta, 12);
    if (m == 8 || m == 9) delta = 12 * quot(delta, 12) + 10;
    const int top = (delta % 2 == 0) ? delta : delta - 1;
    const int threshold = base + 50 - (top + 2) / 2 + quot(delta + 2, 12);
    return TemperatureDrag{top, threshold};
}

std::optional<VoltageDrag> voltageUpperDrag(int delta, int base, float lower) {
    const int limitUp = barStepTop(barStep(base, lower)) - 9;
    if (!(3 < delta && delta < limitUp)) return std::nullopt;
    return voltageFromDelta(delta, base);
}

std::optional<VoltageDrag> voltageLowerDrag(int delta, int base, float upper) {
    const BarStep u = barStep(base, upper);
    const int y = barSlotTop(u.slot);
    const int limitDn = u.step == 4 ? y + 21 : u.step == 2 ? y + 10 : y + 3 * u.step + 6;
    if (!(limitDn < delta && delta < 143)) return std::nullopt;
    return voltageFromDelta(delta, base);
}

}  // namespace velmon::geometry
