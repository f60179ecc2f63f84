// The tray's four pictures (the normal one is the program's icon too), drawn from their SVG when Velmon is built and
// carried as pixels, so that starting in the tray draws no SVG and loads no
// SVG library.
#pragma once

#include "Art.h"

#include <QImage>

#include <array>

namespace velmon::art {

// The pictures carried ready-made, in the order the build writes them.
inline constexpr std::array kTrayPictures{Art::TrayNormal, Art::TrayAlert, Art::TrayOff, Art::TrayUnwatched};

// The ready-made picture at ratio 1 or 2 (then with that device pixel ratio),
// sharing the carried pixels; a null image for any other picture or ratio.
QImage readyTrayArt(Art id, qreal ratio);

}  // namespace velmon::art
