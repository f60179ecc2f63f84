// The temperature drawn as the tray icon: read back from the pixels as
// seven-segment digits at the sizes trays use, in the colours of its state.
#include "Art.h"
#include "TrayDigits.h"
#include "TrayIcon.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include <cstring>
#include <set>

namespace velmon::window {
namespace {

constexpr int kTraySizes[] = {16, 22, 24, 32};

// The segments lit in a cell, sampled at the middle of each segment's
// stroke, and the glyph they make ('?' for none).
QChar readGlyph(const QImage& image, const DigitCell& cell, QRgb glyph) {
    const QRect& r = cell.box;
    const int t = cell.stroke;
    const int midTop = r.top() + (r.height() - t) / 2;
    const int mid = midTop + t / 2;
    const int cx = r.left() + r.width() / 2;
    const int left = r.left() + t / 2, right = r.right() - t / 2;
    // Half way down the air between the bars.
    const int upperY = (r.top() + t + midTop - 1) / 2, lowerY = (midTop + t + r.bottom() - t) / 2;
    const QPoint at[7] = {
        {cx, r.top() + t / 2},     // a
        {right, upperY},           // b
        {right, lowerY},           // c
        {cx, r.bottom() - t / 2},  // d
        {left, lowerY},            // e
        {left, upperY},            // f
        {cx, mid},                 // g
    };
    int lit = 0;
    for (int s = 0; s < 7; ++s)
        if (image.pixel(at[s]) == glyph) lit |= 1 << s;
    for (const QChar c : QStringLiteral("0123456789-"))
        if (segmentsOf(c) == lit) return c;
    return QLatin1Char('?');
}

QString readDigits(const QImage& image, int count, QRgb glyph) {
    QString out;
    for (const DigitCell& cell : digitCells(image.width(), count)) out += readGlyph(image, cell, glyph);
    return out;
}

// The colours a picture holds: crisp drawing has no blends.
std::set<QRgb> coloursIn(const QImage& image) {
    std::set<QRgb> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) out.insert(image.pixel(x, y));
    return out;
}

// Pixels of the glyph colour outside every cell (the edge not counted).
int strayPixels(const QImage& image, int count, QRgb glyph) {
    const auto cells = digitCells(image.width(), count);
    int stray = 0;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x) {
            if (image.pixel(x, y) != glyph) continue;
            bool inside = false;
            for (const DigitCell& c : cells) inside = inside || c.box.contains(x, y);
            stray += inside ? 0 : 1;
        }
    return stray;
}

TEST(TrayDigits, CellsFitTheIconWithAirBetweenThem) {
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        for (int count = 1; count <= 3; ++count) {
            SCOPED_TRACE(testing::Message() << size << " px, " << count << " glyphs");
            const auto cells = digitCells(size, count);
            ASSERT_EQ(cells.size(), static_cast<std::size_t>(count));
            const int edge = size >= 22 ? 1 : 0;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const QRect& b = cells[i].box;
                EXPECT_TRUE(QRect(edge, edge, size - 2 * edge, size - 2 * edge).contains(b));
                EXPECT_EQ(b.size(), cells[0].box.size());
                // Tall enough to read: three glyphs at 16 px are 4 x 13.
                EXPECT_GE(b.height() * 4, size * 3);
                EXPECT_GE(b.width(), 4);
                EXPECT_GE(b.width() - 2 * cells[i].stroke, 1) << "no room inside a 0";
                EXPECT_EQ((b.height() - cells[i].stroke) % 2, 0) << "the middle bar centred";
                if (i > 0) {
                    EXPECT_GE(b.left() - cells[i - 1].box.right(), 2) << "a column of air";
                }
            }
        }
    }
    // Bold enough at the sizes trays use for two digits.
    EXPECT_GE(digitCells(16, 2)[0].stroke, 2);
    EXPECT_GE(digitCells(32, 2)[0].stroke, 3);
}

TEST(TrayDigits, ReadBackFromThePixelsAtEverySize) {
    for (const int size : kTraySizes) {
        for (const QString& digits : {QStringLiteral("47"), QStringLiteral("104"), QStringLiteral("88"),
                                     QStringLiteral("-5"), QStringLiteral("--"), QStringLiteral("9"),
                                     QStringLiteral("123"), QStringLiteral("560")}) {
            SCOPED_TRACE(testing::Message() << size << " px, " << digits.toStdString());
            const QImage image = trayDigitsImage(size, digits, DigitsLook::Normal);
            ASSERT_EQ(image.size(), QSize(size, size));
            EXPECT_EQ(readDigits(image, static_cast<int>(digits.size()), kDigitsWhite), digits);
            EXPECT_EQ(strayPixels(image, static_cast<int>(digits.size()), kDigitsWhite), 0);
            const std::set<QRgb> crisp = size >= 22 ? std::set<QRgb>{kDigitsPlate, kDigitsWhite, 0xff7a7a7a}
                                                    : std::set<QRgb>{kDigitsPlate, kDigitsWhite};
            EXPECT_EQ(coloursIn(image), crisp) << "the plate, its edge and the digits, nothing blended";
        }
    }
}

TEST(TrayDigits, RedInWarningAndFlippingWithTheAlertImage) {
    for (const int size : {16, 32}) {
        SCOPED_TRACE(size);
        const QImage normal = trayDigitsImage(size, QStringLiteral("52"), DigitsLook::Normal);
        const QImage warning = trayDigitsImage(size, QStringLiteral("104"), DigitsLook::Warning);
        const QImage flash = trayDigitsImage(size, QStringLiteral("104"), DigitsLook::WarningFlash);
        EXPECT_EQ(readDigits(warning, 3, kDigitsRed), "104");
        EXPECT_EQ(readDigits(warning, 3, kDigitsWhite), "???") << "no white digit in warning";
        EXPECT_EQ(readDigits(flash, 3, kDigitsWhite), "104");
        EXPECT_TRUE(coloursIn(flash).contains(kDigitsRedPlate));
        EXPECT_FALSE(coloursIn(flash).contains(kDigitsPlate));
        EXPECT_TRUE(coloursIn(warning).contains(kDigitsPlate));
        EXPECT_EQ(readDigits(normal, 2, kDigitsRed), "??") << "no red digit in the normal state";
        EXPECT_NE(warning, flash);
    }
    // A channel not watched: the amber edge, at 16 px too.
    const QImage unwatched = trayDigitsImage(16, QStringLiteral("47"), DigitsLook::Unwatched);
    EXPECT_EQ(unwatched.pixel(0, 0), 0xffffb000);
    EXPECT_EQ(readDigits(unwatched, 2, kDigitsWhite), "47");
}

TrayIconRecord record(TrayImage image, const char* digits, bool warning) {
    TrayIconRecord r;
    r.hIcon = image;
    r.szTip.fill(' ');
    const char* tip = warning ? "System is in warning state" : "System is in normal state";
    std::memcpy(r.szTip.data(), tip, std::strlen(tip) + 1);
    r.readout.digits = digits;
    r.readout.warning = warning;
    return r;
}

// The tray's icon as a tray host would take it, at an exact size.
QImage iconAt(TrayIcon& tray, int size) {
    return tray.icon()->icon().pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(TrayDigits, TheTrayIconDrawsTheRecordsDigitsAtEachSizeAsked) {
    TrayIcon tray;
    tray.add(record(TrayImage::Normal, "", false));
    const QImage plain = iconAt(tray, 32);
    EXPECT_EQ(plain, QPixmap::fromImage(art::image(art::Art::TrayNormal)).toImage().convertToFormat(QImage::Format_ARGB32))
        << "without digits the system's image";

    tray.modify(record(TrayImage::Normal, "47", false));
    for (const int size : kTraySizes) {
        const QImage shown = iconAt(tray, size);
        ASSERT_EQ(shown.size(), QSize(size, size));
        EXPECT_EQ(readDigits(shown, 2, kDigitsWhite), "47") << size << " px";
    }
    // The warning's flip: red digits, then the red plate.
    tray.modify(record(TrayImage::Normal, "104", true));
    EXPECT_EQ(readDigits(iconAt(tray, 16), 3, kDigitsRed), "104");
    tray.modify(record(TrayImage::Alert, "104", true));
    EXPECT_EQ(readDigits(iconAt(tray, 16), 3, kDigitsWhite), "104");
    EXPECT_EQ(iconAt(tray, 16).pixel(8, 14), kDigitsRedPlate);
    // Off is the off image, digits or not.
    tray.modify(record(TrayImage::Off, "47", false));
    EXPECT_EQ(iconAt(tray, 32),
              QPixmap::fromImage(art::image(art::Art::TrayOff)).toImage().convertToFormat(QImage::Format_ARGB32));
}

}  // namespace
}  // namespace velmon::window
