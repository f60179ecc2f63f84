#include "SensorList.h"

#include <cstdio>

#include "Catalog.h"

namespace zorv {
namespace {

std::string number(const std::optional<double>& value) {
    if (!value) return "-";
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", *value);
    return text;
}

}  // namespace

std::vector<SensorInfo> Source::sensors() {
    std::vector<SensorInfo> out;
    const std::uint32_t mask = channelMask();
    for (int i = 0; i < kChannelCount; ++i) {
        if (!(mask & (1u << i))) continue;
        const auto c = static_cast<Channel>(i);
        const double raw = read(c);
        out.push_back({kindWord(c), "", std::string(channelName(c)), std::string(channelRow(c).description),
                       isVoltage(c) ? raw / 1000.0 : raw, std::string(channelName(c))});
    }
    return out;
}

ChannelStates Source::channelStates() {
    ChannelStates out;
    const std::uint32_t mask = channelMask();
    for (int i = 0; i < kChannelCount; ++i) {
        auto& s = out[static_cast<std::size_t>(i)];
        if (mask & (1u << i)) s.target = channelName(static_cast<Channel>(i));
        else s.why = "not in this source";
    }
    return out;
}

std::string sensorListText(const std::string& sourceName, Source& source, const Config& config,
                           const std::string& savePath) {
    std::string out = "source\t" + listField(sourceName) + "\t" + (source.mapsSensors() ? "real" : "other") + "\n";
    out += "config\t" + listField(savePath) + "\n";
    for (const SensorInfo& s : source.sensors()) {
        out += "sensor\t" + listField(s.kind) + "\t" + listField(s.chip.empty() ? sourceName : s.chip) + "\t" +
               listField(s.feature) + "\t" + listField(s.label) + "\t" + number(s.value) + "\t" + listField(s.channel) + "\n";
    }
    const ChannelStates states = source.channelStates();
    for (int i = 0; i < kChannelCount; ++i) {
        const auto c = static_cast<Channel>(i);
        const auto choice = config.get(channelName(c));
        const auto& state = states[static_cast<std::size_t>(i)];
        out += "channel\t" + std::string(channelName(c)) + "\t" + listField(choice && !choice->empty() ? *choice : "auto") +
               "\t" + listField(state.target) + "\t" + listField(state.why) + "\n";
    }
    return out;
}

std::size_t wholeLinesWithin(const std::string& text, std::size_t size) {
    if (size == 0) return 0;
    if (text.size() < size) return text.size();
    const std::size_t end = text.rfind('\n', size - 2);
    return end == std::string::npos || size < 2 ? 0 : end + 1;
}

}  // namespace zorv
