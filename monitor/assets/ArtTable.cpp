#include "ArtTable.h"

#include <array>
#include <cmath>

namespace velmon::art::detail {

constexpr std::size_t kArtCount = static_cast<std::size_t>(Art::TrayUnwatched) + 1;

const Entry& entry(Art id) {
    using L = Look;
    static const std::array<Entry, kArtCount> table{{
        {"panel.svg", "", L::Plain, {}, {600, 381}, true},
        {"panel.svg", "", L::Pressed, {523, 31, 45, 45}, {45, 45}, true},
        {"panel.svg", "", L::Pressed, {523, 99, 45, 45}, {45, 45}, true},
        {"panel.svg", "", L::Pressed, {523, 165, 45, 45}, {45, 45}, true},
        {"panel.svg", "", L::Pressed, {523, 233, 45, 45}, {45, 45}, true},
        {"panel.svg", "", L::Pressed, {518, 317, 58, 39}, {58, 39}, true},
        {"panel.svg", "", L::Pressed, {446, 317, 58, 39}, {58, 39}, true},
        {"panel.svg", "", L::Pressed, {372, 317, 58, 39}, {58, 39}, true},
        {"panel.svg", "", L::Mask, {518, 317, 58, 39}, {58, 39}, true},
        {"page.svg", "", L::Plain, {}, {458, 253}, true},
        {"dial.svg", "CPU", L::Plain, {}, {135, 195}, true},
        {"dial.svg", "Power", L::Plain, {}, {135, 195}, true},
        {"dial.svg", "Chassis", L::Plain, {}, {135, 195}, true},
        {"gauge.svg", "CPU", L::Plain, {}, {120, 204}, true},
        {"gauge.svg", "Mainboard", L::Plain, {}, {120, 204}, true, "9"},
        {"stick.svg", "", L::Masked, {}, {28, 150}, true},
        {"stick.svg", "", L::Mask, {}, {28, 150}, true},
        {"pointer.svg", "", L::Plain, {}, {9, 17}, false},
        {"degree.svg", "", L::Plain, {}, {45, 17}, false},
        {"bar.svg", "VCORE", L::Plain, {}, {73, 220}, true, "9"},
        {"bar.svg", "+3.3V", L::Plain, {}, {73, 220}, true, "9"},
        {"bar.svg", "+5V", L::Plain, {}, {73, 220}, true, "9"},
        {"bar.svg", "+12V", L::Plain, {}, {73, 220}, true, "9"},
        {"bar.svg", "-12V", L::Plain, {}, {73, 220}, true, "9"},
        {"bar.svg", "-5V", L::Plain, {}, {73, 220}, true, "9"},
        {"marker.svg", "", L::Plain, {}, {10, 5}, false},
        {"volt-title.svg", "", L::Plain, {}, {454, 32}, true},
        {"tray.svg", "#ffffff", L::Plain, {}, {32, 32}, false},
        // The alert image is red all over, not only in its lamp: the tray
        // shows it at 16 pixels, where a lamp alone is a dot.
        {"tray.svg", "#ff2020", L::Plain, {}, {32, 32}, false, "11", "#e01010", "#600000"},
        {"tray.svg", "#ffffff", L::Grey, {}, {32, 32}, false},
        {"logo.svg", "", L::Plain, {}, {490, 191}, true},
        {"tray.svg", "#ffffff", L::Plain, {}, {32, 32}, false},
        // The normal image, marked: nothing warns, but something is not watched.
        {"tray.svg", "#ffffff", L::Plain, {}, {32, 32}, false, "11", "#c0c0c0", "#000080", true},
    }};
    return table[static_cast<std::size_t>(id)];
}

// At a ratio above 1 the drawing is rendered at that many device pixels per
// logical one, and the image says so.
QSize pixels(QSize size, qreal ratio) {
    if (ratio <= 1) return size;
    return {static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio))};
}

}  // namespace velmon::art::detail
