// The tray program's artwork: the tray's pictures come without the SVG
// renderer, which is loaded from next to the program only for the rest. Here
// no renderer lies beside the test: the rest comes magenta, said once.
#include "Art.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <QSet>

using namespace velmon;
using art::Art;

namespace {

bool magenta(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xffffff) != 0xff00ff) return false;
    return true;
}

std::string mapped() {
    std::ifstream maps("/proc/self/maps");
    return {std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(ArtLoader, TrayPicturesComeWithoutTheRendererAndTheRestMagentaSaidOnce) {
    for (const Art id : {Art::TrayNormal, Art::TrayAlert, Art::TrayOff, Art::TrayUnwatched, Art::AppIcon}) {
        const QImage img = art::image(id);
        ASSERT_EQ(img.size(), QSize(32, 32)) << static_cast<int>(id);
        EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_FALSE(magenta(img)) << static_cast<int>(id);
        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) colours.insert(img.pixel(x, y));
        EXPECT_GT(colours.size(), 5) << static_cast<int>(id);
        const QImage sharp = art::image(id, 2);
        EXPECT_EQ(sharp.size(), QSize(64, 64));
        EXPECT_EQ(sharp.devicePixelRatio(), 2);
    }

    testing::internal::CaptureStderr();
    const QImage panel = art::image(Art::Panel);
    const QImage sharpPanel = art::image(Art::Panel, 2);
    const QImage logo = art::image(Art::LogoBanner);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(panel.size(), QSize(600, 381));
    EXPECT_EQ(panel.format(), QImage::Format_RGB32);
    EXPECT_TRUE(magenta(panel));
    EXPECT_EQ(sharpPanel.size(), QSize(1200, 762));
    EXPECT_EQ(sharpPanel.devicePixelRatio(), 2);
    EXPECT_TRUE(magenta(logo));
    EXPECT_NE(said.find("libvelmon-art.so"), std::string::npos) << said;
    EXPECT_EQ(said.find("libvelmon-art.so"), said.rfind("libvelmon-art.so")) << said;

    // Linked as the tray program is: the SVG renderer and Qt SVG stay out.
    EXPECT_EQ(mapped().find("libQt6Svg"), std::string::npos);
}
