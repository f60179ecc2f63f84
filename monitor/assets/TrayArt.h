// The tray's four pictures (the normal one is the program's icon too), drawn from their SVG when Velmon is built and
// carried as pixels, so that starting in the tray draws no SVG and loads no
// SVG library.
#pragma once

#include "Art.h"

#include <QImage>

namespace velmon::art {

// The ready-made picture at ratio 1 or 2 (then with that device pixel ratio),
// sharing the carried pixels; a null image for any other picture or ratio.
QImage readyTrayArt(Art id, qreal ratio);

}  // namespace velmon::art
