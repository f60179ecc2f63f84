/*
 * Answers each request from the terminal through the same Taskbar calls the tray menu uses, and
 * returns a short sentence saying what happened. Acknowledge and On first check whether there is
 * anything to do.
 */
#include "TaskbarRemote.h"

namespace velmon {

StatusFacts TaskbarRemote::status() { return statusFacts(monitor_, taskbar_.isOn(), taskbar_.offUntil()); }

std::string TaskbarRemote::acknowledge() {
    if (!monitor_.inWarning()) return "no warning stands: nothing to acknowledge";
    taskbar_.menuAcknowledge();
    return "the warnings that stand are acknowledged";
}

std::string TaskbarRemote::offFor(std::chrono::seconds span) {
    taskbar_.menuOffFor(span);
    if (const auto until = taskbar_.offUntil()) return "off until " + isoLocalTime(*until);
    return "off";
}

std::string TaskbarRemote::on() {
    if (taskbar_.isOn()) return "already on";
    taskbar_.menuOn();
    return "on";
}

}  // namespace velmon
