// The watch under every dialog, as the program wires them: the real monitor,
// the real dialogs, the real panel. A fan stops while a dialog, the banner or
// a question stands; the seconds the timers would deliver go by (only while
// a timer is enabled); the fault is read, judged, beeps and shows in the
// tray before the dialog closes. The panel stands a layer down meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <functional>

#include "Dialogs.h"
#include "FakeMonitor.h"
#include "NullPorts.h"
#include "QtPorts.h"
#include "SensorsDialog.h"
#include "SettingsDialog.h"
#include "StandingDialogs.h"
#include "SystemInfoDialog.h"

namespace velmon {
namespace {

using dialogs::testing::FakeSettings;
using dialogs::testing::FakeTimer;
using dialogs::testing::Log;
using SC = SensorChannel;

// A sensor port with fixed healthy readings, indexed by the channel's integer value;
// faultWhileStanding zeroes the CpuFan entry to make the fault.
struct Sensors final : SensorPort {
    std::array<std::int16_t, kChannelCount> values{4000, 3500, 2500, 45, 35, 2000, 2500, 3300, 5000, 12000, -12000, -5000};
    std::int16_t read(SensorChannel c) override { return values[static_cast<std::size_t>(c)]; }
    void text(DmiText, TextBuffer& b) override { b.fill('\0'); }
    std::int16_t mbClock() override { return 350; }
};
// Only standard beeps are counted, because faultWhileStanding expects at least one of them once
// the fault is judged.
struct Beeps final : Beeper {
    int standard = 0;
    void simpleBeep() override {}
    void standardBeep() override { ++standard; }
};
// Keeps only the tip from the latest add or modify, so the test can compare the tray's current
// state with kTipWarning.
struct Tray final : TrayPort {
    std::string tip;
    void add(const TrayIconRecord& r) override { tip = trayTip(r); }
    void modify(const TrayIconRecord& r) override { tip = trayTip(r); }
    void remove(const TrayIconRecord&) override {}
    void popupMenu() override {}
    void setMenuChecks(bool, bool) override {}
};
struct Env final : Environment {
    bool anotherInstanceRunning() override { return false; }
    [[nodiscard]] double logicalDpiX() const override { return 96.0; }
    [[nodiscard]] std::string programDirectory() const override { return "/tmp"; }
    void quit(int) override {}
};

// Runs once the modal dialog of that type stands, from inside its own loop.
template <typename Dialog>
void whenModal(std::function<void(Dialog&)> act) {
    // A zero-delay single shot is queued now but runs only when events are processed, which
    // happens inside the dialog's own modal loop once it is shown. If the active modal widget is
    // not of the requested type, act is dropped, and the test then fails on seenUnder at the end.
    QTimer::singleShot(0, [act] {
        if (auto* d = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) act(*d);
    });
}

class WatchUnderDialogs : public ::testing::TestWithParam<const char*> {
protected:
    // Members are built in declaration order, so every port, mainWindow and dialogs already exist
    // when monitor, declared last, takes them in Ports.
    WatchUnderDialogs()
        : tmrMonitor(log, "tmrMonitor"), tmrWarn(log, "tmrWarn"), settings(log),
          monitor(Ports{sensors, cpuData, settings, tmrMonitor, tmrWarn, beeps, prompter, tray, mainWindow,
                        dialogs.logo(), env}) {
        // With the variable unset, the prompter opens a real QMessageBox that the question case
        // answers by clicking No.
        qunsetenv("VELMON_TEST_ANSWER");  // a real question, answered below
        dialogs.attach(monitor, mainWindow);
        dialogs.setWarningSource([] { return std::vector<std::string>{}; }, "/tmp/warnings.log");
        mainWindow.setDialogLauncher(&dialogs.launcher());
        mainWindow.layOut({1, 1, 1}, 1.0);
        monitor.load();
    }
    // Hiding the panel keeps one parameter's shown window from carrying into the next.
    ~WatchUnderDialogs() override { mainWindow.hideWindow(); }

    // Seconds of the event loop: each timer ticks as far as it is enabled.
    void seconds(int n) {
        // Event-loop time is simulated in 100 ms steps: a monitor tick every 1000 ms and a warning
        // tick every 700 ms. For example, seconds(8) gives 8 monitor ticks (1000 to 8000) and 11
        // warning ticks (700 to 7700), and a disabled timer gives none.
        for (int ms = 100; ms <= n * 1000; ms += 100) {
            if (ms % 1000 == 0 && tmrMonitor.isEnabled()) monitor.tmrMonitorTick();
            if (ms % 700 == 0 && tmrWarn.isEnabled()) monitor.tmrWarnTick();
        }
    }
    // The fan stops under whatever stands; what the user is told meanwhile.
    void faultWhileStanding(bool modal) {
        // Zeroing the CPU fan reading gives the fault that the next 8 simulated seconds must read,
        // judge, beep about and show in the tray.
        sensors.values[static_cast<std::size_t>(SC::CpuFan)] = 0;
        seconds(8);
        EXPECT_TRUE(monitor.alarms().fan(0)) << "read and judged";
        EXPECT_EQ(tray.tip, kTipWarning);
        EXPECT_GT(beeps.standard, 0);
        EXPECT_TRUE(tmrMonitor.isEnabled());
        // Only the modal cases have an active modal widget and standing dialogs to check; the
        // banner and Warnings cases pass false.
        if (modal) {
            EXPECT_NE(QApplication::activeModalWidget(), nullptr) << "the dialog still stands";
            EXPECT_GE(standing.standing(), 1);
            EXPECT_FALSE(mainWindow.window().isTopmost()) << "the panel is a layer down";
        }
        // Marks that the checks ran under the dialog; the test's end fails if a queued check never
        // found its dialog.
        seenUnder = true;
    }

    Log log;
    Sensors sensors;
    dialogs::testing::NullCpuData cpuData;
    FakeTimer tmrMonitor;
    FakeTimer tmrWarn;
    FakeSettings settings;
    window::QtPrompter prompter;
    Beeps beeps;
    Tray tray;
    Env env;
    window::LazyMainWindow mainWindow;
    // Takes mainWindow, so it must be declared after it.
    window::StandingDialogs standing{mainWindow};
    Dialogs dialogs;
    Monitor monitor;
    bool seenUnder = false;
};

TEST_P(WatchUnderDialogs, AFaultUnderItIsReadJudgedAndAlerted) {
    const std::string which = GetParam();
    if (which == "settings" || which == "system") mainWindow.showWindow();  // their oval is on the panel
    if (which == "settings") {
        whenModal<SettingsDialog>([this](SettingsDialog& d) {
            faultWhileStanding(true);
            d.cmdOK()->click();
        });
        dialogs.launcher().showSettings();
    } else if (which == "sensors") {
        mainWindow.showWindow();
        // The inner check is queued before the Sensors button is clicked, so it runs inside the
        // sensors dialog's loop while both dialogs stand. Settings OK is clicked only after that
        // click returns.
        whenModal<SettingsDialog>([this](SettingsDialog& settingsDialog) {
            whenModal<SensorsDialog>([this](SensorsDialog& d) {
                faultWhileStanding(true);
                EXPECT_EQ(standing.standing(), 2);
                d.cmdOK()->click();
            });
            settingsDialog.cmdSensors()->click();
            settingsDialog.cmdOK()->click();
        });
        dialogs.launcher().showSettings();
    } else if (which == "system") {
        whenModal<SystemInfoDialog>([this](SystemInfoDialog& d) {
            faultWhileStanding(true);
            d.cmdOK()->click();
        });
        dialogs.launcher().showSystemInfo();
    } else if (which == "question") {
        whenModal<QMessageBox>([this](QMessageBox& box) {
            faultWhileStanding(true);
            EXPECT_FALSE(mainWindow.isWindowVisible()) << "the panel waits for the answer";
            box.button(QMessageBox::No)->click();
        });
        // The question returns false for the No that the queued check clicks. processEvents then
        // lets the panel come up.
        EXPECT_FALSE(prompter.question(kTitle, "Do you want to exit Velmora ?"));
        QApplication::processEvents();
        EXPECT_TRUE(mainWindow.isWindowVisible()) << "the warning's panel, once answered";
    } else if (which == "banner") {
        // The banner is not modal, so the fault is checked directly with no queued call.
        dialogs.logo().show();
        ASSERT_TRUE(dialogs.logo().isVisible());
        faultWhileStanding(false);
        EXPECT_FALSE(dialogs.logo().isVisible()) << "the panel came up in the banner's place";
        EXPECT_TRUE(mainWindow.isWindowVisible());
    } else if (which == "warnings") {
        dialogs.launcher().showWarnings();
        faultWhileStanding(false);
        EXPECT_TRUE(mainWindow.isWindowVisible()) << "not modal: the panel comes up at once";
        EXPECT_FALSE(mainWindow.window().isTopmost()) << "a layer down while Warnings stands";
    }
    // Every case must end with all dialogs closed and the monitor timer still enabled.
    EXPECT_TRUE(seenUnder) << which << ": the dialog did not stand";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(tmrMonitor.isEnabled());
}

// Each parameter string becomes the test's name suffix, so a failure names its dialog.
INSTANTIATE_TEST_SUITE_P(EachDialog, WatchUnderDialogs,
                         ::testing::Values("settings", "sensors", "system", "question", "banner", "warnings"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace velmon
