/*
 * Drives the tray-side controller through the fakes of a Rig and checks what each path leaves
 * behind: tray calls, prompter messages, quits, timers, stored keys and fan configuration. Startup
 * is checked first: a second instance, a conflicting registry key, a missing or unknown sensor
 * source, MBFAN.INI sections, and the layout running before the monitor loads. Then the ways out:
 * Exit answered Yes or No, a session end, or a session save, each of which must save and remove
 * the icon at most once, however they interleave. Last come tray messages, the busy guard around
 * the menu, window requests, and On/Off.
 */
#include <gtest/gtest.h>

#include <platform/Registry.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Fakes.h"
#include "ProgramFolderTest.h"

namespace velmon {
namespace {

using test::Rig;
using SC = SensorChannel;
namespace fs = std::filesystem;

// Builds on ProgramFolderTest, which supplies the Rig r and the folder root. The helpers add
// MBFAN.INI and a registry key inside that setup.
class TaskbarTest : public test::ProgramFolderTest {
protected:
    // Binary mode writes each "\n" exactly as given. Opening the stream truncates, so each call
    // replaces any earlier content instead of adding to it.
    void writeMbfan(const std::string& text) {
        std::ofstream out(root / "program" / "MBFAN.INI", std::ios::binary);
        out << text;
    }
    // With withVersion set, a "Version" value is written, which startup treats as the conflicting
    // software being installed. Without it, only an unrelated value exists, and startup goes on.
    void conflictingKey(bool withVersion) {
        namespace reg = platform::registry;
        reg::Key key;
        ASSERT_EQ(reg::Key::create("SOFTWARE\\Intel\\LANDesk\\Client Manager", key), reg::kSuccess);
        if (withVersion) {
            // sizeof v counts the terminating NUL, so four bytes are stored for "6.3", a
            // terminated string as a string value expects.
            const std::uint8_t v[] = "6.3";
            ASSERT_EQ(key.setValue("Version", reg::kRegSz, v, sizeof v), reg::kSuccess);
        } else {
            const std::uint8_t v[] = "x";
            ASSERT_EQ(key.setValue("Other", reg::kRegSz, v, sizeof v), reg::kSuccess);
        }
    }
};

TEST_F(TaskbarTest, NormalStartup) {
    // A dpi of 120 must come out as a dpiFactor of 1.25, as checked below.
    r.env.dpi = 120;
    r.settings.values["FanInterval"] = "3";
    EXPECT_TRUE(r.taskbar.startup());
    EXPECT_TRUE(r.env.quits.empty());
    // The CPU is probed exactly once at startup. The startups that stop early expect no probe at
    // all.
    EXPECT_EQ(r.cpu.calls, 1);
    // The tray fake logs each call with an op letter: 'a' adds the icon, 'r' removes it, and 'm'
    // changes it, as the Off and On records show.
    ASSERT_EQ(r.tray.count('a'), 1);
    const TrayIconRecord& added = r.tray.calls.front().record;
    EXPECT_EQ(added.cbSize, 88U);
    EXPECT_EQ(added.uID, 1U);
    EXPECT_EQ(added.uFlags, 7U);
    EXPECT_EQ(added.uCallbackMessage, 512U);
    EXPECT_EQ(added.hIcon, TrayImage::Normal);
    EXPECT_EQ(trayTip(added), kTipNormal);
    EXPECT_FLOAT_EQ(r.monitor.dpiFactor(), 1.25F);
    EXPECT_EQ(r.monitor.intervals().fan, 3);
    // No TempInterval is stored, so the default of 5 seconds applies. FanInterval=3 was stored and
    // is taken as is.
    EXPECT_EQ(r.monitor.intervals().temp, 5);
    EXPECT_TRUE(r.monitor.loaded());
    EXPECT_EQ(r.logo.shows, 1);
    // With no MBFAN.INI, all three fans count as fitted.
    EXPECT_EQ(r.monitor.fanConfiguration().fanCount(), 3);
    EXPECT_EQ(r.taskbar.mbfanPath(), (root / "program" / "MBFAN.INI").string());
}

TEST_F(TaskbarTest, LogoSwitchedOff) {
    r.settings.values["ShowLogo"] = "0";
    EXPECT_TRUE(r.taskbar.startup());
    EXPECT_EQ(r.logo.shows, 0);
}

// The dialog takes 1 to 60 s; a stored hour would leave a hot CPU unwarned
// for an hour. Each value outside is put back to the default and said.
TEST_F(TaskbarTest, IntervalsOutsideWhatTheDialogTakesAreSaidAndDefault) {
    // 60 is still within 1 to 60 and is taken without a note. 3600 and 0 both fall outside, so
    // each falls back to 5 and gets one note, TempInterval's first and VoltInterval's second.
    r.settings.values["FanInterval"] = "60";
    r.settings.values["TempInterval"] = "3600";
    r.settings.values["VoltInterval"] = "0";
    EXPECT_TRUE(r.taskbar.startup());
    EXPECT_EQ(r.monitor.intervals().fan, 60);
    EXPECT_EQ(r.monitor.intervals().temp, 5);
    EXPECT_EQ(r.monitor.intervals().volt, 5);
    ASSERT_EQ(r.settings.notes.size(), 2U);
    EXPECT_NE(r.settings.notes[0].find("TempInterval=3600 in Velmon.ini is not an interval of 1 to 60 seconds"),
              std::string::npos) << r.settings.notes[0];
    EXPECT_NE(r.settings.notes[1].find("VoltInterval=0"), std::string::npos) << r.settings.notes[1];
}

// The single-instance check comes before everything else: the program quits with 0, shows nothing,
// touches no tray and never probes the CPU.
TEST_F(TaskbarTest, SecondInstanceEndsSilently) {
    r.env.another = true;
    EXPECT_FALSE(r.taskbar.startup());
    EXPECT_EQ(r.env.quits, std::vector<int>{0});
    EXPECT_TRUE(r.prompter.infos.empty());
    EXPECT_TRUE(r.tray.calls.empty());
    EXPECT_EQ(r.cpu.calls, 0);
}

// The conflict ends startup before the icon is added or the CPU is probed. There is one message
// under the program's title, and the exit status is nonzero.
TEST_F(TaskbarTest, ConflictingSoftwareEndsWithMessage) {
    conflictingKey(true);
    EXPECT_FALSE(r.taskbar.startup());
    ASSERT_EQ(r.prompter.infos.size(), 1U);
    EXPECT_EQ(r.prompter.infos[0].first, "Velmora");
    EXPECT_EQ(r.prompter.infos[0].second,
              "You have already installed Intel LDCM, this program cannot run simultaneously !");
    EXPECT_TRUE(r.tray.calls.empty());
    EXPECT_EQ(r.cpu.calls, 0);
    EXPECT_NE(r.taskbar.exitStatus(), 0);
}

// A key holding only an unrelated value does not count as the conflicting software.
TEST_F(TaskbarTest, ConflictingKeyWithoutVersionGoesOn) {
    conflictingKey(false);
    EXPECT_TRUE(r.taskbar.startup());
    EXPECT_TRUE(r.prompter.infos.empty());
}

// Zero on both temperatures is taken as no chip. The icon has already been added, so it is removed
// again ('a' then 'r'), and the monitor never loads.
TEST_F(TaskbarTest, BothTemperaturesZeroMeansNoChip) {
    r.sensor[SC::CpuTemp] = 0;
    r.sensor[SC::MbTemp] = 0;
    EXPECT_FALSE(r.taskbar.startup());
    ASSERT_EQ(r.tray.calls.size(), 2U);
    EXPECT_EQ(r.tray.calls[0].op, 'a');
    EXPECT_EQ(r.tray.calls[1].op, 'r');
    ASSERT_EQ(r.prompter.infos.size(), 1U);
    EXPECT_EQ(r.prompter.infos[0].second, "Your mainboard has no LM75/78 chipsets !");
    EXPECT_FALSE(r.monitor.loaded());
    ASSERT_EQ(r.env.quits.size(), 1U);
    // Ending later must not store anything or remove the icon again.
    r.taskbar.sessionEnding();
    EXPECT_TRUE(r.settings.writtenKeys.empty());
    EXPECT_EQ(r.tray.count('r'), 1);
}

// The source gives its own reason, so the message is the fixed sentence, a blank line, then the
// reason. The exit status is 1.
TEST_F(TaskbarTest, NoChipSaysWhyWhenTheSourceKnows) {
    r.sensor.mask = 0;  // hwmon with nothing under /sys/class/hwmon
    r.sensor.noChip = "libsensors finds no sensor chip under /sys/class/hwmon. Load the driver";
    EXPECT_FALSE(r.taskbar.startup());
    // One message: the system's sentence and the reason with what to do.
    ASSERT_EQ(r.prompter.infos.size(), 1U);
    EXPECT_EQ(r.prompter.infos[0].second, "Your mainboard has no LM75/78 chipsets !\n\n" + r.sensor.noChip);
    EXPECT_EQ(r.taskbar.exitStatus(), 1);
}

// An unknown source stops startup before any temperature is read, unlike the no-chip case. No icon
// is added, and the source's error is shown instead of the no-chip sentence.
TEST_F(TaskbarTest, UnknownSourceIsNamedInsteadOfBlamingTheBoard) {
    r.sensor[SC::CpuTemp] = 0;
    r.sensor[SC::MbTemp] = 0;
    r.sensor.error = "Unknown sensor source \"bogus\" (from ZORV_SOURCE). The sources are: sim, hwmon.";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(r.taskbar.startup());
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The same text also goes to stderr, prefixed with "velmon: " and ending in a newline.
    EXPECT_EQ(err, "velmon: " + r.sensor.error + "\n");
    ASSERT_EQ(r.prompter.infos.size(), 1U);
    EXPECT_EQ(r.prompter.infos[0].first, "Velmora");
    EXPECT_EQ(r.prompter.infos[0].second, r.sensor.error);
    EXPECT_EQ(r.env.quits, std::vector<int>{kUnknownSourceStatus});
    EXPECT_EQ(r.taskbar.exitStatus(), kUnknownSourceStatus);
    EXPECT_NE(kUnknownSourceStatus, 0);
    EXPECT_EQ(r.sensor.readsOf(SC::CpuTemp), 0);
    EXPECT_TRUE(r.tray.calls.empty());
    EXPECT_FALSE(r.monitor.loaded());
    r.taskbar.sessionEnding();
    EXPECT_TRUE(r.settings.writtenKeys.empty());
}

// Only both temperatures at zero mean no chip. A CPU reading of 0 alone just shows N/A in the
// summary.
TEST_F(TaskbarTest, CpuZeroWithMainboardReadingGoesOn) {
    r.sensor[SC::CpuTemp] = 0;
    r.sensor[SC::MbTemp] = 35;
    EXPECT_TRUE(r.taskbar.startup());
    EXPECT_EQ(r.view.text(Ctl::TempSummaryValue, 0), "N/A");
}

TEST_F(TaskbarTest, SectionSettingOnlyPowerOff) {
    // The section is found by the board's product name. POWER=0 unfits the second fan, leaving
    // two.
    writeMbfan("[ZV-6VA Pro]\nPOWER=0\n");
    r.sensor.product = "ZV-6VA Pro";
    ASSERT_TRUE(r.taskbar.startup());
    EXPECT_EQ(r.monitor.fanConfiguration().fanCount(), 2);
    EXPECT_TRUE(r.monitor.fanConfiguration().configured(0));
    EXPECT_FALSE(r.monitor.fanConfiguration().configured(1));
    // An interval of 1 makes this tick read the fans. The power fan stays unread through startup
    // and the tick, while the CPU fan is read.
    r.monitor.intervals().fan = 1;
    r.monitor.tmrMonitorTick();
    EXPECT_EQ(r.sensor.readsOf(SC::PowerFan), 0);
    EXPECT_EQ(r.sensor.readsOf(SC::CpuFan), 2);
}

// As the platform reads MBFAN.INI: blanks around a section name do not
// count, and only the first section of a name is read.
TEST_F(TaskbarTest, BlanksAroundTheSectionNameDoNotCount) {
    // Both section names equal the product once blanks are trimmed. Only the first is read, so
    // CPU=0 applies, CHASSIS=0 is ignored, and fitted is {0,1,1}. boardName keeps the blanks as
    // the source returned them.
    writeMbfan("[ZV-5TX]\nCPU=0\n[ZV-5TX  ]\nCHASSIS=0\n");
    r.sensor.product = "ZV-5TX  ";
    ASSERT_TRUE(r.taskbar.startup());
    EXPECT_EQ(r.taskbar.boardName(), "ZV-5TX  ");
    EXPECT_EQ(r.monitor.fanConfiguration().fitted, (std::array<std::int16_t, 3>{0, 1, 1}));
}

TEST_F(TaskbarTest, MissingFileOrBoardGivesAllFans) {
    // A product with no matching section leaves every fan fitted, as when the file is missing.
    r.sensor.product = "Unknown";
    ASSERT_TRUE(r.taskbar.startup());
    EXPECT_EQ(r.monitor.fanConfiguration().fitted, (std::array<std::int16_t, 3>{1, 1, 1}));
}

TEST_F(TaskbarTest, ValuesOutside16BitsCountAsFitted) {
    // Only a value of exactly 0 unfits a fan. 70000 and -70000, beyond 16 bits, give {1,1,0}
    // rather than being cut down to some other value.
    writeMbfan("[B]\nCPU=70000\nPOWER=-70000\nCHASSIS=0\n");
    r.sensor.product = "B";
    ASSERT_TRUE(r.taskbar.startup());
    EXPECT_EQ(r.monitor.fanConfiguration().fitted, (std::array<std::int16_t, 3>{1, 1, 0}));
}

TEST_F(TaskbarTest, LayoutRunsBeforeTheFirstReading) {
    writeMbfan("[B]\nCPU=0\n");
    r.sensor.product = "B";
    int seenCount = -1;
    bool loadedAtLayout = true;
    // The callback records what the monitor holds when the layout runs. Seeing 2 fans and loaded()
    // false proves the order: MBFAN.INI first, then the layout, then the loading and the first
    // reading.
    r.taskbar.setMainWindowLayout([&](Monitor& m) {
        seenCount = m.fanConfiguration().fanCount();
        loadedAtLayout = m.loaded();
    });
    ASSERT_TRUE(r.taskbar.startup());
    EXPECT_EQ(seenCount, 2);
    EXPECT_FALSE(loadedAtLayout);
}

// ---- Exit ----------------------------------------------------------------------

TEST_F(TaskbarTest, ExitAnsweredNoWhileOffKeepsTimersOff) {
    ASSERT_TRUE(r.taskbar.startup());
    // Off disables both timers. A No to Exit must leave them as Off set them, not switch them back
    // on.
    r.taskbar.menuOff();
    r.prompter.answer = false;
    r.taskbar.menuExit();
    ASSERT_EQ(r.prompter.questions.size(), 1U);
    EXPECT_EQ(r.prompter.questions[0].second, "Do you want to exit Velmora ?");
    EXPECT_FALSE(r.tmrMonitor.enabled);
    EXPECT_FALSE(r.tmrWarn.enabled);
    EXPECT_TRUE(r.env.quits.empty());
    // After On, the second Exit is still answered No, and the timers now stay enabled, as On left
    // them.
    r.taskbar.menuOn();
    r.taskbar.menuExit();
    EXPECT_TRUE(r.tmrMonitor.enabled);
    EXPECT_TRUE(r.tmrWarn.enabled);
}

// While "Do you want to exit Velmora ?" waits, the timers run as they were:
// On, a fan that stops meanwhile is read, judged and alerted (tray, sound),
// whatever the answer; Off, nothing is read and the tray stays Off, and No
// keeps it Off.
TEST_F(TaskbarTest, TheWatchGoesOnWhileTheExitQuestionWaits) {
    // The four cases cover every pair of On/Off and Yes/No.
    struct Case {
        bool on, yes;
    };
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        Rig rig;
        rig.settings.values["ShowLogo"] = "0";
        // Each fresh Rig uses the fixture's program folder, so it reads the same files as r.
        rig.env.dir = r.env.dir;
        ASSERT_TRUE(rig.taskbar.startup());
        if (!c.on) rig.taskbar.menuOff();
        // Clearing the read counts makes readsOf below count only the reads made while the
        // question waits.
        rig.sensor.resetReads();
        bool timersRan = false;
        std::string tipWhileAsked;
        rig.prompter.answer = c.yes;
        rig.prompter.whileAsked = [&] {
            rig.sensor[SC::CpuFan] = 0;
            // Eight seconds of the event loop: the timers tick as far as they are enabled.
            for (int ms = 100; ms <= 8000; ms += 100) {
                if (ms % 1000 == 0 && rig.tmrMonitor.enabled) rig.monitor.tmrMonitorTick();
                if (ms % 700 == 0 && rig.tmrWarn.enabled) rig.monitor.tmrWarnTick();
            }
            timersRan = rig.tmrMonitor.enabled;
            // The tip is taken from the last tray call made before the answer, which shows whether
            // the warning reached the tray.
            tipWhileAsked = trayTip(rig.tray.calls.back().record);
        };
        const int beepsBefore = rig.beeper.standard;
        rig.taskbar.menuExit();
        ASSERT_EQ(rig.prompter.questions.size(), 1U);
        EXPECT_EQ(rig.prompter.questions[0].second, "Do you want to exit Velmora ?");
        EXPECT_EQ(timersRan, c.on) << c.on << c.yes;
        EXPECT_EQ(rig.sensor.readsOf(SC::CpuFan) > 0, c.on) << c.on << c.yes;
        EXPECT_EQ(rig.alarm(SC::CpuFan), c.on) << c.on << c.yes;
        EXPECT_EQ(rig.beeper.standard > beepsBefore, c.on) << c.on << c.yes;
        EXPECT_EQ(tipWhileAsked, c.on ? "System is in warning state" : "Velmora is Off") << c.on << c.yes;
        // Yes quits with 0 and stops both timers. No leaves the timers and On/Off as they were
        // before the question.
        if (c.yes) {
            EXPECT_EQ(rig.env.quits, std::vector<int>{0});
            EXPECT_FALSE(rig.tmrMonitor.enabled);
            EXPECT_FALSE(rig.tmrWarn.enabled);
        } else {
            EXPECT_TRUE(rig.env.quits.empty());
            EXPECT_EQ(rig.tmrMonitor.enabled, c.on);
            EXPECT_EQ(rig.tmrWarn.enabled, c.on);
            EXPECT_EQ(rig.taskbar.isOn(), c.on);
        }
    }
}

// The session ends while the question waits (a signal, a log-off): a Yes
// given after that ends nothing twice.
TEST_F(TaskbarTest, ExitAnsweredYesAfterTheSessionEndedDoesNothingMore) {
    ASSERT_TRUE(r.taskbar.startup());
    // The session ends while the question is open. The Yes that follows must neither remove the
    // icon again nor quit.
    r.prompter.whileAsked = [this] { r.taskbar.sessionEnding(); };
    r.taskbar.menuExit();
    EXPECT_EQ(r.tray.count('r'), 1);
    EXPECT_TRUE(r.env.quits.empty());
}

TEST_F(TaskbarTest, ExitAnsweredYesSavesAndRemovesTheIcon) {
    ASSERT_TRUE(r.taskbar.startup());
    // A threshold changed before Exit must reach the settings when Yes saves.
    r.monitor.thresholds().fan[0] = 2500;
    r.taskbar.menuExit();
    EXPECT_EQ(r.logo.unloads, 1);
    EXPECT_EQ(r.settings.values["CPUFan"], "2500");
    EXPECT_EQ(r.tray.calls.back().op, 'r');
    EXPECT_EQ(r.env.quits, std::vector<int>{0});
    // The later signal finds the icon already removed and leaves the single 'r' as it is.
    r.taskbar.sessionEnding();  // a signal after Exit changes nothing
    EXPECT_EQ(r.tray.count('r'), 1);
}

TEST_F(TaskbarTest, SessionEndSavesThresholdsOnce) {
    ASSERT_TRUE(r.taskbar.startup());
    r.monitor.thresholds().temp[1] = 55;
    // queryUnload is the real end: it saves MBTemp and removes the icon. The removal record
    // repeats the size and id the icon was added with.
    r.taskbar.queryUnload();
    EXPECT_EQ(r.settings.values["MBTemp"], "55");
    ASSERT_EQ(r.tray.count('r'), 1);
    const TrayIconRecord& removed = r.tray.calls.back().record;
    EXPECT_EQ(removed.cbSize, 88U);
    EXPECT_EQ(removed.uID, 1U);
    const auto writes = r.settings.writtenKeys.size();
    r.taskbar.sessionEnding();
    // A second end writes no more keys, so the save happens once.
    EXPECT_EQ(r.settings.writtenKeys.size(), writes);
    EXPECT_EQ(r.tray.count('r'), 1);
}

TEST_F(TaskbarTest, SessionSaveKeepsMonitoringAndTheRealEndStillSaves) {
    ASSERT_TRUE(r.taskbar.startup());
    r.tmrWarn.enabled = true;
    r.monitor.thresholds().temp[1] = 55;
    // A save request without an end stores the thresholds but stops nothing: the timers run on,
    // the icon stays, and there is no quit.
    r.taskbar.sessionSaveRequested();
    EXPECT_EQ(r.settings.values["MBTemp"], "55");
    // The log-off is cancelled: everything goes on as before.
    EXPECT_TRUE(r.tmrMonitor.enabled);
    EXPECT_TRUE(r.tmrWarn.enabled);
    EXPECT_EQ(r.tray.count('r'), 0);
    EXPECT_TRUE(r.env.quits.empty());
    // Monitoring after the save still raises alarms, which shows the save did not unload the
    // monitor.
    r.sensor[SC::CpuFan] = 0;
    r.monitor.intervals().fan = 1;
    r.monitor.tmrMonitorTick();
    EXPECT_TRUE(r.alarm(SC::CpuFan));
    // A change after the save is stored at the real end, which removes the icon.
    r.monitor.thresholds().temp[1] = 57;
    // The value changed after the save is stored at the real end, which also removes the icon and
    // stops the timers.
    r.taskbar.queryUnload();
    EXPECT_EQ(r.settings.values["MBTemp"], "57");
    EXPECT_EQ(r.tray.count('r'), 1);
    EXPECT_FALSE(r.tmrMonitor.enabled);
}

// ---- Tray messages and On/Off --------------------------------------------------

TEST_F(TaskbarTest, LeftClickShowsTheWindowOnlyWhenOn) {
    ASSERT_TRUE(r.taskbar.startup());
    // The click turns the monitor timer back on whatever stopped it. This runs only while On.
    r.tmrMonitor.enabled = false;  // stopped, whatever stopped it: the click starts it
    r.taskbar.trayMessage(513);
    EXPECT_EQ(r.logo.unloads, 1);
    EXPECT_TRUE(r.view.windowVisible);
    EXPECT_TRUE(r.tmrMonitor.enabled);
    // A second click on a window already shown does not show it again, so shows stays 1.
    r.taskbar.trayMessage(513);  // already visible
    EXPECT_EQ(r.view.shows, 1);

    r.view.windowVisible = false;
    // While Off, the click still takes the logo away but opens no window and starts no timer.
    r.taskbar.menuOff();
    r.logo.visible = true;
    r.taskbar.trayMessage(513);
    EXPECT_FALSE(r.logo.visible);
    EXPECT_FALSE(r.view.windowVisible);
    EXPECT_FALSE(r.tmrMonitor.enabled);
}

// The menu opens with the main window shown too (Off is always in reach);
// only the banner keeps it closed: a click on the icon takes the banner away.
TEST_F(TaskbarTest, RightClickMenuUnlessTheLogoIsShown) {
    r.settings.values["ShowLogo"] = "0";
    ASSERT_TRUE(r.taskbar.startup());
    r.view.windowVisible = true;
    // 516 opens the menu even over a visible main window. Only a visible logo holds it back, and
    // the popup count stays 1 until the logo is hidden.
    r.taskbar.trayMessage(516);
    EXPECT_EQ(r.tray.popups, 1);
    r.view.windowVisible = false;
    r.logo.visible = true;
    r.taskbar.trayMessage(516);
    EXPECT_EQ(r.tray.popups, 1);
    r.logo.visible = false;
    r.taskbar.trayMessage(516);
    EXPECT_EQ(r.tray.popups, 2);
}

TEST_F(TaskbarTest, OtherMessagesDoNothing) {
    r.settings.values["ShowLogo"] = "0";
    ASSERT_TRUE(r.taskbar.startup());
    const auto calls = r.tray.calls.size();
    // Any other message is only kept as lastMessage. 512, the icon's callback number, is one of
    // them and does nothing either.
    for (std::uint32_t m : {512U, 514U, 515U, 517U, 519U, 0U}) {
        r.taskbar.trayMessage(m);
        EXPECT_EQ(r.taskbar.lastMessage(), m);
    }
    EXPECT_FALSE(r.view.windowVisible);
    EXPECT_EQ(r.tray.popups, 0);
    EXPECT_EQ(r.tray.calls.size(), calls);
}

TEST_F(TaskbarTest, BusyGuardIgnoresMessagesDuringTheMenu) {
    r.settings.values["ShowLogo"] = "0";
    ASSERT_TRUE(r.taskbar.startup());
    bool busyInside = false;
    // busy() is set for as long as the popup is open. The nested 513 and 516 are dropped, so no
    // window opens, no second popup appears, and lastMessage stays 516.
    r.tray.duringPopup = [&] {
        busyInside = r.taskbar.busy();
        r.taskbar.trayMessage(513);
        r.taskbar.trayMessage(516);
    };
    r.taskbar.trayMessage(516);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(r.tray.popups, 1);
    EXPECT_FALSE(r.view.windowVisible);
    EXPECT_EQ(r.taskbar.lastMessage(), 516U);
    // The guard is cleared when the popup closes, so the next left click opens the window.
    EXPECT_FALSE(r.taskbar.busy());
    r.tray.duringPopup = nullptr;
    r.taskbar.trayMessage(513);
    EXPECT_TRUE(r.view.windowVisible);
}

// Another start of Velmon and the desktop notification ask for the window
// with the left click's rules: On only, the logo closes, the menu's busy
// guard holds; the notification also chooses the page.
TEST_F(TaskbarTest, WindowRequestsFollowTheLeftClicksRules) {
    ASSERT_TRUE(r.taskbar.startup());
    r.tmrMonitor.enabled = false;  // stopped, whatever stopped it: the request starts it
    // A window request follows the left click's rules but is not a tray message, so lastMessage
    // stays 0.
    r.taskbar.showWindowRequested();
    EXPECT_EQ(r.logo.unloads, 1);
    EXPECT_TRUE(r.view.windowVisible);
    EXPECT_TRUE(r.tmrMonitor.enabled);
    EXPECT_EQ(r.taskbar.lastMessage(), 0U) << "not a tray message";
    // The window is already visible, so it is neither shown again nor moved off the Fan page.
    r.taskbar.alarmNoticeActivated(Page::Volt);  // already visible: the page stays
    EXPECT_EQ(r.view.shows, 1);
    EXPECT_TRUE(r.view.isVisible({Ctl::PagePanel, static_cast<int>(Page::Fan)}));

    r.view.windowVisible = false;
    // A hidden window is shown on the page the notice asks for, and the Fan page is hidden.
    r.taskbar.alarmNoticeActivated(Page::Temp);
    EXPECT_TRUE(r.view.windowVisible);
    EXPECT_TRUE(r.view.isVisible({Ctl::PagePanel, static_cast<int>(Page::Temp)}));
    EXPECT_FALSE(r.view.isVisible({Ctl::PagePanel, static_cast<int>(Page::Fan)}));

    r.view.windowVisible = false;
    r.taskbar.menuOff();
    // While Off, both kinds of request are ignored and the timer stays off.
    r.taskbar.showWindowRequested();
    r.taskbar.alarmNoticeActivated(Page::Fan);
    EXPECT_FALSE(r.view.windowVisible);
    EXPECT_FALSE(r.tmrMonitor.enabled);

    r.taskbar.menuOn();
    // A request inside the popup meets the busy guard and is ignored like the nested clicks.
    r.tray.duringPopup = [&] { r.taskbar.showWindowRequested(); };
    r.taskbar.trayMessage(516);
    EXPECT_EQ(r.tray.popups, 1);
    EXPECT_FALSE(r.view.windowVisible) << "ignored while the menu is open";
}

// "Show Monitor" from the menu, which runs inside the right click's busy
// guard: the window opens as the left click opens it, one already up comes
// to the front, and while Off nothing opens.
TEST_F(TaskbarTest, ShowMonitorFromTheMenuOpensTheWindowAsTheClickDoes) {
    r.settings.values["ShowLogo"] = "0";
    ASSERT_TRUE(r.taskbar.startup());
    r.tmrMonitor.enabled = false;
    // menuShowMonitor runs inside the popup yet still opens the window and restarts the timer. The
    // guard blocks only tray messages and window requests.
    r.tray.duringPopup = [&] { r.taskbar.menuShowMonitor(); };
    r.taskbar.trayMessage(516);
    EXPECT_EQ(r.tray.popups, 1);
    EXPECT_TRUE(r.view.windowVisible);
    EXPECT_EQ(r.view.shows, 1);
    EXPECT_TRUE(r.tmrMonitor.enabled);

    // The window is already visible, so the menu raises it again, and shows goes up to 2.
    r.taskbar.trayMessage(516);  // the window behind others: to the front
    EXPECT_EQ(r.view.shows, 2);
    EXPECT_TRUE(r.view.windowVisible);

    r.taskbar.menuOff();
    ASSERT_FALSE(r.view.windowVisible);
    // While Off, the menu still opens (popups 3), but Show Monitor opens nothing.
    r.taskbar.trayMessage(516);
    EXPECT_EQ(r.tray.popups, 3);
    EXPECT_FALSE(r.view.windowVisible);
    EXPECT_FALSE(r.tmrMonitor.enabled);

    r.taskbar.menuOn();
    r.taskbar.trayMessage(516);
    EXPECT_TRUE(r.view.windowVisible);
}

TEST_F(TaskbarTest, OnAndOffRecords) {
    ASSERT_TRUE(r.taskbar.startup());
    r.sensor[SC::CpuFan] = 100;
    // A raised alarm is set up before Off to show it survives Off and On.
    r.monitor.raiseAlarm(SC::CpuFan);
    r.taskbar.menuOff();
    EXPECT_FALSE(r.taskbar.isOn());
    // The check pair shows On unchecked and Off checked, and the icon is changed ('m') to the Off
    // image and tip.
    EXPECT_EQ(r.tray.checks, std::make_pair(false, true));
    EXPECT_EQ(r.tray.calls.back().op, 'm');
    EXPECT_EQ(r.tray.calls.back().record.hIcon, TrayImage::Off);
    EXPECT_EQ(trayTip(r.tray.calls.back().record), "Velmora is Off");
    EXPECT_FALSE(r.tmrMonitor.enabled);
    EXPECT_FALSE(r.tmrWarn.enabled);
    EXPECT_TRUE(r.alarm(SC::CpuFan));  // flags stay
    // On restores the normal image and tip even with the alarm flag still set. The warning comes
    // back only at the next warn tick.
    r.taskbar.menuOn();
    EXPECT_EQ(r.tray.checks, std::make_pair(true, false));
    EXPECT_EQ(r.tray.calls.back().record.hIcon, TrayImage::Normal);
    EXPECT_EQ(trayTip(r.tray.calls.back().record), "System is in normal state");
    EXPECT_TRUE(r.tmrMonitor.enabled);
    EXPECT_TRUE(r.tmrWarn.enabled);
    r.monitor.tmrWarnTick();  // the pending warning shows again
    EXPECT_EQ(trayTip(r.tray.calls.back().record), "System is in warning state");
}

}  // namespace
}  // namespace velmon
