// The tray layer's record handling and activation numbers, and the prompter's
// unattended answers.
#include "QtPorts.h"
#include "TrayIcon.h"
#include "TrayRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <cstdlib>
#include <cstring>

namespace velmon {
namespace {

// Builds a record from a tip and an image; the tip comes first here, the reverse of the argument
// order of test::trayRecord.
TrayIconRecord recordWith(const char* tip, TrayImage image) { return test::trayRecord(image, tip); }

// trayTip stops at the first NUL in szTip, or at the end of the field when there is none.
TEST(TrayTip, EndsAtTheFirstNul) {
    EXPECT_EQ(window::trayTip(recordWith("System is in normal state", TrayImage::Normal)),
              "System is in normal state");
    TrayIconRecord full;
    full.szTip.fill('x');  // no NUL at all: the whole field, never beyond it
    // With no NUL anywhere, the tip is the field's full 64 characters and nothing after it.
    EXPECT_EQ(window::trayTip(full).size(), 64);
}

// Each activation reason gets its own message number, and Unknown gets 0, so an unexpected reason
// maps to no message.
TEST(TrayMessages, ActivationsMapToMouseMessages) {
    EXPECT_EQ(window::trayMessageFor(QSystemTrayIcon::Trigger), 513U);
    EXPECT_EQ(window::trayMessageFor(QSystemTrayIcon::Context), 516U);
    EXPECT_EQ(window::trayMessageFor(QSystemTrayIcon::DoubleClick), 515U);
    EXPECT_EQ(window::trayMessageFor(QSystemTrayIcon::MiddleClick), 519U);
    EXPECT_EQ(window::trayMessageFor(QSystemTrayIcon::Unknown), 0U);
}

// The shown state follows the calls, not the record: a modify before any add shows nothing, and a
// remove hides the icon even with an empty tip.
TEST(TrayIcon, AddModifyRemoveFollowTheRecord) {
    window::TrayIcon tray;
    EXPECT_FALSE(tray.isShown());
    tray.modify(recordWith("Velmora is Off", TrayImage::Off));  // nothing to modify yet
    EXPECT_FALSE(tray.isShown());
    tray.add(recordWith("System is in normal state", TrayImage::Normal));
    EXPECT_TRUE(tray.isShown());
    EXPECT_EQ(tray.toolTip(), "System is in normal state");
    tray.modify(recordWith("System is in warning state", TrayImage::Alert));
    EXPECT_EQ(tray.image(), TrayImage::Alert);
    EXPECT_EQ(tray.toolTip(), "System is in warning state");
    tray.modify(recordWith("CPU Temperature not watched: stuck at -128 C", TrayImage::Unwatched));
    EXPECT_EQ(tray.image(), TrayImage::Unwatched);
    EXPECT_EQ(tray.toolTip(), "CPU Temperature not watched: stuck at -128 C");
    tray.remove(recordWith("", TrayImage::Normal));
    EXPECT_FALSE(tray.isShown());
}

// The record's readout detail is added under the tip after a newline, and the icon's own tooltip
// gets the same text; a later record with no detail drops those lines again.
TEST(TrayIcon, TheTipNamesWhatIsInWarningUnderTheSystemsSentence) {
    window::TrayIcon tray;
    tray.add(recordWith("System is in normal state", TrayImage::Normal));
    auto warning = recordWith("System is in warning state", TrayImage::Alert);
    warning.readout.detail = "CPU Fan 0 RPM\nGPU edge 104 °C";
    tray.modify(warning);
    // The detail holds a UTF-8 degree sign, so the expected text is built with fromUtf8 to compare
    // it character for character.
    EXPECT_EQ(tray.toolTip(), QString::fromUtf8("System is in warning state\nCPU Fan 0 RPM\nGPU edge 104 °C"));
    EXPECT_EQ(tray.icon()->toolTip(), tray.toolTip());
    tray.modify(recordWith("System is in normal state", TrayImage::Normal));
    EXPECT_EQ(tray.toolTip(), "System is in normal state");
}

// The menu has 13 entries, with separators at 1, 5 and 11; Show Monitor is the default action.
TEST(TrayIcon, MenuHoldsOnOffAndExitWithTheirChecks) {
    window::TrayIcon tray;
    const auto actions = tray.menu()->actions();
    ASSERT_EQ(actions.size(), 13);
    EXPECT_EQ(actions[0]->text(), "Show Monitor");
    EXPECT_EQ(tray.menu()->defaultAction(), actions[0]);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "On");
    EXPECT_EQ(actions[3]->text(), "Off");
    EXPECT_EQ(actions[4]->text(), "Off for 1 hour");
    EXPECT_TRUE(actions[5]->isSeparator());
    EXPECT_EQ(actions[6]->text(), "Acknowledge");
    EXPECT_EQ(actions[7]->text(), "Warnings");
    EXPECT_EQ(actions[8]->text(), "History");
    EXPECT_EQ(actions[9]->text(), "Clear history");
    EXPECT_EQ(actions[10]->text(), "Temperature in Icon");
    EXPECT_TRUE(actions[10]->isCheckable());
    EXPECT_FALSE(actions[10]->isChecked()) << "off unless the settings say otherwise";
    EXPECT_TRUE(actions[11]->isSeparator());
    EXPECT_EQ(actions[12]->text(), "Exit");
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_FALSE(actions[3]->isChecked());
    EXPECT_TRUE(actions[0]->isEnabled());
    // The first argument checks On and the second checks Off; while Off is checked, Show Monitor
    // is disabled too.
    tray.setMenuChecks(false, true);
    EXPECT_FALSE(actions[2]->isChecked());
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_FALSE(actions[0]->isEnabled()) << "while Off the window does not open";
    tray.setMenuChecks(true, false);
    EXPECT_TRUE(actions[0]->isEnabled());
    // setDigitsChecked drives only the checkable Temperature in Icon entry.
    tray.setDigitsChecked(true);
    EXPECT_TRUE(actions[10]->isChecked());
}

// The prompter answers from VELMON_TEST_ANSWER instead of asking: "yes" gives true and "no" gives
// false.
TEST(Prompter, AnswersFromTheEnvironment) {
    window::QtPrompter prompter;
    ::setenv("VELMON_TEST_ANSWER", "yes", 1);
    EXPECT_TRUE(prompter.question("Velmora", "Do you want to exit Velmora ?"));
    ::setenv("VELMON_TEST_ANSWER", "no", 1);
    EXPECT_FALSE(prompter.question("Velmora", "Do you want to exit Velmora ?"));
    prompter.information("Velmora", "shown on standard error, no box");
    ::unsetenv("VELMON_TEST_ANSWER");
}

// Simple and standard beeps are counted apart, so three simple beeps leave the standard count at
// zero until the standard one.
TEST(Beeper, CountsTheTwoKindsApart) {
    window::QtBeeper beeper;
    for (int i = 0; i < 3; ++i) beeper.simpleBeep();
    beeper.standardBeep();
    EXPECT_EQ(beeper.simpleCount(), 3);
    EXPECT_EQ(beeper.standardCount(), 1);
}

// Stands in for the sound player: it records every event id it is asked for and answers with
// works, so a failing player can be simulated.
struct FakePlayer : window::SoundPlayer {
    bool works = true;
    std::vector<std::string> played;
    bool play(const char* eventId) override {
        played.emplace_back(eventId);
        return works;
    }
};

TEST(Beeper, PlaysTheThemesSoundsAndRingsTheBellWhereTheyFail) {
    FakePlayer player;
    window::QtBeeper beeper(&player);
    // One channel's tick: three simple beeps, then the standard one.
    for (int i = 0; i < 3; ++i) beeper.simpleBeep();
    beeper.standardBeep();
    EXPECT_EQ(beeper.simpleCount(), 3);
    EXPECT_EQ(beeper.standardCount(), 1);
    // Only two sounds start for the four beeps: the simple kind starts "bell" once, and the
    // standard kind starts "dialog-warning".
    EXPECT_EQ(player.played, (std::vector<std::string>{"bell", "dialog-warning"}))
        << "a kind repeated at once is counted, not started again";
    EXPECT_EQ(beeper.bells(), 0);

    // The pause puts time between these beeps and the earlier ones, so the next simple beep is not
    // taken as an immediate repeat and is tried again.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    player.works = false;  // the sound server went away
    beeper.simpleBeep();
    beeper.standardBeep();
    // Both new beeps reach the player (4 ids in all), but the player fails them, so the play count
    // stays at the earlier 2 and each failure rings the bell instead.
    EXPECT_EQ(player.played.size(), 4U);
    EXPECT_EQ(beeper.played(), 2);
    EXPECT_EQ(beeper.bells(), 2);
    EXPECT_EQ(beeper.simpleCount(), 4);
    EXPECT_EQ(beeper.standardCount(), 2);
}

// With no player at all, every beep falls back to the bell.
TEST(Beeper, WithoutAPlayerRingsTheBell) {
    window::QtBeeper beeper;
    beeper.standardBeep();
    EXPECT_EQ(beeper.bells(), 1);
    EXPECT_EQ(beeper.played(), 0);
}

// The timer is created stopped. A second setEnabled(true) keeps it running without a restart, and
// no tick comes, since the test ends long before the 1000 ms interval.
TEST(Timer, EnablingARunningTimerKeepsIt) {
    int ticks = 0;
    window::QtTimer timer(1000, [&ticks] { ++ticks; });
    EXPECT_EQ(timer.interval(), 1000);
    EXPECT_FALSE(timer.isEnabled());
    timer.setEnabled(true);
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isEnabled());
    timer.setEnabled(false);
    EXPECT_FALSE(timer.isEnabled());
    EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace velmon
