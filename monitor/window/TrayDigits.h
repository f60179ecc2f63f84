// A temperature drawn as the tray icon itself: seven-segment digits on a
// dark plate, laid out for the size the tray asks for, so they stay sharp
// and legible from 16 to 32 pixels and beyond. Some trays ignore text beside
// an icon; the icon's own pixels every tray shows.
#pragma once

#include <QIcon>
#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

namespace velmon::window {

enum class DigitsLook {
    Normal,        // white on the dark plate
    Unwatched,     // the same, with the amber edge of a channel not watched
    Warning,       // red on the dark plate
    WarningFlash,  // white on a red plate: the other half of the warning's flip
};

// One glyph's box in the icon and its stroke width; the middle bar's rows
// are box.top() + (box.height() - stroke) / 2 onwards.
struct DigitCell {
    QRect box;
    int stroke = 1;
};
// Where count glyphs (1 .. 3) stand in an icon of size x size pixels.
std::vector<DigitCell> digitCells(int size, int count);

// The segments a glyph lights, bit 0 top (a) to bit 6 middle (g), clockwise
// from the top: a b c d e f g. '-' lights the middle bar; others nothing.
int segmentsOf(QChar glyph);

// The icon's picture: digits ("47", "104", "-5", "--"; at most three glyphs
// are drawn) at size x size pixels, without antialiasing.
QImage trayDigitsImage(int size, const QString& digits, DigitsLook look);
// An icon that draws the picture anew at every size asked of it.
QIcon trayDigitsIcon(const QString& digits, DigitsLook look);

// Its colours, for whoever checks the pixels.
inline constexpr QRgb kDigitsPlate = 0xff1a1a1a;
inline constexpr QRgb kDigitsWhite = 0xffffffff;
inline constexpr QRgb kDigitsRed = 0xffff3b30;
inline constexpr QRgb kDigitsRedPlate = 0xffd01010;

}  // namespace velmon::window
