/*
 * Manages the start-up banner's lifetime. formLoad ticks the box and marks the form loaded, and
 * either button closes the window. formUnload does its work once per load and stores ShowLogo as
 * "0" only when the box was unticked.
 */
#include "LogoRules.h"

namespace velmon::dialogs {

LogoRules::LogoRules(DialogMonitor& monitor) : monitor_(monitor) {}

void LogoRules::formLoad() {
    showNextTime_ = true;
    loaded_ = true;
}

void LogoRules::hideClicked(DialogWindow& window) { window.close(); }

void LogoRules::showMonitorClicked(DialogWindow& window) {
    window.close();
    monitor_.mainView().showWindow();
}

void LogoRules::formUnload() {
    if (!loaded_) {
        return;
    }
    loaded_ = false;
    if (!showNextTime_) {
        monitor_.settings().write("ShowLogo", "0");
    }
}

}  // namespace velmon::dialogs
