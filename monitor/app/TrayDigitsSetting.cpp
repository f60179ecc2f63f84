/*
 * Reads Digits= of [Tray], gives it to the monitor and the menu's check mark, and installs the
 * menu handler that stores each switch. The shared choice inside the handler remembers the last
 * choice that was not off.
 */
#include "TrayDigitsSetting.h"

#include "IniSettingsBackend.h"
#include "Monitor.h"
#include "TrayIcon.h"
#include "TrayReadout.h"

#include <memory>

namespace velmon::app {

void startTrayDigits(IniSettingsBackend& settings, Monitor& monitor, window::TrayIcon& tray) {
    using Mode = TrayDigitsChoice::Mode;
    const TrayDigitsChoice stored = parseTrayDigits(settings.readFrom("Tray", "Digits").value_or(""));
    monitor.setTrayDigits(stored);
    tray.setDigitsChecked(stored.mode != Mode::Off);
    // A channel the user named in the file comes back when the item is ticked again.
    auto named = std::make_shared<TrayDigitsChoice>(stored.mode != Mode::Off ? stored : TrayDigitsChoice{Mode::Hottest, {}});
    tray.setOnDigits([&settings, &monitor, &tray, named](bool on) {
        // Switching off keeps the monitor's current choice, perhaps a channel the user named, so
        // that ticking the item again brings it back; with nothing stored it is Hottest.
        if (!on && monitor.trayDigits().mode != Mode::Off) *named = monitor.trayDigits();
        const TrayDigitsChoice choice = on ? *named : TrayDigitsChoice{};
        settings.writeTo("Tray", "Digits", trayDigitsText(choice));
        monitor.setTrayDigits(choice);
        tray.setDigitsChecked(on);
    });
}

}  // namespace velmon::app
