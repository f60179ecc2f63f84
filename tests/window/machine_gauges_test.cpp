// The labels of a machine's own gauges: "no reading" stays on the fan's dark
// field, a rail reading in two decimals on its own, the thermometer's scale
// and pointer in 2 °C steps; the fixed scales' texts keep their size.
#include "MainWindow.h"
#include "Painters.h"
#include "Recorder.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velmon {
namespace {

using window::MainWindow;

class MachineGauges : public ::testing::Test {
protected:
    const QLabel* label(Ctl c, int i) { return dynamic_cast<const QLabel*>(window.control({c, i})); }
    test::RecordingMover mover;
    MainWindow window{&mover};
};

// The fan dial's value field runs from x 73 to 112 inside the dial.
TEST_F(MachineGauges, NoReadingStaysOnTheFansField) {
    window.drawFanDial(0, 300, 1150);
    for (const char* text : {"no reading", "1150", "10000"}) {
        window.setText({Ctl::FanSpeedLabel, 0}, text);
        const QLabel* l = label(Ctl::FanSpeedLabel, 0);
        ASSERT_NE(l, nullptr);
        const int width = l->fontMetrics().horizontalAdvance(l->text());
        const int left = l->x() + (l->width() - width) / 2;
        EXPECT_GE(left, 73) << text;
        EXPECT_LE(left + width, 113) << text;
        EXPECT_GE(l->font().pixelSize(), 7) << text;
    }
    window.setText({Ctl::FanSpeedLabel, 0}, "1150");
    EXPECT_EQ(label(Ctl::FanSpeedLabel, 0)->font().pixelSize(), 11);  // a speed keeps its size
}

// The reading's field on a bar: 24 pixels inside its frame.
TEST_F(MachineGauges, FineRailReadingsStayOnTheirField) {
    window.drawVoltageBar(4, 10, 13.0F, 11.0F, 12.0F);
    std::map<std::string, int> before;
    for (const char* text : {"-12.0", "12.0", "3.3"}) {
        window.setText({Ctl::VoltLabel, 4}, text);
        before[text] = label(Ctl::VoltLabel, 4)->font().pixelSize();
    }
    for (const char* text : {"12.02", "-12.04", "2.88", "2.895"}) {
        window.setText({Ctl::VoltLabel, 4}, text);
        const QLabel* l = label(Ctl::VoltLabel, 4);
        ASSERT_NE(l, nullptr);
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), 24) << text;
    }
    // The one-decimal texts of the fixed scales are set as they always were.
    for (const char* text : {"-12.0", "12.0", "3.3"}) {
        window.setText({Ctl::VoltLabel, 4}, text);
        EXPECT_EQ(label(Ctl::VoltLabel, 4)->font().pixelSize(), before[text]) << text;
    }
}

// "no reading" cannot be read at any size on a rail's 24 pixels: the field
// shows a dash, as an unmeasured rail's does; the Summary row says it in words.
TEST_F(MachineGauges, ALostRailsFieldShowsADash) {
    window.drawVoltageBar(2, 1, 3.6F, 2.9F, 3.3F);
    window.setText({Ctl::VoltLabel, 2}, "no reading");
    window.setText({Ctl::VoltSummaryValue, 2}, "no reading");
    const QLabel* l = label(Ctl::VoltLabel, 2);
    EXPECT_EQ(l->text(), QString::fromUtf8("\u2014"));
    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), 24);
    EXPECT_EQ(label(Ctl::VoltSummaryValue, 2)->text(), "no reading");
    window.setText({Ctl::VoltLabel, 2}, "3.3");
    EXPECT_EQ(l->text(), "3.3");
}

TEST_F(MachineGauges, ThermometerInTwoDegreeSteps) {
    window.setTemperatureStep(0, 2);
    window.drawTemperatureGauge(0, 48, 95, 0);
    const char* pairs[] = {"0/32", "20/68", "40/104", "60/140", "80/176", "100/212"};
    for (int k = 0; k < 6; ++k) {
        const auto* l = dynamic_cast<const QLabel*>(window.scaleLabel(0, k, false));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text().toStdString(), pairs[k]);
    }
    const QWidget* pointer = window.control({Ctl::TempPointer, 0});
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->y(), paint::temperaturePointerTop(0, 47));  // 95 °C is step 47
    EXPECT_EQ(label(Ctl::TempLabel, 0)->text().toStdString(), "48/118");
    EXPECT_EQ(label(Ctl::TempWarnLabel, 0)->text().toStdString(), "95/203");
}

}  // namespace
}  // namespace velmon
