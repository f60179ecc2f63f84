/*
 * Drives the Settings dialog over a fake monitor, prompter and autostart entry, checking exact
 * captions and pixel geometry, and that edits stay in the dialog until it closes. Typed and spun
 * intervals, the run option and the alarm-timing fields reach the monitor, the store and the
 * autostart entry only through OK or the other ways of closing, while Cancel keeps the old values.
 * Reset to Default applies only the ticked rows, shows a message and closes. Each test opens a
 * fresh dialog after setting the fakes, since the dialog reads them while opening.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <QSpinBox>
#include <QDoubleSpinBox>

#include "AlarmTimingFrame.h"
#include "FakeMonitor.h"
#include "SettingsDialog.h"
#include "SpinButtons.h"

namespace velmon {
namespace {

using dialogs::ResetRow;
using dialogs::testing::FakeAutostart;
using dialogs::testing::FakeMonitor;
using dialogs::testing::FakePrompter;

// open() builds and shows the dialog, so monitor and autostart state must be set before calling
// it; the monitor is declared first because the prompter and autostart write to its log.
class SettingsDialogTest : public ::testing::Test {
protected:
    std::unique_ptr<SettingsDialog> open() {
        return dialogs::testing::shown<SettingsDialog>(m, prompter, autostart, "/usr/bin/velmon");
    }
    FakeMonitor m;
    FakePrompter prompter{m.log};
    FakeAutostart autostart{m.log};
};

// OK belongs to the dialog itself, while Reset to Default sits inside the thresholds frame and the
// run option inside the Option frame, each placed relative to its parent.
TEST_F(SettingsDialogTest, WindowAndFramesHaveTheirCaptionsAndGeometry) {
    auto d = open();
    EXPECT_EQ(d->windowTitle(), "Settings -- Velmora V1.3");
    EXPECT_EQ(d->size(), QSize(452, 236));
    EXPECT_EQ(d->frame1()->title(), "Polling Interval");
    EXPECT_EQ(d->frame1()->geometry(), QRect(10, 8, 191, 121));
    EXPECT_EQ(d->frame3()->title(), "Option");
    EXPECT_EQ(d->frame3()->geometry(), QRect(10, 132, 191, 53));
    EXPECT_EQ(d->frame2()->title(), "Default Warning Thresholds");
    EXPECT_EQ(d->frame2()->geometry(), QRect(212, 6, 231, 179));
    EXPECT_EQ(d->cmdOK()->text(), "OK");
    EXPECT_EQ(d->cmdOK()->toolTip(), "Close This Window");
    EXPECT_EQ(d->cmdOK()->geometry(), QRect(288, 200, 91, 25));
    EXPECT_EQ(d->cmdOK()->parentWidget(), d.get());
    EXPECT_EQ(d->cmdDefault()->text(), "Reset to Default");
    EXPECT_EQ(d->cmdDefault()->toolTip(), "Reset Select Warning Thresholds to Default Thresholds");
    EXPECT_EQ(d->cmdDefault()->geometry(), QRect(38, 146, 155, 23));
    EXPECT_EQ(d->cmdDefault()->parentWidget(), d->frame2());
    // A Linux desktop is no Windows: the option names the log-in instead.
    EXPECT_EQ(d->chkRun()->text(), "Run When I Log In");
    EXPECT_EQ(d->chkRun()->toolTip(), "Run Velmora Everytime I Log In ");
    EXPECT_FALSE(d->chkRun()->text().contains("Windows"));
    EXPECT_EQ(d->chkRun()->geometry(), QRect(8, 18, 177, 23));
    EXPECT_EQ(d->chkRun()->parentWidget(), d->frame3());
}

// The board's dialog has no Alarm Timing frame; a machine of today's has it
// below every control, which keep their places, and its fields reach OK.
TEST_F(SettingsDialogTest, AlarmTimingFrameOnlyWhereOfferedAndBelowTheRest) {
    {
        // Without timing from the monitor the dialog has no timing frame and its original 452 by
        // 236 size.
        auto d = open();
        EXPECT_EQ(d->timingFrame(), nullptr);
        EXPECT_EQ(d->size(), QSize(452, 236));
    }
    // With timing offered the dialog grows only in height, the frame starts at or below OK's
    // bottom edge and OK keeps its place; the frame shows the offered values and OK writes the
    // edited ones back.
    m.timing = todaysTiming();
    auto d = open();
    ASSERT_NE(d->timingFrame(), nullptr);
    EXPECT_EQ(d->width(), 452);
    EXPECT_GT(d->height(), 236);
    EXPECT_GE(d->timingFrame()->geometry().top(), d->cmdOK()->geometry().bottom());
    EXPECT_EQ(d->cmdOK()->geometry(), QRect(288, 200, 91, 25));
    EXPECT_EQ(d->timingFrame()->onDelay(ChannelKind::Temperature)->value(), 3);
    EXPECT_EQ(d->timingFrame()->tempDeadband()->value(), 2);
    EXPECT_EQ(d->timingFrame()->fanDeadband()->value(), 100);
    EXPECT_DOUBLE_EQ(d->timingFrame()->voltDeadband()->value(), 0.05);
    d->timingFrame()->onDelay(ChannelKind::Fan)->setValue(10);
    d->timingFrame()->voltDeadband()->setValue(0.2);
    QTest::mouseClick(d->cmdOK(), Qt::LeftButton);
    ASSERT_TRUE(m.timing.has_value());
    // The fan's delay of 10 lands in onDelay[0].
    EXPECT_EQ(m.timing->onDelay[0], 10);
    // The stored deadband is a float, so it is compared as 0.2F with a float tolerance.
    EXPECT_FLOAT_EQ(m.timing->voltDeadband, 0.2F);
}

// Rows are 34 pixels apart (18, 52, 86); each caption and Seconds label sits 6 pixels below its
// row's top, the spinner at x 75 and the text box at 93, right after the spinner's 18-pixel width.
TEST_F(SettingsDialogTest, IntervalRowsHaveTheirControls) {
    auto d = open();
    const std::array<const char*, 3> captions{"Fan     :", "Temp  :", "Volt     :"};
    const std::array<const char*, 3> names{"Fan", "Temp", "Volt"};
    const std::array<int, 3> tops{18, 52, 86};
    // The first row's Seconds label is one pixel further right than the others.
    const std::array<int, 3> secondsLefts{128, 127, 127};
    for (int i = 0; i < 3; ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_EQ(d->label2(i)->text(), captions[k]);
        EXPECT_EQ(d->label2(i)->pos(), QPoint(18, tops[k] + 6));
        EXPECT_EQ(d->label1(i)->text(), "Seconds");
        EXPECT_EQ(d->label1(i)->pos(), QPoint(secondsLefts[k], tops[k] + 6));
        EXPECT_EQ(d->upDownSec(i)->geometry(), QRect(75, tops[k], 18, 24));
        EXPECT_EQ(d->upDownSec(i)->toolTip(), QString("Adjust %1 Polling Time Interval").arg(names[k]));
        EXPECT_EQ(d->txtSec(i)->geometry(), QRect(93, tops[k], 30, 24));
        EXPECT_EQ(d->txtSec(i)->toolTip(), QString("%1 Polling Time Interval").arg(names[k]));
        EXPECT_EQ(d->txtSec(i)->parentWidget(), d->frame1());
    }
}

// All eleven boxes are ticked and placed in the thresholds frame; under this configuration only
// the Power Fan box is hidden.
TEST_F(SettingsDialogTest, ThresholdBoxesAreTickedAndPlaced) {
    m.configured = {true, false, true};
    auto d = open();
    struct Box {
        ResetRow row;
        const char* caption;
        QRect geometry;
    };
    // Left column at x 22 and width 109, right at x 136 and width 81, rows 20 pixels apart; the
    // left column leaves y 78 empty.
    const std::array<Box, 11> boxes{{
        {ResetRow::CpuFan, "CPU Fan", {22, 18, 109, 19}},
        {ResetRow::PowerFan, "Power Fan", {22, 38, 109, 19}},
        {ResetRow::ChassisFan, "Chassis Fan", {22, 58, 109, 19}},
        {ResetRow::CpuTemp, "CPU Temp", {22, 98, 109, 19}},
        {ResetRow::MbTemp, "Mainboard Temp", {22, 118, 109, 19}},
        {ResetRow::Vcore, "VCORE", {136, 18, 81, 19}},
        {ResetRow::V33, "+3.3V", {136, 38, 81, 19}},
        {ResetRow::V5, "+5V", {136, 58, 81, 19}},
        {ResetRow::V12, "+12V", {136, 78, 81, 19}},
        {ResetRow::VMinus12, "-12V", {136, 98, 81, 19}},
        {ResetRow::VMinus5, "-5V", {136, 118, 81, 19}},
    }};
    for (const auto& b : boxes) {
        QCheckBox* box = d->resetBox(b.row);
        EXPECT_EQ(box->text(), b.caption);
        EXPECT_EQ(box->geometry(), b.geometry) << b.caption;
        EXPECT_TRUE(box->isChecked()) << b.caption;
        EXPECT_EQ(box->isHidden(), b.row == ResetRow::PowerFan) << b.caption;
        EXPECT_EQ(box->parentWidget(), d->frame2());
    }
    EXPECT_FALSE(d->chkRun()->isChecked());
}

// Opening shows the monitor's intervals and ticks the run option when the autostart entry exists.
TEST_F(SettingsDialogTest, OpeningShowsIntervalsAndTheEntry) {
    m.intervals = {2, 30, 60};
    autostart.exists = true;
    auto d = open();
    EXPECT_EQ(d->txtSec(0)->text(), "2");
    EXPECT_EQ(d->txtSec(1)->text(), "30");
    EXPECT_EQ(d->txtSec(2)->text(), "60");
    EXPECT_TRUE(d->chkRun()->isChecked());
}

// Text is kept as typed, yet "12s" is applied as 12; the spinners move 5 to 6 and 5 to 4, while
// the monitor keeps 5, 5, 5 and the store stays empty until OK applies 6, 12, 4.
TEST_F(SettingsDialogTest, TypingAndSpinningChangeTheIntervalsInForceAtTheClose) {
    auto d = open();
    d->txtSec(1)->clear();
    QTest::keyClicks(d->txtSec(1), "12s");
    EXPECT_EQ(d->txtSec(1)->text(), "12s");
    QTest::mouseClick(d->upDownSec(0)->upButton(), Qt::LeftButton);
    EXPECT_EQ(d->txtSec(0)->text(), "6");
    QTest::mouseClick(d->upDownSec(2)->downButton(), Qt::LeftButton);
    EXPECT_EQ(d->txtSec(2)->text(), "4");
    EXPECT_EQ(m.intervals, (std::array<std::int16_t, 3>{5, 5, 5})) << "the watch keeps its intervals meanwhile";
    EXPECT_TRUE(m.store.values.empty());  // stored only when the dialog closes
    QTest::mouseClick(d->cmdOK(), Qt::LeftButton);
    EXPECT_EQ(m.intervals, (std::array<std::int16_t, 3>{6, 12, 4}));
    EXPECT_EQ(m.store.values.at("TempInterval"), "12");
}

// OK hides the dialog, stores the intervals and writes the autostart entry with the program path
// given to the dialog.
TEST_F(SettingsDialogTest, OkClosesAndSaves) {
    auto d = open();
    QTest::mouseClick(d->chkRun(), Qt::LeftButton);
    ASSERT_TRUE(d->chkRun()->isChecked());
    QTest::mouseClick(d->cmdOK(), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(m.store.values.at("FanInterval"), "5");
    EXPECT_EQ(autostart.written, "/usr/bin/velmon");
}

// A fixed dialog with a way back: Cancel closes and keeps what was there.
TEST_F(SettingsDialogTest, FixedSizeWithoutMaximiseAndCancelKeepsWhatWasThere) {
    // After a spin and a tick, Cancel hides the dialog, leaves the monitor's interval at 5 and
    // writes no autostart entry; the store still holds the unchanged "5".
    auto d = open();
    EXPECT_EQ(d->minimumSize(), d->maximumSize());
    EXPECT_FALSE(d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    ASSERT_NE(d->cmdCancel(), nullptr);
    EXPECT_EQ(d->cmdCancel()->text(), "Cancel");
    EXPECT_FALSE(d->cmdCancel()->geometry().intersects(d->cmdOK()->geometry()));
    QTest::mouseClick(d->upDownSec(0)->upButton(), Qt::LeftButton);
    QTest::mouseClick(d->chkRun(), Qt::LeftButton);
    ASSERT_EQ(d->txtSec(0)->text(), "6");
    QTest::mouseClick(d->cmdCancel(), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(m.intervals[0], 5);
    EXPECT_EQ(m.store.values.at("FanInterval"), "5");
    EXPECT_TRUE(autostart.written.empty());
}

// With only Mainboard Temp ticked, the temperature thresholds become 99 and 50 while the fan
// threshold stays 1000; the label shows 50 with 122, which is 50 × 9/5 + 32.
TEST_F(SettingsDialogTest, ResetAppliesTickedRowsShowsTheMessageAndCloses) {
    auto d = open();
    for (int r = 0; r < dialogs::kResetRows; ++r) {
        d->resetBox(static_cast<ResetRow>(r))->setChecked(false);
    }
    d->resetBox(ResetRow::MbTemp)->setChecked(true);
    QTest::mouseClick(d->cmdDefault(), Qt::LeftButton);
    EXPECT_EQ(m.tempThreshold, (std::array<std::int16_t, 2>{99, 50}));
    EXPECT_EQ(m.fanThreshold[0], 1000);
    EXPECT_EQ(m.view.text(Ctl::TempWarnLabel, 1), "50/122");
    EXPECT_TRUE(m.resetPending);
    EXPECT_EQ(prompter.message, "All select warning thresholds have been reset to default thresholds.");
    EXPECT_FALSE(d->isVisible());
}

// Escape after unticking removes the autostart entry, and close() stores the interval; counting
// exactly one log entry each time catches the closing steps running twice.
TEST_F(SettingsDialogTest, EscapeAndTheFrameCloseRunTheClosingStepsOnce) {
    autostart.exists = true;
    {
        auto d = open();
        QTest::mouseClick(d->chkRun(), Qt::LeftButton);  // untick
        QTest::keyClick(d.get(), Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        EXPECT_FALSE(autostart.exists);
        EXPECT_EQ(std::count(m.log.begin(), m.log.end(), "autostart remove"), 1);
    }
    m.log.clear();
    {
        auto d = open();
        d->close();
        EXPECT_EQ(std::count(m.log.begin(), m.log.end(), "store FanInterval=5"), 1);
    }
    // Destroying the closed dialog adds nothing.
    EXPECT_EQ(std::count(m.log.begin(), m.log.end(), "store FanInterval=5"), 1);
}

}  // namespace
}  // namespace velmon
