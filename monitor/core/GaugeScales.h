// The scales of the pages' gauges on a machine whose sensor library knows
// its chips: a fan dial that ends near the fan's speeds, a thermometer of
// 10 °C slots that reaches down to an idle reading, and rail readings with
// the decimals that tell them from their limits. The LM78 board and the
// simulated board keep the fixed scales.
#pragma once

#include <string>

namespace velmon {

// The fan dial's full scales, in RPM; the fixed dial ends at the last.
inline constexpr int kFanScales[] = {2500, 5000, 10000};
inline constexpr int kFixedFanScale = 10000;

// The smallest full scale on which both the speed and the threshold stand
// within the first 80 % of the dial: headroom for a fan that speeds up.
// Beyond every scale: the largest.
int fanFullScale(int speed, int threshold);

// Degrees Celsius per step of the thermometer (ten slots of five steps):
// 1 on the fixed scale, 2 on a machine's own.
inline constexpr int kFixedDegreesPerStep = 1;
inline constexpr int kMachineDegreesPerStep = 2;

// A temperature as a step of the scale that begins at base, whole steps
// toward minus infinity.
int gaugeSteps(int celsius, int base, int degreesPerStep);
// Back from a step of the scale to degrees Celsius.
int gaugeCelsius(int steps, int base, int degreesPerStep);

// The fewest decimals (1 to 3) at which a reading's text differs from each
// limit's text it differs from by a millivolt or more.
int voltDecimals(float volts, float upper, float lower);
// The reading in those decimals: "2.88" beside a limit of 2.9.
std::string fineVoltText(float volts, float upper, float lower);

}  // namespace velmon
