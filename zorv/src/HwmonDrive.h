// What drives a fan: the chip's pwmN beside its fanN, read from sysfs, since
// libsensors has no pwm features. Drivers pair pwmN with fanN (nct6775, it87,
// amdgpu, thinkpad_acpi, dell_smm); a fan without its pwmN has no drive known.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorv::hwmon {

// The duty a fan's drive gives it, 0 (off) to 255 (full):
//   pwmN                         the duty as the driver reads it back
//   pwmN_enable 0                no speed control: the fan runs at full speed
//   amdgpu's zero-RPM mode on    (device/gpu_od/fan_ctrl/fan_zero_rpm_enable)
//                                with the firmware in control: the card may
//                                stop the fan whatever pwm1 says, so 0
// Nothing when the folder has no readable pwmN for fanN.
std::optional<int> readFanDrive(const std::string& chipFolder, int fanNumber);
// The same with the files' text read by readText (empty when unreadable).
std::optional<int> readFanDrive(const std::string& chipFolder, int fanNumber,
                                const std::function<std::string(const std::string&)>& readText);

// The last whole number in a sysfs file's text ("2\n", or amdgpu's
// "FAN_ZERO_RPM_ENABLE:\n1\n"), at most 1000000; nothing when there is none.
std::optional<long> lastNumberIn(std::string_view text);

// N of "fanN"; nothing for another feature name.
std::optional<int> fanNumberOf(const std::string& feature);

}  // namespace zorv::hwmon
