// A libsensors stand-in for the hwmon source's tests.
#pragma once

#include <map>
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

}  // namespace zorv::hwmon
