// Renders the three windows into PNGs for looking at: dialog_screenshots <dir>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTabWidget>

#include <cstdio>
#include <cstring>

#include "ActionsDialog.h"
#include "FakeExtras.h"
#include "IniSettingsBackend.h"
#include "FakeMonitor.h"
#include "FakeSensorChoice.h"
#include "LogoWindow.h"
#include "SensorsDialog.h"
#include "SettingsDialog.h"
#include "SystemInfoDialog.h"

namespace {

using namespace velmon;

// Fake sensor port: every channel reads 0, the board clock is 400, and each text query returns a
// fixed string chosen by the query's enum value, which must be below 5 to index the array.
struct Sensors final : SensorPort {
    std::int16_t read(SensorChannel) override { return 0; }
    void text(DmiText q, TextBuffer& b) override {
        static const std::array<const char*, 5> answers{"ZV-440BX", "ZORV Computer Corp.",
                                                        "Award Software International",
                                                        "4.51 PG", "Pentium II "};
        // Zeroing the buffer and then copying at most size minus one bytes leaves it terminated
        // even when an answer is longer than the buffer.
        b.fill('\0');
        std::strncpy(b.data(), answers[static_cast<std::size_t>(q)], b.size() - 1);
    }
    std::int16_t mbClock() override { return 400; }
};

struct Memory final : dialogs::MemoryPort {
    [[nodiscard]] std::uint64_t totalPhysicalBytes() const override { return 133038080; }
};

// Shows the widget and runs pending events so layout and painting are done before the grab, then
// writes the PNG into dir under name, prints whether it was written and returns that.
bool save(QWidget& w, const QDir& dir, const char* name) {
    w.show();
    QApplication::processEvents();
    const bool ok = w.grab().save(dir.filePath(QString::fromLatin1(name)));
    std::printf("%s %s\n", name, ok ? "written" : "FAILED");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The output directory is the first argument, or the current directory when none is given.
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    dialogs::testing::FakeMonitor monitor;
    monitor.configured = {true, true, false};
    dialogs::testing::FakePrompter prompter(monitor.log);
    dialogs::testing::FakeAutostart autostart(monitor.log);
    autostart.exists = true;
    Sensors sensors;
    Memory memory;

    // Writing save(...) && ok calls save first, so every window is still saved after an earlier
    // failure while ok remembers any failure.
    bool ok = true;
    {
        // Each window lives in its own block, so it is destroyed before the next one is built.
        SettingsDialog settings(monitor, prompter, autostart, "/usr/bin/velmon");
        settings.resetBox(dialogs::ResetRow::V12)->setChecked(false);
        // Empty launchers are enough to enable the Sensors and Actions buttons, which are disabled
        // without one.
        settings.setSensorsLauncher([] {});  // as the program opens it
        settings.setActionsLauncher([] {});
        ok = save(settings, dir, "settings.png") && ok;
        settings.close();
    }
    {
        // A desktop of today: its other sensors on their tab.
        dialogs::testing::FakeMonitor desktop;
        desktop.loadExtras(dialogs::testing::kDesktopCatalog);
        dialogs::FakeChoice port;
        port.list = dialogs::listing("hwmon", "real",
                                     "sensor\ttemp\tamdgpu-pci-0300\ttemp1\tedge\t56.000\t-\n");
        SensorsDialog other(desktop, port);
        // Index 1 is the tab of the other sensors.
        other.tabs()->setCurrentIndex(1);
        // As it opens on a screen wider than the offscreen one.
        other.resize(940, 560);
        ok = save(other, dir, "sensors-other.png") && ok;
        other.close();
    }
    {
        // Actions as a user has set them: a command, a push, a mail.
        const QString ini = dir.filePath(QStringLiteral("actions-example.ini"));
        // The ini file is removed before and after, so the dialog reads only the four values
        // written here and no file is left in the output directory.
        QFile::remove(ini);
        IniSettingsBackend file(ini.toStdString());
        file.writeTo("Actions", "Command", "/home/me/bin/alarm.sh");
        file.writeTo("Actions", "PushUrl", "https://ntfy.example.org/my-secret-topic");
        file.writeTo("Actions", "MailTo", "me@example.org");
        file.writeTo("Actions", "MailServer", "smtps://mail.example.org:465");
        ActionsDialog actions(file);
        ok = save(actions, dir, "actions.png") && ok;
        actions.close();
        QFile::remove(ini);
    }
    {
        SystemInfoDialog info(sensors, memory);
        ok = save(info, dir, "sysinfo.png") && ok;
        info.close();
    }
    {
        LogoWindow logo;
        // The logo window is attached to the same fake monitor as Settings and unloaded after its
        // picture is saved.
        logo.attach(monitor);
        logo.show();
        ok = save(logo, dir, "logo.png") && ok;
        logo.unload();
    }
    // The exit status is 1 when any picture failed to save.
    return ok ? 0 : 1;
}
