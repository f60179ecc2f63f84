// The tray's ready-made pictures (and the program's icon) are the SVG's own
// pixels, at 1x and 2x.
#include "Art.h"
#include "TrayArt.h"

#include <gtest/gtest.h>

using namespace velmon;
using art::Art;

TEST(TrayArt, ReadyMadePicturesMatchTheSvgRendering) {
    for (const Art id : {Art::TrayNormal, Art::TrayAlert, Art::TrayOff, Art::TrayUnwatched, Art::AppIcon}) {
        for (const int ratio : {1, 2}) {
            const QImage ready = art::readyTrayArt(id, ratio);
            const QImage drawn = art::image(id, ratio);
            const int which = static_cast<int>(id);
            ASSERT_FALSE(ready.isNull()) << which << " at " << ratio;
            EXPECT_EQ(ready.format(), drawn.format()) << which;
            EXPECT_EQ(ready.size(), QSize(32, 32) * ratio) << which;
            EXPECT_EQ(ready.devicePixelRatio(), drawn.devicePixelRatio()) << which;
            // Pixel for pixel: what the tray shows does not change.
            EXPECT_TRUE(ready == drawn) << which << " at " << ratio;
        }
    }
    // The four pictures differ from one another.
    EXPECT_FALSE(art::readyTrayArt(Art::TrayNormal, 1) == art::readyTrayArt(Art::TrayAlert, 1));
    EXPECT_FALSE(art::readyTrayArt(Art::TrayNormal, 1) == art::readyTrayArt(Art::TrayUnwatched, 1));
}

TEST(TrayArt, OtherPicturesAndRatiosAreNotCarried) {
    EXPECT_TRUE(art::readyTrayArt(Art::Panel, 1).isNull());
    EXPECT_TRUE(art::readyTrayArt(Art::LogoBanner, 2).isNull());
    EXPECT_TRUE(art::readyTrayArt(Art::TrayNormal, 1.5).isNull());
    EXPECT_TRUE(art::readyTrayArt(Art::TrayNormal, 3).isNull());
}
