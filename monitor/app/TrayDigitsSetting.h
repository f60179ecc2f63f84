// The tray icon's temperature: Digits= in the group [Tray] of Velmon.ini
// ("hottest", a temperature's name or ID; off when missing), and the tray
// menu's "Temperature in Icon", which switches it and stores the choice.
#pragma once

namespace velmon {
class IniSettingsBackend;
class Monitor;
namespace window {
class TrayIcon;
}
}  // namespace velmon

namespace velmon::app {

// Gives the monitor the stored choice and the menu its check mark; the
// objects live as long as the program's event loop.
void startTrayDigits(IniSettingsBackend& settings, Monitor& monitor, window::TrayIcon& tray);

}  // namespace velmon::app
