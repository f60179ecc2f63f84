/*
 * Turns the rules of the three steps into small pure functions and one stateful class. The
 * plausibility checks weigh a sample against the reading before it; fanStopOf sorts a 0-RPM fan by
 * its drive duty; the clear-of functions measure how far a reading is past its threshold against a
 * deadband. AlarmDelay::step keeps each channel's age to apply the on-delay, and clampTiming
 * bounds the timing settings before they are used.
 */
#include "AlarmRules.h"

#include <algorithm>

namespace velmon {
namespace {

// Rounded volts sit on 0.1 V steps; a deadband of 0.05 V must not miss by a float's ulp.
constexpr float kVoltSlack = 1e-4F;

bool plausibleCelsius(int c) { return c >= kLowestPlausibleCelsius && c <= kHighestPlausibleCelsius; }

}  // namespace

bool temperatureImplausible(std::optional<std::int16_t> before, std::int16_t celsius) {
    // Only a move from plausible to implausible counts: 60 then 127 is true, 127 then 127 is
    // false, so a lasting fault gets judged.
    return before && plausibleCelsius(*before) && !plausibleCelsius(celsius);
}

bool fanImplausible(std::optional<std::int16_t> before, std::int16_t rpm, std::optional<int> driveBefore,
                    std::optional<int> driveNow) {
    // The optionals compare equal when both are empty, so a fan with no drive reading that drops
    // from 1200 to 0 is held too.
    return before && *before > 0 && rpm == 0 && driveBefore == driveNow;
}

bool voltageImplausible(std::optional<float> before, float volts) {
    return before && *before != 0.0F && volts == 0.0F;
}

FanStop fanStopOf(std::int16_t rpm, std::optional<int> drive) {
    if (rpm != 0 || !drive) return FanStop::None;
    // The boundary belongs to ByDesign: a duty of 64 gives ByDesign, 65 gives Stall.
    return *drive > kStartDuty ? FanStop::Stall : FanStop::ByDesign;
}

AlarmTiming boardTiming() { return {}; }

AlarmTiming todaysTiming() {
    AlarmTiming t;
    t.onDelay = {3, 3, 3};
    t.fanDeadband = 100;
    t.tempDeadband = 2;
    t.voltDeadband = 0.05F;
    return t;
}

AlarmTiming clampTiming(const AlarmTiming& timing) {
    AlarmTiming t = timing;
    for (int& d : t.onDelay) d = std::clamp(d, 0, kMaxOnDelay);
    t.fanDeadband = static_cast<std::int16_t>(std::clamp<int>(t.fanDeadband, 0, kMaxFanDeadband));
    t.tempDeadband = static_cast<std::int16_t>(std::clamp<int>(t.tempDeadband, 0, kMaxTempDeadband));
    // NaN fails every comparison: it becomes 0.
    t.voltDeadband = t.voltDeadband > 0.0F ? std::min(t.voltDeadband, kMaxVoltDeadband) : 0.0F;
    return t;
}

bool fanClearOf(std::int16_t rpm, std::int16_t threshold, std::int16_t deadband) {
    // Computed in int so the difference cannot wrap. With threshold 2800 and deadband 100, 2900
    // clears and 2899 does not.
    return static_cast<int>(rpm) - threshold >= deadband;
}

bool temperatureClearOf(std::int16_t celsius, std::int16_t threshold, std::int16_t deadband) {
    // With threshold 80 and deadband 2, 78 clears and 79 does not.
    return static_cast<int>(threshold) - celsius >= deadband;
}

bool voltageClearOf(float volts, float upper, float lower, float deadband) {
    // Both margins must reach the deadband. The slack lets a margin such as 3.25 minus 3.2, which
    // float arithmetic may leave just under 0.05, still count.
    return volts - lower >= deadband - kVoltSlack && upper - volts >= deadband - kVoltSlack;
}

Verdict AlarmDelay::step(Verdict plain, bool raised, bool clearOfBand, int elapsed, int onDelay) {
    switch (plain) {
    case Verdict::Unjudged: return Verdict::Unjudged;
    case Verdict::Warning:
        // An alarm already up stays up and its age is not advanced.
        if (raised) return Verdict::Warning;
        // The first warning read sets age 0, and later ones add elapsed (a negative elapsed counts
        // as 0). With onDelay 3 and reads one second apart, the ages are 0, 1, 2, 3 and the fourth
        // read warns; onDelay 0 warns on the first.
        age_ = age_ ? *age_ + std::max(elapsed, 0) : 0;
        return *age_ >= onDelay ? Verdict::Warning : Verdict::Unjudged;
    case Verdict::Normal:
        // Any normal read restarts the on-delay, so the condition must last without a break.
        age_.reset();
        return raised && !clearOfBand ? Verdict::Warning : Verdict::Normal;
    }
    return Verdict::Unjudged;
}

}  // namespace velmon
