// A window in the tray holds no pictures: the main window renders its
// artwork when it is first shown and lets go of it when it hides. What the
// core draws meanwhile is not lost: the window shown again shows it.
#include "MainWindow.h"
#include "PictureBox.h"
#include "Recorder.h"

#include "Art.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace velmon {
namespace {

using window::MainWindow;
using window::PictureBox;

std::vector<PictureBox*> boxes(const MainWindow& w) {
    std::vector<PictureBox*> out;
    for (QWidget* child : w.findChildren<QWidget*>())
        if (auto* box = dynamic_cast<PictureBox*>(child)) out.push_back(box);
    return out;
}

int held(const MainWindow& w) {
    int n = 0;
    for (const PictureBox* box : boxes(w)) n += box->holdsPicture() ? 1 : 0;
    return n;
}

// What the core draws at the first reading and then at a later one.
void drawReadings(MainWindow& w, int later) {
    w.drawFanDial(0, 1800, 2400);
    w.drawTemperatureGauge(0, 41, 60, 20);
    w.drawVoltageBar(2, 3, 3.6F, 3.0F, 3.3F);
    if (later) {
        w.drawFanNeedle(0, 2400 + later);
        w.drawFanZone(0, 1800 + later);
        w.drawTemperatureGauge(0, 41 + later / 100, 60, 20);
        w.drawVoltageBar(2, 3, 3.6F, 3.0F, 3.2F);
    }
}

QImage picture(MainWindow& w, Ctl kind, int index) {
    return dynamic_cast<PictureBox*>(w.control({kind, index}))->image().convertToFormat(QImage::Format_RGB32);
}

class HeldPicturesTest : public ::testing::Test {
protected:
    test::RecordingMover mover;
    MainWindow window{&mover};
};

TEST_F(HeldPicturesTest, HiddenWindowDrawnIntoHoldsNone) {
    drawReadings(window, 500);
    EXPECT_GT(boxes(window).size(), 10U);
    EXPECT_EQ(held(window), 0);
}

TEST_F(HeldPicturesTest, ShownThenHiddenLetsGoOfEveryPicture) {
    window.show();
    QCoreApplication::processEvents();
    drawReadings(window, 500);
    for (int page = 0; page < 4; ++page) window.setVisible({Ctl::PagePanel, page}, true);
    window.grab();  // every page painted
    EXPECT_GT(held(window), 0);
    window.hide();
    EXPECT_EQ(held(window), 0);
    window.show();
    EXPECT_EQ(window.layer().size(), QSize(600, 381)) << "the frame comes back when shown";
    window.hide();
}

// The same readings drawn while shown, and while hidden then shown: the same pixels.
TEST_F(HeldPicturesTest, DrawnWhileHiddenShowsAsDrawnWhileShown) {
    MainWindow shown(&mover);
    shown.show();
    QCoreApplication::processEvents();
    drawReadings(shown, 0);
    drawReadings(window, 0);
    // Drawn, hidden, drawn again while hidden.
    window.show();
    QCoreApplication::processEvents();
    window.hide();
    drawReadings(window, 300);
    drawReadings(shown, 300);
    window.show();
    QCoreApplication::processEvents();
    // Gauge and bar are drawn whole each time: the same pixels.
    EXPECT_EQ(picture(window, Ctl::TempGauge, 0), picture(shown, Ctl::TempGauge, 0));
    EXPECT_EQ(picture(window, Ctl::VoltBar, 2), picture(shown, Ctl::VoltBar, 2));
    // The dial made anew shows the latest needle and zone; a dial drawn over
    // and over in place differs only where its legend's text was laid over
    // itself, a few pixels of "RPM".
    const QImage dial = picture(window, Ctl::FanDial, 0), inPlace = picture(shown, Ctl::FanDial, 0);
    ASSERT_EQ(dial.size(), inPlace.size());
    int differing = 0;
    for (int y = 0; y < dial.height(); ++y)
        for (int x = 0; x < dial.width(); ++x) differing += dial.pixel(x, y) != inPlace.pixel(x, y) ? 1 : 0;
    EXPECT_LE(differing, 6);
    window.clearFanDial(0);
    EXPECT_NE(picture(window, Ctl::FanDial, 0), dial) << "cleared: the plate again";
    // Pointer and markers are placed while hidden as while shown.
    EXPECT_EQ(window.control({Ctl::TempPointer, 0})->y(), shown.control({Ctl::TempPointer, 0})->y());
    EXPECT_EQ(window.control({Ctl::VoltUpMarker, 2})->y(), shown.control({Ctl::VoltUpMarker, 2})->y());
    shown.hide();
    window.hide();
}

}  // namespace
}  // namespace velmon
