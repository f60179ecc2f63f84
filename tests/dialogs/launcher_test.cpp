// The dialogs as the program wires them: the real monitor, the real main
// window, modal dialogs answered by a timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstring>

#include "Dialogs.h"
#include "FakeMonitor.h"
#include "NullPorts.h"
#include "SettingsDialog.h"
#include "SystemInfoDialog.h"

namespace velmon {
namespace {

using dialogs::testing::FakePrompter;
using dialogs::testing::FakeSettings;
using dialogs::testing::FakeTimer;
using dialogs::testing::Log;

// Fixed readings: CpuTemp gives 40 and every other channel 3000. Only the MBProduct query gets
// text ("ZB-6"), and mbClock gives 350. These supply the "ZB-6" and "350" the System Info test
// expects.
struct Sensors final : SensorPort {
    std::int16_t read(SensorChannel c) override { return c == SensorChannel::CpuTemp ? 40 : 3000; }
    void text(DmiText q, TextBuffer& b) override {
        // Zeroing first leaves every other query an empty terminated string and terminates the
        // copied text.
        b.fill('\0');
        if (q == DmiText::MBProduct) std::strcpy(b.data(), "ZB-6");
    }
    std::int16_t mbClock() override { return 350; }
};
using CpuData = dialogs::testing::NullCpuData;
using Beeps = dialogs::testing::NullBeeper;
using Tray = dialogs::testing::NullTray;
// quit does nothing, so no path through the real monitor can end the test process.
struct Env final : Environment {
    bool anotherInstanceRunning() override { return false; }
    [[nodiscard]] double logicalDpiX() const override { return 96.0; }
    [[nodiscard]] std::string programDirectory() const override { return "/tmp"; }
    void quit(int) override {}
};

// Runs check on the modal dialog once it is open, then closes it with OK.
template <typename Dialog>
void answerModal(std::function<void(Dialog&)> check, bool& seen) {
    // With delay 0 the lambda runs on the next event loop pass. That pass is inside the dialog's
    // own modal loop, since the launcher call below blocks until the dialog closes. seen is
    // captured by reference; the caller's local outlives the dialog because the launcher returns
    // only after it closes.
    QTimer::singleShot(0, [check, &seen] {
        auto* d = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        // When the active modal widget is not a Dialog, seen stays false and the caller's
        // EXPECT_TRUE(seen) fails.
        if (d == nullptr) {
            return;
        }
        seen = true;
        check(*d);
        // Clicking OK ends the modal loop, so the launcher call in the test returns.
        d->cmdOK()->click();
    });
}

class LauncherTest : public ::testing::Test {
protected:
    // Members are built in declaration order: log before the fakes that take it, and mainWindow
    // and dialogs before monitor, because Ports holds references to mainWindow and dialogs.logo().
    LauncherTest()
        : tmrMonitor(log, "tmrMonitor"), tmrWarn(log, "tmrWarn"), settings(log), prompter(log),
          monitor(Ports{sensors, cpuData, settings, tmrMonitor, tmrWarn, beeps, prompter, tray, mainWindow,
                        dialogs.logo(), env}) {
        // Runs after monitor is built so the dialogs get a complete monitor; the main window then
        // opens its dialogs through the launcher.
        dialogs.attach(monitor, mainWindow);
        mainWindow.setDialogLauncher(&dialogs.launcher());
    }
    Log log;
    Sensors sensors;
    CpuData cpuData;
    FakeTimer tmrMonitor;
    FakeTimer tmrWarn;
    FakeSettings settings;
    FakePrompter prompter;
    Beeps beeps;
    Tray tray;
    Env env;
    window::LazyMainWindow mainWindow;
    Dialogs dialogs;
    Monitor monitor;
};

TEST_F(LauncherTest, LogoLeavesTheMonitorsTimersAlone) {
    // Runs once with the warn timer off and once with it on. Showing and unloading the logo must
    // leave each state as it found it.
    for (const bool warnBefore : {false, true}) {
        tmrWarn.setEnabled(warnBefore);
        log.clear();
        dialogs.logo().show();
        EXPECT_TRUE(dialogs.logo().isVisible());
        dialogs.logo().unload();
        EXPECT_FALSE(dialogs.logo().isVisible());
        EXPECT_TRUE(tmrMonitor.isEnabled());
        EXPECT_EQ(tmrWarn.isEnabled(), warnBefore);
        // gtest streams the message only on failure, so log.front() is never called on an empty
        // log.
        EXPECT_TRUE(log.empty()) << log.front();
    }
    // Neither pass wrote any setting.
    EXPECT_TRUE(settings.values.empty());
}

TEST_F(LauncherTest, SystemInfoReadsThroughTheMonitorsSensorLibrary) {
    bool seen = false;
    answerModal<SystemInfoDialog>(
        [this](SystemInfoDialog& d) {
            // Opening System Info does not stop the monitor timer while the dialog is up.
            EXPECT_TRUE(tmrMonitor.isEnabled());
            EXPECT_EQ(d.lblMBProduct()->text(), "ZB-6");
            EXPECT_EQ(d.lblCPU()->text(), "350");
            // The memory figure depends on the machine, so only its unit suffix is checked.
            EXPECT_TRUE(d.lblMemory()->text().endsWith(" MB"));
        },
        seen);
    dialogs.launcher().showSystemInfo();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(tmrMonitor.isEnabled());
}

TEST_F(LauncherTest, SettingsChangeTheMonitorsIntervals) {
    // The old value is kept so it can be put back right after the dialog returns.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/proc/velmon-no-such-folder");  // nothing can be written there
    // All three intervals start at 5, so the edited temperature interval (9) stands apart from the
    // untouched fan interval (5).
    monitor.intervals() = {5, 5, 5};
    bool seen = false;
    answerModal<SettingsDialog>(
        [](SettingsDialog& d) {
            EXPECT_FALSE(d.chkRun()->isChecked());
            d.chkRun()->setChecked(true);
            // Field index 1 is the one that ends up in intervals().temp, as the assertions below
            // show.
            d.txtSec(1)->setText("9");
        },
        seen);
    dialogs.launcher().showSettings();
    qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(tmrMonitor.isEnabled());
    EXPECT_EQ(monitor.intervals().temp, 9);
    // FakeSettings keeps every stored value as a string.
    EXPECT_EQ(settings.values.at("TempInterval"), "9");
    EXPECT_EQ(settings.values.at("FanInterval"), "5");
}

}  // namespace
}  // namespace velmon
