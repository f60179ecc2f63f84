// A libsensors stand-in for the hwmon source's tests.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HwmonSource.h"

namespace zorv::hwmon {

// Chips and values set by the test; a value left unset fails its read.
class FakeBackend final : public Backend {
public:
    std::vector<ChipInfo> chipList;
    std::map<std::string, std::optional<double>> values;  // "chip/feature"
    std::vector<std::string> noteList;
    std::vector<std::string> handles;
    int reads = 0;

    [[nodiscard]] const std::vector<ChipInfo>& chips() const override { return chipList; }
    [[nodiscard]] const std::vector<std::string>& notes() const override { return noteList; }
    std::optional<int> inputOf(const FeatureRef& ref) override {
        const std::string key = ref.chip + "/" + ref.feature;
        if (!values.count(key)) return std::nullopt;
        handles.push_back(key);
        return static_cast<int>(handles.size() - 1);
    }
    std::optional<double> read(int handle) override {
        ++reads;
        return values[handles.at(static_cast<std::size_t>(handle))];
    }
};

// A machine whose chips libsensors finds anew: each opening hands out the
// next backend, as sensors_init would after sensors_cleanup.
struct Reopening {
    std::vector<std::unique_ptr<FakeBackend>> next;
    int opened = 0;
    double now = 100;
    std::string signature = "hwmon0 -> a\nhwmon1 -> b\n";

    HwmonSource source(std::unique_ptr<FakeBackend> first) {
        return HwmonSource(
            std::move(first), Config{},
            [this]() -> std::unique_ptr<Backend> {
                ++opened;
                if (next.empty()) return std::make_unique<FakeBackend>();  // the chips are gone
                auto b = std::move(next.front());
                next.erase(next.begin());
                return b;
            },
            [this] { return signature; }, [this] { return now; });
    }
};

}  // namespace zorv::hwmon
