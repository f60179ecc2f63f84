// The main window in the offscreen platform: its shape, the page buttons and
// ovals (pressed images, moves, dialogs), the fan layout, the drawings the
// core asks for and how drags route their moves and releases.
#include "MainWindow.h"
#include "Recorder.h"

#include "Art.h"

#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace velmon {
namespace {

using window::MainWindow;

using test::send;

// A position on the window, sent to the window itself (a running drag has the mouse).
void sendToWindow(MainWindow& w, QEvent::Type type, QWidget* over, QPoint localToOver) {
    // The point is given in over's own coordinates and mapped into the window's, so a case can
    // name the child it means while the event still goes to the window; over must lie inside w for
    // mapTo to give a meaningful point.
    send(&w, type, over->mapTo(&w, localToOver));
}

// Both helpers convert to RGB32, so two captures or a capture and an artwork image compare by
// their pixels alone, whatever format or alpha each came in with.
QImage area(const QImage& image, QRect r) { return image.copy(r).convertToFormat(QImage::Format_RGB32); }
QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// Window coordinates of the fan and temperature page buttons and the setting oval on the layer;
// each crop must be exactly the size of the pressed artwork it is compared with, or the images can
// never be equal.
const QRect kFanButton(523, 31, 45, 45);
const QRect kTempButton(523, 99, 45, 45);
const QRect kSettingOval(446, 317, 58, 39);

class MainWindowTest : public ::testing::Test {
protected:
    // Members are built in declaration order: mover before the window that takes its address, and
    // the launcher from the finished window; events is wired in the body as both the event sink
    // and the threshold pointer, before any case sends input.
    MainWindowTest() : window(&mover), launcher(window) {
        window.setEvents(&events);
        window.setThresholdPointer(&events);
        window.setDialogLauncher(&launcher);
    }
    QWidget* ctl(Ctl c, int i = 0) { return window.control({c, i}); }
    // The cast is not checked, so this is only for controls that are QLabels.
    QString text(Ctl c, int i = 0) { return dynamic_cast<QLabel*>(ctl(c, i))->text(); }

    test::RecordingMover mover;
    MainWindow window;
    test::RecordingEvents events;
    test::RecordingLauncher launcher;
};

// Each pair of points sits one pixel either side of an edge: column 5 is inside down to row 364
// and outside from 365, the last row 380 runs from x 10 to 589, and the shape ends at x 599 and y
// 380.
TEST(WindowShape, NotchesAtTheBottomCorners) {
    struct Case {
        QPoint p;
        bool inside;
    };
    const Case cases[] = {
        {{5, 370}, false}, {{15, 370}, true},  {{595, 370}, false}, {{585, 370}, true},
        {{5, 364}, true},  {{5, 365}, false},  {{9, 380}, false},   {{10, 380}, true},
        {{589, 380}, true}, {{590, 380}, false}, {{0, 0}, true},    {{599, 0}, true},
        {{599, 364}, true}, {{600, 10}, false}, {{300, 381}, false},
    };
    const QRegion shape = window::windowShape();
    for (const Case& c : cases) EXPECT_EQ(shape.contains(c.p), c.inside) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(shape.boundingRect(), QRect(0, 0, 600, 381));
}

// The shape is the three rectangles; whatever of the window it lets show at
// its edges must be panel, not the dark backdrop the artwork stands on.
TEST_F(MainWindowTest, EdgesOfTheShapeShowThePanelNotItsBackdrop) {
    // The whole window as shown, 600 by 381, in RGB32 so every pixel reads as an opaque colour.
    const QImage shown = rgb(window.grab().toImage());
    ASSERT_EQ(shown.size(), QSize(600, 381));
    const QRegion shape = window::windowShape();
    auto inShape = [&](int x, int y) { return shape.contains(QPoint(x, y)); };
    constexpr int kReach = 8;  // the corners' rounding stays within this of an edge
    int checked = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (!inShape(x, y)) continue;
            // A pixel counts as near the rim when a step of kReach in any of the four directions
            // leaves the shape, so the band checked runs eight deep along every side, the notches
            // included.
            const bool nearEdge = !inShape(x - kReach, y) || !inShape(x + kReach, y) || !inShape(x, y - kReach) ||
                                  !inShape(x, y + kReach);
            if (!nearEdge) continue;
            ++checked;
            const QColor c = shown.pixelColor(x, y);
            // The darkest edge line the panel draws is #3e3e3e.
            EXPECT_GE(std::min({c.red(), c.green(), c.blue()}), 0x3e)
                << "dark pixel " << c.name().toStdString() << " at " << x << "," << y;
            // The first dark pixel ends the case, so a bad rim reports once instead of thousands
            // of times.
            if (HasFailure()) return;
        }
    }
    // A band eight deep along all four sides holds roughly 2 × 8 × (600 + 381) pixels, so
    // requiring more than half of that shows the loops reached the rim and did not skip it.
    EXPECT_GT(checked, 8 * (600 + 381));  // the whole rim was looked at
}

// Each voltage text stays on the dark field behind it: rendering a text may
// change no pixel of the bar outside that field's interior.
TEST_F(MainWindowTest, VoltageTextsStayInsideTheirFields) {
    struct Field {
        Ctl label;
        int top;  // first row of the dark interior; columns 40 … 63, 13 rows
    };
    // The upper, reading and lower fields of one bar, their tops 17 rows apart.
    const Field fields[] = {{Ctl::VoltUpLabel, 164}, {Ctl::VoltLabel, 181}, {Ctl::VoltDnLabel, 198}};
    const char* const texts[] = {"-10.3", "-12.1", "-13.7", "-11.1", "14.0", "3.3", "0.0"};
    // Two inputs, so the check is not tied to one bar's place on the page.
    for (int input : {0, 5}) {
        // All three fields are emptied before the blank capture, so it holds the bar with no text
        // anywhere.
        for (const Field& f : fields) window.setText({f.label, input}, "");
        QWidget* bar = ctl(Ctl::VoltBar, input);
        const QImage blank = rgb(bar->grab().toImage());
        for (const Field& f : fields) {
            for (const char* text : texts) {
                window.setText({f.label, input}, text);
                const QImage shown = rgb(bar->grab().toImage());
                // Each text is cleared again at once, so every text is compared against the same
                // blank and never against a neighbour's leftovers.
                window.setText({f.label, input}, "");
                const QRect interior(40, f.top, 24, 13);
                int inside = 0;
                for (int y = 0; y < shown.height(); ++y) {
                    for (int x = 0; x < shown.width(); ++x) {
                        // Only pixels the text changed are looked at; each must fall in the 24 ×
                        // 13 interior of its own field.
                        if (shown.pixel(x, y) == blank.pixel(x, y)) continue;
                        if (interior.contains(x, y)) {
                            ++inside;
                            continue;
                        }
                        ADD_FAILURE() << '"' << text << "\" of input " << input << " leaves its field at " << x
                                      << "," << y;
                        // The return ends the whole case at the first stray pixel rather than
                        // flooding the output.
                        return;
                    }
                }
                // A text that drew nothing would pass the bounds check trivially; this floor makes
                // the check mean something.
                EXPECT_GT(inside, 15) << text;  // the text is there at all
            }
        }
    }
}

// The mask set on the window is exactly windowShape(), and the window is frameless and kept on top
// from construction.
TEST_F(MainWindowTest, WindowIsShapedSizedAndTitled) {
    EXPECT_EQ(window.mask(), window::windowShape());
    EXPECT_EQ(window.size(), QSize(600, 381));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velmora"));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.isTopmost());
}

TEST(WindowPlacement, CentredForTheDensity) {
    // At density 1.0 the corner is ((1024 − 600) / 2, (768 − 381) / 2) = (212, 193.5), and the
    // half pixel is dropped.
    EXPECT_EQ(window::centredTopLeft({1024, 768}, 1.0), QPoint(212, 193));
    // At 1.25 the corner is where a 750 x 476 window would be centred.
    EXPECT_EQ(window::centredTopLeft({1024, 768}, 1.25), QPoint(137, 146));
    // The same 750 × 476 window: (1280 − 750) / 2 = 265 and (1024 − 476) / 2 = 274; at 1.0 on 1920
    // × 1080, 349.5 again rounds down to 349.
    EXPECT_EQ(window::centredTopLeft({1280, 1024}, 1.25), QPoint(265, 274));
    EXPECT_EQ(window::centredTopLeft({1920, 1080}, 1.0), QPoint(660, 349));
}

TEST_F(MainWindowTest, KeepsItsPixelSizeOnDenseDisplays) {
    // Laid out for a density of 1.25, the window and its controls keep their 1.0 pixel sizes and
    // positions; nothing is multiplied by the density.
    window.layOut({1, 1, 1}, 1.25);
    EXPECT_EQ(window.size(), QSize(600, 381));
    EXPECT_EQ(ctl(Ctl::FanSpeedLabel, 1)->pos(), QPoint(71, 150));
    EXPECT_EQ(window.spin(2)->pos(), QPoint(50, 173));
    EXPECT_EQ(ctl(Ctl::FanCheck, 0)->pos(), QPoint(14 + 25, 228));
    EXPECT_EQ(ctl(Ctl::TempLabel, 1)->pos(), QPoint(52, 161));
    EXPECT_EQ(ctl(Ctl::VoltDnLabel, 3)->pos(), QPoint(39, 198));
}

TEST_F(MainWindowTest, PageButtonShowsPressedImageUntilRelease) {
    const QImage before = area(window.layer(), kFanButton);
    // The switch is reported on the press itself: the pressed artwork is drawn into the layer and
    // the event sent at once.
    send(window.pageButton(0), QEvent::MouseButtonPress, {20, 20});
    EXPECT_EQ(area(window.layer(), kFanButton), rgb(art::image(art::buttonDown(0))));
    EXPECT_EQ(events.calls, (std::vector<std::string>{"pageButtonPressed 0"}));
    send(window.pageButton(0), QEvent::MouseButtonRelease, {20, 20});
    // The release only puts back the pixels that were there before and sends nothing more.
    EXPECT_EQ(area(window.layer(), kFanButton), before);
    EXPECT_EQ(events.calls.size(), 1U);
}

// Qt delivers a double click as press, release, double click, release; the second half must draw
// the pressed image again without a second page switch.
TEST_F(MainWindowTest, DoubleClickSwitchesOnceAndShowsPressedImageTwice) {
    QWidget* b = window.pageButton(1);
    const QImage pressed = rgb(art::image(art::buttonDown(1)));
    const QImage before = area(window.layer(), kTempButton);
    send(b, QEvent::MouseButtonPress, {10, 10});
    send(b, QEvent::MouseButtonRelease, {10, 10});
    EXPECT_EQ(area(window.layer(), kTempButton), before);
    send(b, QEvent::MouseButtonDblClick, {10, 10});
    EXPECT_EQ(area(window.layer(), kTempButton), pressed);
    send(b, QEvent::MouseButtonRelease, {10, 10});
    EXPECT_EQ(area(window.layer(), kTempButton), before);
    // The double click does not switch again.
    EXPECT_EQ(events.calls, std::vector<std::string>{"pageButtonPressed 1"});
}

TEST_F(MainWindowTest, RepaintedWindowShowsTheBackgroundAgain) {
    send(window.pageButton(0), QEvent::MouseButtonPress, {20, 20});
    // A fresh showing repaints the layer from the Panel artwork, so the button area matches the
    // plain panel rather than the pressed image; hide() puts the window back to its hidden state
    // afterwards.
    window.show();  // a new showing: pressed images are not kept
    EXPECT_EQ(area(window.layer(), kFanButton), area(art::image(art::Art::Panel), kFanButton));
    window.hide();
}

TEST_F(MainWindowTest, LeftPressInOvalCornerMovesTheWindow) {
    const QImage before = area(window.layer(), kSettingOval);
    // Point (1, 1) is in the oval widget's corner, outside the drawn oval, so a left press there
    // is a window move: one move, no pressed image, no event and no dialog.
    send(window.oval(1), QEvent::MouseButtonPress, {1, 1});
    EXPECT_EQ(mover.moves, 1);
    EXPECT_EQ(area(window.layer(), kSettingOval), before);  // not pressed
    EXPECT_TRUE(events.calls.empty());
    EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(MainWindowTest, RightPressInOvalCornerDoesNothing) {
    const QImage before = area(window.layer(), kSettingOval);
    // A right press in the same corner neither moves the window nor arms the oval, so its release
    // opens nothing.
    send(window.oval(1), QEvent::MouseButtonPress, {1, 1}, Qt::RightButton);
    EXPECT_EQ(mover.moves, 0);
    EXPECT_EQ(area(window.layer(), kSettingOval), before);
    send(window.oval(1), QEvent::MouseButtonRelease, {1, 1}, Qt::RightButton);
    EXPECT_TRUE(launcher.opened.empty());
    EXPECT_TRUE(events.calls.empty());
}

TEST_F(MainWindowTest, PressInsideSettingReleasedFarAwayStillOpensSettings) {
    const QImage before = area(window.layer(), kSettingOval);
    // A right press at the oval's centre arms it and draws ovalDown(1).
    send(window.oval(1), QEvent::MouseButtonPress, {29, 19}, Qt::RightButton);
    EXPECT_EQ(area(window.layer(), kSettingOval), rgb(art::image(art::ovalDown(1))));
    // The release lands far outside the oval and still opens the settings dialog: the press
    // decides, not where the button comes up.
    send(window.oval(1), QEvent::MouseButtonRelease, {-400, -250}, Qt::RightButton);
    ASSERT_EQ(launcher.opened, std::vector<std::string>{"settings"});
    EXPECT_EQ(area(window.layer(), kSettingOval), before);
    EXPECT_EQ(mover.moves, 0);
}

TEST_F(MainWindowTest, OvalsActByItem) {
    // Oval 0 reports a close to the core, and oval 2 opens the system dialog through the launcher.
    send(window.oval(0), QEvent::MouseButtonPress, {29, 19});
    send(window.oval(0), QEvent::MouseButtonRelease, {29, 19});
    EXPECT_EQ(events.count("windowClosedByOval"), 1);
    send(window.oval(2), QEvent::MouseButtonPress, {29, 19});
    send(window.oval(2), QEvent::MouseButtonRelease, {29, 19});
    EXPECT_EQ(launcher.opened, std::vector<std::string>{"system"});
    // A later press outside the oval resets the pressed state: its release opens nothing.
    send(window.oval(2), QEvent::MouseButtonPress, {57, 38}, Qt::RightButton);
    send(window.oval(2), QEvent::MouseButtonRelease, {29, 19}, Qt::RightButton);
    EXPECT_EQ(launcher.opened.size(), 1U);
}

TEST_F(MainWindowTest, BackgroundLeftPressMovesRightPressDoesNot) {
    // On the background only the left button moves the window, and its release is reported to the
    // core.
    send(&window, QEvent::MouseButtonPress, {300, 10}, Qt::RightButton);
    EXPECT_EQ(mover.moves, 0);
    send(&window, QEvent::MouseButtonPress, {300, 10});
    EXPECT_EQ(mover.moves, 1);
    send(&window, QEvent::MouseButtonRelease, {300, 10});
    EXPECT_EQ(events.calls, (std::vector<std::string>{"backgroundReleased"}));
}

struct FanLayoutCase {
    std::array<int, 3> fitted;
    // The expected left edge of each fan's dial, or −1 where that fan's dial and summary entries
    // are hidden.
    std::array<int, 3> x;  // -1: hidden
};

class FanLayoutTest : public MainWindowTest, public ::testing::WithParamInterface<FanLayoutCase> {};

TEST_P(FanLayoutTest, DialsStandWhereTheFanCountPutsThem) {
    const FanLayoutCase& c = GetParam();
    window.layOut(c.fitted, 1.0);
    for (int f = 0; f < 3; ++f) {
        const auto x = c.x[static_cast<std::size_t>(f)];
        QWidget* dial = ctl(Ctl::FanDial, f);
        EXPECT_EQ(!dial->isHidden(), x >= 0) << "fan " << f;
        EXPECT_EQ(!ctl(Ctl::FanSummaryValue, f)->isHidden(), x >= 0) << "fan " << f;
        // Summary captions are numbered one past the fan's index, so fan f's caption is
        // summaryCaption(f + 1).
        EXPECT_EQ(!window.summaryCaption(f + 1)->isHidden(), x >= 0) << "fan " << f;
        if (x < 0) continue;
        // Dials stand on row 23; the check box is 24 and the installed label 46 pixels right of
        // the dial, both on row 228.
        EXPECT_EQ(dial->pos(), QPoint(x, 23)) << "fan " << f;
        EXPECT_EQ(ctl(Ctl::FanCheck, f)->pos(), QPoint(x + 24, 228)) << "fan " << f;
        EXPECT_EQ(ctl(Ctl::FanInstLabel, f)->pos(), QPoint(x + 46, 228)) << "fan " << f;
    }
}

// Three fans stand 147 apart at 14, 161 and 308; any two take 52 and 266 whichever of them are
// fitted; a lone fan stands at 165.
INSTANTIATE_TEST_SUITE_P(Counts, FanLayoutTest,
                         ::testing::Values(FanLayoutCase{{1, 1, 1}, {14, 161, 308}},
                                           FanLayoutCase{{0, 1, 1}, {-1, 52, 266}},
                                           FanLayoutCase{{1, 0, 1}, {52, -1, 266}},
                                           FanLayoutCase{{0, 0, 1}, {-1, -1, 165}}));

TEST_F(MainWindowTest, StartsOnTheFanPageWithPlaceholders) {
    // Only the first page panel is shown at start, and the labels already hold placeholder texts
    // before any reading arrives.
    EXPECT_FALSE(ctl(Ctl::PagePanel, 0)->isHidden());
    for (int p = 1; p < 4; ++p) EXPECT_TRUE(ctl(Ctl::PagePanel, p)->isHidden());
    EXPECT_EQ(text(Ctl::FanSummaryValue, 2), "3500");
    EXPECT_EQ(text(Ctl::TempSummaryValue, 1), "60");
    EXPECT_EQ(text(Ctl::VoltSummaryValue, 6), "2.8");
    EXPECT_EQ(dynamic_cast<QLabel*>(window.summaryCaption(5))->text(), "Mainboard:");
    EXPECT_TRUE(window.summaryCaption(7)->isHidden());
    EXPECT_TRUE(ctl(Ctl::VoltSummaryValue, 1)->isHidden());
    EXPECT_TRUE(ctl(Ctl::VoltBar, 1)->isHidden());
    EXPECT_EQ(ctl(Ctl::PagePanel, 3)->toolTip(), "Summary ");
    EXPECT_EQ(ctl(Ctl::FanDial, 0)->toolTip(), "CPU Fan ");
    EXPECT_EQ(ctl(Ctl::VoltUpMarker, 1)->toolTip(), "Adjust VCORE Upper Warnning Value");
    EXPECT_EQ(ctl(Ctl::TempPointer, 1)->toolTip(), "Adjust Mainboard Temperature Warning Threshold");
}

TEST_F(MainWindowTest, ViewCallsReachTheirControls) {
    window.setText({Ctl::FanSpeedLabel, 2}, "2600");
    EXPECT_EQ(text(Ctl::FanSpeedLabel, 2), "2600");
    window.setVisible({Ctl::TempLabel, 1}, false);
    EXPECT_FALSE(window.isVisible({Ctl::TempLabel, 1}));
    // The fixture's window was never shown, so isVisible reports each control's own flag; the
    // label set hidden reads false and its neighbour true.
    EXPECT_TRUE(window.isVisible({Ctl::TempLabel, 0}));  // its own state, window hidden or not
    window.setEnabled({Ctl::TempPointer, 0}, false);
    EXPECT_FALSE(ctl(Ctl::TempPointer, 0)->isEnabled());
    window.setToolTip({Ctl::TempGauge, 0}, "");
    EXPECT_EQ(ctl(Ctl::TempGauge, 0)->toolTip(), "");
}

TEST_F(MainWindowTest, CheckBoxesReportUserClicksOnly) {
    auto* box = dynamic_cast<QCheckBox*>(ctl(Ctl::FanCheck, 1));
    // A tick set by the core reports nothing; only the user's click reaches the events, with the
    // fan's index and its new state, 0 for unticked.
    window.setChecked(1, true);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(events.calls.empty());
    box->click();  // the user unticks it
    EXPECT_EQ(events.calls, std::vector<std::string>{"fanCheckClicked 1 0"});
}

TEST_F(MainWindowTest, SpinArrowsStepUpAndDown) {
    // Row 3 of a spin is its up arrow and row 12 its down arrow; each reports the spin's index and
    // 1 for up or 0 for down.
    send(window.spin(0), QEvent::MouseButtonPress, {9, 3});
    send(window.spin(0), QEvent::MouseButtonRelease, {9, 3});
    // The change is reported on the press, without waiting for a release.
    send(window.spin(2), QEvent::MouseButtonPress, {9, 12});
    EXPECT_EQ(events.calls, (std::vector<std::string>{"fanSpinChanged 0 1", "fanSpinChanged 2 0"}));
}

TEST_F(MainWindowTest, GaugeDrawingSetsCaptionsAndPointer) {
    // The arguments are input, reading, threshold and scale base: the six scale labels run from
    // the base in 10 °C steps, 40 to 90, each with its Fahrenheit value, and 45 °C shows as 45/113
    // since 45 × 9 / 5 + 32 = 113.
    window.drawTemperatureGauge(0, 45, 80, 40);
    EXPECT_EQ(dynamic_cast<QLabel*>(window.scaleLabel(0, 0, false))->text(), "40/104");
    EXPECT_EQ(dynamic_cast<QLabel*>(window.scaleLabel(0, 5, false))->text(), "90/194");
    EXPECT_EQ(text(Ctl::TempWarnLabel, 0), "80/176");
    EXPECT_EQ(text(Ctl::TempLabel, 0), "45/113");
    EXPECT_EQ(ctl(Ctl::TempPointer, 0)->pos(), QPoint(15, 22));
    // This threshold is 50 °C above its base, against 40 above for input 0, and the pointer stands
    // 24 pixels higher, at −2 instead of 22.
    window.drawTemperatureGauge(1, 30, 60, 10);  // threshold at the top of the scale
    EXPECT_EQ(ctl(Ctl::TempPointer, 1)->pos(), QPoint(15, -2));
    EXPECT_EQ(dynamic_cast<QLabel*>(window.scaleLabel(1, 0, false))->text(), "10/50");
}

TEST_F(MainWindowTest, BarDrawingSetsCaptionsAndMarkers) {
    // The arguments are input, scale base, upper, lower and reading; on base 0 the 3.7 V marker
    // stands at row 13 and the 1.5 V marker at row 94, all three texts in one decimal.
    window.drawVoltageBar(0, 0, 3.7F, 1.5F, 2.8F);
    EXPECT_EQ(ctl(Ctl::VoltUpMarker, 0)->pos(), QPoint(13, 13));
    EXPECT_EQ(ctl(Ctl::VoltDnMarker, 0)->pos(), QPoint(13, 94));
    EXPECT_EQ(text(Ctl::VoltUpLabel, 0), "3.7");
    EXPECT_EQ(text(Ctl::VoltDnLabel, 0), "1.5");
    EXPECT_EQ(text(Ctl::VoltLabel, 0), "2.8");
    // On base −14 the scale labels count whole volts, so label 4 reads −10.
    window.drawVoltageBar(5, -14, -10.3F, -13.7F, -12.1F);
    EXPECT_EQ(dynamic_cast<QLabel*>(window.scaleLabel(5, 0, true))->text(), "-14");
    EXPECT_EQ(dynamic_cast<QLabel*>(window.scaleLabel(5, 4, true))->text(), "-10");
    EXPECT_EQ(text(Ctl::VoltLabel, 5), "-12.1");
}

TEST_F(MainWindowTest, FanDialDrawingPaintsAndClearRestores) {
    const QImage plate = rgb(art::image(art::dialPlate(0)));
    auto* dial = dynamic_cast<window::PictureBox*>(ctl(Ctl::FanDial, 0));
    // Drawing a speed paints over the plate's copy; clearing restores the plain plate exactly,
    // pixel for pixel.
    window.drawFanDial(0, 2800, 3500);
    EXPECT_NE(rgb(dial->image()), plate);
    window.clearFanDial(0);
    EXPECT_EQ(rgb(dial->image()), plate);
}

TEST_F(MainWindowTest, PointerDragRoutesByPosition) {
    window.layOut({1, 1, 1}, 1.0);
    QWidget* pointer = ctl(Ctl::TempPointer, 0);
    QWidget* gauge0 = ctl(Ctl::TempGauge, 0);
    QWidget* gauge1 = ctl(Ctl::TempGauge, 1);
    QWidget* page = ctl(Ctl::PagePanel, 1);
    window.setVisible({Ctl::PagePanel, 0}, false);
    window.setVisible({Ctl::PagePanel, 1}, true);
    // The press on the pointer reports input 0 and the 8 pixels down into it where it was grabbed.
    send(pointer, QEvent::MouseButtonPress, {4, 8});
    window.setEnabled({Ctl::TempPointer, 0}, false);  // as the core does
    sendToWindow(window, QEvent::MouseMove, gauge0, {30, 60});
    sendToWindow(window, QEvent::MouseMove, page, {5, 5});  // over the page: not the gauge's
    // The core disables the pointer once the drag starts, so this move is taken as a gauge move at
    // the same point counted from the pointer's parent, pointer->y() + 4; the move over the page
    // reported nothing.
    sendToWindow(window, QEvent::MouseMove, pointer, {4, 4});  // a disabled pointer passes it on
    // The release is routed by where it lands, so it names gauge 1 although the drag started on
    // gauge 0.
    sendToWindow(window, QEvent::MouseButtonRelease, gauge1, {30, 60});
    EXPECT_EQ(events.calls,
              (std::vector<std::string>{"temperaturePointerPressed 0 8", "temperatureGaugeMoved 0 60",
                                        "temperatureGaugeMoved 0 " + std::to_string(pointer->y() + 4),
                                        "temperatureGaugeReleased 1"}));
    events.clear();
    window.setEnabled({Ctl::TempPointer, 0}, true);
    send(pointer, QEvent::MouseButtonPress, {4, 8});
    sendToWindow(window, QEvent::MouseButtonRelease, page, {5, 5});
    EXPECT_EQ(events.calls.back(), "temperaturePageReleased");
    // The window still holds the mouse grab from the drag; releasing it leaves no grab behind.
    window.releaseMouse();
}

TEST_F(MainWindowTest, MarkerDragReleasesByPosition) {
    window.setVisible({Ctl::PagePanel, 0}, false);
    window.setVisible({Ctl::PagePanel, 2}, true);
    window.drawVoltageBar(3, 3, 5.5F, 4.5F, 5.0F);
    QWidget* up = ctl(Ctl::VoltUpMarker, 3);
    QWidget* down = ctl(Ctl::VoltDnMarker, 3);
    struct Case {
        QWidget* over;
        QPoint at;
        std::string expected;
    };
    const Case cases[] = {
        {ctl(Ctl::VoltBar, 3), {5, 100}, "voltageBarReleased"},
        {down, {2, 2}, "voltageMarkerReleased 0"},
        {window.voltTitle(), {200, 10}, "voltagePageReleased"},
        {ctl(Ctl::PagePanel, 2), {450, 240}, "voltagePageReleased"},
        {&window, {300, 300}, "backgroundReleased"},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty record, so front() is this press and back() the release
        // it routed.
        events.clear();
        send(up, QEvent::MouseButtonPress, {3, 2});
        // The press names input 3, the marker and the 2 pixels down into the marker where it was
        // grabbed.
        EXPECT_EQ(events.calls.front(), "voltageMarkerPressed 3 1 2");
        // Where the release lands decides the event: the bar, the other marker, the voltage page
        // or its title, or the bare window.
        sendToWindow(window, QEvent::MouseButtonRelease, c.over, c.at);
        EXPECT_EQ(events.calls.back(), c.expected);
    }
    window.releaseMouse();
}

TEST_F(MainWindowTest, MovingOverABarWithoutDragIsReported) {
    // Without a drag in progress, moving over a bar still reports the input and the row under the
    // mouse.
    send(ctl(Ctl::VoltBar, 4), QEvent::MouseMove, {30, 77});
    EXPECT_EQ(events.calls, std::vector<std::string>{"voltageBarMoved 4 77"});
}

// Without a recorder in between, the pages' rows go to the window's own drag
// piece, and the core hears channels and values.
TEST_F(MainWindowTest, ThresholdDragsReachTheCoreAsValues) {
    // With no threshold pointer set, the window's own drag handling takes the rows and turns
    // positions into channel values for the core.
    window.setThresholdPointer(nullptr);
    const auto channel = [](SensorChannel c) { return std::to_string(static_cast<int>(c)); };
    // events.scale is what the recorder answers when asked about a channel: here a watched channel
    // on a scale based at 40.
    events.scale = {.watched = true, .base = 40};
    send(ctl(Ctl::TempPointer, 0), QEvent::MouseButtonPress, {4, 8});
    events.scale.draggingUpper = true;  // as the core answers once it started the drag
    send(ctl(Ctl::TempGauge, 0), QEvent::MouseMove, {30, 60});  // delta 52: 67 °C
    send(ctl(Ctl::TempGauge, 0), QEvent::MouseButtonRelease, {30, 60});
    events.scale = {.watched = true, .base = 10};
    send(ctl(Ctl::VoltBar, 4), QEvent::MouseMove, {30, 77});
    EXPECT_EQ(events.calls, (std::vector<std::string>{
                                "thresholdDragStarted " + channel(SensorChannel::CpuTemp) + " 2",
                                "thresholdDragged " + channel(SensorChannel::CpuTemp) + " 2 6700",
                                "temperatureGaugeReleased 0", "thresholdBarPassed " + channel(SensorChannel::In4)}));
    window.releaseMouse();
}

TEST_F(MainWindowTest, ActivationIsForwarded) {
    QEvent activate(QEvent::WindowActivate);
    // A window activation is forwarded to the core as it arrives.
    QCoreApplication::sendEvent(&window, &activate);
    EXPECT_EQ(events.calls, std::vector<std::string>{"formActivated"});
}

TEST_F(MainWindowTest, TopmostChangesKeepTheWindowShown) {
    // In Qt, changing a shown window's flags hides it; both changes must leave the window visible
    // and the flag read back as set.
    window.showWindow();
    window.setTopmost(false);
    EXPECT_FALSE(window.isTopmost());
    EXPECT_TRUE(window.isWindowVisible());
    window.setTopmost(true);
    EXPECT_TRUE(window.isTopmost());
    EXPECT_TRUE(window.isWindowVisible());
    window.hideWindow();
    EXPECT_FALSE(window.isWindowVisible());
}

TEST_F(MainWindowTest, OvalToolTipsOnlyInsideTheOval) {
    auto* close = dynamic_cast<window::HotArea*>(window.oval(0));
    auto* system = dynamic_cast<window::HotArea*>(window.oval(2));
    // toolTipAt must be set on the close oval, or the calls below would have nothing to call.
    ASSERT_TRUE(close && system && close->toolTipAt);
    // The oval's centre gives its text, the widget's corner none, so a tip shows only over the
    // drawn oval; a page button uses the plain widget tool tip.
    EXPECT_EQ(close->toolTipAt({29, 19}), "Hide Velmora");
    EXPECT_EQ(system->toolTipAt({29, 19}), "Show System Information");
    EXPECT_EQ(close->toolTipAt({0, 0}), "");
    EXPECT_EQ(window.pageButton(3)->toolTip(), "Summary");
}

}  // namespace
}  // namespace velmon

namespace velmon {
namespace {

// A close the program asks for itself (as an application quitting does)
// closes the window and is no Close oval; the window manager's close is, and
// the e2e acknowledge run closes the window with Alt+F4.
TEST(MainWindowClose, AProgrammaticCloseIsNoCloseOval) {
    test::RecordingMover mover;
    // Built without the fixture so nothing else is attached; a close the program asks for
    // succeeds, hides the window and is not counted as a Close oval.
    window::MainWindow window(&mover);
    test::RecordingEvents events;
    window.setEvents(&events);
    window.show();
    EXPECT_TRUE(window.close());
    EXPECT_EQ(events.count("windowClosedByOval"), 0);
    EXPECT_FALSE(window.isWindowVisible());
}

}  // namespace
}  // namespace velmon
