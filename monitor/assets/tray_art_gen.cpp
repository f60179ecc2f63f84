// Writes the tray's pictures, drawn from their SVG, as a C++ source of
// pixels: velmon_tray_art_gen OUT.cpp
#include "Art.h"
#include "TrayArt.h"

#include <QGuiApplication>

#include <cstdio>

// Exits with 2 on wrong usage and with 1 when the output cannot be opened, a picture has the wrong
// size or the final close fails.
int main(int argc, char** argv) {
    // Qt reads this variable when QGuiApplication is constructed, so it must be set first; the
    // offscreen platform lets the generator run where no display exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmon_tray_art_gen OUT.cpp\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    using velmon::art::Art;
    using velmon::art::kTrayPictures;
    std::fprintf(out, "// Made by velmon_tray_art_gen from tray.svg; not to be edited.\n#include <cstdint>\n\n"
                      "namespace velmon::art {\n");
    // Emits kTrayArt1x (32-pixel sides) and kTrayArt2x (64), the arrays TrayArt.cpp declares; the
    // extern declaration before each definition gives the const array external linkage.
    for (const int scale : {1, 2}) {
        const int side = 32 * scale;
        const auto count = static_cast<int>(kTrayPictures.size());
        std::fprintf(out, "extern const std::uint32_t kTrayArt%dx[%d][%d * %d];\n", scale, count, side, side);
        std::fprintf(out, "const std::uint32_t kTrayArt%dx[%d][%d * %d] = {\n", scale, count, side, side);
        // Written in kTrayPictures order, the order readyTrayArt's index lookup assumes.
        for (const Art id : kTrayPictures) {
            // Premultiplied ARGB32 is the format readyTrayArt wraps the carried pixels in without
            // conversion.
            const QImage img = velmon::art::image(id, scale)
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (img.width() != side || img.height() != side) {
                std::fprintf(stderr, "velmon_tray_art_gen: picture %d is not %d pixels wide\n", static_cast<int>(id),
                             side);
                return 1;
            }
            std::fprintf(out, "{");
            for (int y = 0; y < side; ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
                // Eight pixels per source line: a newline follows each x where x % 8 is 7.
                for (int x = 0; x < side; ++x) std::fprintf(out, "0x%08xU,%s", row[x], x % 8 == 7 ? "\n" : "");
            }
            std::fprintf(out, "},\n");
        }
        std::fprintf(out, "};\n");
    }
    std::fprintf(out, "}  // namespace velmon::art\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
