// The page of the sensors beyond the twelve: what it lists and how, its alarm
// marks and blink, the threshold spins, the scrolling, and the Sensors oval
// that is there only on a machine with such sensors, leaving every other
// pixel of the window as it was.
#include "DesktopExtras.h"
#include "MainWindow.h"
#include "Recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace velmon {
namespace {

using window::MainWindow;
using window::SensorsPage;

// The button is always the left one; buttons held are the left button on a press or move and none
// on a release, as Qt reports them once a button is up.
void click(QWidget* w, QPoint local, QEvent::Type type) {
    const QPointF global = w->mapToGlobal(QPointF(local));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(local), global, Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
void press(QWidget* w, QPoint at) { click(w, at, QEvent::MouseButtonPress); }
void release(QWidget* w, QPoint at) { click(w, at, QEvent::MouseButtonRelease); }

// The whole window grabbed in RGB32, so two shots compare pixel by pixel.
QImage shot(MainWindow& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

class SensorsPageTest : public ::testing::Test {
protected:
    SensorsPageTest() {
        window.setEvents(&events);
        // As the monitor does: each change told to the view.
        desktop.extras.setOnChanged([this](int c) { window.extrasChanged(desktop.extras, c); });
    }
    SensorsPage& page() { return window.sensorsPage(); }
    // A channel not listed records a failure and gives an empty RowView, so the case goes on and
    // reports what else is wrong.
    [[nodiscard]] SensorsPage::RowView row(int channel) {
        for (const auto& r : page().rows())
            if (r.channel == channel) return r;
        ADD_FAILURE() << "channel " << channel << " not listed";
        return {};
    }

    test::RecordingMover mover;
    MainWindow window{&mover};
    test::RecordingEvents events;
    test::DesktopExtras desktop;
};

TEST_F(SensorsPageTest, ListsWatchedAndShownSensorsByDeviceButNeverJunk) {
    window.extrasChanged(desktop.extras, -1);
    std::vector<std::pair<std::string, std::string>> listed;
    for (const auto& r : page().rows()) listed.emplace_back(r.heading.toStdString(), r.name.toStdString());
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Processor", "CPU Tctl"},   {"Processor", "CPU Tccd1"}, {"Graphics", "GPU edge"},
        {"Graphics", "GPU junction"}, {"Graphics", "GPU mem"},   {"Graphics", "GPU fan"},
        {"Graphics", "GPU vddgfx"},  {"Drives", "NVMe drive"},  {"Drives", "NVMe drive 2"},
        {"Drives", "SATA drive"},    {"Board", "Fan 3"},        {"Board", "Fan 4"},
        {"Board", "in5"},            {"Board", "SYSTIN"},       {"Board", "ACPI zone"}};
    // Rows come grouped under their device headings in this order; the list has fifteen rows.
    EXPECT_EQ(listed, expected);

    struct Case {
        int channel;
        const char *value, *threshold;
        bool spins;
    };
    const Case cases[] = {
        {2, "52 °C", "100 °C", true},
        {7, "42 °C", "84.85 °C", true},
        {8, "39 °C", "not watched", false},  // its reading at the start, greyed
        {5, "stopped", "300 RPM", true},
        {10, "812 RPM", "300 RPM", true},
        {12, "1.02 V", "0.90...1.30 V", true},
    };
    for (const Case& c : cases) {
        const auto r = row(c.channel);
        EXPECT_EQ(r.value.toStdString(), c.value) << c.channel;
        EXPECT_EQ(r.threshold.toStdString(), c.threshold) << c.channel;
        EXPECT_EQ(r.spins, c.spins) << c.channel;
        // No row is in alarm before any poll.
        EXPECT_FALSE(r.lampOn) << c.channel;
    }
}

TEST_F(SensorsPageTest, TheAlarmMarkFollowsTheChannelsAlarmAndItsValueBlinks) {
    window.extrasChanged(desktop.extras, -1);
    // A 112 °C reading on channel 3 raises its alarm, and only that row's mark lights.
    desktop.poll(ExtraKind::Temp, {{3, 112.0}});
    ASSERT_TRUE(desktop.extras.at(3).state.alarm);
    EXPECT_TRUE(row(3).lampOn);
    EXPECT_FALSE(row(2).lampOn);
    EXPECT_TRUE(page().blinking());

    // The blink takes the value away and back, on the warning row only.
    page().blink();
    // Each blink() toggles the value of rows in alarm only; the quiet row stays shown throughout.
    EXPECT_FALSE(row(3).valueShown);
    EXPECT_TRUE(row(2).valueShown);
    page().blink();
    EXPECT_TRUE(row(3).valueShown);
    page().blink();
    EXPECT_FALSE(row(3).valueShown);

    // The alarm ends while the value is blinked away; the value must come back and the blinking
    // stop.
    desktop.poll(ExtraKind::Temp, {{3, 60.0}});
    ASSERT_FALSE(desktop.extras.at(3).state.alarm);
    EXPECT_FALSE(row(3).lampOn);
    EXPECT_TRUE(row(3).valueShown);
    EXPECT_FALSE(page().blinking());
}

TEST_F(SensorsPageTest, ASpinPressSendsTheNextThresholdAndHoldsThePolling) {
    window.extrasChanged(desktop.extras, -1);
    struct Case {
        int channel;
        bool upperEnd, up;
        const char* sent;  // channel, lower and upper in hundredths
    };
    const Case cases[] = {
        {2, false, true, "extraThresholdChanged 2 0 10100"},
        {2, false, false, "extraThresholdChanged 2 0 9900"},
        {7, false, true, "extraThresholdChanged 7 0 8500"},  // 84.85 steps to whole degrees
        {7, false, false, "extraThresholdChanged 7 0 8400"},
        {10, false, true, "extraThresholdChanged 10 40000 0"},
        {10, false, false, "extraThresholdChanged 10 20000 0"},
        {12, false, true, "extraThresholdChanged 12 95 130"},
        {12, true, false, "extraThresholdChanged 12 90 125"},
        {12, true, true, "extraThresholdChanged 12 90 135"},
    };
    // A fresh DesktopExtras for each case, so every step starts from the default threshold and not
    // from the previous case's result.
    for (const Case& c : cases) {
        test::DesktopExtras fresh;
        window.extrasChanged(fresh.extras, -1);
        QWidget* spin = page().spin(c.channel, c.upperEnd);
        ASSERT_NE(spin, nullptr) << c.channel;
        events.clear();
        // Row 3 is the up arrow and row 12 the down arrow.
        const QPoint at(9, c.up ? 3 : 12);
        press(spin, at);
        release(spin, at);
        const std::vector<std::string> expected{c.sent};
        // One press and release sends exactly one change: temperatures step 1 °C, fans 100 RPM and
        // voltages 0.05 V, so 0.90…1.30 becomes 0.95…1.30 on the lower end.
        EXPECT_EQ(events.calls, expected) << c.channel;
    }
    // A row not watched has no spin to press.
    EXPECT_TRUE(page().spin(8)->isHidden());
}

TEST_F(SensorsPageTest, TheNewThresholdShowsAtOnceAndTheCoresAnswerKeepsIt) {
    window.extrasChanged(desktop.extras, -1);
    QWidget* spin = page().spin(7);
    // Two steps from 84.85: the second starts from the 85 already shown, not from the core's
    // stored value, and gives 86.
    press(spin, {9, 3});
    release(spin, {9, 3});
    press(spin, {9, 3});
    release(spin, {9, 3});
    EXPECT_EQ(events.calls.back(), "extraThresholdChanged 7 0 8600");
    EXPECT_EQ(events.count("extraThresholdChanged 7 0 8600"), 1);
    EXPECT_EQ(row(7).threshold.toStdString(), "86 °C");
    // The core's answer with the same 86 leaves the row showing 86 °C.
    desktop.extras.setThreshold(7, {0, 86}, desktop.settings);
    EXPECT_EQ(row(7).threshold.toStdString(), "86 °C");
}

// The list changing under a held arrow (a sensor watched from the dialog):
// the arrow goes with its row, and nothing steps after it.
TEST_F(SensorsPageTest, ARebuildUnderAHeldArrowIsSafe) {
    window.extrasChanged(desktop.extras, -1);
    // Held on channel 2's up arrow: the press sends one step.
    press(page().spin(2), {9, 3});
    ASSERT_EQ(events.count("extraThresholdChanged 2 0 10100"), 1);
    // The rebuild replaces the rows under the held arrow; flushing deferred deletes destroys the
    // old spin before the wait below.
    window.extrasChanged(desktop.extras, -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Longer than the arrow's first repeat.
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < 600;) {
        if (!t.isValid()) t.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // No repeat fired after the rebuild: only the press's step was sent, and all fifteen rows are
    // back.
    EXPECT_EQ(events.calls.size(), 1u);
    EXPECT_EQ(page().rows().size(), 15u);

    // The list told anew from inside the step of the arrow pressed.
    events.answerExtraThreshold = [this](int) { window.extrasChanged(desktop.extras, -1); };
    QWidget* spin = page().spin(7);
    press(spin, {9, 3});
    release(spin, {9, 3});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(events.count("extraThresholdChanged 7 0 8500"), 1);
}

TEST(ExtraThresholdStep, StopsAtItsBoundsAndWhereABandsEndsWouldMeet) {
    struct Case {
        ExtraKind kind;
        ExtraThreshold now;
        bool up, upperEnd, moves;
    };
    const Case cases[] = {
        {ExtraKind::Temp, {0, 150}, true, false, false},  {ExtraKind::Temp, {0, 149.5F}, true, false, true},
        {ExtraKind::Temp, {0, 1}, false, false, false},   {ExtraKind::Fan, {100, 0}, false, false, false},
        {ExtraKind::Fan, {10000, 0}, true, false, false}, {ExtraKind::Volt, {1.20F, 1.25F}, true, false, false},
        {ExtraKind::Volt, {1.20F, 1.25F}, false, true, false}, {ExtraKind::Volt, {1.20F, 1.25F}, true, true, true},
        {ExtraKind::Volt, {-12.6F, -11.4F}, false, false, true}, {ExtraKind::Other, {0, 1}, true, false, false},
    };
    // A step that would leave its kind's bounds or meet the band's other end gives no value: 150
    // °C cannot rise but 149.5 can, 1 °C cannot fall, a fan cannot go below 100 or above 10000
    // RPM, and 1.20…1.25 V cannot close up from either end; the one Other case does not move.
    for (const Case& c : cases)
        EXPECT_EQ(window::extraThresholdStep(c.kind, c.now, c.up, c.upperEnd).has_value(), c.moves)
            << static_cast<int>(c.kind) << " " << c.now.lower << ".." << c.now.upper;
    const auto negative = window::extraThresholdStep(ExtraKind::Volt, {-12.6F, -11.4F}, false, false);
    ASSERT_TRUE(negative);
    // A negative lower end steps down by 0.05 V too, −12.6 to −12.65.
    EXPECT_FLOAT_EQ(negative->lower, -12.65F);
}

TEST_F(SensorsPageTest, ALongListScrollsAndAWarningRowComesIntoView) {
    window.extrasChanged(desktop.extras, -1);
    ASSERT_GT(page().scrollRange(), 0);
    EXPECT_EQ(page().scrollOffset(), 0);
    // One wheel notch down, angle delta −120, scrolls the list forward.
    QWheelEvent down(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page().viewport(), &down);
    EXPECT_GT(page().scrollOffset(), 0);
    // scrollBy clamps to 0 … scrollRange() in both directions.
    page().scrollBy(100000);
    EXPECT_EQ(page().scrollOffset(), page().scrollRange());
    page().scrollBy(-100000);
    EXPECT_EQ(page().scrollOffset(), 0);

    // The strip's arrows step a row, its track a page.
    QWidget* strip = page().scrollArrows();
    ASSERT_FALSE(strip->isHidden());
    // Three pixels from the strip's bottom is its down arrow, which steps one 18-pixel row.
    const QPoint downArrow(strip->width() / 2, strip->height() - 3);
    press(strip, downArrow);
    release(strip, downArrow);
    EXPECT_EQ(page().scrollOffset(), 18);
    // A strip's width plus two above the bottom is the track, which pages by the viewport's
    // height, clamped to the range.
    press(strip, {strip->width() / 2, strip->height() - strip->width() - 2});
    release(strip, {strip->width() / 2, strip->height() - strip->width() - 2});
    EXPECT_EQ(page().scrollOffset(), std::min(18 + page().viewport()->height(), page().scrollRange()));
    // Three pixels from the top is the up arrow, stepping back one row.
    press(strip, {strip->width() / 2, 3});
    release(strip, {strip->width() / 2, 3});
    EXPECT_EQ(page().scrollOffset(), std::min(18 + page().viewport()->height(), page().scrollRange()) - 18);
    page().scrollBy(-100000);

    // The ACPI zone is the last row, out of sight at the top of the list.
    desktop.poll(ExtraKind::Temp, {{17, 106.0}});
    ASSERT_TRUE(desktop.extras.at(17).state.alarm);
    QWidget* value = page().rowValue(17);
    const int y = value->mapTo(page().viewport(), QPoint(0, 0)).y();
    EXPECT_GE(y, 0);
    EXPECT_LE(y + value->height(), page().viewport()->height());
}

TEST_F(SensorsPageTest, TheOvalIsThereOnlyWithSensorsToListAndLeavesTheOtherPixelsAlone) {
    const QImage before = shot(window);
    // With no extra channels the oval stays hidden and the window is pixel for pixel as before.
    window.extrasChanged(ExtraChannels{}, -1);
    EXPECT_TRUE(page().oval()->isHidden());
    EXPECT_EQ(shot(window), before);

    // Junk and switches alone: nothing to list, nothing shown.
    test::FakeSettings settings;
    ExtraChannels junk;
    // A catalog of one junk sensor and one switch leaves nothing to list, so the oval stays hidden
    // and no pixel changes.
    junk.load(parseCatalog("sensor\t0\tnct6798-isa-0290/temp7\ttemp\tboard\tAUXTIN3\tAUXTIN3\t127\t-\t-\tjunk\tx\n"
                           "sensor\t1\tnct6798-isa-0290/intrusion0\tother\tboard\tintrusion0\t-\t1\t-\t-\tjunk\tx\n"),
              settings);
    window.extrasChanged(junk, -1);
    EXPECT_TRUE(page().oval()->isHidden());
    EXPECT_EQ(shot(window), before);

    window.extrasChanged(desktop.extras, -1);
    ASSERT_FALSE(page().oval()->isHidden());
    const QImage with = shot(window);
    // The oval's mask moved into window coordinates is the only area allowed to change.
    const QRegion painted = page().oval()->mask().translated(page().oval()->pos());
    int changed = 0, outside = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == before.pixel(x, y)) continue;
            ++changed;
            if (!painted.contains(QPoint(x, y))) ++outside;
        }
    EXPECT_GT(changed, 500);  // the oval and its groove are drawn
    EXPECT_EQ(outside, 0);
    // The System oval keeps its artwork, down to its outline.
    const QRect system = window::SensorsOval::kSystemOval;
    int ovalChanged = 0;
    for (int y = system.top(); y <= system.bottom(); ++y)
        for (int x = system.left(); x <= system.right(); ++x) {
            // The System oval's interior is an ellipse centred at (29, 19.5) in its rectangle with
            // radii 28.6 and 19.1, tested at each pixel's centre; none of its pixels may change.
            const double dx = (x + 0.5 - system.left() - 29) / 28.6, dy = (y + 0.5 - system.top() - 19.5) / 19.1;
            if (dx * dx + dy * dy <= 1.0 && with.pixel(x, y) != before.pixel(x, y)) ++ovalChanged;
        }
    EXPECT_EQ(ovalChanged, 0);
}

TEST_F(SensorsPageTest, TheOvalOpensThePageAndStaysHeldWhileItIsOnShow) {
    window.extrasChanged(desktop.extras, -1);
    window::SensorsOval* oval = page().oval();
    // The oval's centre in window coordinates, turned into the oval widget's own coordinates.
    const QPoint centre = window::SensorsOval::kOval.center() - oval->pos();
    press(oval, centre);
    EXPECT_TRUE(oval->isDrawnDown());
    // The page is asked for on release as page 4, and the pressed drawing goes away.
    release(oval, centre);
    const std::vector<std::string> expected{"pageButtonPressed 4"};
    EXPECT_EQ(events.calls, expected);
    EXPECT_FALSE(oval->isDrawnDown());

    // What the core answers: the page on show, the others hidden.
    window.setVisible({Ctl::PagePanel, 4}, true);
    EXPECT_TRUE(window.isVisible({Ctl::PagePanel, 4}));
    for (int p = 0; p < 4; ++p) EXPECT_FALSE(window.isVisible({Ctl::PagePanel, p})) << p;
    EXPECT_EQ(window.activePage(), 4);
    EXPECT_TRUE(oval->isHeld());

    // Showing any other page hides page 4 and lets the oval go.
    window.setVisible({Ctl::PagePanel, 3}, true);
    EXPECT_FALSE(window.isVisible({Ctl::PagePanel, 4}));
    EXPECT_EQ(window.activePage(), 3);
    EXPECT_FALSE(oval->isHeld());

    // Beside the oval, the panel: a press there is the window's to move.
    events.clear();
    // Point (2, 2) is in the widget's corner, off the drawn oval, so the press asks for no page.
    press(oval, QPoint(2, 2));
    EXPECT_EQ(events.count("pageButtonPressed 4"), 0);
}

// Every row fits its columns, and with VELMON_SHOTS set the page is saved as
// a user sees it, one GPU sensor in warning.
TEST_F(SensorsPageTest, RowsKeepToTheirColumns) {
    desktop.poll(ExtraKind::Temp, {{3, 112.0}});
    window.extrasChanged(desktop.extras, -1);
    window.setVisible({Ctl::PagePanel, 4}, true);
    for (const auto& r : page().rows()) {
        const QWidget* frame = page().rowValue(r.channel)->parentWidget();
        const QWidget* lower = page().spin(r.channel);
        // From left to right each row's name, value, lower spin, threshold and, if there is one,
        // upper spin must not overlap, and its frame must end inside the panel.
        EXPECT_LT(r.nameBox.right(), r.valueBox.left()) << r.name.toStdString();
        EXPECT_LT(r.valueBox.right(), lower->x()) << r.name.toStdString();
        EXPECT_LT(lower->geometry().right(), r.thresholdBox.left()) << r.name.toStdString();
        if (const QWidget* upper = page().spin(r.channel, true)) {
            EXPECT_LT(r.thresholdBox.right(), upper->x()) << r.name.toStdString();
        }
        EXPECT_LE(frame->mapTo(page().panel(), QPoint(frame->width(), 0)).x(), page().panel()->width());
    }
    // With VELMON_SHOTS set, the page is saved as shown, after one blink, and scrolled to the end,
    // into that directory.
    if (const char* dir = std::getenv("VELMON_SHOTS")) {
        shot(window).save(QString::fromLocal8Bit(dir) + QStringLiteral("/sensors-page.png"));
        page().blink();
        shot(window).save(QString::fromLocal8Bit(dir) + QStringLiteral("/sensors-page-blink.png"));
        page().scrollBy(1000);
        shot(window).save(QString::fromLocal8Bit(dir) + QStringLiteral("/sensors-page-end.png"));
        // On a real display: the window as the X server shows it.
        if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
            window.show();
            QElapsedTimer shown;
            shown.start();
            while (shown.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) +
                                                                 QStringLiteral("/sensors-page-screen.png"));
        }
    }
}

}  // namespace
}  // namespace velmon

namespace velmon {
namespace {

// A row's name or reading opens that sensor's History, as a gauge does; a
// drag across it, another button or the spins do not.
TEST_F(SensorsPageTest, ARowOpensItsSensorsHistory) {
    test::RecordingLauncher launcher(window);
    window.setDialogLauncher(&launcher);
    window.extrasChanged(desktop.extras, -1);
    window.setVisible({Ctl::PagePanel, 4}, true);
    // A click on a row's name or value opens the History of that row's sensor, named by its sensor
    // path, and never the gauges' own History.
    press(page().rowName(2), {5, 5});
    release(page().rowName(2), {5, 5});
    press(page().rowValue(0), {3, 3});
    release(page().rowValue(0), {3, 3});
    EXPECT_EQ(launcher.extraHistories,
              (std::vector<std::string>{"amdgpu-pci-0300/temp1", "k10temp-pci-00c3/temp1"}));
    EXPECT_TRUE(launcher.histories.empty());

    launcher.extraHistories.clear();
    QWidget* name = page().rowName(2);
    press(name, {5, 5});
    // A press, a 35-pixel move with the left button held and its release form a drag, which opens
    // nothing.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 5), name->mapToGlobal(QPointF(40, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(name, &move);
    release(name, {40, 5});
    // A right-button release and a click on the spins open nothing either, and no click moves the
    // window.
    QMouseEvent right(QEvent::MouseButtonRelease, QPointF(5, 5), name->mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(name, &right);
    press(page().spin(2), {3, 3});
    release(page().spin(2), {3, 3});
    EXPECT_TRUE(launcher.extraHistories.empty());
    EXPECT_EQ(mover.moves, 0) << "a click on a row moved the window";
    // The launcher is local to this case, so it is detached before it goes out of scope.
    window.setDialogLauncher(nullptr);
}

}  // namespace
}  // namespace velmon
