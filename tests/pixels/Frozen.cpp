/*
 * Compares a picture, made opaque, with a PNG kept under the name it is given, and reports the
 * outcome as a Verdict. Environment variables choose where kept PNGs live, whether they are
 * rewritten instead of checked, and where failing pictures go. On a mismatch, differences builds a
 * map of the unequal pixels and counts them, and both images may be written beside the kept one.
 */
#include "Frozen.h"

#include <QDir>
#include <QImageWriter>

#include <algorithm>
#include <cstdlib>

namespace velmon::pixels {
namespace {

// An unset variable gives an empty string, which every caller here treats as "not given".
QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// The kept PNGs hold opaque pixels: the window's and the dialog's grabs have
// nothing behind them.
QImage plain(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

bool writePng(const QImage& image, const QString& path) {
    // The folder is made first, so a failed-pictures folder that does not exist yet still takes
    // the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, "png");
    writer.setQuality(0);  // the strongest compression: the repository keeps them
    return writer.write(image);
}

}  // namespace

// The map has the larger width and larger height of the two. A pixel inside only one picture
// counts as a difference and is drawn in magenta. A pixel inside neither stays dark blue but is
// still counted: at 5x4 against 4x5, the corner at (4,4) adds one.
QImage differences(const QImage& expected, const QImage& actual, int* count) {
    const QImage e = plain(expected), a = plain(actual);
    const int w = std::max(e.width(), a.width()), h = std::max(e.height(), a.height());
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(qRgb(0, 0, 64));
    int n = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inE = e.rect().contains(x, y), inA = a.rect().contains(x, y);
            if (inE && inA && e.pixel(x, y) == a.pixel(x, y)) {
                // A grey of 0 to 255 maps to 40 to 125, so matching pixels stay dim.
                const int grey = qGray(e.pixel(x, y)) / 3 + 40;
                out.setPixel(x, y, qRgb(grey, grey, grey));
            } else {
                ++n;
                if (inE || inA) out.setPixel(x, y, qRgb(255, 0, 255));
            }
        }
    }
    if (count) *count = n;
    return out;
}

Verdict compareWithKept(const std::string& name, const QImage& picture) {
    const QString file = QString::fromStdString(name) + QStringLiteral(".png");
    const QString keptDir = env("VELMON_PIXELS_EXPECTED");
    if (keptDir.isEmpty()) return {false, "VELMON_PIXELS_EXPECTED names no folder of kept pictures"};
    const QString kept = QDir(keptDir).filePath(file);
    const QImage actual = plain(picture);
    // Only the exact value "1" rewrites the file, and that run passes without comparing.
    if (env("VELMON_PIXELS_UPDATE") == QStringLiteral("1")) {
        if (!writePng(actual, kept)) return {false, "could not write " + kept.toStdString()};
        return {true, "kept anew: " + kept.toStdString()};
    }
    const QImage expected(kept);
    // Both sides are in RGB32, so a PNG loaded in another format still compares equal.
    if (!expected.isNull() && plain(expected) == actual) return {true, {}};

    std::string said;
    if (expected.isNull()) {
        said = "no kept picture " + kept.toStdString() + " (run scripts/update-pixels to keep one)";
    } else {
        int count = 0;
        const QImage diff = differences(expected, actual, &count);
        said = std::to_string(count) + " pixels differ from " + kept.toStdString() + " (kept " +
               std::to_string(expected.width()) + "x" + std::to_string(expected.height()) + ", now " +
               std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + ")";
        const QString failed = env("VELMON_PIXELS_FAILED");
        if (!failed.isEmpty()) {
            const QString base = QDir(failed).filePath(QString::fromStdString(name));
            // The message names the two files only when both writes succeed.
            if (writePng(actual, base + QStringLiteral(".png")) && writePng(diff, base + QStringLiteral(".diff.png")))
                said += "; now: " + base.toStdString() + ".png, differences: " + base.toStdString() + ".diff.png";
        }
    }
    return {false, said};
}

}  // namespace velmon::pixels
