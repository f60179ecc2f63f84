// Digits= of [Tray] as the user may have typed it, and any float as the
// icon's digits: every choice but Off writes back to text that reads the
// same, and the icon never gets more than three glyphs of "-0123456789".
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "ExtraSensors.h"
#include "SensorHealth.h"
#include "TrayReadout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmon;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TrayDigitsChoice choice = parseTrayDigits(text);
    if (choice.mode != TrayDigitsChoice::Mode::Off && parseTrayDigits(trayDigitsText(choice)) != choice) std::abort();

    const auto shownWell = [](const std::string& digits) {
        return digits.size() <= 3 && digits.find_first_not_of("-0123456789") == std::string::npos;
    };
    if (size >= sizeof(float)) {
        float celsius = 0.0F;
        std::memcpy(&celsius, data, sizeof celsius);
        if (!shownWell(digitsOf(celsius))) std::abort();
    }
    // A machine whose readings are the input's bytes, with nothing failed.
    ChannelWatch watch;
    ChannelReadings readings;
    for (std::size_t g = 0; g < readings.temp.size() && 2 * g + 1 < size; ++g)
        readings.temp[g] = static_cast<std::int16_t>(data[2 * g] | (data[2 * g + 1] << 8));
    const SensorHealth health;
    const ExtraChannels extras;
    if (!shownWell(trayDigits(choice, {watch, readings, health, extras}))) std::abort();
    return 0;
}
