/*
 * Holds the page arithmetic for the fan dials, thermometer gauges and voltage bars as stateless
 * functions from readings or sizes to angles, pixel rows and text anchors. The fixed-scale dial
 * formulas are the base that the full-scale overloads fall back to. needleTip and needleWedge
 * build on the full-scale dialAngle, gaugePointerTop on gaugeSplit, and barStep on the truncating
 * quot.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmon::geometry {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Integer division and remainder that truncate toward zero, as the page
// arithmetic was written.
constexpr int quot(int a, int b) { return a / b; }
constexpr int rem(int a, int b) { return a % b; }

int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

DialCentre dialCentre(int width, int height) {
    DialCentre c;
    c.cx = static_cast<std::int16_t>(width / 2);
    c.cy = static_cast<std::int16_t>(roundHalfEven(height * 29.0 / 81.0));
    c.R = static_cast<std::int16_t>((width * 2) / 7);
    return c;
}

double dialAngle(int speed) {
    // The angle is 240 at speed 0 and falls 30 degrees per 1000 RPM: 10000 RPM gives -60, wrapped
    // to 300.
    double a = 240.0 - speed * 30.0 / 1000.0;
    if (a < 0) a += 360.0;
    return a;
}

double zoneStartAngle(int threshold) {
    double a = 241.0 - threshold * 30.0 / 1000.0;
    // Only thresholds below 34 RPM give more than 240; a threshold of 20 gives 240.4, which
    // becomes 239.4.
    if (a > 240.0) a -= 1.0;
    if (a < 0) a += 360.0;
    return a;
}

double dialAngle(int speed, int fullScale) {
    // A scale of 10000, zero or below takes the fixed formula, which also keeps the division below
    // from ever seeing zero.
    if (fullScale == kFixedDialScale || fullScale <= 0) return dialAngle(speed);
    double a = 240.0 - speed * 300.0 / fullScale;
    if (a < 0) a += 360.0;
    return a;
}

double zoneStartAngle(int threshold, int fullScale) {
    if (fullScale == kFixedDialScale || fullScale <= 0) return zoneStartAngle(threshold);
    // A threshold past the scale is taken as its end: 7000 on a 5000 scale gives 241 - 300 = -59,
    // wrapped to 301.
    double theta = 241.0 - std::min(threshold, fullScale) * 300.0 / fullScale;
    if (theta > 240.0) theta -= 1.0;
    if (theta < 0) theta += 360.0;
    return theta;
}

Point needleTip(const DialCentre& c, int speed, int fullScale) {
    const double phi = dialAngle(speed, fullScale) * kDegree;
    // The tip stops 8 pixels inside the radius. The sine is subtracted because rows grow downward
    // while the angle runs anticlockwise.
    const double d = c.R - 8;
    return {roundHalfEven(c.cx + d * std::cos(phi)), roundHalfEven(c.cy - d * std::sin(phi))};
}

PieAngles needleWedge(int speed, int fullScale) {
    // The wedge centres on the direction opposite the needle and spans 5 degrees either side:
    // speed 0 gives 240 - 185 = 55, up to 65.
    double a1 = dialAngle(speed, fullScale) - 180.0 - 5.0;
    if (a1 < 0) a1 += 360.0;
    double a2 = a1 + 10.0;
    if (a2 > 360.0) a2 -= 360.0;
    return {a1, a2};
}

std::array<int, 3> dialLefts(int fanCount) {
    switch (fanCount) {
        case 1: return {165, 0, 0};
        case 2: return {52, 266, 0};
        case 3: return {14, 161, 308};
        default: return {0, 0, 0};
    }
}

std::array<TextAnchor, 11> scaleNumberAnchors(int width, int height) {
    const double W = width, H = height;
    return {{
        {W * 22 / 90, H * 53 / 96},
        {W / 8, H * 43 / 96},
        {W / 15, H * 63 / 192},
        {W * 3 / 26, H * 19 / 96},
        {W * 7 / 30, H / 10},
        {W * 7 / 16, H / 20},
        {W * 31 / 48, H / 10},
        {W * 73 / 96, H * 20 / 96},
        {W * 13 / 16, H * 63 / 192},
        {W * 49 / 64, H * 44 / 96},
        {W * 29 / 48, H * 52 / 96},
    }};
}

TextAnchor rpmAnchor(int width, int height) { return {width * 74.0 / 192.0, height * 25.0 / 48.0}; }
TextAnchor x1000Anchor(int width, int height) { return {width * 34.0 / 96.0, height * 111.0 / 192.0}; }

int fanThresholdStep(int threshold, bool up) {
    const int next = threshold + (up ? 100 : -100);
    // Clamped at both ends, so 9950 stepped up gives 9999 and 50 stepped down gives 1.
    if (next > 9999) return 9999;
    if (next < 1) return 1;
    return next;
}

GaugeSplit gaugeSplit(int base, int threshold) {
    const int D = base + 50 - threshold;
    // D = -7 gives n = -1 and r = -2, since both truncate toward zero.
    return {D, quot(D, 5), rem(D, 5)};
}

int gaugePointerTop(int base, int threshold) {
    const GaugeSplit s = gaugeSplit(base, threshold);
    return 2 * s.D + 2 * s.n - 2;
}

RowSpan mercuryRows(int current, int base) {
    if (current < base) return {125, 125};
    const int d = current - base;
    // A distance that is a multiple of 5 counts one slot fewer. d = 5 gives q = 0 and a top of
    // 114; d = 6 gives q = 1 and a top of 110. A reading below base gives only row 125.
    const int q = (d % 5 == 0) ? d / 5 - 1 : d / 5;
    return {124 - 2 * d - 2 * q, 125};
}

BarStep barStep(int base, float volts) {
    const float top = static_cast<float>(base + 4);
    // Far beyond the scale every step is as far as any other; limiting the
    // count keeps the conversion to int defined for any float (and NaN).
    constexpr double kFar = 1e6;
    const double steps = static_cast<double>((top - volts) * 10.0f);
    const int t = roundHalfEven(std::isnan(steps) ? kFar : std::clamp(steps, -kFar, kFar));
    // The rounded step count splits into fives: t = 23 gives slot 4, step 3.
    const int s = quot(t, 5);
    return {t, s, t - 5 * s};
}

float voltsFromMillivolts(std::int16_t millivolts) { return static_cast<float>(millivolts) / 1000.0f; }

float roundVolts(float volts) {
    return static_cast<float>(std::floor((static_cast<double>(volts) + 0.05) * 10.0) / 10.0);
}

}  // namespace velmon::geometry
