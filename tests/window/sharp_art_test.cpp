// On a screen of more than one device pixel per pixel (QT_SCALE_FACTOR of the
// run): the artwork is painted from its rendering at device pixels, what was
// drawn over it in pixels lands at its scaled place (at 2x as 2 x 2 blocks),
// and the picture the drawings go into stays in logical pixels.
#include "Art.h"
#include "MainWindow.h"
#include "PictureBox.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace velmon {
namespace {

using window::PictureBox;

qreal ratio() { return qApp->devicePixelRatio(); }

TEST(SharpArt, RenderedAtDevicePixelsAboveOneAndUnchangedAtOne) {
    const QImage plain = art::image(art::Art::DialCpu);
    EXPECT_EQ(art::image(art::Art::DialCpu, 1.0).cacheKey(), plain.cacheKey());
    EXPECT_EQ(plain.size(), QSize(135, 195));
    EXPECT_EQ(plain.devicePixelRatio(), 1.0);
    for (const qreal r : {1.25, 1.5, 2.0}) {
        const QImage sharp = art::image(art::Art::DialCpu, r);
        EXPECT_EQ(sharp.size(), QSize(static_cast<int>(std::ceil(135 * r)), static_cast<int>(std::ceil(195 * r)))) << r;
        EXPECT_EQ(sharp.devicePixelRatio(), r);
        EXPECT_EQ(sharp.format(), plain.format());
    }
    // An absurd ratio (a mistyped QT_SCALE_FACTOR) takes no gigabytes.
    const QImage huge = art::image(art::Art::Panel, 1000.0);
    EXPECT_EQ(huge.size(), QSize(600 * 8, 381 * 8));
    EXPECT_EQ(huge.devicePixelRatio(), 8.0);
    // Not the small picture blown up: at 2x the plate's edges have more steps than pixel pairs.
    const QImage two = art::image(art::Art::DialCpu, 2.0);
    int unpaired = 0;
    for (int y = 0; y < two.height(); y += 2)
        for (int x = 0; x < two.width(); x += 2)
            unpaired += two.pixel(x, y) != two.pixel(x + 1, y) ? 1 : 0;
    EXPECT_GT(unpaired, 100);
}

TEST(SharpArt, PictureBoxPaintsTheSharpArtAndTheDrawingOverIt) {
    const qreal r = ratio();
    ASSERT_GT(r, 1.0) << "run with QT_SCALE_FACTOR above 1";
    PictureBox box(nullptr, [] { return art::image(art::Art::DialCpu); }, art::size(art::Art::DialCpu));
    box.setSharpSource([](qreal at) { return art::image(art::Art::DialCpu, at); });
    const QRect drawn(20, 30, 4, 3);
    box.draw([drawn](QImage& image) {
        for (int y = drawn.top(); y <= drawn.bottom(); ++y)
            for (int x = drawn.left(); x <= drawn.right(); ++x) image.setPixel(x, y, qRgb(0, 255, 0));
    });
    box.show();
    QApplication::processEvents();
    // The drawing goes into the logical picture, as everywhere else.
    EXPECT_EQ(box.image().size(), QSize(135, 195));
    EXPECT_EQ(box.image().pixel(20, 30), qRgb(0, 255, 0));

    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage sharp = art::image(art::Art::DialCpu, r).convertToFormat(QImage::Format_RGB32);
    ASSERT_GE(shown.width(), static_cast<int>(135 * r));
    // Away from the drawing: the sharp rendering, pixel for pixel.
    int differ = 0;
    for (int y = 0; y < static_cast<int>(20 * r); ++y)
        for (int x = 0; x < static_cast<int>(130 * r); ++x) differ += shown.pixel(x, y) != sharp.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
    // The drawing at its scaled place; at whole ratios every device pixel of it.
    const bool whole = std::abs(r - std::round(r)) < 0.01;
    const QRect inner = whole ? QRect(QPoint(std::lround(20 * r), std::lround(30 * r)),
                                      QPoint(std::lround(24 * r) - 1, std::lround(33 * r) - 1))
                              : QRect(QPoint(std::lround(21 * r), std::lround(31 * r)),
                                      QPoint(std::lround(23 * r) - 1, std::lround(32 * r) - 1));
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            EXPECT_EQ(shown.pixel(x, y), qRgb(0, 255, 0)) << x << "," << y;
    if (whole) {
        // Nothing of it outside its blocks.
        EXPECT_EQ(shown.pixel(inner.left() - 1, inner.top()), sharp.pixel(inner.left() - 1, inner.top()));
        EXPECT_EQ(shown.pixel(inner.right() + 1, inner.bottom()), sharp.pixel(inner.right() + 1, inner.bottom()));
    }
    // clear() brings back the art alone.
    box.clear();
    const QImage cleared = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(cleared.pixel(inner.center()), sharp.pixel(inner.center()));
}

TEST(SharpArt, TheWindowFrameIsTheSharpPanel) {
    const qreal r = ratio();
    ASSERT_GT(r, 1.0);
    window::MainWindow w;
    w.show();
    QApplication::processEvents();
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage panel = art::image(art::Art::Panel, r).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.size(), QSize(std::lround(600 * r), std::lround(381 * r)));
    // The lettering and emblem at the bottom left, below the pages.
    int differ = 0;
    for (int y = static_cast<int>(300 * r); y < static_cast<int>(340 * r); ++y)
        for (int x = static_cast<int>(60 * r); x < static_cast<int>(200 * r); ++x)
            differ += shown.pixel(x, y) != panel.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace velmon
