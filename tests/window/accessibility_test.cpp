// What a screen reader is told of the main window: each channel's picture
// by name, role and reading, kept current as the core draws; the page
// buttons and ovals as named buttons that a reader can press.
#include "MainWindow.h"
#include "Recorder.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleValueInterface>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace velmon {
namespace {

using window::MainWindow;

// Members are built in declaration order: mover before the window that takes it, and the window
// before the launcher that takes it. The events object is attached in the constructor body, after
// all members exist.
class AccessibilityTest : public ::testing::Test {
protected:
    // Core events land in events.calls and dialog requests land in launcher's lists, which is how
    // the tests observe presses.
    AccessibilityTest() : window(&mover), launcher(window) {
        window.setEvents(&events);
        window.setDialogLauncher(&launcher);
    }
    // Looks up Qt's accessible interface for the widget the window gives for a control. It can be
    // null, so the tests assert before using it.
    QAccessibleInterface* reader(Ctl c, int i) { return QAccessible::queryAccessibleInterface(window.control({c, i})); }
    QAccessibleInterface* reader(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
    // A reader's press of a button.
    void press(QWidget* w) {
        // An ASSERT here returns from press only; the calling test goes on with its next line.
        QAccessibleInterface* a = reader(w);
        ASSERT_NE(a, nullptr);
        QAccessibleActionInterface* action = a->actionInterface();
        ASSERT_NE(action, nullptr);
        action->doAction(QAccessibleActionInterface::pressAction());
    }

    test::RecordingMover mover;
    MainWindow window;
    test::RecordingEvents events;
    test::RecordingLauncher launcher;
};

// One channel's drawing and what a reader must hear. Fans use lower as their warning floor,
// temperatures use upper as their threshold, and voltages use both.
struct Drawn {
    SensorChannel channel;
    const char* name;
    QAccessible::Role role;
    float value, lower, upper;
    const char* said;
};

// Readings of a desktop of today: slow fans, a warm CPU, the rails near their nominal.
const Drawn kTwelve[] = {
    {SensorChannel::CpuFan, "CPU Fan", QAccessible::Dial, 1150, 300, 0, "1150 RPM, warning at 300 RPM or less"},
    {SensorChannel::PowerFan, "Power Fan", QAccessible::Dial, 870, 2700, 0, "870 RPM, warning at 2700 RPM or less"},
    {SensorChannel::ChassisFan, "Chassis Fan", QAccessible::Dial, 0, 1800, 0, "0 RPM, warning at 1800 RPM or less"},
    {SensorChannel::CpuTemp, "CPU Temperature", QAccessible::ProgressBar, 47, 0, 80,
     "47 \u00B0C, warning at 80 \u00B0C or more"},
    {SensorChannel::MbTemp, "Mainboard Temperature", QAccessible::ProgressBar, 36, 0, 50,
     "36 \u00B0C, warning at 50 \u00B0C or more"},
    {SensorChannel::In0, "VCORE", QAccessible::ProgressBar, 1.2F, 1.0F, 1.6F, "1.2 V, warning at 1.0 V or less, or 1.6 V or more"},
    {SensorChannel::In1, "2.5Vb", QAccessible::ProgressBar, 2.5F, 2.3F, 2.7F, "2.5 V, warning at 2.3 V or less, or 2.7 V or more"},
    {SensorChannel::In2, "+3.3V", QAccessible::ProgressBar, 3.3F, 2.9F, 3.7F, "3.3 V, warning at 2.9 V or less, or 3.7 V or more"},
    {SensorChannel::In3, "+5V", QAccessible::ProgressBar, 5.1F, 4.5F, 5.5F, "5.1 V, warning at 4.5 V or less, or 5.5 V or more"},
    {SensorChannel::In4, "+12V", QAccessible::ProgressBar, 12.2F, 10.8F, 13.2F,
     "12.2 V, warning at 10.8 V or less, or 13.2 V or more"},
    {SensorChannel::In5, "-12V", QAccessible::ProgressBar, -11.9F, -13.2F, -10.8F,
     "-11.9 V, warning at -13.2 V or less, or -10.8 V or more"},
    {SensorChannel::In6, "-5V", QAccessible::ProgressBar, -5.0F, -5.5F, -4.5F,
     "-5.0 V, warning at -5.5 V or less, or -4.5 V or more"},
};

// Any kind other than fan or temperature is treated as a voltage bar.
Ctl pictureCtl(SensorChannel c) {
    switch (kindOf(c)) {
    case ChannelKind::Fan: return Ctl::FanDial;
    case ChannelKind::Temperature: return Ctl::TempGauge;
    default: return Ctl::VoltBar;
    }
}

// Fans pass lower as the threshold and value as the speed. Voltages pass floor(lower) as the
// second argument: +12V with lower 10.8 gives 10, and -12V with lower -13.2 gives -14. Temperature
// gauge 0 gets 20 as its last argument and the other gauges get 0.
void draw(MainWindow& w, const Drawn& d) {
    const int i = indexOf(d.channel);
    switch (kindOf(d.channel)) {
    case ChannelKind::Fan: w.drawFanDial(i, static_cast<int>(d.lower), static_cast<int>(d.value)); break;
    case ChannelKind::Temperature:
        w.drawTemperatureGauge(i, static_cast<int>(d.value), static_cast<int>(d.upper), i == 0 ? 20 : 0);
        break;
    default: w.drawVoltageBar(i, static_cast<int>(std::floor(d.lower)), d.upper, d.lower, d.value); break;
    }
}

// With no alarm mark, Value and Description must be the same text. The value interface must report
// the reading, with a range that contains it.
TEST_F(AccessibilityTest, EveryChannelPictureSaysItsNameRoleAndReading) {
    for (const Drawn& d : kTwelve) {
        // The channel's name appears beside any failure inside the loop.
        SCOPED_TRACE(d.name);
        draw(window, d);
        QAccessibleInterface* a = reader(pictureCtl(d.channel), indexOf(d.channel));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), d.role);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(d.name));
        EXPECT_EQ(a->text(QAccessible::Value), QString::fromUtf8(d.said));
        EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf8(d.said));
        EXPECT_TRUE(a->state().readOnly);
        QAccessibleValueInterface* v = a->valueInterface();
        ASSERT_NE(v, nullptr);
        EXPECT_FLOAT_EQ(v->currentValue().toFloat(), d.value);
        EXPECT_LE(v->minimumValue().toFloat(), d.value);
        EXPECT_GE(v->maximumValue().toFloat(), d.value);
    }
}

TEST_F(AccessibilityTest, FanReadingFollowsTheNeedleAndTheZone) {
    window.drawFanDial(0, 300, 1150);
    // The needle replaces the reading and keeps the threshold; the zone then replaces the
    // threshold and keeps the reading.
    window.drawFanNeedle(0, 1240);
    QAccessibleInterface* a = reader(Ctl::FanDial, 0);
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("1240 RPM, warning at 300 RPM or less"));
    window.drawFanZone(0, 500);
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("1240 RPM, warning at 500 RPM or less"));
    EXPECT_EQ(a->valueInterface()->currentValue().toInt(), 1240);

    // Losing the channel replaces the text and leaves no valid current value. The next needle
    // brings back a reading with the zone of 500 still in place.
    window.showLost(SensorChannel::CpuFan);
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("no reading"));
    EXPECT_FALSE(a->valueInterface()->currentValue().isValid());
    window.drawFanNeedle(0, 990);
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("990 RPM, warning at 500 RPM or less"));
}

TEST_F(AccessibilityTest, ALostTemperatureOrVoltageSaysSoUntilItsNextDrawing) {
    window.drawTemperatureGauge(0, 52, 80, 20);
    window.drawVoltageBar(3, 4, 5.5F, 4.5F, 5.0F);
    window.showLost(SensorChannel::CpuTemp);
    window.showLost(SensorChannel::In3);
    EXPECT_EQ(reader(Ctl::TempGauge, 0)->text(QAccessible::Value), QStringLiteral("no reading"));
    EXPECT_EQ(reader(Ctl::VoltBar, 3)->text(QAccessible::Value), QStringLiteral("no reading"));
    // Only the temperature is redrawn, so the voltage bar's "no reading" is expected to stay.
    window.drawTemperatureGauge(0, 53, 80, 20);
    EXPECT_EQ(reader(Ctl::TempGauge, 0)->text(QAccessible::Value), QStringLiteral("53 \u00B0C, warning at 80 \u00B0C or more"));
}

TEST_F(AccessibilityTest, AMissingSensorIsSaidAsTheGaugeSaysIt) {
    // Only MbTemp and In6 are cleared. A temperature gauge and a voltage bar report a missing
    // sensor in different words.
    ChannelPresence presence;
    presence.flags[static_cast<std::size_t>(SensorChannel::MbTemp)] = false;
    presence.flags[static_cast<std::size_t>(SensorChannel::In6)] = false;
    window.showPresence(presence);
    EXPECT_EQ(reader(Ctl::TempGauge, 1)->text(QAccessible::Value),
              QStringLiteral("This machine has no mainboard temperature sensor"));
    EXPECT_EQ(reader(Ctl::VoltBar, 6)->text(QAccessible::Value), QStringLiteral("-5V is not measured on this machine"));
    EXPECT_FALSE(reader(Ctl::VoltBar, 6)->valueInterface()->currentValue().isValid());
    // The CPU's gauge, which the machine has, reads as before.
    window.drawTemperatureGauge(0, 47, 80, 20);
    EXPECT_EQ(reader(Ctl::TempGauge, 0)->text(QAccessible::Value), QStringLiteral("47 \u00B0C, warning at 80 \u00B0C or more"));
}

TEST_F(AccessibilityTest, AChannelInWarningSaysSoInItsDescription) {
    window.drawFanDial(1, 2700, 0);
    // The warning mark adds a sentence to Description only; Value keeps the plain reading, and
    // clearing the mark removes the sentence.
    window.setAlarmMark(SensorChannel::PowerFan, true);
    QAccessibleInterface* a = reader(Ctl::FanDial, 1);
    EXPECT_EQ(a->text(QAccessible::Description),
              QStringLiteral("0 RPM, warning at 2700 RPM or less. System is in warning state"));
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("0 RPM, warning at 2700 RPM or less"));
    window.setAlarmMark(SensorChannel::PowerFan, false);
    EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("0 RPM, warning at 2700 RPM or less"));
}

TEST_F(AccessibilityTest, PageButtonsAndOvalsAreNamedButtonsAReaderCanPress) {
    const char* pages[] = {"Fan Status", "Temperature Status", "Voltage Status", "Summary"};
    // Page buttons are indexes 0 to 3 and ovals 0 to 2, in the order of their names here.
    for (int i = 0; i < 4; ++i) {
        QAccessibleInterface* a = reader(window.pageButton(i));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(pages[i]));
    }
    const char* ovals[] = {"Hide Velmora", "Set Velmora", "Show System Information"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* a = reader(window.oval(i));
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(ovals[i]));
    }

    // Unlike press(), this also checks that the press action is listed before triggering it.
    QAccessibleActionInterface* temperature = reader(window.pageButton(1))->actionInterface();
    ASSERT_NE(temperature, nullptr);
    ASSERT_TRUE(temperature->actionNames().contains(QAccessibleActionInterface::pressAction()));
    temperature->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(events.count("pageButtonPressed 1"), 1);

    // Oval 2 opens system information and oval 1 opens settings, and the launcher keeps the order
    // of the presses.
    press(window.oval(2));
    press(window.oval(1));
    EXPECT_EQ(launcher.opened, (std::vector<std::string>{"system", "settings"}));

    // A disabled button takes no press, from a reader as from the mouse.
    window.pageButton(2)->setEnabled(false);
    press(window.pageButton(2));
    EXPECT_EQ(events.count("pageButtonPressed 2"), 0);
}

// Only a key press is sent, with no release, so the widgets must act on the press itself.
void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

TEST_F(AccessibilityTest, TheKeyboardStepsAFanThresholdPressesButtonsAndHidesTheWindow) {
    QWidget* dial = window.control({Ctl::FanDial, 2});
    EXPECT_TRUE(dial->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(window.pageButton(0)->focusPolicy() & Qt::TabFocus);
    // Up sends fanSpinChanged with up as 1. Down and Left both send 0 for chassis fan 2, and A
    // sends nothing.
    key(dial, Qt::Key_Up);
    key(dial, Qt::Key_Down);
    key(dial, Qt::Key_Left);
    key(dial, Qt::Key_A);  // not a threshold's key
    EXPECT_EQ(events.calls, (std::vector<std::string>{"fanSpinChanged 2 1", "fanSpinChanged 2 0", "fanSpinChanged 2 0"}));

    events.clear();
    // Return and Space each press the focused page button.
    key(window.pageButton(3), Qt::Key_Return);
    key(window.pageButton(1), Qt::Key_Space);
    EXPECT_EQ(events.calls, (std::vector<std::string>{"pageButtonPressed 3", "pageButtonPressed 1"}));

    events.clear();
    // Escape on the window is reported as a close by the oval.
    key(&window, Qt::Key_Escape);
    EXPECT_EQ(events.calls, (std::vector<std::string>{"windowClosedByOval"}));
}

}  // namespace
}  // namespace velmon
