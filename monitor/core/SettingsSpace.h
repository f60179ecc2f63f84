// The settings as the monitor sees them: the keys of one machine under a
// prefix of their own, so that the simulated board's thresholds and sensors
// ("Simulated.CPUFan") stay apart from a real machine's. What it is told to
// say about the file is said once while Velmon runs.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "Ports.h"

namespace velmon {

class SettingsSpace final : public SettingsBackend {
public:
    explicit SettingsSpace(SettingsBackend& store, std::string prefix = {})
        : store_(store), prefix_(std::move(prefix)) {}

    void setPrefix(std::string prefix) { prefix_ = std::move(prefix); }
    [[nodiscard]] const std::string& prefix() const { return prefix_; }

    std::optional<std::string> read(const std::string& key) override { return store_.read(prefix_ + key); }
    void write(const std::string& key, const std::string& value) override { store_.write(prefix_ + key, value); }
    void remove(const std::string& key) override { store_.remove(prefix_ + key); }
    std::optional<std::size_t> line(const std::string& key) override { return store_.line(prefix_ + key); }
    [[nodiscard]] std::string storedKey(const std::string& key) const override {
        return store_.storedKey(prefix_ + key);
    }
    void note(const std::string& line) override {
        if (said_.insert(line).second) store_.note(line);
    }

private:
    SettingsBackend& store_;
    std::string prefix_;
    std::set<std::string> said_;
};

}  // namespace velmon
