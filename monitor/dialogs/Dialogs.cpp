/*
 * Opens each dialog on demand once attach has bound the monitor and the main window. Until then
 * Settings, Sensors and System information return at once, since they need the host that attach
 * makes. Settings, Sensors, Actions and System information are built on the stack and run with
 * exec, so each opening starts fresh. Warnings is built once and kept, and both History openers
 * hand their requests to callbacks set from outside.
 */
#include "Dialogs.h"

#include "platform/ModulePath.h"
#include "ActionsDialog.h"
#include "SensorsDialog.h"
#include "SettingsDialog.h"
#include "SystemInfoDialog.h"

namespace velmon {

Dialogs::Dialogs() = default;
Dialogs::~Dialogs() = default;

void Dialogs::attach(Monitor& monitor, window::LazyMainWindow& mainWindow) {
    monitor_ = &monitor;
    mainWindow_ = &mainWindow;
    host_ = std::make_unique<dialogs::MonitorDialogHost>(monitor);
    sensorChoice_ = std::make_unique<dialogs::MonitorSensorChoice>(monitor);
    logo_.attach(*host_);
}

void Dialogs::showSettings() {
    if (!host_) {
        return;
    }
    // The session folder is read at each opening, as the entry's state is.
    dialogs::XdgAutostart autostart;
    SettingsDialog dialog(*host_, monitor_->ports().prompter, autostart, platform::executablePath(),
                          parent());
    // Both lambdas capture dialog by reference, which holds because they can only run while exec
    // keeps it alive; Sensors and Actions open with Settings as their parent.
    dialog.setSensorsLauncher([this, &dialog] { showSensors(&dialog); });
    if (actionsSettings_ != nullptr) dialog.setActionsLauncher([this, &dialog] { showActions(&dialog); });
    dialog.exec();
}

void Dialogs::showSensors(QWidget* parent) {
    if (!host_) return;
    SensorsDialog dialog(*host_, *sensorChoice_, parent);
    dialog.exec();
}

void Dialogs::showActions(QWidget* parent) {
    if (actionsSettings_ == nullptr) return;
    ActionsDialog dialog(*actionsSettings_, parent);
    if (dialog.exec() == QDialog::Accepted && actionsSaved_) actionsSaved_();
}

void Dialogs::showSystemInfo() {
    if (!host_) {
        return;
    }
    SystemInfoDialog dialog(monitor_->ports().sensor, memory_, parent());
    dialog.exec();
}

void Dialogs::showWarnings() {
    // Built on the first call and kept. If it is already visible, its lines are refreshed before
    // it is raised, so a second request brings the same window forward.
    if (!warnings_) warnings_ = std::make_unique<WarningsDialog>(warningLines_, warningPlace_, parent());
    if (warnings_->isVisible()) warnings_->refresh();
    warnings_->show();
    warnings_->raise();
    warnings_->activateWindow();
}

void Dialogs::showHistory(SensorChannel channel) {
    if (historyOpener_) historyOpener_(channel, {});
}

void Dialogs::showExtraHistory(const std::string& id) {
    if (extraHistoryOpener_) extraHistoryOpener_(id);
}

}  // namespace velmon
