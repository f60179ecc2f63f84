// Arbitrary text as a readings file, a scenario, a zorv.conf, a sysfs value
// and a driver's label in a catalogue line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "HwmonCatalog.h"
#include "KeptFile.h"
#include "Source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int i = 0; i < zorv::kChannelCount; ++i) (void)zorv::readingFromText(text, static_cast<zorv::Channel>(i));
    (void)zorv::parseScenario(text);
    (void)zorv::parseScenarioExtras(text);
    for (const auto& e : zorv::hwmon::buildCatalog(zorv::hwmon::sensorFactsFromText(text)))
        if (e.watch != "watch" && e.watch != "show" && e.watch != "junk") std::abort();
    // A label is the driver's or the user's bytes: the line stays one line of twelve fields.
    const std::string line = zorv::catalogText({{"c/temp1", "temp", "other", std::string(text), std::string(text), {}, {}, "show", {}}}, {});
    if (std::count(line.begin(), line.end(), '\n') != 1 || std::count(line.begin(), line.end(), '\t') != 11) std::abort();
    (void)zorv::parseKeyValues(text);
    (void)zorv::hwmon::sysfsNumber(text);
    return 0;
}
