// The table of Velmon's pictures and how each is drawn: shared by the
// picture cache (Art.cpp) and the SVG renderer (ArtSvg.cpp), which a program
// may load only when it first needs a picture it does not carry ready-made.
#pragma once

#include "Art.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace velmon::art::detail {

// How a drawing is turned into a picture. Drawings with several layers show
// them through the placeholders @BASE@, @PRESSED@ and @MASK@ ("inline" or
// "none"); templates shared by several pictures take their text for @NAME@.
enum class Look {
    Plain,
    Crisp,    // no antialiasing: shapes that must match another picture pixel for pixel
    Pressed,  // the base layer with the pressed layer over it
    Mask,     // the mask layer alone, crisp, forced to pure black and white
    Masked,   // the base layer, crisp, pure white wherever the mask layer is black
    Grey,     // rendered plain, then turned into shades of grey
};

// One row per picture. The pressed buttons are cut from one drawing of the
// panel with every button down, so they line up with the background exactly.
struct Entry {
    const char* file;
    const char* name;
    Look look;
    QRect part;  // the part of the drawing shown; empty: all of it
    QSize size;
    bool opaque;
    const char* textSize = "11";  // for @SIZE@: long names get a smaller font
    const char* body = "#c0c0c0";    // for @BODY@ and @SCREEN@: the tray icon's case
    const char* screen = "#000080";  // and its screen
    bool mark = false;               // for @MARK@: the tray icon's not-watching badge
};

const Entry& entry(Art id);

// The size in device pixels of a picture of size at ratio.
QSize pixels(QSize size, qreal ratio);

// The picture drawn afresh at ratio (1 or above): the SVG renderer's, or a
// program's own that hands the tray pictures ready-made and loads the
// renderer for the rest. Magenta at its size when it cannot be drawn.
QImage render(Art id, qreal ratio);

}  // namespace velmon::art::detail
