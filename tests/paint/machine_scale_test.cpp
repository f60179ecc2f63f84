// The gauges of a machine's own scales by their pixels: a dial of 2500 or
// 5000 RPM puts its needle and zone where its own numbers say, numbers every
// other thousand tick with its unit; a lost fan has no needle, a lost
// temperature no mercury, a lost rail no tick.
#include "Art.h"
#include "Geometry.h"
#include "Painters.h"
#include "PixelHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmon;
using pixels::at;

namespace {

constexpr double kCx = 67, kCy = 70;  // DialCentre of the 135 x 195 dial, R = 38

QImage dial(int threshold, int speed, int full) {
    QImage img = art::image(art::Art::DialCpu).copy();
    paint::drawFanDial(img, threshold, speed, full);
    return img;
}

QRgb sample(const QImage& img, double degrees, double distance) {
    const QPoint p = pixels::polar(kCx, kCy, degrees, distance);
    return at(img, p.x(), p.y());
}

int count(const QImage& img, QRect area, QRgb colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += at(img, x, y) == colour ? 1 : 0;
    return n;
}

int yellowInDisc(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (std::hypot(x - kCx, y - kCy) < 33 && at(img, x, y) == paint::kYellow) ++n;
    return n;
}

struct Needle {
    int full, speed;
    double degrees;
};

class MachineDialNeedle : public ::testing::TestWithParam<Needle> {};

// Halfway along the needle, on its own angle, the wedge is yellow.
TEST_P(MachineDialNeedle, PointsWhereItsScaleSays) {
    const auto [full, speed, degrees] = GetParam();
    const QImage img = dial(1, speed, full);
    EXPECT_EQ(sample(img, degrees, 18), paint::kYellow) << full << " " << speed;
    EXPECT_NE(sample(img, degrees + 90, 18), paint::kYellow) << full << " " << speed;
    EXPECT_DOUBLE_EQ(geometry::dialAngle(speed, full), degrees);
}

INSTANTIATE_TEST_SUITE_P(Scales, MachineDialNeedle,
                         ::testing::Values(Needle{2500, 0, 240}, Needle{2500, 1250, 90}, Needle{2500, 750, 150},
                                           Needle{2500, 2500, 300}, Needle{5000, 2500, 90}, Needle{5000, 1000, 180},
                                           Needle{10000, 5000, 90}));

TEST(MachineDial, TheFixedScaleIsComputedAsBefore) {
    for (int s : {0, 1, 1150, 2800, 5000, 9999, 11000}) {
        EXPECT_EQ(geometry::dialAngle(s, 10000), geometry::dialAngle(s)) << s;
        EXPECT_EQ(geometry::zoneStartAngle(s, 10000), geometry::zoneStartAngle(s)) << s;
    }
    QImage a = art::image(art::Art::DialCpu).copy(), b = a.copy();
    paint::drawFanDial(a, 2800, 4560);
    paint::drawFanDial(b, 2800, 4560, 10000);
    EXPECT_EQ(a, b);
}

// Threshold 300 on the 2500 dial: the band from 205 degrees to 240.
TEST(MachineDial, ZoneOfAThresholdOnTheSmallDial) {
    EXPECT_DOUBLE_EQ(geometry::zoneStartAngle(300, 2500), 205.0);
    const QImage img = dial(300, 1150, 2500);
    for (double a : {212.0, 220.0, 232.0}) EXPECT_EQ(sample(img, a, 37), paint::kRed) << a;
    for (double a : {190.0, 150.0, 250.0}) EXPECT_NE(sample(img, a, 37), paint::kRed) << a;
    // A threshold beyond the dial's end has the zone cover the scale.
    EXPECT_DOUBLE_EQ(geometry::zoneStartAngle(9000, 2500), 301.0);
}

// The numbers: all eleven on the fixed dial, every other one on the others,
// and the unit that says how to read them.
TEST(MachineDial, NumbersAndUnit) {
    struct Row {
        int full;
        const char* unit;
        const char* numbers;
    };
    for (const Row& r : {Row{2500, "x100", "0,,5,,10,,15,,20,,25"}, Row{5000, "x1000", "0,,1,,2,,3,,4,,5"},
                         Row{10000, "x1000", "0,1,2,3,4,5,6,7,8,9,10"}}) {
        const paint::DialNumbers n = paint::dialNumbers(r.full);
        EXPECT_EQ(n.unit.toStdString(), r.unit);
        QStringList texts;
        for (const QString& t : n.text) texts << t;
        EXPECT_EQ(texts.join(',').toStdString(), r.numbers);
        // White digits stand only where a number is: where none is, only
        // the ticks' white is left of what the fixed dial shows there.
        const QImage img = dial(1, 0, r.full), fixed = dial(1, 0, 10000);
        const auto anchors = geometry::scaleNumberAnchors(135, 195);
        for (std::size_t i = 1; i < 10; ++i) {
            const QRect box(int(anchors[i].x) + 3, int(anchors[i].y) + 1, 9, 9);
            if (n.text[i].isEmpty())
                EXPECT_LT(count(img, box, paint::kWhite) + 10, count(fixed, box, paint::kWhite)) << r.full << " at " << i;
            else
                EXPECT_GT(count(img, box, paint::kWhite), 10) << r.full << " at " << i;
        }
    }
}

TEST(LostLook, AFanWithoutAReadingHasNoNeedle) {
    QImage img = dial(300, 1150, 2500);
    ASSERT_GT(yellowInDisc(img), 20);
    paint::drawFanLost(img);
    EXPECT_EQ(yellowInDisc(img), 0);
    EXPECT_EQ(at(img, 67, 70), paint::kUnlit);  // the hub, dimmed
    EXPECT_EQ(sample(img, 220, 37), paint::kRed);  // the zone stays
}

TEST(LostLook, ATemperatureWithoutAReadingHasNoMercury) {
    QImage img = art::image(art::Art::GaugeCpu).copy();
    paint::drawTemperatureGauge(img, 0, 24, 47);
    const QRect column(52, 6, 7, 119);
    ASSERT_GT(count(img, column, paint::kRed), 7 * 40);
    paint::drawLostMercury(img);
    EXPECT_EQ(count(img, column, paint::kRed), 0);
    EXPECT_EQ(count(img, column, paint::kUnlit), 7 * 119);
}

TEST(LostLook, ARailWithoutAReadingHasNoTick) {
    QImage img = art::image(art::voltageBar(2)).copy();
    paint::drawVoltageBar(img, 1, 3.6F, 2.9F, 3.3F);
    const QRect column(28, 5, 11, 140);
    ASSERT_EQ(count(img, column, paint::kBrightGreen), 11 * 3);
    paint::drawVoltageBar(img, 1, 3.6F, 2.9F, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(count(img, column, paint::kBrightGreen), 0);
    EXPECT_EQ(count(img, column, paint::kRed), 0);
}

}  // namespace
