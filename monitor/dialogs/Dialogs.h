// The dialogs as the program holds them: the logo window the startup shows,
// and what the main window's Setting and System ovals open, modally.
#pragma once

#include <functional>
#include <memory>

#include "Autostart.h"
#include "LogoWindow.h"
#include "LazyMainWindow.h"
#include "Monitor.h"
#include "MonitorDialogs.h"
#include "SystemMemory.h"
#include "WarningsDialog.h"

namespace velmon {

class IniSettingsBackend;

class Dialogs final : public window::DialogLauncher {
public:
    Dialogs();
    ~Dialogs() override;

    LogoView& logo() { return logo_; }
    window::DialogLauncher& launcher() { return *this; }
    // Binds the dialogs to the monitor; the main window is their parent.
    void attach(Monitor& monitor, window::LazyMainWindow& mainWindow);

    // DialogLauncher: each opening builds its dialog anew and runs it modally.
    void showSettings() override;
    void showSystemInfo() override;
    // "Warnings", not modal: one window, raised when asked for again.
    void showWarnings() override;
    // Where "Warnings" reads its lines and which file it names.
    void setWarningSource(WarningsDialog::Lines lines, std::string where) {
        warningLines_ = std::move(lines);
        warningPlace_ = std::move(where);
    }
    // A channel's History, beside the window (which gives up its topmost
    // place while History stands, as for every dialog: StandingDialogs).
    void showHistory(SensorChannel channel) override;
    void setHistoryOpener(window::HistoryOpener opener) { historyOpener_ = std::move(opener); }
    void showExtraHistory(const std::string& id) override;
    void setExtraHistoryOpener(window::ExtraHistoryOpener opener) { extraHistoryOpener_ = std::move(opener); }
    // The Sensors dialog, over the Settings dialog that opens it.
    void showSensors(QWidget* parent);
    // The Actions dialog, over the Settings dialog, on the settings file
    // given here; without one Settings' "Actions…" stays disabled.
    // saved hears OK, once the file holds the new actions.
    void setActionsSettings(IniSettingsBackend* settings, std::function<void()> saved = {}) {
        actionsSettings_ = settings;
        actionsSaved_ = std::move(saved);
    }
    void showActions(QWidget* parent);

private:
    std::unique_ptr<dialogs::MonitorDialogHost> host_;
    std::unique_ptr<dialogs::MonitorSensorChoice> sensorChoice_;
    LogoWindow logo_;
    Monitor* monitor_ = nullptr;
    // Their parent, built for them if it was not yet.
    QWidget* parent() { return mainWindow_ ? &mainWindow_->window() : nullptr; }
    window::LazyMainWindow* mainWindow_ = nullptr;
    dialogs::SystemMemory memory_;
    WarningsDialog::Lines warningLines_;
    std::string warningPlace_;
    std::unique_ptr<WarningsDialog> warnings_;
    window::HistoryOpener historyOpener_;
    window::ExtraHistoryOpener extraHistoryOpener_;
    IniSettingsBackend* actionsSettings_ = nullptr;
    std::function<void()> actionsSaved_;
};

}  // namespace velmon
