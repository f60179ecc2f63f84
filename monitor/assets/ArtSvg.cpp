// Draws the pictures from their SVG: the one part of the artwork that needs QtSvg.
#include "ArtTable.h"

#include <QByteArray>
#include <QFile>
#include <QPainter>
#include <QRectF>
#include <QSvgRenderer>

namespace velmon::art::detail {
namespace {

QByteArray shown(bool on) { return on ? QByteArrayLiteral("inline") : QByteArrayLiteral("none"); }

// Makes a blank image of the picture's pixel size in the table's format, substitutes the
// placeholders into the SVG, draws it, and then post-processes the pixels for the Mask, Masked and
// Grey looks.
QImage draw(const Entry& e, Look look, qreal ratio) {
    const QImage::Format format = e.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    QImage out(pixels(e.size, ratio), format);
    out.fill(e.opaque ? Qt::black : Qt::transparent);

    QFile file(QStringLiteral(":/velmon/art/") + QLatin1String(e.file));
    // A missing resource or invalid SVG still yields an image of the right size, filled magenta,
    // so callers never receive a null image.
    if (!file.open(QIODevice::ReadOnly)) {
        out.fill(Qt::magenta);
        return out;
    }
    QByteArray svg = file.readAll();
    // The name is HTML-escaped so that characters such as & or < in it keep the SVG well-formed.
    svg.replace("@NAME@", QString::fromLatin1(e.name).toHtmlEscaped().toLatin1());
    svg.replace("@SIZE@", e.textSize);
    svg.replace("@BODY@", e.body);
    svg.replace("@SCREEN@", e.screen);
    // Each flag becomes "inline" or "none", which shows or hides a group in the SVG; a Mask look
    // hides the base drawing and shows only the mask shape.
    svg.replace("@BASE@", shown(look != Look::Mask));
    svg.replace("@PRESSED@", shown(look == Look::Pressed));
    svg.replace("@MASK@", shown(look == Look::Mask));
    svg.replace("@MARK@", shown(e.mark));
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        out.fill(Qt::magenta);
        return out;
    }
    if (!e.part.isEmpty()) renderer.setViewBox(QRectF(e.part));
    {
        QPainter p(&out);
        // Antialiasing is turned off for the looks whose pixels are compared exactly afterwards,
        // so that edges come out as pure colours.
        const bool crisp = look == Look::Crisp || look == Look::Mask || look == Look::Masked;
        p.setRenderHint(QPainter::Antialiasing, !crisp);
        p.setRenderHint(QPainter::TextAntialiasing, !crisp);
        renderer.render(&p, QRectF(QPointF(0, 0), ratio > 1 ? QSizeF(e.size) * ratio : QSizeF(e.size)));
    }
    if (look == Look::Mask) {
        // Thresholds each pixel at grey 128: for example, a grey of 200 becomes opaque white and a
        // grey of 90 becomes opaque black.
        for (int y = 0; y < out.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) row[x] = qGray(row[x]) >= 128 ? 0xffffffff : 0xff000000;
        }
    } else if (look == Look::Masked) {
        // the tube pair is combined bit by bit: outside the shape the tube must be pure white
        const QImage mask = draw(e, Look::Mask, ratio);
        // The mask is drawn at the same ratio, so its rows line up pixel for pixel with out.
        for (int y = 0; y < out.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < out.width(); ++x)
                if (m[x] == 0xff000000) row[x] = 0xffffffff;
        }
    } else if (look == Look::Grey) {
        for (int y = 0; y < out.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                // premultiplied: the grey of a premultiplied colour stays premultiplied
                const int g = qGray(row[x]);
                row[x] = qRgba(g, g, g, qAlpha(row[x]));
            }
        }
    }
    // Setting the ratio makes Qt paint the larger image at the logical size.
    if (ratio > 1) out.setDevicePixelRatio(ratio);
    return out;
}

}  // namespace

QImage render(Art id, qreal ratio) { return draw(entry(id), entry(id).look, ratio); }

}  // namespace velmon::art::detail
