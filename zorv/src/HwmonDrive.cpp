/*
 * Works out a fan's duty (0 to 255) from its pwmN, pwmN_enable and amdgpu's zero-RPM file. Numbers
 * are taken from each file's text with lastNumberIn, and the overload with readText lets tests
 * supply file text.
 */
#include "HwmonDrive.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "Source.h"

namespace zorv::hwmon {

std::optional<long> lastNumberIn(std::string_view text) {
    std::optional<long> out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Signs and other characters are skipped, so "-5" reads as 5. Each later run of digits
        // replaces out.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        long v = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            // The cap applies at each digit, so a long run cannot overflow long.
            v = std::min(v * 10 + (text[i] - '0'), 1000000L);
            ++i;
        }
        out = v;
    }
    return out;
}

std::optional<int> fanNumberOf(const std::string& feature) {
    constexpr std::string_view prefix = "fan";
    if (feature.size() <= prefix.size() || feature.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    int n = 0;
    for (std::size_t i = prefix.size(); i < feature.size(); ++i) {
        // "fan12" gives 12. The n > 99 test rejects a fourth digit, so "fan1000" and "fan1_input"
        // give nothing.
        if (!std::isdigit(static_cast<unsigned char>(feature[i])) || n > 99) return std::nullopt;
        n = n * 10 + (feature[i] - '0');
    }
    return n;
}

std::optional<int> readFanDrive(const std::string& chipFolder, int fanNumber) {
    return readFanDrive(chipFolder, fanNumber, [](const std::string& path) { return readSmallFile(path); });
}

std::optional<int> readFanDrive(const std::string& chipFolder, int fanNumber,
                                const std::function<std::string(const std::string&)>& readText) {
    if (chipFolder.empty() || fanNumber < 1) return std::nullopt;
    auto lastNumber = [&](const std::string& path) { return lastNumberIn(readText(path)); };
    const std::string pwm = chipFolder + "/pwm" + std::to_string(fanNumber);
    const auto duty = lastNumber(pwm);
    if (!duty) return std::nullopt;
    const auto enable = lastNumber(pwm + "_enable");
    // A duty must be readable before enable matters: with no pwmN file there is no drive, even if
    // pwmN_enable exists.
    if (enable && *enable == 0) return 255;
    const auto zeroRpm = lastNumber(chipFolder + "/device/gpu_od/fan_ctrl/fan_zero_rpm_enable");
    // Example: pwm1 "80", enable "2" and zero-RPM "1" give 0. With enable "1" (manual) the result
    // is 80.
    if (zeroRpm && *zeroRpm == 1 && (!enable || *enable != 1)) return 0;
    return static_cast<int>(std::clamp<long>(*duty, 0, 255));
}

}  // namespace zorv::hwmon
