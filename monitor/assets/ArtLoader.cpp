// The artwork for the tray program: the tray's pictures come ready-made; the
// first other picture (the panel, a dialog) loads the SVG renderer
// (libvelmon-art.so, next to this library), so a start in the tray maps no
// SVG library.
#include "ArtTable.h"
#include "TrayArt.h"

#include <platform/ModulePath.h>
#include <platform/SharedLibrary.h>

#include <cstdio>

namespace velmon::art::detail {
namespace {

using Draw = bool (*)(int id, double ratio, QImage* out);

Draw loadRenderer() {
    static const Draw draw = [] {
        static platform::SharedLibrary renderer(
            "libvelmon-art.so",
            platform::directoryOf(platform::modulePathOf(reinterpret_cast<const void*>(&loadRenderer))),
            platform::LibrarySearch::FolderOnly);
        // Its pictures may be held until the end: it stays mapped.
        renderer.keepLoaded();
        const auto found = renderer.function<Draw>("velmonArtRender");
        if (found == nullptr)
            std::fprintf(stderr, "velmon: the pictures cannot be drawn: %s\n", renderer.error().c_str());
        return found;
    }();
    return draw;
}

}  // namespace

QImage render(Art id, qreal ratio) {
    if (QImage ready = readyTrayArt(id, ratio); !ready.isNull()) return ready;
    QImage out;
    if (const Draw draw = loadRenderer(); draw != nullptr && draw(static_cast<int>(id), ratio, &out)) return out;
    const Entry& e = entry(id);
    out = QImage(pixels(e.size, ratio), e.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::magenta);
    if (ratio > 1) out.setDevicePixelRatio(ratio);
    return out;
}

}  // namespace velmon::art::detail
