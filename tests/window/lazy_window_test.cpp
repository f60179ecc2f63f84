// The main window built on first show: until then nothing of it exists, and
// once built it looks, page for page, as a window told every call directly.
#include "DesktopExtras.h"
#include "LazyMainWindow.h"
#include "MainWindow.h"
#include "Recorder.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace velmon {
namespace {

using window::LazyMainWindow;
using window::MainWindow;
using SC = SensorChannel;

// Grabbed and converted to RGB32, so two windows compare pixel for pixel whatever format each grab
// comes in.
QImage shot(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// What the core tells the view from startup through a few readings: the
// layout, scales, dials, a gauge in warning blinking, a lost rail, a lost
// sensor that reads again, page changes, texts the same control had before.
template <typename View>
void startAndRead(View& v, test::DesktopExtras& desktop) {
    // Written as a template so a direct window and a lazy one receive exactly the same calls in
    // the same order.
    v.layOut({1, 1, 0}, 1.0);
    ChannelPresence presence;
    // In6 is marked absent before the first reading.
    presence.flags[static_cast<std::size_t>(SC::In6)] = false;
    v.showPresence(presence);
    v.setFanScale(0, 2500);
    v.setTemperatureStep(0, 1);
    v.extrasChanged(desktop.extras, -1);
    for (int tick = 0; tick < 3; ++tick) {
        v.drawFanDial(0, 600, 900 + 100 * tick);
        v.drawFanNeedle(1, 700 + 50 * tick);
        v.setText({Ctl::FanSpeedLabel, 0}, std::to_string(900 + 100 * tick));
        v.setText({Ctl::FanSummaryValue, 0}, std::to_string(900 + 100 * tick) + " RPM");
        v.drawTemperatureGauge(0, 48 + tick, 70, 10);
        v.drawTemperatureGauge(1, 60 + 4 * tick, 62, 10);
        v.setText({Ctl::TempLabel, 1}, std::to_string(60 + 4 * tick));
        v.drawVoltageBar(0, 0, 3.5F, 3.1F, 3.3F + 0.01F * static_cast<float>(tick));
        // The page alternates 1, 2, 1 over the three ticks, so the last change leaves page 1
        // shown.
        v.setVisible({Ctl::PagePanel, tick % 2 == 0 ? 1 : 2}, true);
    }
    v.drawFanZone(1, 650);
    v.setChecked(2, false);
    v.setEnabled({Ctl::FanCheck, 2}, false);
    v.setToolTip({Ctl::TempLabel, 1}, "Mainboard");
    v.setAlarmMark(SC::MbTemp, true);
    // Flips the label from its current state, so the view must answer isVisible correctly even
    // before anything is built.
    v.setVisible({Ctl::TempLabel, 1}, !v.isVisible({Ctl::TempLabel, 1}));
    v.showLost(SC::In5);
    v.showLost(SC::CpuTemp);
    v.drawTemperatureGauge(0, 50, 70, 10);
    // The poll changes the desktop extras in place; extrasChanged then passes index 2 instead of
    // the -1 given at startup.
    desktop.poll(ExtraKind::Temp, {{2, 104.0}});
    v.extrasChanged(desktop.extras, 2);
}

class LazyWindowTest : public ::testing::Test {
protected:
    test::DesktopExtras desktop;
    test::RecordingEvents events;
};

TEST_F(LazyWindowTest, NothingIsBuiltUntilShownOrAsked) {
    LazyMainWindow lazy;
    // A full startup and three readings are taken without building the window.
    startAndRead(lazy, desktop);
    EXPECT_FALSE(lazy.built());
    EXPECT_FALSE(lazy.isWindowVisible());
    // Hiding a window that was never built builds nothing.
    lazy.hideWindow();
    EXPECT_FALSE(lazy.built());
    // Asking for the window builds it but does not show it.
    lazy.window();
    EXPECT_TRUE(lazy.built());
    EXPECT_FALSE(lazy.isWindowVisible());
}

TEST_F(LazyWindowTest, BuiltLateLooksAsToldAllAlongOnEveryPage) {
    MainWindow direct;
    LazyMainWindow lazy;
    startAndRead(direct, desktop);
    // A separate DesktopExtras for the lazy view, so it polls from the same starting state as the
    // direct one.
    test::DesktopExtras again;
    startAndRead(lazy, again);
    MainWindow& built = lazy.window();
    // Pages run from 0 through Sensors; each is made visible on both windows before the two grabs
    // are compared.
    for (int page = 0; page <= static_cast<int>(Page::Sensors); ++page) {
        direct.setVisible({Ctl::PagePanel, page}, true);
        built.setVisible({Ctl::PagePanel, page}, true);
        EXPECT_EQ(shot(built), shot(direct)) << "page " << page;
    }
    for (const ControlRef c : {ControlRef{Ctl::TempLabel, 1}, ControlRef{Ctl::FanCheck, 2}, ControlRef{Ctl::FanSpeedLabel, 0}}) {
        EXPECT_EQ(built.isVisible(c), direct.isVisible(c));
        EXPECT_EQ(built.control(c)->isEnabled(), direct.control(c)->isEnabled());
        EXPECT_EQ(built.control(c)->toolTip(), direct.control(c)->toolTip());
    }
    EXPECT_EQ(built.activePage(), direct.activePage());
}

TEST_F(LazyWindowTest, BlinkingLabelsKeepTheirPhaseBeforeTheWindowExists) {
    LazyMainWindow lazy;
    const ControlRef label{Ctl::FanWarnLabel, 0};
    // The warning label is taken as visible before anything is built.
    EXPECT_TRUE(lazy.isVisible(label));
    lazy.setVisible(label, false);
    EXPECT_FALSE(lazy.isVisible(label));
    lazy.setVisible(label, true);
    lazy.setVisible(label, false);
    // The last of several visibility changes made before building is the one the built window
    // takes.
    EXPECT_FALSE(lazy.window().isVisible(label));
}

TEST_F(LazyWindowTest, OnceBuiltCallsGoStraightToTheWindowAndEventsReachTheCore) {
    LazyMainWindow lazy;
    lazy.setEvents(&events);
    // With texts kept, textSet returns the last text set on a control, or nullptr for a control
    // never given one.
    lazy.keepTexts();
    lazy.setText({Ctl::FanSummaryValue, 1}, "700 RPM");
    MainWindow& built = lazy.window();
    // After building, the text goes straight to the label, and the kept copy still follows it.
    lazy.setText({Ctl::FanSummaryValue, 1}, "750 RPM");
    EXPECT_EQ(dynamic_cast<QLabel*>(built.control({Ctl::FanSummaryValue, 1}))->text(), QStringLiteral("750 RPM"));
    ASSERT_NE(lazy.textSet({Ctl::FanSummaryValue, 1}), nullptr);
    EXPECT_EQ(*lazy.textSet({Ctl::FanSummaryValue, 1}), "750 RPM");
    EXPECT_EQ(lazy.textSet({Ctl::FanSummaryValue, 2}), nullptr);
    lazy.showWindow();
    EXPECT_TRUE(lazy.isWindowVisible());
    // A page button pressed on the built window is the core's event.
    test::send(built.pageButton(1), QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(events.count("pageButtonPressed 1"), 1);
    lazy.hideWindow();
    EXPECT_FALSE(lazy.isWindowVisible());
}

}  // namespace
}  // namespace velmon
