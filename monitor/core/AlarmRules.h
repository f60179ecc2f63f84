// How readings become warnings on a machine of today, beside the immediate
// rule of WarningRules.h that the 1997 board and the simulated board keep.
//
// A reading passes three steps, each written once here:
//
// 1. One bad sample is no reading (SampleHold). A reading the part cannot
//    have is held: the previous reading stays on the screen and nothing is
//    judged, until the next read confirms it. Real chips give such samples
//    now and then (a bus glitch, a tachometer pulse missed); a fault that
//    lasts is confirmed by the second read and judged from then on.
//      temperatures  a jump to 125 C or more, or below -55 C: past what a
//                    processor or a board sensor survives
//      fans          a drop to 0 RPM from a turning fan whose drive did not
//                    change (a drive that went to 0 stops the fan: no hold)
//      voltages      a drop to 0.0 V from a rail that had a voltage
// 2. Fans that stop by design (fanStopOf). A fan whose drive is off or below
//    its start duty and that reads 0 RPM is stopped, not failed: it does not
//    warn. Driven clearly above its start duty and at 0, it has stalled: it
//    warns once that has lasted kStallSeconds. A fan without a drive to read
//    keeps the immediate rule (0 RPM at or below its threshold warns).
// 3. On-delay and deadband (AlarmDelay), per channel kind. A condition warns
//    only once it has lasted the on-delay; a warning clears only once the
//    reading is back past its threshold by the deadband. 0 and 0 give the
//    immediate rule; the board's defaults are 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "ChannelCatalog.h"
#include "WarningRules.h"

namespace velmon {

// ---- 1. One bad sample -------------------------------------------------------

inline constexpr int kHighestPlausibleCelsius = 124;
inline constexpr int kLowestPlausibleCelsius = -55;

// Whether a sample is one the part cannot have, against the reading taken
// before (nothing before: the first reading, which is never held).
bool temperatureImplausible(std::optional<std::int16_t> before, std::int16_t celsius);
bool fanImplausible(std::optional<std::int16_t> before, std::int16_t rpm, std::optional<int> driveBefore,
                    std::optional<int> driveNow);
bool voltageImplausible(std::optional<float> before, float volts);

// Holds one implausible sample per channel until the next read.
class SampleHold {
public:
    // True when this sample is held: implausible, and the read before was not
    // held already. A second implausible read in a row is the confirmation.
    bool hold(bool implausible) {
        holding_ = implausible && !holding_;
        return holding_;
    }
    void reset() { holding_ = false; }
    [[nodiscard]] bool holding() const { return holding_; }

private:
    bool holding_ = false;
};

// ---- 2. Fans that stop by design -------------------------------------------------

// The duty (of 255) above which a fan is driven clearly past its start
// duty: about 25 %. Below it many fans do not start at all.
inline constexpr int kStartDuty = 64;
// How long a driven fan may stand before it has stalled: spin-up after a
// change of drive takes a second or two.
inline constexpr int kStallSeconds = 3;

enum class FanStop {
    None,      // turning, or no drive to read: the immediate rule
    ByDesign,  // 0 RPM with the drive off or below the start duty: stopped
    Stall,     // 0 RPM driven past the start duty: stalled
};
FanStop fanStopOf(std::int16_t rpm, std::optional<int> drive);

// ---- 3. On-delay and deadband ----------------------------------------------------

struct AlarmTiming {
    std::array<int, kChannelKinds> onDelay{};  // seconds, per ChannelKind
    std::int16_t fanDeadband = 0;             // RPM
    std::int16_t tempDeadband = 0;            // degrees Celsius
    float voltDeadband = 0.0F;                // volts

    bool operator==(const AlarmTiming&) const = default;
};
// The board's: off. A machine of today's: no chatter at a threshold, and a
// lasting fault still warns within a few seconds.
AlarmTiming boardTiming();
AlarmTiming todaysTiming();
// The ranges the settings accept; a value past them is clamped.
inline constexpr int kMaxOnDelay = 60;
inline constexpr int kMaxFanDeadband = 1000;
inline constexpr int kMaxTempDeadband = 20;
inline constexpr float kMaxVoltDeadband = 1.0F;
AlarmTiming clampTiming(const AlarmTiming& timing);

// Whether a reading the immediate rule calls normal is back past the deadband.
bool fanClearOf(std::int16_t rpm, std::int16_t threshold, std::int16_t deadband);
bool temperatureClearOf(std::int16_t celsius, std::int16_t threshold, std::int16_t deadband);
bool voltageClearOf(float volts, float upper, float lower, float deadband);

// One channel's on-delay. step() takes each read's verdict by the immediate
// rule and gives the verdict to act on.
class AlarmDelay {
public:
    // plain: the immediate rule's verdict; raised: the channel's alarm is up;
    // clearOfBand: the reading is back past the deadband; elapsed: seconds
    // since the channel's previous read; onDelay: seconds.
    Verdict step(Verdict plain, bool raised, bool clearOfBand, int elapsed, int onDelay);
    void reset() { age_.reset(); }
    // Seconds the condition has lasted, nothing while there is none.
    [[nodiscard]] std::optional<int> age() const { return age_; }

private:
    std::optional<int> age_;
};

}  // namespace velmon
