// What startup learns from the machine and the process, for the watch
// without a display: no screen, so the layout's density is the plain one.
#pragma once

#include "IniSettingsBackend.h"
#include "Ports.h"

#include <QString>

namespace velmon::app {

class HeadlessEnvironment final : public Environment {
public:
    // Another Velmon of this user watches already: this one ends and leaves it be.
    bool anotherInstanceRunning() override;
    [[nodiscard]] double logicalDpiX() const override { return 96.0; }
    [[nodiscard]] std::string programDirectory() const override;
    void quit(int status) override;
    [[nodiscard]] QString beaconPath() const;
    // Startup ended because another Velmon runs.
    [[nodiscard]] bool yielded() const { return yielded_; }

private:
    InstanceLock lock_;
    bool yielded_ = false;
};

}  // namespace velmon::app
