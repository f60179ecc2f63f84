#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>

#include "platform/Files.h"
#include "Source.h"

namespace zorv {
namespace {

std::uint64_t splitmix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double unit(std::uint64_t& state) { return static_cast<double>(splitmix(state) >> 11) * 0x1.0p-53; }

// The extras a scenario may offer: an idle card and drive, drifting well
// below their drivers' limits (crit 100 C, max 84.85 C).
struct ExtraNominal {
    std::string_view key;
    double centre, amplitude;
};
constexpr std::array<ExtraNominal, SimSource::kExtraCount> kExtras = {{{"gpu_edge", 46, 3}, {"nvme", 38, 2}}};

CatalogEntry extraEntry(SimSource::Extra e) {
    if (e == SimSource::Extra::GpuEdge)
        return {"amdgpu-pci-0300/temp1", "temp", "gpu", "GPU edge", "edge", "crit=100", "100", "watch",
                "crit 100 C from amdgpu"};
    return {"nvme-pci-0100/temp1", "temp", "drive", "NVMe drive", "Composite", "max=84.85,crit=84.85", "84.85",
            "watch", "max 84.85 C from the drive"};
}

}  // namespace

Clock steadyClock() {
    const auto start = std::chrono::steady_clock::now();
    return [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

SimSource::SimSource(std::uint64_t seed, Clock clock, std::vector<ScriptedValue> script,
                     std::vector<ScriptedExtra> extras)
    : clock_(std::move(clock)), script_(std::move(script)), extraScript_(std::move(extras)) {
    std::uint64_t state = seed;
    auto draw = [&](Wave& w) {
        w.phase1 = unit(state) * 2 * std::numbers::pi;
        w.phase2 = unit(state) * 2 * std::numbers::pi;
        w.period1 = 180 + unit(state) * 420;  // minutes, not seconds: a slow drift
        w.period2 = 40 + unit(state) * 80;
    };
    // The twelve's waves first: the same seed gives the twelve the same values with or without extras.
    for (auto& w : waves_) draw(w);
    for (auto& w : extraWaves_) draw(w);
    for (int i = 0; i < kExtraCount; ++i) {
        const auto e = static_cast<Extra>(i);
        for (const auto& s : extraScript_)
            if (s.extra == e) {
                offered_.push_back(e);
                catalog_.push_back(extraEntry(e));
                break;
            }
    }
}

double SimSource::simulated(Extra extra, double t) const {
    const auto i = static_cast<std::size_t>(extra);
    const Wave& w = extraWaves_[i];
    const double drift = 0.7 * std::sin(2 * std::numbers::pi * t / w.period1 + w.phase1) +
                         0.3 * std::sin(2 * std::numbers::pi * t / w.period2 + w.phase2);
    return std::round((kExtras[i].centre + kExtras[i].amplitude * drift) * 1000) / 1000;
}

std::vector<std::optional<double>> SimSource::readCatalog(const std::vector<int>& sensors) {
    const double t = clock_();
    std::vector<std::optional<double>> out(sensors.size());
    for (std::size_t k = 0; k < sensors.size(); ++k) {
        const int index = sensors[k];
        if (index < 0 || static_cast<std::size_t>(index) >= offered_.size()) continue;
        const Extra e = offered_[static_cast<std::size_t>(index)];
        const ScriptedExtra* current = nullptr;
        for (const auto& s : extraScript_)
            if (s.extra == e && s.atSecond <= t && (!current || s.atSecond >= current->atSecond)) current = &s;
        out[k] = current && !std::isnan(current->value) ? current->value : simulated(e, t);
    }
    return out;
}

std::int16_t SimSource::simulated(Channel channel, double t) const {
    const auto i = static_cast<std::size_t>(channel);
    const Wave& w = waves_[i];
    const double drift = 0.7 * std::sin(2 * std::numbers::pi * t / w.period1 + w.phase1) +
                         0.3 * std::sin(2 * std::numbers::pi * t / w.period2 + w.phase2);
    const ChannelRow& row = channelRow(channel);
    return clamp16(row.simCentre + row.simDrift * drift);
}

std::int16_t SimSource::read(Channel channel) {
    const double t = clock_();
    const ScriptedValue* current = nullptr;
    for (const auto& s : script_)
        if (s.channel == channel && s.atSecond <= t && (!current || s.atSecond >= current->atSecond)) current = &s;
    return current ? current->value : simulated(channel, t);
}

namespace {

// A scenario line's key, "SECONDS NAME": the time, a finite number, and the name.
struct ScenarioKey {
    double seconds = 0;
    std::string_view name;
};

std::optional<ScenarioKey> scenarioKey(std::string_view key) {
    const std::size_t space = key.find_first_of(" \t");
    if (space == std::string_view::npos) return std::nullopt;
    const std::string at(platform::trimBlanks(key.substr(0, space)));
    char* end = nullptr;
    const double seconds = std::strtod(at.c_str(), &end);
    if (end == at.c_str() || *end != '\0' || !std::isfinite(seconds)) return std::nullopt;
    return ScenarioKey{seconds, platform::trimBlanks(key.substr(space + 1))};
}

}  // namespace

std::vector<SimSource::ScriptedValue> parseScenario(std::string_view text) {
    std::vector<SimSource::ScriptedValue> out;
    for (const auto& [key, value] : parseKeyValues(text)) {
        const auto k = scenarioKey(key);
        if (!k) continue;
        const auto channel = channelFromName(k->name);
        if (!channel) continue;
        const std::string line = std::string(channelName(*channel)) + " = " + value;
        out.push_back({k->seconds, *channel, readingFromText(line, *channel)});
    }
    return out;
}

std::vector<SimSource::ScriptedExtra> parseScenarioExtras(std::string_view text) {
    std::vector<SimSource::ScriptedExtra> out;
    for (const auto& [key, value] : parseKeyValues(text)) {
        const auto k = scenarioKey(key);
        if (!k) continue;
        int which = -1;
        for (int i = 0; i < SimSource::kExtraCount; ++i)
            if (kExtras[static_cast<std::size_t>(i)].key == k->name) which = i;
        if (which < 0) continue;
        const double seconds = k->seconds;
        // '.' whatever the locale; "drift": the simulated value from then on.
        const std::string_view v = platform::trimBlanks(value);
        if (v == "drift") {
            out.push_back({seconds, static_cast<SimSource::Extra>(which), std::numeric_limits<double>::quiet_NaN()});
            continue;
        }
        double degrees = 0;
        const auto r = std::from_chars(v.data(), v.data() + v.size(), degrees);
        if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(degrees)) continue;
        out.push_back({seconds, static_cast<SimSource::Extra>(which), degrees});
    }
    return out;
}

}  // namespace zorv
