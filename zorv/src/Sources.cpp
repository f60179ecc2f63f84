#include <cstdlib>
#include <string_view>

#include "Source.h"

namespace zorv {
namespace {

class ZeroSource final : public Source {
public:
    std::int16_t read(Channel) override { return 0; }
    std::uint32_t channelMask() override { return 0; }
};

std::uint64_t simSeed() {
    if (const char* s = std::getenv("ZORV_SIM_SEED"); s && *s) return std::strtoull(s, nullptr, 10);
    return 1998;
}


bool hasPath(const std::string& name, std::string_view prefix) {
    return name.size() > prefix.size() && name.rfind(prefix, 0) == 0;
}

}  // namespace

bool isKnownSourceName(const std::string& name) {
    return name == "sim" || name == "hwmon" || hasPath(name, "sim:") || hasPath(name, "file:");
}

std::string unknownSourceText(const std::string& name, const std::string& origin) {
    std::string text = "Unknown sensor source \"" + name + "\"";
    if (!origin.empty()) text += " (from " + origin + ")";
    return text + ". The sources are: sim, sim:FILE, file:FILE, hwmon.";
}

std::unique_ptr<Source> makeSource(const std::string& name, const Config& config) {
    if (!isKnownSourceName(name)) return std::make_unique<ZeroSource>();
    if (name == "sim") return std::make_unique<SimSource>(simSeed(), steadyClock());
    if (name.rfind("sim:", 0) == 0) {
        const std::string scenario = readSmallFile(name.substr(4));
        return std::make_unique<SimSource>(simSeed(), steadyClock(), parseScenario(scenario),
                                           parseScenarioExtras(scenario));
    }
    if (name.rfind("file:", 0) == 0) return std::make_unique<FileSource>(name.substr(5));
    if (name == "hwmon") return makeHwmonSource(config);
    return std::make_unique<ZeroSource>();
}

}  // namespace zorv
