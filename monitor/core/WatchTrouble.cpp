#include "WatchTrouble.h"

#include <array>
#include <cstdint>
#include <string>

#include "platform/ByteCursor.h"

namespace velmon {
namespace {

constexpr std::array<std::string_view, kChannelCount> kNames = {
    "cpu_fan", "power_fan", "chassis_fan", "cpu_temp", "mb_temp", "in0", "in1", "in2", "in3", "in4", "in5", "in6"};

}  // namespace

SensorPort::WatchTrouble parseWatchTrouble(std::string_view text) {
    SensorPort::WatchTrouble out;
    const platform::ByteSpan span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    platform::ByteCursor cur(span);
    while (cur.remaining() > 0) {
        std::string name, why;
        bool tab = false;
        while (auto b = cur.u8()) {
            if (*b == '\n') break;
            if (!tab && *b == '\t') {
                tab = true;
                continue;
            }
            std::string& field = tab ? why : name;
            if (field.size() >= kWhyLimit) continue;
            field.push_back(*b >= 0x20 && *b < 0x7f ? static_cast<char>(*b) : '?');
        }
        if (!tab || why.empty()) continue;
        if (name == "source") {
            out.source = why;
            continue;
        }
        for (std::size_t i = 0; i < kNames.size(); ++i)
            if (kNames[i] == name) out.channel[i] = why;
    }
    return out;
}

}  // namespace velmon
