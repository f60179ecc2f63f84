/*
 * Tests LogoWindow, the Qt banner, with a FakeMonitor that records calls and stored values and a
 * CountingMover in place of the real window mover. It checks the fixed layout and focus order, and
 * that showing ticks the box without touching the monitor. It checks that the auto-hide timer acts
 * like Hide unless a press or a box click cancels it. It also checks what Hide and Show Monitor
 * store and show, that unload runs once per show, that only left presses start a move, and that
 * the artwork lands inside the frame.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QTest>

#include "Art.h"

#include "FakeMonitor.h"
#include "LogoWindow.h"
#include "WindowMover.h"

namespace velmon {
namespace {

using dialogs::testing::FakeMonitor;

// beginMove counts the call and runs ended at once, so a move finishes synchronously and a test
// can count presses without a real drag.
struct CountingMover final : window::WindowMover {
    void beginMove(QWidget&, QPoint, std::function<void()> ended) override {
        ++moves;
        ended();
    }
    int moves = 0;
};

class LogoWindowTest : public ::testing::Test {
protected:
    // mover and m are declared before logo, so the pointer and the attached monitor exist when
    // logo is built.
    LogoWindowTest() : logo(&mover) { logo.attach(m); }
    FakeMonitor m;
    CountingMover mover;
    LogoWindow logo;
};

TEST_F(LogoWindowTest, BorderlessTopmostBannerWithItsControls) {
    EXPECT_EQ(logo.windowTitle(), "Velmora");
    EXPECT_TRUE(logo.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(logo.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(logo.size(), QSize(505, 247));
    EXPECT_EQ(logo.image1()->geometry(), QRect(6, 4, 494, 195));
    EXPECT_EQ(logo.image1()->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(logo.image1()->frameWidth(), 2);
    // A frame width of 2 on each side takes 494x195 down to 490x191, which is the banner image
    // size checked in the artwork test.
    EXPECT_EQ(logo.image1()->contentsRect().size(), QSize(490, 191));
    EXPECT_EQ(logo.command2()->text(), "Show Monitor");
    EXPECT_EQ(logo.command2()->geometry(), QRect(256, 210, 105, 25));
    EXPECT_EQ(logo.command1()->text(), "Hide");
    EXPECT_EQ(logo.command1()->geometry(), QRect(380, 210, 105, 25));
    EXPECT_EQ(logo.chkLogo()->text(), "Show this next time");
    EXPECT_EQ(logo.chkLogo()->geometry(), QRect(22, 212, 155, 19));
    // Tab order runs Show Monitor, then Hide, then the checkbox.
    EXPECT_EQ(logo.command2()->nextInFocusChain(), logo.command1());
    EXPECT_EQ(logo.command1()->nextInFocusChain(), logo.chkLogo());
}

TEST_F(LogoWindowTest, ShowingTicksTheBoxAndLeavesTheMonitorAlone) {
    logo.show();
    EXPECT_TRUE(logo.isVisible());
    EXPECT_TRUE(logo.loaded());
    EXPECT_TRUE(m.log.empty());
    EXPECT_TRUE(logo.chkLogo()->isChecked());
    QTest::mouseClick(logo.chkLogo(), Qt::LeftButton);
    logo.show();  // already open: the box keeps what the user made it
    EXPECT_FALSE(logo.chkLogo()->isChecked());
}

TEST_F(LogoWindowTest, UntouchedBannerHidesItselfAsHideWould) {
    // A 50 ms delay against a 400 ms wait leaves the auto-hide timer ample room to fire.
    logo.setAutoHideDelay(50);
    logo.show();
    QTest::qWait(400);
    EXPECT_FALSE(logo.isVisible());
    EXPECT_FALSE(logo.loaded());
    // The auto-hide acts as Hide with the box ticked: nothing is stored and the main window stays
    // hidden.
    EXPECT_EQ(m.store.values.count("ShowLogo"), 0U);  // the box stayed ticked
    EXPECT_FALSE(m.view.windowVisible);
}

TEST_F(LogoWindowTest, APressOrTheBoxKeepsTheBannerOpen) {
    // way 0 presses the picture, way 1 clicks the box. Each pass uses a fresh banner, so the first
    // pass cannot cancel the second's timer.
    for (int way = 0; way < 2; ++way) {
        LogoWindow banner(&mover);
        banner.attach(m);
        banner.setAutoHideDelay(50);
        banner.show();
        if (way == 0) QTest::mousePress(banner.image1(), Qt::LeftButton, {}, QPoint(40, 40));
        else QTest::mouseClick(banner.chkLogo(), Qt::LeftButton);
        QTest::qWait(400);
        EXPECT_TRUE(banner.isVisible()) << way;
        // Each banner is unloaded before it leaves scope, so its timer and state end with the
        // pass.
        banner.unload();
    }
}

TEST_F(LogoWindowTest, HideWithTheBoxClearedStoresZero) {
    logo.show();
    QTest::mouseClick(logo.chkLogo(), Qt::LeftButton);
    ASSERT_FALSE(logo.chkLogo()->isChecked());
    QTest::mouseClick(logo.command1(), Qt::LeftButton);
    EXPECT_FALSE(logo.isVisible());
    EXPECT_EQ(m.store.values.at("ShowLogo"), "0");
    EXPECT_FALSE(m.view.windowVisible);
}

TEST_F(LogoWindowTest, ShowMonitorWithTheBoxTickedStoresNothingAndShowsTheMainWindow) {
    logo.show();
    QTest::mouseClick(logo.command2(), Qt::LeftButton);
    EXPECT_FALSE(logo.isVisible());
    EXPECT_TRUE(m.store.values.empty());
    EXPECT_TRUE(m.view.windowVisible);
    EXPECT_EQ(m.log.back(), "show main");
}

TEST_F(LogoWindowTest, UnloadFromOutsideRunsTheClosingStepsOnce) {
    logo.unload();  // not loaded: nothing happens
    EXPECT_TRUE(m.log.empty());
    logo.show();
    logo.chkLogo()->setChecked(false);
    logo.unload();
    EXPECT_FALSE(logo.isVisible());
    EXPECT_EQ(m.store.values.at("ShowLogo"), "0");
    // The log length is taken before the second unload; an equal length afterwards shows the
    // closing steps did not run again.
    const auto entries = m.log.size();
    logo.unload();
    EXPECT_EQ(m.log.size(), entries);
    // Opened again, the box is ticked once more.
    logo.show();
    EXPECT_TRUE(logo.chkLogo()->isChecked());
}

TEST_F(LogoWindowTest, LeftPressOnBackgroundOrPictureMovesTheWindow) {
    logo.show();
    QTest::mousePress(logo.image1(), Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(mover.moves, 1);
    QTest::mousePress(&logo, Qt::LeftButton, {}, QPoint(250, 240));
    EXPECT_EQ(mover.moves, 2);
    // Right and middle presses do not move the window, and a left press on a button is taken by
    // the button, so the count stays at 2.
    QTest::mousePress(logo.image1(), Qt::RightButton, {}, QPoint(100, 50));
    QTest::mousePress(&logo, Qt::MiddleButton, {}, QPoint(250, 240));
    EXPECT_EQ(mover.moves, 2);
    QTest::mousePress(logo.command1(), Qt::LeftButton);
    EXPECT_EQ(mover.moves, 2);
    EXPECT_TRUE(logo.isVisible());
}

TEST_F(LogoWindowTest, BannerArtworkIsPaintedInsideTheBorder) {
    logo.show();
    const QImage shot = logo.image1()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(494, 195));
    const QImage banner = art::image(art::Art::LogoBanner);
    ASSERT_EQ(banner.size(), QSize(490, 191));
    int same = 0;
    // Every tenth pixel is sampled: x 0..480 gives 49 columns and y 0..190 gives 20 rows, 980
    // samples in all. The +2 offset skips the frame border so image pixel (0,0) meets grabbed
    // pixel (2,2).
    for (int y = 0; y < 191; y += 10) {
        for (int x = 0; x < 490; x += 10) {
            same += shot.pixel(x + 2, y + 2) == banner.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(same, 49 * 20);
}

}  // namespace
}  // namespace velmon
