// Painting a picture box or the window frame on a screen of more than one
// device pixel per logical pixel: the artwork comes from a rendering at
// device pixels, and only what was drawn over it in logical pixels (needles,
// mercury, bars, pressed keys) is scaled up on top.
#pragma once

#include <QImage>

#include <functional>

class QPainter;

namespace velmon::window {

class SharpLayer {
public:
    using Source = std::function<QImage(qreal ratio)>;
    // Paints picture (drawn over base, both logical) at (0, 0): sharp's
    // rendering at ratio in place of base (kept until the ratio changes),
    // then the pixels where picture differs from base. Whole ratios scale
    // those pixels up as blocks (2x: each pixel 2 x 2); other ratios
    // smoothly, so a one-pixel line keeps one weight along its length.
    void paint(QPainter& p, const QImage& picture, const QImage& base, const Source& sharp, qreal ratio);
    void clear() { *this = SharpLayer{}; }

private:
    QImage sharp_;
    qreal sharpRatio_ = 0;
    QImage over_;
    qint64 pictureKey_ = 0;
    qint64 baseKey_ = 0;
};

// picture where it differs from base, transparent elsewhere.
QImage changedPixels(const QImage& picture, const QImage& base);

}  // namespace velmon::window
