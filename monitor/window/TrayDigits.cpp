/*
 * Draws temperatures as seven-segment digits on a square plate and wraps that drawing in a
 * QIconEngine. digitCells lays out up to three glyph boxes for a pixel size. segmentsOf gives the
 * segments each character lights. trayDigitsImage fills the plate, draws the edge and fills each
 * lit segment as a plain rectangle. The engine calls trayDigitsImage again for each size asked,
 * multiplied by the device ratio, so each request gets a picture laid out at its own size.
 */
#include "TrayDigits.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace velmon::window {
namespace {

constexpr QRgb kEdgeGrey = 0xff7a7a7a;
constexpr QRgb kEdgeAmber = 0xffffb000;
constexpr QRgb kEdgeDarkRed = 0xff700000;
constexpr int kMaxGlyphs = 3;

// Segment bits, clockwise from the top, then the middle bar.
enum Segment { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64 };

struct Colours {
    QRgb plate, edge, glyph;
};

// Normal, and any other value, falls through to the grey edge with white digits.
Colours coloursOf(DigitsLook look) {
    switch (look) {
    case DigitsLook::Normal: break;
    case DigitsLook::Unwatched: return {kDigitsPlate, kEdgeAmber, kDigitsWhite};
    case DigitsLook::Warning: return {kDigitsPlate, kDigitsRed, kDigitsRed};
    case DigitsLook::WarningFlash: return {kDigitsRedPlate, kEdgeDarkRed, kDigitsWhite};
    }
    return {kDigitsPlate, kEdgeGrey, kDigitsWhite};
}

void drawGlyph(QPainter& p, const DigitCell& cell, int segments, const QColor& colour) {
    const QRect& r = cell.box;
    const int t = cell.stroke;
    // For a box (2, 2, 8, 18) with stroke 2: mid = 2 + 16 / 2 = 10, upper = 10 rows (2 to 11),
    // lower = 10 rows (10 to 19), right = 8. The verticals overlap the bars, so the corners are
    // filled.
    const int mid = r.top() + (r.height() - t) / 2;
    const int upper = mid - r.top() + t;      // rows of the upper verticals, bars included
    const int lower = r.bottom() + 1 - mid;   // and of the lower ones
    const int right = r.right() + 1 - t;
    if (segments & A) p.fillRect(QRect(r.left(), r.top(), r.width(), t), colour);
    if (segments & B) p.fillRect(QRect(right, r.top(), t, upper), colour);
    if (segments & C) p.fillRect(QRect(right, mid, t, lower), colour);
    if (segments & D) p.fillRect(QRect(r.left(), r.bottom() + 1 - t, r.width(), t), colour);
    if (segments & E) p.fillRect(QRect(r.left(), mid, t, lower), colour);
    if (segments & F) p.fillRect(QRect(r.left(), r.top(), t, upper), colour);
    if (segments & G) p.fillRect(QRect(r.left(), mid, r.width(), t), colour);
}

// Draws the picture at each size asked: a tray of 22 pixels gets digits laid
// out for 22, not a 32-pixel drawing scaled down into a blur.
class DigitsEngine final : public QIconEngine {
public:
    DigitsEngine(QString digits, DigitsLook look) : digits_(std::move(digits)), look_(look) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const int side = std::min(rect.width(), rect.height());
        if (side <= 0) return;
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // For example, a 22-pixel request at ratio 1.5 renders 33 pixels, and the ratio set on the
        // image draws them back into 22 logical pixels.
        QImage image = trayDigitsImage(static_cast<int>(std::lround(side * ratio)), digits_, look_);
        image.setDevicePixelRatio(ratio);
        // The image is square, so in a wider or taller rect it is centred on the short side.
        const QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
        painter->drawImage(square, image);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override {
        // At least one pixel, so a zero size still yields a valid image.
        const int side = std::max(1, static_cast<int>(std::lround(std::min(size.width(), size.height()) * scale)));
        QPixmap out = QPixmap::fromImage(trayDigitsImage(side, digits_, look_));
        out.setDevicePixelRatio(scale);
        return out;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }
    QIconEngine* clone() const override { return new DigitsEngine(digits_, look_); }
    QString key() const override { return QStringLiteral("VelmonTrayDigits"); }

private:
    QString digits_;
    DigitsLook look_;
};

}  // namespace

std::vector<DigitCell> digitCells(int size, int count) {
    // An empty string gives 0, clamped to 1. The drawing loop also stops at the string's length,
    // so nothing is drawn.
    count = std::clamp(count, 1, kMaxGlyphs);
    // An edge and a pixel of air from 22 pixels on; at 16 the glyphs need every column.
    const int edge = size >= 22 ? 1 : 0;
    const int padX = edge + (size >= 22 ? 1 : 0);
    const int padY = edge + 1;
    const int gap = std::max(1, size / 16);
    const int height = size - 2 * padY;
    // At 22 pixels with two glyphs: edge 1, padX 2, padY 2, gap 1, height 18, width = min(17 / 2,
    // 10) = 8, stroke = lround(2.29) = 2, h = 18, x0 = 2, y0 = 2. The cells are (2, 2, 8, 18) and
    // (11, 2, 8, 18).
    int width = std::min((size - 2 * padX - (count - 1) * gap) / count, height * 3 / 5);
    // Too small for any glyph: at 6 pixels the height is only 4, and just the plate and edge are
    // drawn.
    if (width < 3 || height < 5) return {};
    int stroke = std::max(1, static_cast<int>(std::lround(width / 3.5)));
    // Room inside the 0 and the 8 for at least a pixel.
    stroke = std::min(stroke, std::max(1, (width - 1) / 2));
    // The middle bar centred: what is left above and below it the same.
    const int h = (height - stroke) % 2 != 0 ? height - 1 : height;
    const int total = count * width + (count - 1) * gap;
    const int x0 = (size - total) / 2;
    const int y0 = (size - h) / 2;
    std::vector<DigitCell> cells;
    for (int i = 0; i < count; ++i) cells.push_back({QRect(x0 + i * (width + gap), y0, width, h), stroke});
    return cells;
}

int segmentsOf(QChar glyph) {
    static constexpr int kDigits[10] = {
        A | B | C | D | E | F,      // 0
        B | C,                      // 1
        A | B | D | E | G,          // 2
        A | B | C | D | G,          // 3
        B | C | F | G,              // 4
        A | C | D | F | G,          // 5
        A | C | D | E | F | G,      // 6
        A | B | C,                  // 7
        A | B | C | D | E | F | G,  // 8
        A | B | C | D | F | G,      // 9
    };
    // Any other character lights nothing but still takes its cell, so a space shows as a gap.
    if (glyph >= QLatin1Char('0') && glyph <= QLatin1Char('9')) return kDigits[glyph.unicode() - '0'];
    if (glyph == QLatin1Char('-')) return G;
    return 0;
}

QImage trayDigitsImage(int size, const QString& digits, DigitsLook look) {
    size = std::clamp(size, 1, 1024);
    const Colours colours = coloursOf(look);
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    out.fill(colours.plate);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The edge shows where the plate ends on a dark panel; at 16 pixels only
    // the amber one, which says something.
    if (size >= 22 || look == DigitsLook::Unwatched) {
        const QColor edge = QColor::fromRgb(colours.edge);
        p.fillRect(QRect(0, 0, size, 1), edge);
        p.fillRect(QRect(0, size - 1, size, 1), edge);
        p.fillRect(QRect(0, 0, 1, size), edge);
        p.fillRect(QRect(size - 1, 0, 1, size), edge);
    }
    // "1040" shows as "104"; the glyphs beyond the third are dropped, not shrunk.
    const QString shown = digits.left(kMaxGlyphs);
    const std::vector<DigitCell> cells = digitCells(size, static_cast<int>(shown.size()));
    const QColor glyph = QColor::fromRgb(colours.glyph);
    for (std::size_t i = 0; i < cells.size() && i < static_cast<std::size_t>(shown.size()); ++i)
        drawGlyph(p, cells[i], segmentsOf(shown[static_cast<qsizetype>(i)]), glyph);
    return out;
}

// The QIcon takes ownership of the engine and clones it when it is copied.
QIcon trayDigitsIcon(const QString& digits, DigitsLook look) { return QIcon(new DigitsEngine(digits, look)); }

}  // namespace velmon::window
