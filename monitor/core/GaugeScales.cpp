/*
 * Works out the gauge figures for a machine's own scales: the fan dial's full scale, the mapping
 * between degrees and thermometer steps, and how many decimals a rail reading needs beside its
 * limits. fanFullScale walks kFanScales from the smallest up. gaugeSteps and gaugeCelsius undo
 * each other at step edges. fineVoltText asks voltDecimals for a count and hands the one-decimal
 * case to the shared voltText rounding.
 */
#include "GaugeScales.h"

#include "Geometry.h"
#include "Texts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>

namespace velmon {
namespace {

// Truncating division, less one when the remainder is nonzero and the signs differ, so the
// quotient goes toward minus infinity: floorDiv(-3, 2) is -1 - 1 = -2.
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

std::string fixed(float v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    // "-0.0" is a zero like any other.
    std::string s(buf);
    // Text made only of minus signs, zeros and points is a zero, and only then is the leading
    // minus dropped, so -0.04 at one decimal gives "0.0".
    if (s.find_first_not_of("-0.") == std::string::npos && s.front() == '-') s.erase(0, 1);
    return s;
}

}  // namespace

int fanFullScale(int speed, int threshold) {
    const int need = std::max(speed, threshold);
    for (const int full : kFanScales) {
        // need * 5 <= full * 4 is "need is at most 80 % of full" in integers: a speed of 2100
        // gives 10500, which fails against 2500 (10000) and fits 5000.
        if (need * 5 <= full * 4) return full;
    }
    return kFanScales[std::size(kFanScales) - 1];
}

int gaugeSteps(int celsius, int base, int degreesPerStep) {
    if (degreesPerStep <= 1) return celsius;
    // gaugeSteps(37, 20, 2) is 20 + floorDiv(17, 2) = 28, and gaugeCelsius(28, 20, 2) gives back
    // 36, the lower edge of that step.
    return base + floorDiv(celsius - base, degreesPerStep);
}

int gaugeCelsius(int steps, int base, int degreesPerStep) {
    if (degreesPerStep <= 1) return steps;
    return base + (steps - base) * degreesPerStep;
}

int voltDecimals(float volts, float upper, float lower) {
    if (!std::isfinite(volts)) return 1;
    int decimals = 1;
    for (const float limit : {upper, lower}) {
        // The number of decimals only grows across the two limits, so the result tells the reading
        // from both; a limit within half a millivolt cannot be told apart at three decimals
        // either.
        if (!std::isfinite(limit) || std::fabs(volts - limit) < 0.0005F) continue;
        while (decimals < 3 && fixed(volts, decimals) == fixed(limit, decimals)) ++decimals;
    }
    return decimals;
}

std::string fineVoltText(float volts, float upper, float lower) {
    const int decimals = voltDecimals(volts, upper, lower);
    // One decimal is the rounding every other text of the reading uses.
    if (decimals == 1) return voltText(geometry::roundVolts(volts));
    return fixed(volts, decimals);
}

}  // namespace velmon
