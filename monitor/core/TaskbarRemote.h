// The terminal's requests answered by the running watch, as the tray menu's
// Acknowledge, Off for 1 hour and On are.
#pragma once

#include "RemoteControl.h"
#include "Taskbar.h"

namespace velmon {

class TaskbarRemote final : public RemoteTarget {
public:
    TaskbarRemote(Taskbar& taskbar, Monitor& monitor) : taskbar_(taskbar), monitor_(monitor) {}
    [[nodiscard]] StatusFacts status() override;
    std::string acknowledge() override;
    std::string offFor(std::chrono::seconds span) override;
    std::string on() override;

private:
    Taskbar& taskbar_;
    Monitor& monitor_;
};

}  // namespace velmon
