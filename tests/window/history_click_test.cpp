// A click on a dial, a gauge, a bar or a Summary row opens that channel's
// History; a drag, a press on a pointer or marker, another button and the
// window's background do not, and each keeps what it did before.
#include "MainWindow.h"
#include "Recorder.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace velmon {
namespace {

using window::ClickWatch;
using window::MainWindow;
using S = SensorChannel;

// The cases fix how far a click may stray: a release 3 px right and 1 px down of the press still
// counts, 3 right and 2 down does not, and a move beyond that reach spoils the click even if the
// pointer comes back to the press point.
TEST(ClickWatch, TellsAClickFromADrag) {
    struct Case {
        const char* what;
        std::vector<QPoint> moves;
        QPoint release;
        bool click;
    };
    const Case cases[] = {
        {"still", {}, {100, 100}, true},
        {"a tremble", {{102, 101}, {101, 99}}, {103, 101}, true},
        {"released just beyond reach", {}, {103, 102}, false},
        {"dragged away and back", {{130, 100}, {100, 100}}, {100, 100}, false},
        {"dragged away", {{110, 100}, {140, 120}}, {140, 120}, false},
    };
    // Each case gets a fresh watch, so no press or move from an earlier case carries over.
    for (const Case& c : cases) {
        ClickWatch watch;
        watch.press({100, 100});
        for (const QPoint& p : c.moves) watch.move(p);
        EXPECT_EQ(watch.release(c.release), c.click) << c.what;
    }
    ClickWatch watch;
    // A release counts only once per press: after a click the watch is back to having no press.
    EXPECT_FALSE(watch.release({0, 0})) << "a release without its press";
    watch.press({5, 5});
    EXPECT_TRUE(watch.release({5, 5}));
    EXPECT_FALSE(watch.release({5, 5})) << "one press, one click";
}

using test::send;

// Press and release at one point with no move in between, so the watch always sees a still click.
void click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    send(w, QEvent::MouseButtonPress, at, button);
    send(w, QEvent::MouseButtonRelease, at, button);
}

class HistoryClick : public ::testing::Test {
protected:
    // Members are built in declaration order, so the window gets the mover before the launcher
    // takes the window; the events recorder is declared after the window, but only its address is
    // handed over here, once every member exists.
    HistoryClick() : window(&mover), launcher(window) {
        window.setEvents(&events);
        window.setThresholdPointer(&events);
        window.setDialogLauncher(&launcher);
        window.layOut({1, 1, 1}, 1.0);
    }
    QWidget* ctl(Ctl c, int i = 0) { return window.control({c, i}); }
    void showPage(int page) {
        // Exactly one of the four pages is left visible.
        for (int p = 0; p < 4; ++p) window.setVisible({Ctl::PagePanel, p}, p == page);
    }

    test::RecordingMover mover;
    MainWindow window;
    test::RecordingEvents events;
    test::RecordingLauncher launcher;
};

TEST_F(HistoryClick, EachControlOpensItsChannel) {
    struct Case {
        int page;
        QWidget* over;
        QPoint at;
        S channel;
    };
    const Case cases[] = {
        {0, ctl(Ctl::FanDial, 0), {60, 60}, S::CpuFan},
        {0, ctl(Ctl::FanDial, 2), {60, 60}, S::ChassisFan},
        {0, ctl(Ctl::FanSpeedLabel, 1), {5, 5}, S::PowerFan},  // the reading on the dial
        {1, ctl(Ctl::TempGauge, 0), {60, 150}, S::CpuTemp},
        {1, ctl(Ctl::TempGauge, 1), {60, 150}, S::MbTemp},
        {2, ctl(Ctl::VoltBar, 0), {5, 100}, S::In0},
        {2, ctl(Ctl::VoltBar, 3), {5, 100}, S::In3},
        {2, ctl(Ctl::VoltBar, 6), {5, 100}, S::In6},
        {3, window.summaryCaption(4), {3, 3}, S::CpuTemp},  // "CPU:" of the temperature frame
        {3, ctl(Ctl::FanSummaryValue, 2), {3, 3}, S::ChassisFan},
        {3, ctl(Ctl::VoltSummaryValue, 3), {3, 3}, S::In3},  // +5V
        {3, window.summaryCaption(10), {3, 3}, S::In6},      // -5V
    };
    for (const Case& c : cases) {
        showPage(c.page);
        // Cleared for each case, so each click must open exactly the one expected channel.
        launcher.histories.clear();
        click(c.over, c.at);
        EXPECT_EQ(launcher.histories, std::vector<S>{c.channel}) << static_cast<int>(c.channel);
    }
    // None of the clicks above may reach the window's move-by-background path.
    EXPECT_EQ(mover.moves, 0) << "a click moved the window";
}

TEST_F(HistoryClick, AClickOnAGaugeStillReleasesAsBefore) {
    showPage(1);
    click(ctl(Ctl::TempGauge, 0), {60, 150});
    // Opening History does not replace the gauge's own release event: it is still the one call
    // recorded.
    EXPECT_EQ(events.calls, std::vector<std::string>{"temperatureGaugeReleased 0"});
    showPage(2);
    events.clear();
    click(ctl(Ctl::VoltBar, 2), {5, 100});
    EXPECT_EQ(events.count("voltageBarReleased"), 1);
}

TEST_F(HistoryClick, NoHistoryWithoutAClick) {
    showPage(1);
    QWidget* gauge = ctl(Ctl::TempGauge, 0);
    // A drag over the gauge's body.
    send(gauge, QEvent::MouseButtonPress, {60, 150});
    send(gauge, QEvent::MouseMove, {60, 120});
    send(gauge, QEvent::MouseButtonRelease, {60, 120});
    // Another button.
    click(gauge, {60, 150}, Qt::RightButton);
    click(gauge, {60, 150}, Qt::MiddleButton);
    // The pointer's threshold drag, released over the gauge where it began.
    QWidget* pointer = ctl(Ctl::TempPointer, 0);
    // The pointer is disabled before the release so the release reaches the window instead, at the
    // pointer's point mapped into window coordinates.
    send(pointer, QEvent::MouseButtonPress, {4, 8});
    window.setEnabled({Ctl::TempPointer, 0}, false);
    send(&window, QEvent::MouseButtonRelease, pointer->mapTo(&window, QPoint(4, 8)));
    window.setEnabled({Ctl::TempPointer, 0}, true);
    EXPECT_EQ(events.count("temperaturePointerPressed 0 8"), 1);
    // Four releases: the drag, the right click, the middle click and the pointer's drag, yet none
    // of them opens History.
    EXPECT_EQ(events.count("temperatureGaugeReleased 0"), 4);
    // A marker's, released over its bar.
    showPage(2);
    QWidget* marker = ctl(Ctl::VoltUpMarker, 3);
    send(marker, QEvent::MouseButtonPress, {4, 4});
    send(marker, QEvent::MouseButtonRelease, {4, 4});
    EXPECT_EQ(events.count("voltageMarkerReleased 1"), 1);
    // The Summary page between its rows.
    showPage(3);
    click(ctl(Ctl::PagePanel, 3), {20, 240});
    // The message is built only when the check fails, so front() is read only when the list is not
    // empty.
    EXPECT_TRUE(launcher.histories.empty()) << static_cast<int>(launcher.histories.front());
    // Drops any mouse grab the presses may have left, so it does not outlast the test.
    window.releaseMouse();
}

TEST_F(HistoryClick, TheBackgroundStillMovesTheWindow) {
    // A spot on the window itself, not on any control, moves the window once.
    click(&window, {15, 200});
    EXPECT_EQ(mover.moves, 1);
    EXPECT_TRUE(launcher.histories.empty());
}

TEST_F(HistoryClick, SummaryRowsAfterTheyCloseUp) {
    window.layOut({1, 0, 1}, 1.0);  // no power fan
    showPage(3);
    QWidget* panel = ctl(Ctl::PagePanel, 3);
    // The chassis fan's value is mapped into the panel's coordinates after the rows closed up, and
    // the click goes to the panel at that point.
    const QPoint chassis = ctl(Ctl::FanSummaryValue, 2)->mapTo(panel, QPoint(3, 3));
    click(panel, chassis);
    ASSERT_EQ(launcher.histories.size(), 1U);
    EXPECT_EQ(launcher.histories.front(), S::ChassisFan) << "rows close up without the power fan";
}

}  // namespace
}  // namespace velmon
