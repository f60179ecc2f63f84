/*
 * Paints a logical-pixel picture on a dense screen. A device-pixel rendering of its base goes
 * underneath, and over it are drawn only the pixels that differ from that base. changedPixels
 * builds that overlay. paint keeps the rendering until the ratio changes, and keeps the overlay
 * until either image's cache key changes.
 */
#include "SharpLayer.h"

#include <QPainter>

#include <cmath>

namespace velmon::window {

QImage changedPixels(const QImage& picture, const QImage& base) {
    const QImage now = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage was = base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(now.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // Only the overlap of the two images is compared; any pixel of picture beyond base's extent is
    // always copied.
    const int w = std::min(now.width(), was.width()), h = std::min(now.height(), was.height());
    for (int y = 0; y < now.height(); ++y) {
        const auto* n = reinterpret_cast<const QRgb*>(now.constScanLine(y));
        const auto* b = y < h ? reinterpret_cast<const QRgb*>(was.constScanLine(y)) : nullptr;
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < now.width(); ++x)
            if (!b || x >= w || n[x] != b[x]) o[x] = n[x];
    }
    return out;
}

void SharpLayer::paint(QPainter& p, const QImage& picture, const QImage& base, const Source& sharp, qreal ratio) {
    if (sharp_.isNull() || !qFuzzyCompare(sharpRatio_, ratio)) {
        sharp_ = sharp(ratio);
        sharpRatio_ = ratio;
    }
    // A QImage's cacheKey changes whenever the image is modified, so a redrawn picture or base
    // rebuilds the overlay.
    if (over_.isNull() || picture.cacheKey() != pictureKey_ || base.cacheKey() != baseKey_) {
        over_ = changedPixels(picture, base);
        pictureKey_ = picture.cacheKey();
        baseKey_ = base.cacheKey();
    }
    p.drawImage(QPointF(0, 0), sharp_);
    // For example, a ratio of 2.0 counts as whole and scales without smoothing; 1.5 does not, so
    // the overlay is smoothed.
    const bool whole = std::abs(ratio - std::round(ratio)) < 0.01;
    p.setRenderHint(QPainter::SmoothPixmapTransform, !whole);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(over_.size())), over_);
}

}  // namespace velmon::window
