#include "TrayArt.h"

#include <array>
#include <cstdint>

namespace velmon::art {

// Written by velmon_tray_art_gen: premultiplied ARGB, row after row, in the
// order of kTrayPictures.
extern const std::uint32_t kTrayArt1x[kTrayPictures.size()][32 * 32];
extern const std::uint32_t kTrayArt2x[kTrayPictures.size()][64 * 64];

QImage readyTrayArt(Art id, qreal ratio) {
    // The program's icon (the windows' and the logo's) is the normal tray picture.
    if (id == Art::AppIcon) id = Art::TrayNormal;
    int index = 0;
    while (index < static_cast<int>(kTrayPictures.size()) && kTrayPictures[static_cast<std::size_t>(index)] != id)
        ++index;
    if (index == static_cast<int>(kTrayPictures.size())) return {};
    const auto i = static_cast<std::size_t>(index);
    if (ratio == 2) {
        QImage img(reinterpret_cast<const uchar*>(kTrayArt2x[i]), 64, 64, 64 * 4, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(2);
        return img;
    }
    if (!(ratio > 1))
        return QImage(reinterpret_cast<const uchar*>(kTrayArt1x[i]), 32, 32, 32 * 4, QImage::Format_ARGB32_Premultiplied);
    return {};
}

}  // namespace velmon::art
